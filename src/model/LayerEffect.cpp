/*
 * Builds new effects with the defaults of their kind, names the kinds for display, converts
 * effects to and from JSON and hashes them. The two field lists from the header drive reader,
 * writer and hash alike, so a field added to a list reaches all three. Reading runs from the list
 * to each effect to its keyframes; entry counts are checked before values are decoded, and a path
 * grows on the way down so that an error can say where it happened.
 */
#include "model/LayerEffect.h"

#include <charconv>

namespace ferno {

std::string_view rawValue(LayerEffectType type)
{
    return enumText(type, layerEffectTypeTable);
}

std::optional<LayerEffectType> layerEffectTypeFromRawValue(std::string_view text)
{
    return enumFromText(text, layerEffectTypeTable);
}

std::string_view displayName(LayerEffectType type)
{
    // There is no default label: a kind added to the enum without a case here leaves the switch
    // and yields the empty name below.
    switch (type) {
    case LayerEffectType::outline:
        return "Outline";
    case LayerEffectType::fill:
        return "Fill";
    case LayerEffectType::gradient:
        return "Gradient";
    case LayerEffectType::dropShadow:
        return "Drop Shadow";
    case LayerEffectType::hueSaturation:
        return "Hue / Saturation";
    case LayerEffectType::lightnessContrast:
        return "Lightness / Contrast";
    case LayerEffectType::colorCurves:
        return "Color Curves";
    case LayerEffectType::blur:
        return "Blur";
    case LayerEffectType::indexShift:
        return "Index Shift";
    case LayerEffectType::mirror:
        return "Mirror";
    case LayerEffectType::dynamicLight:
        return "Dynamic Light";
    }
    return "";
}

std::string_view iconName(LayerEffectType type)
{
    switch (type) {
    case LayerEffectType::outline:
        return "square.dashed";
    case LayerEffectType::fill:
        return "drop.fill";
    case LayerEffectType::gradient:
        return "rectangle.fill";
    case LayerEffectType::dropShadow:
        return "shadow";
    case LayerEffectType::hueSaturation:
        return "paintpalette";
    case LayerEffectType::lightnessContrast:
        return "sun.max";
    case LayerEffectType::colorCurves:
        return "chart.line.uptrend.xyaxis";
    case LayerEffectType::blur:
        return "camera.filters";
    case LayerEffectType::indexShift:
        return "arrow.left.arrow.right";
    case LayerEffectType::mirror:
        return "arrow.left.and.right.righttriangle.left.righttriangle.right";
    case LayerEffectType::dynamicLight:
        return "sun.max";
    }
    return "";
}

LayerEffect LayerEffect::make(LayerEffectType type)
{
    // Every parameter starts as none and the switch fills in only what the kind uses, so the
    // parameters of other kinds stay none.
    LayerEffect e;
    e.id = Uuid::random();
    e.type = type;
    e.isVisible = true;
    const PixelColor black {0, 0, 0, 255};
    // Input 0 gives output 0 and input 1 gives output 1, so each curve starts as the straight
    // diagonal.
    const std::vector<CurvePoint> identity {{0, 0}, {1, 1}};
    switch (type) {
    case LayerEffectType::outline:
        e.outlineColor = black;
        e.outlineThickness = 1;
        e.outlineOutsideOnly = true;
        e.outlineTolerance = 0.0;
        e.outlineShape = "circle";
        e.outlineMatrix = std::set<std::string> {"N", "S", "E", "W"};
        e.effectBlendMode = BlendMode::normal;
        break;
    case LayerEffectType::fill:
        e.fillColor = black;
        e.effectBlendMode = BlendMode::normal;
        break;
    case LayerEffectType::gradient:
        // Black first, then white. Length, start and end points, dither pattern, smooth stops and
        // noise stay none.
        e.gradientColors = std::vector<PixelColor> {black, PixelColor {255, 255, 255, 255}};
        e.gradientAngle = 0.0;
        e.gradientUseDithering = true;
        break;
    case LayerEffectType::dropShadow:
        // Alpha 128 of 255 is about 50 % opacity.
        e.shadowColor = PixelColor {0, 0, 0, 128};
        e.shadowOffsetX = 2;
        e.shadowOffsetY = 2;
        e.shadowBlur = 0;
        e.shadowCast = false;
        e.effectBlendMode = BlendMode::normal;
        break;
    case LayerEffectType::hueSaturation:
        e.hueShift = 0.0;
        e.saturationScale = 1.0;
        break;
    case LayerEffectType::lightnessContrast:
        // brightnessShift stays none; a new effect of this kind carries only the lightness and
        // contrast fields.
        e.lightnessShift = 0.0;
        e.contrastShift = 0.0;
        break;
    case LayerEffectType::colorCurves:
        e.curvesRed = identity;
        e.curvesGreen = identity;
        e.curvesBlue = identity;
        e.curvesMaster = identity;
        break;
    case LayerEffectType::blur:
        e.blurRadius = 1;
        break;
    case LayerEffectType::indexShift:
        e.indexShiftAmount = 1;
        // The range begins at 1, so index 0 lies outside it.
        e.indexShiftRangeStart = 1;
        e.indexShiftRangeEnd = 255;
        break;
    case LayerEffectType::mirror:
        e.mirrorAxis = "+x";
        e.mirrorOpacity = 1.0;
        e.mirrorPalettize = false;
        e.mirrorFadeCurve = "none";
        e.mirrorFadeLength = 1.0;
        break;
    case LayerEffectType::dynamicLight:
        e.dlMode = "directional";
        e.dlIntensity = 0.6;
        e.dlAngle = 135.0;
        e.dlMagnitude = 32;
        e.dlFalloff = 1.4;
        e.dlCastShadow = false;
        e.dlShadowColor = PixelColor {0, 0, 0, 160};
        e.dlShadowLength = 16;
        e.dlShadowBlendMode = BlendMode::multiply;
        break;
    }
    return e;
}

std::string_view LayerEffect::resolvedDlMode() const
{
    // The match is case-sensitive, so "Diffuse" gives "directional". Both results are literals, so
    // the view may outlive the effect.
    return dlMode && *dlMode == "diffuse" ? "diffuse" : "directional";
}

// #name makes the JSON key from the member name, so renaming a field in the list also renames its
// key in files. The expansion uses the locals out and r, which the enclosing read() must declare
// under these names.
#define FERNO_READ_OPTIONAL_FIELD(type, name) out.name = r.optional<type>(#name);
// Expects the locals w and value, and builds the key the same way as the reader, so a field is
// written and read under one name.
#define FERNO_WRITE_OPTIONAL_FIELD(type, name) w.setOptional(#name, value.name);

LayerEffectKeyframe JsonCodec<LayerEffectKeyframe>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    LayerEffectKeyframe out;
    FERNO_KEYFRAME_FIELDS(FERNO_READ_OPTIONAL_FIELD)
    return out;
}

