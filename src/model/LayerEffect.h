/*
 * Defines the record for one layer effect, the overrides it can carry per frame, a list type whose
 * copies share storage, and the JSON and hash support for them. Two field lists, written as
 * macros, are the single source for members, JSON keys and hash input: each place that needs the
 * fields expands a list with its own X. An effect gets its values from LayerEffect::make() or from
 * its codec, and a LayerEffectList hands out its effects for change only through mutableList().
 * The size limits are enforced by the codecs on reading, not by the types.
 */
#pragma once

// A non-destructive layer effect. One record serves every kind: it carries
// the parameters of all kinds side by side, each optional, and an effect uses
// the group that belongs to its type.

#include "base/Json.h"
#include "base/Uuid.h"
#include "model/BlendMode.h"
#include "model/CopyOnWrite.h"
#include "model/PixelColor.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// JSON stores the text from layerEffectTypeTable, not the number, so reordering the enumerators
// leaves files readable. A new kind needs an entry in that table and in allLayerEffectTypes, whose
// size is spelled out, and a case in displayName(), iconName() and make().
enum class LayerEffectType {
    outline,
    fill,
    gradient,
    dropShadow,
    hueSaturation,
    lightnessContrast,
    colorCurves,
    blur,
    indexShift,
    mirror,
    dynamicLight,
};

// These texts are part of the file format: after a change to one, files written with the old text
// no longer match the table. displayName() has texts of its own, so a label can change without
// touching files.
inline constexpr EnumEntry<LayerEffectType> layerEffectTypeTable[] = {
    {LayerEffectType::outline, "outline"},
    {LayerEffectType::fill, "fill"},
    {LayerEffectType::gradient, "gradient"},
    {LayerEffectType::dropShadow, "dropShadow"},
    {LayerEffectType::hueSaturation, "hueSaturation"},
    {LayerEffectType::lightnessContrast, "lightnessContrast"},
    {LayerEffectType::colorCurves, "colorCurves"},
    {LayerEffectType::blur, "blur"},
    {LayerEffectType::indexShift, "indexShift"},
    {LayerEffectType::mirror, "mirror"},
    {LayerEffectType::dynamicLight, "dynamicLight"},
};

// The order of the add-effect menus.
inline constexpr std::array<LayerEffectType, 11> allLayerEffectTypes = {
    LayerEffectType::outline,
    LayerEffectType::fill,
    LayerEffectType::gradient,
    LayerEffectType::dropShadow,
    LayerEffectType::hueSaturation,
    LayerEffectType::lightnessContrast,
    LayerEffectType::colorCurves,
    LayerEffectType::blur,
    LayerEffectType::indexShift,
    LayerEffectType::mirror,
    LayerEffectType::dynamicLight,
};

// The text used in JSON, such as "dropShadow", where displayName() gives "Drop Shadow".
std::string_view rawValue(LayerEffectType type);
// The inverse of rawValue(), over the same table; the result is optional because a text may name
// no kind.
std::optional<LayerEffectType> layerEffectTypeFromRawValue(std::string_view text);
// Returns a literal, or an empty view for a value that is none of the enumerators.
std::string_view displayName(LayerEffectType type);
// Not unique per kind: lightnessContrast and dynamicLight share "sun.max", so an icon name cannot
// be turned back into a kind.
std::string_view iconName(LayerEffectType type);

