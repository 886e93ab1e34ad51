/*
 * Checks how canvas size, zoom, scroll and unit become ruler ticks and canvas edges. The scale
 * tests build an input with `across`, pass it to `rulerScale` and reduce the result to plain lists
 * of values or labels. The tick step and the label text are also tested by direct calls, which
 * separates a wrong step or text from a wrong tick position. The tests share no state.
 */
#include "canvas/RulerTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ferno {
namespace {

std::vector<long long> values(const RulerScale& scale)
{
    std::vector<long long> v;
    for (const auto& t : scale.ticks) v.push_back(t.value);
    return v;
}

std::vector<std::string> labels(const RulerScale& scale)
{
    std::vector<std::string> l;
    for (const auto& t : scale.ticks)
        if (t.major) l.push_back(t.label);
    return l;
}

// One length serves as both view and ruler, and the view starts at 0, so with no pan the canvas is
// centred in that length.
RulerInput across(int size, double zoom, double length, double pan = 0, RulerUnit unit = RulerUnit::pixels)
{
    return RulerInput {size, zoom, pan, length, 0, length, unit};
}

TEST(RulerTicks, StepTable)
{
    // Except in the fallback rows, the step puts ticks at least 40 points apart: 8 x 8 = 64, 2 x
    // 20 = 40, 4096 x 0.01 = 40.96. The fallback quarter drops its fraction, so 10 gives 2, while
    // 3 gives 0 and is raised to 1.
    const struct {
        double zoom;
        int size;
        int step;
    } cases[] = {
        {1, 64, 64}, {0.5, 64, 128}, {8, 64, 8}, {20, 64, 2}, {40, 64, 1}, {100, 64, 1}, {0.01, 64, 4096},
        {0.005, 1000, 250}, // 4096 x 0.005 is below 40: a quarter of the canvas
        {0.005, 3, 1}, {0, 10, 2}, // never below 1
    };
    for (const auto& c : cases) EXPECT_EQ(rulerTickStep(c.zoom, c.size), c.step) << c.zoom << " " << c.size;
}

TEST(RulerTicks, SmallCanvasAtZoomEight)
{
    const RulerScale scale = rulerScale(across(64, 8, 1000));
    // 64 pixels at zoom 8 take 512 points: (1000 - 512) / 2 = 244, and 244 + 512 = 756.
    EXPECT_EQ(scale.startEdge, std::optional<double>(244));
    EXPECT_EQ(scale.endEdge, std::optional<double>(756));
    std::vector<long long> expected;
    // The next ticks out, -40 and 104, would lie at -76 and 1076, too far beyond the ruler's ends;
    // 96 lies at 1012 and stays.
    for (long long v = -32; v <= 96; v += 8) expected.push_back(v);
    EXPECT_EQ(values(scale), expected);
    EXPECT_EQ(scale.ticks.front().position, -12); // still drawn: within 20 points
    EXPECT_EQ(labels(scale), (std::vector<std::string> {"-32", "-16", "0", "16", "32", "48", "64", "80", "96"}));
    std::vector<long long> dimmedLabels;
    for (const auto& t : scale.ticks) {
        EXPECT_EQ(t.length, t.major ? 8 : 5);
        EXPECT_EQ(t.inside, t.value >= 0 && t.value <= 64);
        if (t.major && !t.inside) dimmedLabels.push_back(t.value);
    }
    EXPECT_EQ(dimmedLabels, (std::vector<long long> {-32, -16, 80, 96}));

    const RulerScale percent = rulerScale(across(64, 8, 1000, 0, RulerUnit::percent));
    EXPECT_EQ(labels(percent),
        (std::vector<std::string> {"-50%", "-25%", "0%", "25%", "50%", "75%", "100%", "125%", "150%"}));
}

TEST(RulerTicks, BoundsOfTheTickRange)
{
    // The first multiple of 64 not below -200 starts the run.
    const RulerScale wide = rulerScale(across(100, 1, 1000));
    EXPECT_EQ(values(wide), (std::vector<long long> {-192, -128, -64, 0, 64, 128, 192, 256}));
    EXPECT_EQ(labels(wide), (std::vector<std::string> {"-128", "0", "128", "256"}));

    // Scrolled far either way: nothing past 3S, nothing before -2S.
    for (double pan : {-5000.0, 5000.0, 1e300}) {
        const RulerScale far = rulerScale(across(100, 1, 1000, pan));
        for (const auto& t : far.ticks) {
            EXPECT_GE(t.value, -200) << pan;
            EXPECT_LE(t.value, 300) << pan;
        }
    }
    EXPECT_TRUE(rulerScale(across(100, 1, 1000, -5000)).ticks.empty());

    // At steps 1 and 2 every tick is labelled.
    for (const auto& t : rulerScale(across(64, 20, 400)).ticks) EXPECT_TRUE(t.major) << t.value;
    // A huge canvas far out keeps the loop short.
    EXPECT_LT(rulerScale(across(1 << 30, 0.001, 2000, 3e5)).ticks.size(), 40u);
}

TEST(RulerTicks, LabelsAndOrigin)
{
    EXPECT_EQ(rulerLabel(1, 3, RulerUnit::percent), "33%");
    EXPECT_EQ(rulerLabel(2, 3, RulerUnit::percent), "67%");
    EXPECT_EQ(rulerLabel(-1, 8, RulerUnit::percent), "-13%"); // -12.5 rounds away from zero
    EXPECT_EQ(rulerLabel(5, 0, RulerUnit::percent), "0%");
    EXPECT_EQ(rulerLabel(-48, 64, RulerUnit::pixels), "-48");

    // The canvas sits on a whole point, as drawn: (1000 - 65) / 2 = 467.5.
    const RulerScale odd = rulerScale(across(65, 1, 1000));
    EXPECT_EQ(odd.startEdge, std::optional<double>(467));
    // A view that starts after the ruler's own start shifts everything.
    RulerInput shifted = across(64, 8, 1000);
    shifted.viewStart = 20;
    shifted.rulerLength = 1020;
    EXPECT_EQ(rulerScale(shifted).startEdge, std::optional<double>(264));
}

TEST(RulerTicks, UnusableZoomDrawsOnlyTheStrip)
{
    // NaN fails every ordered comparison, so a plain `zoom <= 0` check would let it through.
    for (double zoom : {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        const RulerScale scale = rulerScale(across(64, zoom, 1000));
        EXPECT_TRUE(scale.ticks.empty()) << zoom;
        EXPECT_FALSE(scale.startEdge) << zoom;
        EXPECT_FALSE(scale.endEdge) << zoom;
    }
}

} // namespace
} // namespace ferno