Json JsonCodec<LayerEffectKeyframe>::write(const LayerEffectKeyframe& value)
{
    JsonObjectWriter w;
    FERNO_KEYFRAME_FIELDS(FERNO_WRITE_OPTIONAL_FIELD)
    return w.take();
}

namespace {

// A frame index written as decimal text; an optional sign, then digits only.
std::int64_t parseFrameKey(const std::string& key, const std::string& path)
{
    const char* first = key.data();
    const char* last = key.data() + key.size();
    // std::from_chars accepts a minus but not a plus, so a leading plus is stepped over by hand:
    // "+12" gives 12.
    if (first != last && *first == '+') ++first;
    std::int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    // These tests catch a key without digits ("" or "+"), a value that does not fit 64 bits, and
    // text left over after the number, as in "12a", where ptr stops at the a.
    if (first == last || ec != std::errc() || ptr != last)
        throw JsonError(path, "keyframe key \"" + key + "\" is not a decimal integer");
    return v;
}

std::string frameKeyText(std::int64_t v)
{
    // The longest value, -9223372036854775808, has 20 characters, so the conversion cannot run out
    // of room.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    // to_chars writes no terminator, so the end pointer sets the length of the string.
    return std::string(text, end);
}

} // namespace

namespace {

// A list or object under `key` with more than `limit` entries fails before
// any entry is read.
void checkLength(const JsonObjectReader& r, const char* key, std::size_t limit)
{
    // A missing key, or a value that is neither array nor object, passes here; its type is left to
    // the code that decodes the field. The limit itself is allowed: with 4096, a list of 4096
    // passes and one of 4097 throws.
    const Json* value = r.find(key);
    if (value && (value->is_array() || value->is_object()) && value->size() > limit)
        throw JsonError(r.pathFor(key),
            "holds " + std::to_string(value->size()) + " entries, more than the " + std::to_string(limit) + " allowed");
}

// The list-valued parameters of an effect and of a keyframe.
constexpr const char* effectListKeys[]
    = {"outlineMatrix", "gradientColors", "curvesRed", "curvesGreen", "curvesBlue", "curvesMaster", "dlBands"};

} // namespace