// One control point of a colour curve, input and output from 0.0 to 1.0.
struct CurvePoint {
    // x comes before y in brace initialisers such as {0, 0}, which make() and the codec use, so
    // the order of the two members matters.
    double x = 0;
    double y = 0;
    // Compares the doubles exactly, with no tolerance.
    friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// The animatable parameters, in field (and key) order.
#define FERNO_KEYFRAME_FIELDS(X)                                                                                       \
    X(PixelColor, outlineColor)                                                                                        \
    X(PixelColor, fillColor)                                                                                           \
    X(std::int64_t, outlineThickness)                                                                                  \
    X(PixelColor, shadowColor)                                                                                         \
    X(std::int64_t, shadowOffsetX)                                                                                     \
    X(std::int64_t, shadowOffsetY)                                                                                     \
    X(std::int64_t, shadowBlur)                                                                                        \
    X(std::vector<PixelColor>, gradientColors)                                                                         \
    X(double, hueShift)                                                                                                \
    X(double, saturationScale)                                                                                         \
    X(double, brightnessShift)                                                                                         \
    X(double, lightnessShift)                                                                                          \
    X(double, contrastShift)

// The optional parameters of an effect after id, type and isVisible, in
// field (and key) order; keyframes come last and are declared apart.
#define FERNO_EFFECT_FIELDS(X)                                                                                         \
    X(PixelColor, fillColor)                                                                                           \
    X(PixelColor, outlineColor)                                                                                        \
    X(std::int64_t, outlineThickness)                                                                                  \
    X(bool, outlineOutsideOnly)                                                                                        \
    X(double, outlineTolerance)                                                                                        \
    X(std::string, outlineShape)                                                                                       \
    X(std::set<std::string>, outlineMatrix)                                                                            \
    X(std::vector<PixelColor>, gradientColors)                                                                         \
    X(double, gradientAngle)                                                                                           \
    X(double, gradientLength)                                                                                          \
    X(std::int64_t, gradientStartX)                                                                                    \
    X(std::int64_t, gradientStartY)                                                                                    \
    X(std::int64_t, gradientEndX)                                                                                      \
    X(std::int64_t, gradientEndY)                                                                                      \
    X(bool, gradientUseDithering)                                                                                      \
    X(std::string, gradientDitherPattern)                                                                              \
    X(std::int64_t, gradientSmoothStops)                                                                               \
    X(std::int64_t, gradientNoiseIntensity)                                                                            \
    X(PixelColor, shadowColor)                                                                                         \
    X(std::int64_t, shadowOffsetX)                                                                                     \
    X(std::int64_t, shadowOffsetY)                                                                                     \
    X(std::int64_t, shadowBlur)                                                                                        \
    X(bool, shadowCast)                                                                                                \
    X(BlendMode, effectBlendMode)                                                                                      \
    X(double, hueShift)                                                                                                \
    X(double, saturationScale)                                                                                         \
    X(double, brightnessShift)                                                                                         \
    X(double, lightnessShift)                                                                                          \
    X(double, contrastShift)                                                                                           \
    X(std::vector<CurvePoint>, curvesRed)                                                                              \
    X(std::vector<CurvePoint>, curvesGreen)                                                                            \
    X(std::vector<CurvePoint>, curvesBlue)                                                                             \
    X(std::vector<CurvePoint>, curvesMaster)                                                                           \
    X(std::int64_t, blurRadius)                                                                                        \
    X(std::int64_t, indexShiftAmount)                                                                                  \
    X(std::int64_t, indexShiftRangeStart)                                                                              \
    X(std::int64_t, indexShiftRangeEnd)                                                                                \
    X(std::string, mirrorAxis)                                                                                         \
    X(double, mirrorOpacity)                                                                                           \
    X(bool, mirrorPalettize)                                                                                           \
    X(std::string, mirrorFadeCurve)                                                                                    \
    X(double, mirrorFadeLength)                                                                                        \
    X(std::string, dlMode)                                                                                             \
    X(std::int64_t, dlAnchorX)                                                                                         \
    X(std::int64_t, dlAnchorY)                                                                                         \
    X(std::int64_t, dlOriginX)                                                                                         \
    X(std::int64_t, dlOriginY)                                                                                         \
    X(double, dlIntensity)                                                                                             \
    X(double, dlAngle)                                                                                                 \
    X(std::int64_t, dlMagnitude)                                                                                       \
    X(double, dlFalloff)                                                                                               \
    X(std::vector<PixelColor>, dlBands)                                                                                \
    X(PixelColor, dlColor)                                                                                             \
    X(bool, dlCastShadow)                                                                                              \
    X(PixelColor, dlShadowColor)                                                                                       \
    X(std::int64_t, dlShadowLength)                                                                                    \
    X(BlendMode, dlShadowBlendMode)

// Turns a list entry into a member that starts as none. The preprocessor splits arguments at
// commas outside parentheses, so the type in an entry must not contain one: std::map<K, V> would
// count as two arguments. keyframes has such a type and is declared by hand.
#define FERNO_DECLARE_OPTIONAL_FIELD(type, name) std::optional<type> name;

// The parameters of one effect at one frame; a present field overrides the
// effect's field of the same name.
struct LayerEffectKeyframe {
    // Each of these names also stands in FERNO_EFFECT_FIELDS with the same type, so every override
    // has a field to replace. A field left none overrides nothing: if the effect has hueShift 30
    // and the keyframe sets only contrastShift, the hue shift for that frame is still 30.
    FERNO_KEYFRAME_FIELDS(FERNO_DECLARE_OPTIONAL_FIELD)
    friend bool operator==(const LayerEffectKeyframe&, const LayerEffectKeyframe&) = default;
};

// The type says which parameters count, but the record does not stop others from being filled.
// Codec, hash and comparison handle every field whatever the type is.
struct LayerEffect {
    // Each default-made record draws its own id, while a copy keeps the id of its original. To
    // turn a copy into a separate effect, give it a new id.
    Uuid id = Uuid::random();
    // Only a starting value, with no outline parameter set to go with it; make() and the codec
    // both assign the real kind.
    LayerEffectType type = LayerEffectType::outline;
    bool isVisible = true;
    // The order of the list is the order of the members, and also the order in which they are
    // read, written and hashed.
    FERNO_EFFECT_FIELDS(FERNO_DECLARE_OPTIONAL_FIELD)
    // Frame index to the overrides of that frame.
    std::optional<std::map<std::int64_t, LayerEffectKeyframe>> keyframes;

