/*
 * Checks layer effects, artwork layers and slices by sending values through their JSON form and
 * comparing the result with the original value or with exact text. Effects start from the defaults
 * of their kind, and the tests rely on the difference between a parameter that is none and one
 * that holds a value, since only the latter is written. Equality and hashing are tested alongside,
 * because the round-trip checks depend on them. Exact texts make key order part of the contract,
 * so reordering or adding a written field changes the expected strings here.
 */
#include "model/LayerEffect.h"
#include "model/ArtworkLayer.h"
#include "model/Slice.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace ferno;

namespace {

// Goes through serialised text and not just the Json value, so the formatting of numbers and the
// parsing of keys are exercised as well.
LayerEffect roundTripped(const LayerEffect& e)
{
    return readJson<LayerEffect>(parseJson(dumpJson(writeJson(e))));
}

} // namespace

TEST(LayerEffect, EveryKindRoundTripsWithItsDefaults)
{
    // Walking the list of kinds means that a kind added to it is covered here without a new test.
    for (const auto type : allLayerEffectTypes) {
        SCOPED_TRACE(std::string(rawValue(type)));
        const auto e = LayerEffect::make(type);
        EXPECT_EQ(e.type, type);
        EXPECT_TRUE(e.isVisible);
        EXPECT_FALSE(e.keyframes);
        // Equality includes the id, so this also shows that the id survives the trip.
        EXPECT_EQ(roundTripped(e), e);
        // Equal effects must hash alike, or unordered containers would hold duplicates.
        EXPECT_EQ(std::hash<LayerEffect> {}(roundTripped(e)), std::hash<LayerEffect> {}(e));
        EXPECT_EQ(layerEffectTypeFromRawValue(rawValue(type)), type);
    }
    EXPECT_EQ(displayName(LayerEffectType::hueSaturation), "Hue / Saturation");
    EXPECT_EQ(iconName(LayerEffectType::dynamicLight), iconName(LayerEffectType::lightnessContrast));
    // The raw value lookup is case-sensitive: "Outline" yields nothing, although the kind itself
    // exists.
    EXPECT_FALSE(layerEffectTypeFromRawValue("Outline"));
}

TEST(LayerEffect, DefaultsLeaveTheNamedParametersNone)
{
    const auto hs = LayerEffect::make(LayerEffectType::hueSaturation);
    // Comparing an optional with a plain value is false when the optional is empty, so this checks
    // both that a default is present and what it is.
    EXPECT_EQ(hs.saturationScale, 1.0);
    EXPECT_FALSE(hs.brightnessShift);
    const auto dl = LayerEffect::make(LayerEffectType::dynamicLight);
    EXPECT_FALSE(dl.dlColor);
    EXPECT_FALSE(dl.dlBands);
    EXPECT_EQ(dl.dlShadowBlendMode, BlendMode::multiply);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(dl.dlShadowColor, (PixelColor {0, 0, 0, 160}));
    const auto outline = LayerEffect::make(LayerEffectType::outline);
    EXPECT_EQ(outline.outlineMatrix, (std::set<std::string> {"E", "N", "S", "W"}));
    const auto curves = LayerEffect::make(LayerEffectType::colorCurves);
    EXPECT_EQ(curves.curvesMaster, (std::vector<CurvePoint> {{0, 0}, {1, 1}}));
}

TEST(LayerEffect, MinimalObjectWritesBackThreeKeys)
{
    const std::string text = R"({"id":"6F3C2A1E-0B4D-4C8E-9A7F-1D2E3F405162","type":"blur","isVisible":false})";
    const auto e = readJson<LayerEffect>(parseJson(text));
    EXPECT_FALSE(e.blurRadius);
    EXPECT_EQ(dumpJson(writeJson(e)), text);
}

