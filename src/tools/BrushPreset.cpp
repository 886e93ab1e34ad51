/*
 * Reads and writes brush presets and their tip sources as JSON, and settles which tip scaling a
 * preset uses. The preset codec relies on the scaling and source codecs for its nested values.
 * Reader and writer must agree on every key, because a key changed on one side only would lose its
 * value on the way through a file.
 */
#include "tools/BrushPreset.h"

namespace ferno {

namespace {

// These texts are the stored form, used for both reading and writing, so renaming one means that
// JSON written with the old text no longer matches.
constexpr EnumEntry<BrushTipScaling> scalingTable[] = {
    {BrushTipScaling::smooth, "smooth"},
    {BrushTipScaling::pow2NN, "pow2NN"},
    {BrushTipScaling::fixed, "fixed"},
};
constexpr EnumEntry<BrushTipSource::Kind> sourceKindTable[] = {
    {BrushTipSource::Kind::file, "file"},
    {BrushTipSource::Kind::artwork, "artwork"},
    {BrushTipSource::Kind::embedded, "embedded"},
};

} // namespace

// An explicit setting wins. Otherwise the scaling is derived: a "Custom" shape that has
// customPixels gives pow2NN, and everything else gives smooth, including a "Custom" shape with
// only customColorPixels. Presence is what counts, so a list that is there but empty still gives
// pow2NN.
BrushTipCapabilities BrushPreset::effectiveCapabilities() const
{
    if (capabilities) return *capabilities;
    return {shape == "Custom" && customPixels ? BrushTipScaling::pow2NN : BrushTipScaling::smooth};
}

BrushTipScaling JsonCodec<BrushTipScaling>::read(const Json& j, const std::string& path)
{
    return readEnum(j, scalingTable, path);
}
Json JsonCodec<BrushTipScaling>::write(BrushTipScaling v)
{
    return Json(std::string(enumText(v, scalingTable)));
}

BrushTipSource JsonCodec<BrushTipSource>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    BrushTipSource s;
    s.kind = r.requiredEnum("kind", sourceKindTable);
    // The kind is read first because it decides which keys must exist. For the other kinds the
    // layer and rectangle keys are not looked at, and those fields keep their defaults.
    if (s.kind == BrushTipSource::Kind::artwork) {
        s.layerID = r.required<Uuid>("layerID");
        s.originX = r.required<int>("originX");
        s.originY = r.required<int>("originY");
        s.width = r.required<int>("width");
        s.height = r.required<int>("height");
    }
    return s;
}
Json JsonCodec<BrushTipSource>::write(const BrushTipSource& s)
{
    JsonObjectWriter w;
    w.set("kind", std::string(enumText(s.kind, sourceKindTable)));
    // Mirrors the reader: for the other kinds, layer or rectangle values held in memory are not
    // written and so do not survive a round trip.
    if (s.kind == BrushTipSource::Kind::artwork)
        w.set("layerID", s.layerID)
            .set("originX", s.originX)
            .set("originY", s.originY)
            .set("width", s.width)
            .set("height", s.height);
    return w.take();
}

// Only the id, name, shape, width and height are required. The other keys have a fallback or stay
// empty, so JSON without them still loads; a new field needs the same treatment if existing
// presets are to keep loading.
BrushPreset JsonCodec<BrushPreset>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    BrushPreset p;
    p.id = r.required<Uuid>("id");
    p.name = r.required<std::string>("name");
    p.shape = r.required<std::string>("shape");
    p.customPixels = r.optional<std::vector<std::uint8_t>>("customPixels");
    p.customColorPixels = r.optional<std::vector<std::uint8_t>>("customColorPixels");
    p.width = r.required<int>("width");
    p.height = r.required<int>("height");
    p.flow = r.value<double>("flow", 1.0);
    p.jitter = r.value<double>("jitter", 0.0);
    p.rotationMin = r.value<int>("rotationMin", 0);
    p.rotationMax = r.value<int>("rotationMax", 0);
    p.rotationAlgorithm = r.value<RotationAlgorithm>("rotationAlgorithm", RotationAlgorithm::nearestNeighbor);
    p.ditherPattern = r.optional<std::string>("ditherPattern");
    p.algorithmicDitherPatterns = r.optional<std::vector<std::string>>("algorithmicDitherPatterns");
    p.pressureEnabled = r.value<bool>("pressureEnabled", false);
    p.pressureSensitivity = r.value<double>("pressureSensitivity", 0.5);
    p.isLocked = r.value<bool>("isLocked", false);
    // The JSON holds the scaling as a flat key, which is wrapped in the capabilities here. Without
    // the key the capabilities stay empty, and effectiveCapabilities derives the scaling on each
    // call.
    if (const auto scaling = r.optional<BrushTipScaling>("scaling")) p.capabilities = BrushTipCapabilities {*scaling};
    p.source = r.optional<BrushTipSource>("source");
    p.dynamicSource = r.value<bool>("dynamicSource", false);
    p.tipAlignment = r.optional<std::string>("tipAlignment");
    return p;
}

Json JsonCodec<BrushPreset>::write(const BrushPreset& p)
{
    JsonObjectWriter w;
    w.set("id", p.id).set("name", p.name).set("shape", p.shape);
    w.setOptional("customPixels", p.customPixels).setOptional("customColorPixels", p.customColorPixels);
    w.set("width", p.width).set("height", p.height).set("flow", p.flow).set("jitter", p.jitter);
    w.set("rotationMin", p.rotationMin).set("rotationMax", p.rotationMax);
    w.set("rotationAlgorithm", p.rotationAlgorithm);
    w.setOptional("ditherPattern", p.ditherPattern);
    w.setOptional("algorithmicDitherPatterns", p.algorithmicDitherPatterns);
    w.set("pressureEnabled", p.pressureEnabled).set("pressureSensitivity", p.pressureSensitivity);
    w.set("isLocked", p.isLocked);
    // Writes the explicit setting only, not the derived one. Storing a derived smooth would turn
    // it into an explicit choice on the next read, and the preset would then stay smooth even
    // after becoming a "Custom" shape with pixels.
    if (p.capabilities) w.set("scaling", p.capabilities->scaling);
    w.setOptional("source", p.source);
    w.set("dynamicSource", p.dynamicSource);
    w.setOptional("tipAlignment", p.tipAlignment);
    return w.take();
}

} // namespace ferno