    // A record with every parameter none; use make() for a new effect.
    LayerEffect() = default;
    // A new effect of a kind: fresh id, visible, the kind's default parameters.
    static LayerEffect make(LayerEffectType type);

    // "diffuse" only when dlMode is exactly "diffuse"; else "directional".
    std::string_view resolvedDlMode() const;

    // Compares every member, the id included. Two calls of make() with the same kind therefore
    // give unequal effects, while a copy equals its original until one of them changes.
    friend bool operator==(const LayerEffect&, const LayerEffect&) = default;
};

// What a file may declare, far above anything the editor makes; a list
// beyond these fails the read (JsonError) before its entries are read.
inline constexpr std::size_t maxEffectsPerList = 1024; // effects of one layer or cel
// Applies to each list by itself, so each of the four curves may have 4096 points. The
// gradientColors of a keyframe is held to the same limit.
inline constexpr std::size_t maxEffectListValues = 4096; // curve points, colours, matrix cells of one effect
// Counts the JSON entries before their keys are parsed, so "5" and "+5" count as two although they
// name one frame.
inline constexpr std::size_t maxEffectKeyframes = 100000; // keyframes of one effect: one per frame at most

// A cel's own effect list. Copies share one list until one of them changes
// it, so giving every cel of a layer its layer's list keeps one list, not
// one per cel.
class LayerEffectList {
public:
    // Makes no box; list() then falls back to the shared empty list.
    LayerEffectList() = default;
    // Takes the vector by value so that a temporary can be moved in rather than copied. An empty
    // vector gets a box too, yet the result equals a default-made list, because operator== looks
    // at contents.
    LayerEffectList(std::vector<LayerEffect> effects) // NOLINT: implicit, as the plain list it stands for
        : effects_(CowBox<std::vector<LayerEffect>>::make(std::move(effects)))
    {
    }

    // The reference may point into storage that other copies share. One taken before mutableList()
    // can still show the old list afterwards, so fetch it again after a change.
    const std::vector<LayerEffect>& list() const { return effects_ ? *effects_ : emptyList(); }
    // Lets the list be passed where a const std::vector<LayerEffect>& is expected, without copying
    // it; the codec's write() below depends on this.
    operator const std::vector<LayerEffect>&() const { return list(); } // NOLINT: reads as the plain list
    // The list, made this copy's own first.
    std::vector<LayerEffect>& mutableList();

    // This and the other read accessors down to end() go through list(), so they work without a
    // box and do not separate copies that share.
    std::size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    // Throws std::out_of_range for a bad index.
    const LayerEffect& at(std::size_t i) const { return list().at(i); }
    // Not range-checked: i must be less than size().
    const LayerEffect& operator[](std::size_t i) const { return list()[i]; }
    // begin() and end() call list() separately and must land in the same vector. That holds
    // without a box as well, since emptyList() returns one static object. Calling mutableList()
    // inside a loop over this list can leave the iterators on the old storage.
    auto begin() const { return list().begin(); }
    auto end() const { return list().end(); }

