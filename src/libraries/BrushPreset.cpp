/*
 * Builds the built-in brush tips, works out what a tip can do when its preset does not say, and
 * converts presets to and from JSON. A stored preset passes through readBrushPresetFields(), which
 * checks each field and hands the nested capabilities and source objects to their own codecs; only
 * then does stampGridProblem() compare the pixel bytes with the sides. A refused value ends the
 * read with a JsonError, so a caller gets a whole preset or none. The derived capabilities are
 * worked out anew at each call and are not stored back in the preset.
 */
#include "libraries/BrushPreset.h"

#include "model/BrushShape.h"
#include "model/BuiltInPresetId.h"

#include <algorithm>

namespace ferno {

const std::vector<BrushPreset>& BrushPreset::builtIns()
{
    // Filled by the lambda on the first call and constant from then on, so the returned reference
    // stays good for the rest of the run.
    static const std::vector<BrushPreset> list = [] {
        // The rotation argument is half of a symmetric range: 180 gives rotationMin -180 and
        // rotationMax 180, and 0 switches rotation off.
        const auto tip = [](std::string name, BrushShape shape, std::int64_t rotation = 0, double jitter = 0,
                             std::optional<std::string> dither = std::nullopt) {
            BrushPreset p;
            // The id has to be made before the name is moved away on the next line. Since it
            // depends on the name, renaming a built-in tip gives it a new id, and favourites
            // stored under the old one no longer match.
            p.id = builtInPresetId("brush", name);
            p.name = std::move(name);
            p.shape = std::string(rawValue(shape));
            p.jitter = jitter;
            p.rotationMin = -rotation;
            p.rotationMax = rotation;
            // Tips with a dither pattern get the full sensitivity of 1.0, the others the struct's
            // usual 0.1.
            p.pressureSensitivity = dither ? 1.0 : 0.1;
            p.ditherPattern = std::move(dither);
            p.isLocked = true;
            return p;
        };
        // The one built-in with pixels of its own: a 2 x 2 mask with the diagonal set. Two of four
        // bytes are non-zero, 0.5 of the grid, so maskAlignment() anchors it on the canvas and
        // neighbouring stamps continue the checkerboard.
        BrushPreset checkerboard = tip("Dither Checkerboard", BrushShape::custom, 0, 0, "bayer4x4");
        checkerboard.width = 2;
        checkerboard.height = 2;
        checkerboard.customPixels = std::vector<std::uint8_t> {1, 0, 0, 1};
        return std::vector<BrushPreset> {
            tip("Basic Circle", BrushShape::circle),
            tip("Basic Square", BrushShape::square),
            tip("Basic Diamond", BrushShape::diamond),
            tip("Scattered Circle", BrushShape::circle, 0, 0.5),
            tip("Random Rotation Diamond", BrushShape::diamond, 180),
            checkerboard,
            tip("Dither Bayer 4\u00D74", BrushShape::square, 0, 0, "bayer4x4"),
            tip("Dither Bayer 8\u00D78", BrushShape::square, 0, 0, "bayer8x8"),
            tip("Dither Noise", BrushShape::square, 0, 0, "noise"),
        };
    }();
    return list;
}

BrushTipAlignment BrushPreset::maskAlignment(
    const std::optional<std::vector<std::uint8_t>>& mask, std::int64_t width, std::int64_t height)
{
    // Checking the sides first keeps the area between 1 and 64, so the product cannot overflow and
    // the division below never meets a zero.
    if (!mask || width < 1 || width > 8 || height < 1 || height > 8) return BrushTipAlignment::cursor;
    const std::size_t area = static_cast<std::size_t>(width * height);
    // The mask may be shorter or longer than the grid. Counting stops at the smaller of the two,
    // so surplus bytes are ignored and lacking ones count as empty. On a full 8 x 8 grid, 38 set
    // bytes (0.594) give canvas and 39 (0.609) give cursor.
    const std::size_t taken = std::min(area, mask->size());
    const auto count = std::count_if(mask->begin(), mask->begin() + static_cast<std::ptrdiff_t>(taken),
        [](std::uint8_t b) { return b != 0; });
    // The divisor is the whole grid, also when the mask is short.
    return static_cast<double>(count) / static_cast<double>(area) < 0.6 ? BrushTipAlignment::canvas
                                                                         : BrushTipAlignment::cursor;
}

// The order of the cases decides: stored capabilities win outright, then algorithmic dithers, then
// the preset's own pixels, and last the plain shapes. A preset with both dither patterns and
// pixels is therefore treated as a dither, not as a stamp.
BrushTipCapabilities BrushPreset::effectiveCapabilities() const
{
    if (capabilities) return *capabilities;
    if (algorithmicDitherPatterns && !algorithmicDitherPatterns->empty())
        return {true, true, false, false, BrushTipScaling::smooth, BrushTipAlignment::canvas};
    const bool custom = shape == "Custom";
    const bool colour = width > 0 && height > 0 && customColorPixels.has_value();
    // A mask with a positive width takes this branch whatever the shape is. If the shape is not
    // "Custom", nothing is returned here and the preset ends up as a plain shape, even when it has
    // colour pixels.
    if (customPixels && width > 0) {
        if (custom && height >= 1)
            return {false, false, true, colour, BrushTipScaling::pow2NN, maskAlignment(customPixels, width, height)};
    } else if (custom && colour) {
        // Colour pixels without a mask: there is no coverage to measure, so the tip follows the
        // cursor.
        return {false, false, true, true, BrushTipScaling::pow2NN, BrushTipAlignment::cursor};
    }
    // The only derived case in which the preset's pressureEnabled counts; dithers report pressure
    // support regardless and stamps report none.
    return {true, pressureEnabled, false, false, BrushTipScaling::smooth, BrushTipAlignment::cursor};
}

// An explicit tipAlignment also overrides the default alignment inside stored capabilities.
BrushTipAlignment BrushPreset::alignmentInForce() const
{
    return tipAlignment ? *tipAlignment : effectiveCapabilities().defaultAlignment;
}

BrushTipCapabilities JsonCodec<BrushTipCapabilities>::read(const Json& j, const std::string& path)
{
    // All six keys are required. A capabilities object that lacks one is refused rather than
    // filled up with the struct's defaults, and the preset around it is refused with it.
    JsonObjectReader r(j, path);
    BrushTipCapabilities c;
    c.supportsDynamicSize = r.required<bool>("supportsDynamicSize");
    c.supportsPressure = r.required<bool>("supportsPressure");
    c.isStamp = r.required<bool>("isStamp");
    c.hasColorData = r.required<bool>("hasColorData");
    c.scaling = r.required<BrushTipScaling>("scaling");
    c.defaultAlignment = r.required<BrushTipAlignment>("defaultAlignment");
    return c;
}

Json JsonCodec<BrushTipCapabilities>::write(const BrushTipCapabilities& c)
{
    return JsonObjectWriter()
        .set("supportsDynamicSize", c.supportsDynamicSize)
        .set("supportsPressure", c.supportsPressure)
        .set("isStamp", c.isStamp)
        .set("hasColorData", c.hasColorData)
        .set("scaling", c.scaling)
        .set("defaultAlignment", c.defaultAlignment)
        .take();
}

BrushTipSource JsonCodec<BrushTipSource>::read(const Json& j, const std::string& path)
{
    // Tested before the keys are counted, so a string or number is reported as a wrong type and
    // not as a wrong number of keys.
    if (!j.is_object()) throwJsonType(path, "an object", j);
    // Only the three case names count; other keys are ignored.
    const char* cases[] = {"embedded", "file", "artwork"};
    // None and several are refused alike. The branches below rely on this: the last one takes
    // artwork for granted without testing for its key.
    int found = 0;
    for (const char* name : cases)
        if (j.contains(name)) ++found;
    if (found != 1) throw JsonError(path, sourceKeyCountMessage);

    JsonObjectReader r(j, path);
    BrushTipSource s;
    if (j.contains("embedded")) {
        // Only the type of the payload matters; anything inside the object is ignored.
        const Json& payload = j["embedded"];
        if (!payload.is_object()) throwJsonType(r.pathFor("embedded"), "an object", payload);
        s.kind = BrushTipSource::Kind::embedded;
    } else if (j.contains("file")) {
        const JsonObjectReader file = r.object("file");
        s.kind = BrushTipSource::Kind::file;
        s.path = file.required<std::string>("path");
    } else {
        const JsonObjectReader art = r.object("artwork");
        s.kind = BrushTipSource::Kind::artwork;
        s.layerID = art.required<Uuid>("layerID");
        // Canvas positions and sizes: far inside what sums of them can hold.
        constexpr std::int64_t most = std::int64_t(1) << 31;
        // All four numbers are checked before the first is stored. Both limits are themselves
        // allowed, so 2147483648 passes and 2147483649 does not.
        for (const char* key : {"originX", "originY", "width", "height"}) {
            const auto v = art.required<std::int64_t>(key);
            if (v < -most || v > most) throw JsonError(art.pathFor(key), "out of range");
        }
        s.originX = art.required<std::int64_t>("originX");
        s.originY = art.required<std::int64_t>("originY");
        s.width = art.required<std::int64_t>("width");
        s.height = art.required<std::int64_t>("height");
    }
    return s;
}

Json JsonCodec<BrushTipSource>::write(const BrushTipSource& s)
{
    // An embedded source keeps this empty object and is written as {"embedded": {}}, because
    // read() insists on an object there.
    Json payload = Json::object();
    const char* name = "embedded";
    switch (s.kind) {
    case BrushTipSource::Kind::embedded: break;
    case BrushTipSource::Kind::file:
        name = "file";
        payload = JsonObjectWriter().set("path", s.path).take();
        break;
    case BrushTipSource::Kind::artwork:
        name = "artwork";
        payload = JsonObjectWriter()
                      .set("layerID", s.layerID)
                      .set("originX", s.originX)
                      .set("originY", s.originY)
                      .set("width", s.width)
                      .set("height", s.height)
                      .take();
        break;
    }
    return JsonObjectWriter().setJson(name, std::move(payload)).take();
}

namespace {

// A whole number read in full and refused outside [least, most]: a stored
// 4294967297 is not narrowed into some other size.
std::int64_t ranged(const JsonObjectReader& r, std::string_view key, std::int64_t least, std::int64_t most)
{
    // A width of 200 is refused with "expected 1 to 128, found 200", under the path of its key.
    const auto v = r.required<std::int64_t>(key);
    if (v < least || v > most)
        throw JsonError(r.pathFor(key),
            "expected " + std::to_string(least) + " to " + std::to_string(most) + ", found " + std::to_string(v));
    return v;
}

double rangedReal(const JsonObjectReader& r, std::string_view key, double least, double most)
{
    const double v = r.required<double>(key);
    // Written as a negated "inside" test so that NaN is refused too: each comparison with NaN is
    // false, and testing for v < least or v > most would let it through.
    if (!(v >= least && v <= most))
        throw JsonError(r.pathFor(key), "expected " + std::to_string(least) + " to " + std::to_string(most));
    return v;
}

} // namespace

// Keys read with required() must be present, those read with optional() may be absent, and those
// read with value() fall back to the default given. A new field needs one of the latter two if
// files written before it are to stay readable.
BrushPreset readBrushPresetFields(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    BrushPreset p;
    p.id = r.required<Uuid>("id");
    p.name = r.required<std::string>("name");
    p.shape = r.required<std::string>("shape");
    p.customPixels = r.optional<std::vector<std::uint8_t>>("customPixels");
    p.customColorPixels = r.optional<std::vector<std::uint8_t>>("customColorPixels");
    // Limiting the sides here keeps a grid at 16384 pixels or fewer.
    p.width = ranged(r, "width", 1, BrushPreset::maxSide);
    p.height = ranged(r, "height", 1, BrushPreset::maxSide);
    p.flow = r.required<double>("flow");
    // The painting tools clamp flow; scatter and rotation drive integer
    // arithmetic, so they keep to what the brush settings can ask.
    p.jitter = rangedReal(r, "jitter", 0, BrushPreset::maxJitter);
    p.rotationMin = ranged(r, "rotationMin", -BrushPreset::maxRotation, BrushPreset::maxRotation);
    p.rotationMax = ranged(r, "rotationMax", -BrushPreset::maxRotation, BrushPreset::maxRotation);
    p.rotationAlgorithm = r.required<RotationAlgorithm>("rotationAlgorithm");
    p.ditherPattern = r.optional<std::string>("ditherPattern");
    p.algorithmicDitherPatterns = r.optional<std::vector<std::string>>("algorithmicDitherPatterns");
    // The fallbacks here and for dynamicSource repeat the member defaults of BrushPreset; change
    // them together, or a file lacking the key will differ from a freshly made preset.
    p.pressureEnabled = r.value<bool>("pressureEnabled", true);
    p.pressureSensitivity = r.value<double>("pressureSensitivity", 0.1);
    // Required although every writer has a value: a file without it is refused.
    p.isLocked = r.required<bool>("isLocked");
    p.capabilities = r.optional<BrushTipCapabilities>("capabilities");
    p.source = r.optional<BrushTipSource>("source");
    p.dynamicSource = r.value<bool>("dynamicSource", false);
    p.tipAlignment = r.optional<BrushTipAlignment>("tipAlignment");
    return p;
}

std::optional<std::string> BrushPreset::stampGridProblem() const
{
    // The sides must be checked before the multiplication, since a negative one would turn into a
    // huge unsigned number. Presets from JSON have passed this test already; it matters for those
    // put together in memory.
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return "A brush tip must be 1 to " + std::to_string(maxSide) + " pixels a side.";
    const std::uint64_t area = std::uint64_t(width) * std::uint64_t(height);
    // Absent arrays are not a problem, and the shape is not looked at. A 2 x 2 tip needs exactly 4
    // mask bytes and 16 colour bytes.
    if (customPixels && customPixels->size() != area) return "Expected one byte per stamp pixel.";
    if (customColorPixels && customColorPixels->size() != area * 4) return "Expected four bytes per stamp pixel.";
    return std::nullopt;
}

BrushPreset JsonCodec<BrushPreset>::read(const Json& j, const std::string& path)
{
    // Out-of-range sides have thrown by the time this returns, so a grid problem found next can
    // only concern the pixel bytes, and the error is placed at one of their keys.
    BrushPreset p = readBrushPresetFields(j, path);
    // A stamp's grid must be what its bytes hold, so no tool walks a grid of
    // a size the file merely claims.
    if (const auto problem = p.stampGridProblem())
        throw JsonError(JsonObjectReader(j, path).pathFor(p.customPixels ? "customPixels" : "customColorPixels"), *problem);
    return p;
}

Json JsonCodec<BrushPreset>::write(const BrushPreset& p)
{
    // The keys must match those of readBrushPresetFields(), and each key required there has to be
    // set here. The grid is not checked on writing; stampGridProblem() tells beforehand whether
    // read() would accept the bytes.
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
    w.setOptional("capabilities", p.capabilities);
    w.setOptional("source", p.source);
    w.set("dynamicSource", p.dynamicSource);
    w.setOptional("tipAlignment", p.tipAlignment);
    return w.take();
}

} // namespace ferno
