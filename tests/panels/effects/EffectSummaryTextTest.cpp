/*
 * Checks the short text that sums up an effect, from one table of effects and expected texts. The
 * table covers unset fields, which take defaults, and stored values that are negative, huge or not
 * a number. The same table runs twice, the second time under a German number locale, because the
 * text must not depend on the process locale.
 */
#include "panels/effects/EffectSummaryText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace ferno {
namespace {

LayerEffect of(LayerEffectType type)
{
    LayerEffect e;
    e.type = type;
    return e;
}

// A text of nullopt means that the kind has no summary at all, as for colour curves.
struct Case {
    const char* name;
    LayerEffect effect;
    std::optional<std::string> text;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    // Each lambda passed as set has its own type, hence the auto parameter. It changes a new
    // effect that has its type and nothing else, so fields it leaves alone test the defaults.
    const auto add = [&](const char* name, LayerEffectType type, auto set, std::optional<std::string> text) {
        LayerEffect e = of(type);
        set(e);
        out.push_back({name, e, std::move(text)});
    };
    const auto none = [](LayerEffect&) {};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    add("outline absent", LayerEffectType::outline, none, "1px");
    add("fill absent", LayerEffectType::fill, none, "#000000");
    // Two hex digits per channel: 255, 16 and 0 give FF, 10 and 00. The alpha of 7 leaves no
    // trace.
    add("fill colour, alpha not shown", LayerEffectType::fill, [](LayerEffect& e) { e.fillColor = PixelColor {255, 16, 0, 7}; }, "#FF1000");
    add("gradient absent", LayerEffectType::gradient, none, "2 stops");
    add("gradient of five", LayerEffectType::gradient, [](LayerEffect& e) { e.gradientColors = std::vector<PixelColor>(5); }, "5 stops");
    add("shadow absent", LayerEffectType::dropShadow, none, "2,2 b0");
    // The y offset is not set here, so its default of 2 appears beside the stored values.
    add("shadow negative", LayerEffectType::dropShadow, [](LayerEffect& e) { e.shadowOffsetX = -3; e.shadowBlur = 4; }, "-3,2 b4");
    add("hue absent", LayerEffectType::hueSaturation, none, "H+0 S1.0 B+0%");
    // Cut toward zero, -0.4 becomes 0 and must read as +0, without the minus of the stored value.
    add("hue truncated to zero", LayerEffectType::hueSaturation, [](LayerEffect& e) { e.hueShift = -0.4; }, "H+0 S1.0 B+0%");
    add("hue, saturation, brightness", LayerEffectType::hueSaturation,
        [](LayerEffect& e) { e.hueShift = -35.9; e.saturationScale = 0.5; e.brightnessShift = -0.5; }, "H-35 S0.5 B-50%");
    // A stored value that is not a number reads as 0 and does not fall back to the default, so
    // saturation shows 0.0 and not 1.0.
    add("hue not a number", LayerEffectType::hueSaturation,
        [nan](LayerEffect& e) { e.hueShift = nan; e.saturationScale = nan; e.brightnessShift = nan; }, "H+0 S0.0 B+0%");
    // Whole numbers stop at 9 followed by 18 zeros, which still fits a signed 64-bit integer, and
    // saturation stops at 1000000000. Converting 1e300 to an integer without such a limit would be
    // undefined.
    add("hue huge", LayerEffectType::hueSaturation,
        [](LayerEffect& e) { e.hueShift = 1e300; e.saturationScale = 1e300; e.brightnessShift = -1e300; },
        "H+9000000000000000000 S1000000000.0 B-9000000000000000000%");
    add("lightness, contrast", LayerEffectType::lightnessContrast,
        [](LayerEffect& e) { e.lightnessShift = -0.25; e.contrastShift = 0.5; }, "L-25% C+50%");
    add("lightness absent", LayerEffectType::lightnessContrast, none, "L+0% C+0%");
    add("lightness infinite", LayerEffectType::lightnessContrast,
        [](LayerEffect& e) { e.lightnessShift = std::numeric_limits<double>::infinity(); }, "L+9000000000000000000% C+0%");
    add("curves", LayerEffectType::colorCurves, none, std::nullopt);
    add("blur absent", LayerEffectType::blur, none, "r1");
    add("index shift absent", LayerEffectType::indexShift, none, "+1");
    add("index shift zero", LayerEffectType::indexShift, [](LayerEffect& e) { e.indexShiftAmount = 0; }, "+0");
    add("index shift negative", LayerEffectType::indexShift, [](LayerEffect& e) { e.indexShiftAmount = -2; }, "-2");
    add("mirror absent", LayerEffectType::mirror, none, "+x 100%");
    // 45.6 percent is cut to 45, not rounded to 46.
    add("mirror", LayerEffectType::mirror, [](LayerEffect& e) { e.mirrorAxis = "-y"; e.mirrorOpacity = 0.456; }, "-y 45%");
    add("mirror opacity not a number", LayerEffectType::mirror, [nan](LayerEffect& e) { e.mirrorOpacity = nan; }, "+x 0%");
    add("light absent", LayerEffectType::dynamicLight, none, "directional");
    add("light diffuse with shadow", LayerEffectType::dynamicLight,
        [](LayerEffect& e) { e.dlMode = "diffuse"; e.dlCastShadow = true; }, "diffuse +shadow");
    // Mode names are compared exactly, and one that does not match reads as directional.
    add("light other case", LayerEffectType::dynamicLight, [](LayerEffect& e) { e.dlMode = "Diffuse"; }, "directional");
    return out;
}

void expectAll()
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(effectSummaryText(c.effect), c.text);
    }
}

TEST(EffectSummaryText, EachKindSummarisesItsFieldsWithTheEditorsDefaults) { expectAll(); }

TEST(EffectSummaryText, AGermanNumberLocaleChangesNothing)
{
    // The name is copied into a string because a later setlocale call may overwrite the text
    // behind the returned pointer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
    expectAll();
    // The locale belongs to the whole process and would reach later tests. A mismatch in expectAll
    // does not end the test, so this line is still reached.
    std::setlocale(LC_NUMERIC, before.c_str());
}

} // namespace
} // namespace ferno