    // Whether both hold the very same list (not merely equal ones).
    bool sharesWith(const LayerEffectList& other) const { return effects_.sharesWith(other.effects_); }
    // Compares contents effect by effect, so two lists built separately can be equal while
    // sharesWith() is false.
    friend bool operator==(const LayerEffectList& a, const LayerEffectList& b) { return a.list() == b.list(); }

private:
    // Stands in for the missing box in list(); const, so nobody can add effects to the object that
    // all unboxed lists show.
    static const std::vector<LayerEffect>& emptyList();
    // Without a value it means the empty list. mutableList() makes the box at the first change, so
    // code that uses effects_ directly must allow for its absence.
    CowBox<std::vector<LayerEffect>> effects_;
};

template <> struct JsonCodec<CurvePoint> {
    static CurvePoint read(const Json& j, const std::string& path)
    {
        JsonObjectReader r(j, path);
        // Both keys are required. Braced initialisers are evaluated left to right, so x is read
        // first, and if both are missing, x is the one reported.
        return {r.required<double>("x"), r.required<double>("y")};
    }
    static Json write(const CurvePoint& p) { return JsonObjectWriter().set("x", p.x).set("y", p.y).take(); }
};

template <> struct JsonCodec<LayerEffectType> {
    static LayerEffectType read(const Json& j, const std::string& path)
    {
        // Matches against the table that rawValue() writes from, so each text written can be read
        // back.
        return readEnum(j, layerEffectTypeTable, path);
    }
    // rawValue() returns a view, so a std::string is built from it for the JSON value to own.
    static Json write(LayerEffectType v) { return Json(std::string(rawValue(v))); }
};

template <> struct JsonCodec<LayerEffectKeyframe> {
    // Every field is optional, so an empty object is a valid keyframe that overrides nothing.
    static LayerEffectKeyframe read(const Json& j, const std::string& path);
    static Json write(const LayerEffectKeyframe& k);
};

template <> struct JsonCodec<LayerEffect> {
    // id, type and isVisible must be present; any parameter may be absent. Entry counts are
    // checked before the first of these is read.
    static LayerEffect read(const Json& j, const std::string& path);
    static Json write(const LayerEffect& e);
};

// An effect list: an array of at most maxEffectsPerList effects.
template <> struct JsonCodec<std::vector<LayerEffect>> {
    // All or nothing: an error in one effect throws out of the whole read, and no partial list is
    // returned.
    static std::vector<LayerEffect> read(const Json& j, const std::string& path);
    static Json write(const std::vector<LayerEffect>& effects);
};

template <> struct JsonCodec<LayerEffectList> {
    static LayerEffectList read(const Json& j, const std::string& path)
    {
        // The vector becomes a LayerEffectList through the implicit constructor, which makes a new
        // box. Sharing is not stored, so lists that shared before saving are separate after
        // loading until code shares them again.
        return JsonCodec<std::vector<LayerEffect>>::read(j, path);
    }
    // The argument converts to the plain vector, so the output is the same array whether the list
    // is shared, owned or has no box.
    static Json write(const LayerEffectList& effects) { return JsonCodec<std::vector<LayerEffect>>::write(effects); }
};

} // namespace ferno

// The std::hash specialisations stand at global scope because std::hash cannot be specialised from
// inside namespace ferno.
template <> struct std::hash<ferno::CurvePoint> {
    std::size_t operator()(const ferno::CurvePoint& p) const noexcept;
};
template <> struct std::hash<ferno::LayerEffectKeyframe> {
    // Takes in whether a field is present as well as its value, so a keyframe that sets a field to
    // 0 feeds different input from one that leaves it none.
    std::size_t operator()(const ferno::LayerEffectKeyframe& k) const noexcept;
};
template <> struct std::hash<ferno::LayerEffect> {
    // Covers the same members as operator==, so equal effects hash alike. Both rest on
    // FERNO_EFFECT_FIELDS, which keeps them in step when a field is added; a member declared by
    // hand, like keyframes, has to be added to the hash by hand.
    std::size_t operator()(const ferno::LayerEffect& e) const noexcept;
};