// Frame numbers are integers in memory but object keys in JSON, so they have to be turned into
// text and parsed back strictly.
TEST(LayerEffect, KeyframesAreKeyedByDecimalFrameText)
{
    auto e = LayerEffect::make(LayerEffectType::dropShadow);
    LayerEffectKeyframe k0;
    k0.shadowOffsetX = 5;
    LayerEffectKeyframe k12;
    k12.gradientColors = std::vector<PixelColor> {{1, 2, 3, 4}};
    // Inserted out of order, and with an empty keyframe at 3. The expected text is in numeric
    // order, 0, 3, 12; sorting the keys as text would give 0, 12, 3. The empty keyframe is still
    // written, as an empty object.
    e.keyframes = std::map<std::int64_t, LayerEffectKeyframe> {{12, k12}, {0, k0}, {3, {}}};
    const Json j = writeJson(e);
    EXPECT_EQ(dumpJson(j["keyframes"]),
        R"({"0":{"shadowOffsetX":5},"3":{},"12":{"gradientColors":[{"r":1,"g":2,"b":3,"a":4}]}})");
    EXPECT_EQ(roundTripped(e), e);

    // Besides non-numbers, fractions, empty text and trailing letters, the list has a value of
    // twenty nines, which is all digits but above the largest 64-bit signed integer, about 9.2e18.
    for (const char* bad : {"x", "1.5", "", "12a", "99999999999999999999"}) {
        // A fresh copy per key leaves the rest of the object valid, so the throw can be put down
        // to the keyframe key.
        Json broken = j;
        broken["keyframes"] = Json::object({{bad, Json::object()}});
        EXPECT_THROW(readJson<LayerEffect>(broken), JsonError) << bad;
    }
    // A leading minus is accepted, so a negative frame number is a legal key.
    Json negative = j;
    negative["keyframes"] = Json::object({{"-2", Json::object()}});
    EXPECT_EQ(readJson<LayerEffect>(negative).keyframes->count(-2), 1u);
}

TEST(LayerEffect, EqualityIsExactAndIncludesTheId)
{
    auto a = LayerEffect::make(LayerEffectType::mirror);
    auto b = a;
    EXPECT_EQ(a, b);
    b.id = Uuid::random();
    EXPECT_NE(a, b);
    // Restores the id first; otherwise the next inequality would hold because of the id alone.
    b = a;
    // Differs from 1 by 1e-10, which a double can represent, so a comparison with a tolerance
    // would wrongly call the two equal.
    b.mirrorOpacity = 1.0000000001;
    EXPECT_NE(a, b);

    // A stored light mode is kept as written; only "diffuse" resolves to diffuse.
    auto dl = LayerEffect::make(LayerEffectType::dynamicLight);
    // Resolving is case-sensitive: the capitalised text survives storage but resolves to
    // "directional", as an absent mode does.
    dl.dlMode = "Diffuse";
    EXPECT_EQ(roundTripped(dl).dlMode, "Diffuse");
    EXPECT_EQ(dl.resolvedDlMode(), "directional");
    dl.dlMode = "diffuse";
    EXPECT_EQ(dl.resolvedDlMode(), "diffuse");
    dl.dlMode.reset();
    EXPECT_EQ(dl.resolvedDlMode(), "directional");

    // b still carries the changed opacity from above, so the repeated a collapses and two elements
    // remain.
    std::unordered_set<LayerEffect> set {a, a, b};
    EXPECT_EQ(set.size(), 2u);
}

TEST(LayerEffect, AllFieldsKeepTheirKeyOrder)
{
    // Set every parameter group to see the written order.
    const auto all = [] {
        // Starts with no parameters set and gathers the defaults of each kind in turn. No single
        // kind fills all the groups, so the merge is what lets one object show the order across
        // them.
        LayerEffect x;
        for (const auto t : allLayerEffectTypes) {
            const auto d = LayerEffect::make(t);
// Copies a parameter only when this kind has one. A plain assignment would let a later kind's
// empty fields wipe out what an earlier kind supplied.
#define FERNO_TAKE(type, name)                                                                                         \
    if (d.name) x.name = d.name;
            FERNO_EFFECT_FIELDS(FERNO_TAKE)
#undef FERNO_TAKE
        }
        return x;
    }();
    std::vector<std::string> keys;
    // Kept in a named variable so that the object outlives the loop that walks its items.
    const Json written = writeJson(all);
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    const std::vector<std::string> expected {"id", "type", "isVisible", "fillColor", "outlineColor", "outlineThickness",
        "outlineOutsideOnly", "outlineTolerance", "outlineShape", "outlineMatrix", "gradientColors", "gradientAngle",
        "gradientUseDithering", "shadowColor", "shadowOffsetX", "shadowOffsetY", "shadowBlur", "shadowCast",
        "effectBlendMode", "hueShift", "saturationScale", "lightnessShift", "contrastShift", "curvesRed", "curvesGreen",
        "curvesBlue", "curvesMaster", "blurRadius", "indexShiftAmount", "indexShiftRangeStart", "indexShiftRangeEnd",
        "mirrorAxis", "mirrorOpacity", "mirrorPalettize", "mirrorFadeCurve", "mirrorFadeLength", "dlMode",
        "dlIntensity", "dlAngle", "dlMagnitude", "dlFalloff", "dlCastShadow", "dlShadowColor", "dlShadowLength",
        "dlShadowBlendMode"};
    // Compares vectors, so order counts as well as presence. Parameters without a default in any
    // kind, such as brightnessShift, dlColor and dlBands, stay none in the merged effect and so do
    // not appear.
    EXPECT_EQ(keys, expected);
}

