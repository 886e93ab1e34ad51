#include "support/tools/ToolHarness.h"

#include "tools/SwatchStrip.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ferno::testing {
namespace {

constexpr PixelColor red {255, 0, 0, 255};
constexpr PixelColor green {0, 255, 0, 255};
constexpr PixelColor blue {0, 0, 255, 255};

PixelColor grey(int v, int a = 255)
{
    return PixelColor {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), std::uint8_t(a)};
}

struct StripFixture {
    ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings()}};
    SwatchStripModel strip {tools};

    explicit StripFixture(std::vector<PixelColor> colors = {})
    {
        tools.historyManager = &h.history();
        tools.swatchSortBy.set("None");
        tools.swatchColors.set(std::move(colors));
    }
    std::vector<int> marked() const
    {
        return {strip.selectedSwatchIndices().begin(), strip.selectedSwatchIndices().end()};
    }
};

TEST(SwatchStripOrder, EachSortKeyOrdersByItsRule)
{
    struct Case {
        const char* key;
        std::vector<PixelColor> colors;
        std::vector<int> order;
    };
    const Case cases[] = {
        // Relative luminance, not the largest channel.
        {"Value", {red, green, blue}, {2, 0, 1}},
        {"Red", {{10, 5, 0, 255}, {10, 4, 9, 255}, {9, 200, 200, 255}}, {2, 1, 0}},
        {"Green", {{9, 10, 0, 255}, {8, 10, 0, 255}, {0, 9, 255, 255}}, {2, 1, 0}},
        {"Blue", {{9, 0, 10, 255}, {8, 3, 10, 255}, {8, 2, 10, 255}}, {2, 1, 0}},
        // Chromatic colours first (also a faint tint below 5 % saturation
        // counts as grey), greys by luminance.
        {"Hue", {grey(255), {200, 195, 195, 255}, grey(0), blue, red}, {4, 3, 2, 1, 0}},
        // Greys to saturated.
        {"Saturation", {red, {200, 150, 150, 255}, grey(40)}, {2, 1, 0}},
        // Texts are compared exactly: anything else keeps collection order.
        {"value", {red, green, blue}, {0, 1, 2}},
        {"", {red, green, blue}, {0, 1, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(swatchDisplayOrder(c.colors, c.key), c.order) << c.key;
    EXPECT_TRUE(swatchDisplayOrder({}, "Hue").empty());
}

TEST(SwatchStripOrder, ColoursThatCompareEqualKeepCollectionOrder)
{
    // Differ only in alpha, which no rule looks at.
    const std::vector<PixelColor> colors {grey(90, 0), red, grey(90, 255), {255, 0, 0, 7}, grey(90, 128)};
    for (const char* key : {"Red", "Green", "Blue", "Hue", "Saturation", "Value"}) {
        const std::vector<int> order = swatchDisplayOrder(colors, key);
        const auto at = [&](int i) { return std::find(order.begin(), order.end(), i) - order.begin(); };
        EXPECT_LT(at(0), at(2)) << key;
        EXPECT_LT(at(2), at(4)) << key;
        EXPECT_LT(at(1), at(3)) << key;
    }
}

TEST(SwatchStripOrder, SaturationOrderOfACyclicTripleIsTheInsertionSortsOrder)
{
    // One saturation bucket, hues 0, 2.1 and 4 degrees, luminance falling:
    // a before c by hue, but c before b and b before a by luminance.
    const PixelColor a {255, 0, 0, 255};
    const PixelColor b {200, 7, 0, 255};
    const PixelColor c {150, 10, 0, 255};
    ASSERT_TRUE(PixelColor::sortsBeforeBySaturationAndHue(a, c));
    ASSERT_TRUE(PixelColor::sortsBeforeBySaturationAndHue(c, b));
    ASSERT_TRUE(PixelColor::sortsBeforeBySaturationAndHue(b, a));

    // b passes a, then c stops at a: b, a, c.
    EXPECT_EQ(swatchDisplayOrder({a, b, c}, "Saturation"), (std::vector<int> {1, 0, 2}));
    // Nothing moves.
    EXPECT_EQ(swatchDisplayOrder({c, b, a}, "Saturation"), (std::vector<int> {0, 1, 2}));
    // a passes c, then b stops at c: a, c, b.
    EXPECT_EQ(swatchDisplayOrder({c, a, b}, "Saturation"), (std::vector<int> {1, 0, 2}));

    // Long lists take the merge sort, which still yields every index once.
    std::vector<PixelColor> many;
    for (int i = 0; i < 90; ++i) many.push_back(i % 3 == 0 ? a : i % 3 == 1 ? b : c);
    std::vector<int> order = swatchDisplayOrder(many, "Saturation");
    std::sort(order.begin(), order.end());
    for (int i = 0; i < 90; ++i) EXPECT_EQ(order[std::size_t(i)], i);
}

TEST(SwatchStripModel, SlotsShowTheDisplayOrderAndOnlyTheFirstSixteen)
{
    std::vector<PixelColor> colors;
    for (int i = 20; i > 0; --i) colors.push_back(grey(i * 10));
    StripFixture f(colors);
    f.tools.swatchSortBy.set("Value");
    EXPECT_EQ(f.strip.colorIndexAtSlot(0), 19);
    EXPECT_EQ(f.strip.colorIndexAtSlot(15), 4);
    EXPECT_EQ(f.strip.colorIndexAtSlot(16), std::nullopt);
    EXPECT_EQ(f.strip.colorIndexAtSlot(-1), std::nullopt);

    // The marks follow the colours to their slots when the key changes.
    f.strip.click(19, {});
    EXPECT_TRUE(f.strip.isSlotSelected(0));
    f.tools.swatchSortBy.set("None");
    EXPECT_FALSE(f.strip.isSlotSelected(0));
    EXPECT_EQ(f.strip.colorIndexAtSlot(15), 15);
    f.strip.click(15, {});
    EXPECT_TRUE(f.strip.isSlotSelected(15));

    StripFixture empty;
    EXPECT_EQ(empty.strip.colorIndexAtSlot(0), std::nullopt);
    EXPECT_FALSE(empty.strip.isSlotSelected(0));
}

TEST(SwatchStripModel, ClicksMarkByModifier)
{
    const ModifierFlags plain, shift {ModifierFlags::shift}, command {ModifierFlags::command};
    StripFixture f({grey(1), grey(2), grey(3), grey(4), grey(5), grey(6)});

    // Shift without an anchor is a plain click; with Command too, a toggle.
    f.strip.click(4, shift);
    EXPECT_EQ(f.strip.selectedColorIndex(), 4);
    EXPECT_EQ(f.marked(), (std::vector<int> {4}));
    f.strip.click(4, plain);
    EXPECT_EQ(f.strip.selectedColorIndex(), std::nullopt) << "a plain click on the anchor clears everything";
    EXPECT_TRUE(f.marked().empty());
    f.strip.click(2, shift.with(ModifierFlags::command));
    EXPECT_EQ(f.strip.selectedColorIndex(), 2);
    EXPECT_EQ(f.marked(), (std::vector<int> {2}));

    // A range from the anchor, either way; the anchor stays.
    f.strip.click(5, shift);
    EXPECT_EQ(f.marked(), (std::vector<int> {2, 3, 4, 5}));
    f.strip.click(0, shift);
    EXPECT_EQ(f.marked(), (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(f.strip.selectedColorIndex(), 2);

    // Command toggles one mark and keeps an anchor it finds.
    f.strip.click(1, command);
    EXPECT_EQ(f.marked(), (std::vector<int> {0, 2}));
    f.strip.click(5, command);
    EXPECT_EQ(f.marked(), (std::vector<int> {0, 2, 5}));
    EXPECT_EQ(f.strip.selectedColorIndex(), 2);

    // A plain click elsewhere starts afresh; an empty slot does nothing.
    f.strip.click(3, plain);
    EXPECT_EQ(f.strip.selectedColorIndex(), 3);
    EXPECT_EQ(f.marked(), (std::vector<int> {3}));
    f.strip.click(std::nullopt, plain);
    f.strip.click(std::nullopt, ModifierFlags {ModifierFlags::option});
    EXPECT_EQ(f.strip.selectedColorIndex(), 3);
    EXPECT_EQ(f.tools.swatchColors().size(), 6u);
}

TEST(SwatchStripModel, OptionClickRemovesTheColourAndClearsTheSelection)
{
    for (const std::uint64_t modifiers : {ModifierFlags::option, ModifierFlags::option | ModifierFlags::shift}) {
        StripFixture f({grey(1), grey(2), grey(3), grey(4)});
        f.strip.click(2, {});
        f.strip.click(3, ModifierFlags {ModifierFlags::shift});
        // Before the anchor: no mark may jump onto a neighbour.
        f.strip.click(0, ModifierFlags {modifiers});
        EXPECT_EQ(f.tools.swatchColors(), (std::vector<PixelColor> {grey(2), grey(3), grey(4)}));
        EXPECT_EQ(f.strip.selectedColorIndex(), std::nullopt);
        EXPECT_TRUE(f.marked().empty());
        EXPECT_TRUE(f.h.history().entries().empty());
    }
}

TEST(SwatchStripModel, ANewListDropsOnlyAnAnchorPastItsEnd)
{
    StripFixture f({grey(1), grey(2), grey(3), grey(4)});
    f.strip.click(1, {});
    f.strip.click(3, ModifierFlags {ModifierFlags::shift});
    // Same length (a new sample): the same indices mark the new colours.
    f.tools.swatchColors.set({red, green, blue, grey(9)});
    EXPECT_EQ(f.strip.selectedColorIndex(), 1);
    EXPECT_EQ(f.marked(), (std::vector<int> {1, 2, 3}));
    f.tools.swatchColors.set({red, green});
    EXPECT_EQ(f.strip.selectedColorIndex(), 1) << "still inside";
    f.tools.swatchColors.set({red});
    EXPECT_EQ(f.strip.selectedColorIndex(), std::nullopt);
    EXPECT_EQ(f.marked(), (std::vector<int> {1, 2, 3})) << "marks stay; past the end they show nothing";
    EXPECT_FALSE(f.strip.isSlotSelected(1));
}

TEST(SwatchStripModel, DoubleClickSetsTheForegroundAlphaIncluded)
{
    const PixelColor clear {12, 34, 56, 0};
    StripFixture f({red, clear});
    f.tools.gradientTool.gradientColors.set({red, blue}); // the foreground's step follows the first stop
    f.strip.click(0, {});
    f.strip.doubleClick(1);
    EXPECT_EQ(f.tools.foregroundColor(), clear);
    EXPECT_EQ(f.strip.selectedColorIndex(), 0) << "the selection is not touched";
    ASSERT_EQ(f.h.history().entries().size(), 1u);
    EXPECT_EQ(f.h.history().entries()[0].actionName, "Set Foreground Color");
    f.strip.doubleClick(std::nullopt);
    EXPECT_EQ(f.tools.foregroundColor(), clear);
    EXPECT_EQ(f.h.history().entries().size(), 1u);
}

TEST(SwatchStripModel, HandleCountsSlotsFromTheCountAtThePress)
{
    struct Case {
        double movement;
        int count;
    };
    // From 10: one slot per 17 points, halves away from zero, 1...16.
    const Case cases[] = {{-8, 10}, {-9, 9}, {8, 10}, {9, 11}, {-8.5, 10}, {8.5, 11}, {-25, 9}, {-26, 8}, {-1000, 1},
        {1000, 16}, {0, 10}};
    for (const Case& c : cases) {
        StripFixture f;
        f.tools.swatchVisibleCount.set(10);
        f.strip.dragHandleChanged(c.movement);
        EXPECT_EQ(f.tools.swatchVisibleCount(), c.count) << c.movement;
    }

    StripFixture f;
    f.tools.swatchVisibleCount.set(10);
    int writes = 0;
    f.tools.swatchVisibleCount.changed.connect([&] { ++writes; });
    f.strip.dragHandleChanged(-17);
    f.strip.dragHandleChanged(-34); // from 10, not from 9
    EXPECT_EQ(f.tools.swatchVisibleCount(), 8);
    f.strip.dragHandleChanged(-35);
    EXPECT_EQ(writes, 2) << "an equal count is not written";
    EXPECT_TRUE(f.strip.isDraggingHandle());
    f.strip.dragHandleEnded();
    EXPECT_FALSE(f.strip.isDraggingHandle());
    f.strip.dragHandleChanged(17); // a new drag starts from 8
    EXPECT_EQ(f.tools.swatchVisibleCount(), 9);
    EXPECT_EQ(swatchStrip::handlePosition(16), 270);
}

} // namespace
} // namespace ferno::testing