LayerEffect JsonCodec<LayerEffect>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    // The field reads further down do not count entries themselves, so a new list-valued field
    // also needs its key in effectListKeys.
    for (const char* key : effectListKeys) checkLength(r, key, maxEffectListValues);
    checkLength(r, "keyframes", maxEffectKeyframes);
    // gradientColors is the one list a keyframe can hold, so it is the one key checked per frame.
    // Entries that are not objects are skipped here and left to the keyframe reader in the later
    // loop.
    if (const Json* frames = r.find("keyframes"); frames && frames->is_object())
        for (const auto& [key, value] : frames->items())
            if (value.is_object())
                checkLength(JsonObjectReader(value, r.pathFor("keyframes") + "." + key), "gradientColors",
                    maxEffectListValues);
    LayerEffect out;
    // The record starts with a random id; the stored one replaces it, so an effect keeps its
    // identity across saving and loading.
    out.id = r.required<Uuid>("id");
    out.type = r.required<LayerEffectType>("type");
    out.isVisible = r.required<bool>("isVisible");
    FERNO_EFFECT_FIELDS(FERNO_READ_OPTIONAL_FIELD)
    if (const Json* frames = r.find("keyframes")) {
        const std::string framesPath = r.pathFor("keyframes");
        if (!frames->is_object()) throwJsonType(framesPath, "an object", *frames);
        // Without the key, keyframes stays none; an empty object gives a present but empty map,
        // which operator== treats as different from none.
        std::map<std::int64_t, LayerEffectKeyframe> keyframes;
        for (const auto& [key, value] : frames->items()) {
            const std::string keyPath = framesPath + "." + key;
            // Keys are text but frames are numbers, so "5", "+5" and "05" all name frame 5, and
            // the one read last replaces the earlier ones.
            keyframes[parseFrameKey(key, keyPath)] = readJson<LayerEffectKeyframe>(value, keyPath);
        }
        out.keyframes = std::move(keyframes);
    }
    return out;
}

Json JsonCodec<LayerEffect>::write(const LayerEffect& value)
{
    JsonObjectWriter w;
    // Set whatever their values are, because read() requires all three.
    w.set("id", value.id).set("type", value.type).set("isVisible", value.isVisible);
    FERNO_EFFECT_FIELDS(FERNO_WRITE_OPTIONAL_FIELD)
    if (value.keyframes) {
        Json frames = Json::object();
        // The key is plain decimal without plus or leading zeros, which parseFrameKey() turns back
        // into the same frame.
        for (const auto& [frame, keyframe] : *value.keyframes) frames[frameKeyText(frame)] = writeJson(keyframe);
        w.setJson("keyframes", std::move(frames));
    }
    return w.take();
}

#undef FERNO_READ_OPTIONAL_FIELD
#undef FERNO_WRITE_OPTIONAL_FIELD

std::vector<LayerEffect> JsonCodec<std::vector<LayerEffect>>::read(const Json& j, const std::string& path)
{
    if (!j.is_array()) throwJsonType(path, "an array", j);
    // Checked before reserve() and the loop, so an overlong array costs no storage for effects.
    if (j.size() > maxEffectsPerList)
        throw JsonError(path,
            "holds " + std::to_string(j.size()) + " effects, more than the " + std::to_string(maxEffectsPerList)
                + " allowed");
    std::vector<LayerEffect> out;
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i)
        out.push_back(JsonCodec<LayerEffect>::read(j[i], path + "[" + std::to_string(i) + "]"));
    return out;
}

Json JsonCodec<std::vector<LayerEffect>>::write(const std::vector<LayerEffect>& effects)
{
    Json out = Json::array();
    for (const auto& effect : effects) out.push_back(JsonCodec<LayerEffect>::write(effect));
    return out;
}