TEST(ArtworkLayer, RequiredKeysOnlyReadsWithDefaultsAndWritesTwentyKeys)
{
    const std::string minimal
        = R"({"id":"6F3C2A1E-0B4D-4C8E-9A7F-1D2E3F405162","name":"L","isVisible":true,"opacity":0.5,"width":8,"height":4,"blendMode":"colorDodge","isLocked":false,"isTransparencyLocked":true})";
    const auto l = readJson<ArtworkLayer>(parseJson(minimal));
    EXPECT_TRUE(l.isExpanded);
    EXPECT_TRUE(l.isEffectsExpanded);
    EXPECT_FALSE(l.isGroup);
    EXPECT_TRUE(l.effects.empty());
    EXPECT_FALSE(l.tileWidth);
    const Json written = writeJson(l);
    // Nine required keys plus eleven defaulted ones. The tile size is none and adds no key.
    EXPECT_EQ(written.size(), 20u);
    EXPECT_EQ(dumpJson(written),
        R"({"id":"6F3C2A1E-0B4D-4C8E-9A7F-1D2E3F405162","name":"L","isVisible":true,"opacity":0.5,"width":8,"height":4,"blendMode":"colorDodge","isLocked":false,"isTransparencyLocked":true,"isGroup":false,"isExpanded":true,"isBackground":false,"effects":[],"isEffectsExpanded":true,"isLinked":false,"isAutoLink":false,"isReference":false,"isTilemap":false,"isMask":false,"isText":false})");
}

TEST(ArtworkLayer, TextIsReadAndWrittenBackUnderItsKey)
{
    const std::string text
        = R"({"runs":[{"fontRef":{"name":"Ferno5x7","checksum":"builtin"},"color":{"r":1,"g":2,"b":3,"a":255}}],)"
          R"("content":[{"char":"o","runId":0},{"char":"k","runId":0}],"fontSize":1,"letterSpacing":0,"lineSpacing":1,)"
          R"("hAlign":"left","vAlign":"top","boxMode":{"kind":"point","origin":{"x":0,"y":0}},"rotation":0,"tabWidthPx":16})";
    const std::string layer
        = R"({"id":"6F3C2A1E-0B4D-4C8E-9A7F-1D2E3F405162","name":"T","isVisible":true,"opacity":1,"width":8,"height":4,"blendMode":"normal","isLocked":false,"isTransparencyLocked":false,"isText":true,"text":)"
          + text + "}";
    const auto l = readJson<ArtworkLayer>(parseJson(layer));
    EXPECT_TRUE(l.isText);
    // Fatal on purpose: the next line dereferences the optional.
    ASSERT_TRUE(l.text);
    EXPECT_EQ(l.text->plainText(), "ok");
    // Compares the nested object alone, so the layer's own defaults do not have to be spelled out.
    EXPECT_EQ(dumpJson(writeJson(l)["text"]), text);

    // The text is read strictly: a form missing its keys fails the layer.
    EXPECT_THROW(readJson<ArtworkLayer>(parseJson(
                     R"({"id":"6F3C2A1E-0B4D-4C8E-9A7F-1D2E3F405162","name":"T","isVisible":true,"opacity":1,"width":8,"height":4,"blendMode":"normal","isLocked":false,"isTransparencyLocked":false,"text":{"runs":[]}})")),
        JsonError);
}

TEST(Slice, GeometricEqualityAndKeyedForm)
{
    Slice a;
    a.name = "s";
    a.bounds = Rect {{2, 3}, {10, 20}};
    const std::string text = dumpJson(writeJson(a));
    EXPECT_EQ(text,
        R"({"id":")" + a.id.toString()
            + R"(","name":"s","color":{"r":0,"g":0,"b":0,"a":0},"bounds":[[2.0,3.0],[10.0,20.0]]})");
    const auto back = readJson<Slice>(parseJson(text));
    EXPECT_FALSE(back.center);
    EXPECT_FALSE(back.pivot);
    Slice b = a;
    // The same area described from the opposite side: x 12 with width -10 spans 2 to 12, as x 2
    // with width 10 does. Equality is by covered area and not by stored numbers, so the hash must
    // also agree.
    b.bounds = Rect {{12, 3}, {-10, 20}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Slice> {}(a), std::hash<Slice> {}(b));
    // A pivot at the origin is a value and differs from having no pivot.
    b.pivot = Point {0, 0};
    EXPECT_NE(a, b);
}