const std::vector<LayerEffect>& LayerEffectList::emptyList()
{
    // Every call returns this same object, and it lives until the program ends, so references
    // handed out by list() stay valid.
    static const std::vector<LayerEffect> empty;
    return empty;
}

std::vector<LayerEffect>& LayerEffectList::mutableList()
{
    // A default-made list has no box, so one holding an empty vector is made before there is
    // anything to change.
    if (!effects_) effects_ = CowBox<std::vector<LayerEffect>>::make();
    return effects_.mutableValue();
}

namespace {

// Folds values one after another into h. Each step depends on the h before it, so the order of
// add() calls matters and equal objects must feed their fields in the same order.
struct Hasher {
    std::size_t h = 0xcbf29ce484222325ULL;
    void mix(std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }

    void add(bool v) { mix(v ? 1 : 2); }
    void add(std::int64_t v) { mix(std::hash<std::int64_t> {}(v)); }
    // operator== on doubles holds -0.0 and 0.0 equal, so their hashes must agree as well.
    void add(double v) { mix(std::hash<double> {}(v)); } // -0.0 hashes like 0.0
    void add(const std::string& v) { mix(std::hash<std::string> {}(v)); }
    void add(BlendMode v) { mix(static_cast<std::size_t>(v)); }
    void add(LayerEffectType v) { mix(static_cast<std::size_t>(v)); }
    void add(const Uuid& v) { mix(std::hash<Uuid> {}(v)); }
    void add(const PixelColor& c)
    {
        // Packs the four channels into separate bytes: r 1, g 2, b 3, a 4 gives 0x04030201, so
        // swapping two unequal channels changes the input.
        mix(static_cast<std::size_t>(c.r) | static_cast<std::size_t>(c.g) << 8 | static_cast<std::size_t>(c.b) << 16
            | static_cast<std::size_t>(c.a) << 24);
    }
    void add(const CurvePoint& p)
    {
        add(p.x);
        add(p.y);
    }
    void add(const LayerEffectKeyframe& k) { mix(std::hash<LayerEffectKeyframe> {}(k)); }
    template <class T> void add(const std::vector<T>& list)
    {
        // The size goes in first to keep neighbouring lists apart: {a}, {b, c} and {a, b}, {c}
        // hold the same items in the same order but feed different sequences.
        mix(list.size());
        for (const auto& item : list) add(item);
    }
    template <class T> void add(const std::set<T>& set)
    {
        mix(set.size());
        for (const auto& item : set) add(item); // sorted: independent of insertion order
    }
    template <class K, class V> void add(const std::map<K, V>& map)
    {
        mix(map.size());
        for (const auto& [key, value] : map) {
            add(key);
            add(value);
        }
    }
    template <class T> void add(const std::optional<T>& v)
    {
        // Presence goes in before the value: none feeds 2 alone, while a present 0 feeds 1 and
        // then the hash of 0.
        add(v.has_value());
        if (v) add(*v);
    }
};

} // namespace

} // namespace ferno

// Expects the locals hasher and value in the function that expands it.
#define FERNO_HASH_FIELD(type, name) hasher.add(value.name);

// Stands outside namespace ferno because a member of a std::hash specialisation can only be
// defined in a namespace that encloses std::hash.
std::size_t std::hash<ferno::CurvePoint>::operator()(const ferno::CurvePoint& p) const noexcept
{
    ferno::Hasher hasher;
    hasher.add(p);
    return hasher.h;
}

std::size_t std::hash<ferno::LayerEffectKeyframe>::operator()(const ferno::LayerEffectKeyframe& value) const noexcept
{
    ferno::Hasher hasher;
    FERNO_KEYFRAME_FIELDS(FERNO_HASH_FIELD)
    return hasher.h;
}

std::size_t std::hash<ferno::LayerEffect>::operator()(const ferno::LayerEffect& value) const noexcept
{
    ferno::Hasher hasher;
    // The id is part of the hash, as it is part of operator==: effects with the same settings but
    // different ids are different keys.
    hasher.add(value.id);
    hasher.add(value.type);
    hasher.add(value.isVisible);
    FERNO_EFFECT_FIELDS(FERNO_HASH_FIELD)
    hasher.add(value.keyframes);
    return hasher.h;
}
