/*
 * Exercises a palette whose colours, custom flags and names all refer to slots by index, so edits
 * have to keep them in step. Many tests call one operation and then compare the palette with a
 * copy taken before a refused call, to show that nothing changed. Sorting and restoring share the
 * remembered order in originalColors, which the constructor fills and a sort fills again if it is
 * missing. The JSON tests write a palette, read it back and check which keys may be absent.
 */
#include "model/Palette.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

PixelColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    return PixelColor {r, g, b, a};
}

// Builds n colours whose channels wrap at 256, so the colours repeat from there on: index 256
// equals index 0.
Palette paletteOf(std::size_t n)
{
    std::vector<PixelColor> colors;
    for (std::size_t i = 0; i < n; ++i) colors.push_back(rgb(std::uint8_t(i), std::uint8_t(i * 3), 7));
    return Palette("P", colors);
}

TEST(PaletteTest, InitialiserKeepsFirst4096ColoursAndRemembersOrder)
{
    Palette p = paletteOf(5000);
    // The constructor cuts off at 4096 rather than failing, and the flags and the remembered order
    // match the kept colours, not the 5000 passed in.
    EXPECT_EQ(p.colors.size(), 4096u);
    EXPECT_EQ(p.isCustomColor, std::vector<bool>(4096, false));
    ASSERT_TRUE(p.originalColors);
    EXPECT_EQ(*p.originalColors, p.colors);
    EXPECT_FALSE(p.id.isNil());
    // Each construction gets its own id, so two palettes with equal content still differ in it.
    EXPECT_NE(Palette("A", {}).id, Palette("A", {}).id);
}

TEST(PaletteTest, SetColorGrowsWithTransparentBlackWithin256)
{
    Palette p = paletteOf(2);
    // Writing slot 5 of a two-colour palette grows it to six: slots 2 to 4 are filled in, slot 5
    // gets the colour, and the flags grow along and stay false.
    p.setColor(rgb(9, 9, 9), 5);
    ASSERT_EQ(p.colors.size(), 6u);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(p.colors[std::size_t(i)], rgb(0, 0, 0, 0)) << i;
    EXPECT_EQ(p.colors[5], rgb(9, 9, 9));
    EXPECT_EQ(p.isCustomColor, std::vector<bool>(6, false));

    const Palette before = p;
    // Index 256 is one past the last slot setColor may reach, although the constructor accepts far
    // longer palettes. Both this and a negative index are ignored without an error.
    p.setColor(rgb(1, 2, 3), 256);
    p.setColor(rgb(1, 2, 3), -1);
    EXPECT_EQ(p, before);
    p.isLocked = true;
    p.setColor(rgb(1, 2, 3), 0);
    // Only the colours are compared here, because the lock itself now differs from the copy.
    EXPECT_EQ(p.colors, before.colors);
}

TEST(PaletteTest, AddColorStopsAt256AndOnLockedPalettes)
{
    Palette p = paletteOf(255);
    // addColor returns the index of the new slot, so the 256th colour lands at 255, and unlike
    // setColor it marks the slot as custom.
    EXPECT_EQ(p.addColor(rgb(1, 1, 1)), 255);
    EXPECT_TRUE(p.isCustomColor.back());
    const Palette full = p;
    // The palette is full now: the refusal is reported as nullopt and the content stays as it was.
    EXPECT_EQ(p.addColor(rgb(1, 1, 1)), std::nullopt);
    EXPECT_EQ(p, full);
    Palette locked = paletteOf(1);
    locked.isLocked = true;
    EXPECT_EQ(locked.addColor(rgb(1, 1, 1)), std::nullopt);
}

TEST(PaletteTest, RemoveColorShiftsNamesAndFlags)
{
    Palette p = paletteOf(4);
    p.isCustomColor = {false, true, false, true};
    p.colorNames = {{0, "A"}, {1, "B"}, {3, "D"}};
    // Removing slot 1 drops its flag and its name B, and later slots move down by one, so D goes
    // from key 3 to 2. Names below the removed slot keep their keys.
    p.removeColor(1);
    EXPECT_EQ(p.colors.size(), 3u);
    EXPECT_EQ(p.isCustomColor, (std::vector<bool> {false, false, true}));
    EXPECT_EQ(p.colorNames, (std::map<int, std::string> {{0, "A"}, {2, "D"}}));
    EXPECT_EQ(p.originalColors->size(), 4u); // the remembered order is not touched

    const Palette before = p;
    // Three colours remain, so index 3 is already out of range and does nothing.
    p.removeColor(3);
    p.removeColor(-1);
    EXPECT_EQ(p, before);
}

TEST(PaletteTest, MoveColorCarriesFlagAndName)
{
    Palette p = paletteOf(4);
    const auto first = p.colors[0];
    // The target may equal the colour count, here 4, which means the end; a target above the count
    // is ignored, as the last loop of this test shows.
    p.moveColor(0, 4);
    EXPECT_EQ(p.colors.back(), first);

    Palette q = paletteOf(5);
    q.isLocked = true; // moving does not consult the lock
    q.isCustomColor = {false, false, false, true, false};
    q.colorNames = {{1, "one"}, {3, "three"}};
    const auto moved = q.colors[3];
    // Slot 3 goes to slot 1 and pushes slots 1 and 2 up by one. Its flag and the name three go
    // with it, and the name one moves from key 1 to 2.
    q.moveColor(3, 1);
    EXPECT_EQ(q.colors[1], moved);
    EXPECT_EQ(q.isCustomColor, (std::vector<bool> {false, true, false, false, false}));
    EXPECT_EQ(q.colorNames, (std::map<int, std::string> {{1, "three"}, {2, "one"}}));

    const Palette before = q;
    // None of these changes anything: equal positions, a negative source or target, a source equal
    // to the count of 5, and a target beyond it.
    for (auto [f, t] : std::vector<std::pair<int, int>> {{1, 1}, {-1, 0}, {0, -1}, {5, 0}, {0, 6}}) q.moveColor(f, t);
    EXPECT_EQ(q, before);
}

TEST(PaletteTest, FillGradientBetweenEnds)
{
    Palette p("G", {rgb(0, 0, 0), rgb(5, 5, 5, 9), rgb(5, 5, 5), rgb(5, 5, 5), rgb(255, 255, 255)});
    // The ends may be given in descending order. Each step is 255 / 4 = 63.75 and the channel is
    // truncated, giving 63, 127 and 191; the alpha of 9 in slot 1 is replaced as well.
    p.fillGradient(4, 0);
    EXPECT_EQ(p.colors[1], rgb(63, 63, 63));
    EXPECT_EQ(p.colors[2], rgb(127, 127, 127));
    EXPECT_EQ(p.colors[3], rgb(191, 191, 191));
    const Palette before = p;
    // Slots 2 and 3 are neighbours with nothing between them, and 5 is past the last slot, so both
    // calls leave the palette alone.
    p.fillGradient(2, 3);
    p.fillGradient(0, 5);
    EXPECT_EQ(p, before);
}

// Looks at red alone, so colours with equal red are ties and show whether a sort is stable.
bool byRed(const PixelColor& a, const PixelColor& b)
{
    return a.r < b.r;
}

TEST(PaletteTest, SortKeepsEmptySlotsLastAndNamesWithColours)
{
    const PixelColor empty = Palette::emptySlotColor;
    Palette p("S", {rgb(30, 0, 0), empty, rgb(10, 0, 0), rgb(20, 0, 0)});
    p.isCustomColor = {true, false, false, true};
    p.colorNames = {{0, "thirty"}, {1, "slot"}};
    bool sawEmpty = false;
    // Empty slots are kept out of the comparison and end up last; the comparator records whether
    // one ever reaches it.
    p.sortColors([&](const PaletteEntry& a, const PaletteEntry& b) {
        sawEmpty = sawEmpty || Palette::isEmptySlot(a.color) || Palette::isEmptySlot(b.color);
        return a.color.r < b.color.r;
    });
    EXPECT_FALSE(sawEmpty);
    // Old slots 2, 3, 0, 1 become slots 0 to 3, and flags and names follow: thirty goes from key 0
    // to 2, slot from key 1 to 3.
    EXPECT_EQ(p.colors, (std::vector<PixelColor> {rgb(10, 0, 0), rgb(20, 0, 0), rgb(30, 0, 0), empty}));
    EXPECT_EQ(p.isCustomColor, (std::vector<bool> {false, true, true, false}));
    EXPECT_EQ(p.colorNames, (std::map<int, std::string> {{2, "thirty"}, {3, "slot"}}));

    // A second sort keeps the first remembered order; restoring with an empty
    // slot present lets names and flags travel with their colours.
    p.sortColors(Palette::byColor([](const PixelColor& a, const PixelColor& b) { return a.r > b.r; }));
    EXPECT_EQ((*p.originalColors)[0], rgb(30, 0, 0));
    EXPECT_TRUE(p.restoreOriginalOrder());
    // The remembered order was 30, empty, 10, 20, but the empty slot stays last after the restore
    // instead of returning to slot 1.
    EXPECT_EQ(p.colors, (std::vector<PixelColor> {rgb(30, 0, 0), rgb(10, 0, 0), rgb(20, 0, 0), empty}));
    EXPECT_EQ(p.colorNames, (std::map<int, std::string> {{0, "thirty"}, {3, "slot"}}));
    EXPECT_EQ(p.isCustomColor, (std::vector<bool> {true, false, true, false}));
}

TEST(PaletteTest, RestoreWithoutEmptySlotsClearsNamesAndFlags)
{
    Palette p("S", {rgb(3, 0, 0), rgb(1, 0, 0), rgb(2, 0, 0)});
    // Without a remembered order there is nothing to restore and the call returns false. The sort
    // further down records the current order again, which is what lets the later restore succeed.
    p.originalColors.reset();
    EXPECT_FALSE(p.restoreOriginalOrder());
    p.isCustomColor = {true, false, false};
    p.colorNames = {{0, "x"}};
    p.sortColors(Palette::byColor(byRed));
    EXPECT_EQ(p.colors[0], rgb(1, 0, 0));
    EXPECT_TRUE(p.restoreOriginalOrder());
    EXPECT_EQ(p.colors, (std::vector<PixelColor> {rgb(3, 0, 0), rgb(1, 0, 0), rgb(2, 0, 0)}));
    // With no empty slot the restore resets flags and names, even though slot 0 gets back the very
    // colour that carried them.
    EXPECT_EQ(p.isCustomColor, std::vector<bool>(3, false));
    EXPECT_TRUE(p.colorNames.empty());
}

TEST(PaletteTest, SortIsSoundForOrderingsThatAreNotStrictWeak)
{
    // "Sorts before" when the hues differ by more than a threshold: not
    // transitive in its ties, like the thresholded colour orderings.
    std::vector<PixelColor> colors;
    // 37 is odd, so reds repeat only after 256 entries. The last 44 colours share a red with an
    // earlier one but differ from it in green, which makes stability visible below.
    for (int i = 0; i < 300; ++i) colors.push_back(rgb(std::uint8_t((i * 37) % 256), std::uint8_t(i % 7), 1));
    Palette p("T", colors);
    // Reds 0 and 3 tie, 3 and 6 tie, yet 0 sorts before 6. The standard sorts require ties to be
    // transitive and have undefined behaviour otherwise, so the palette's sort has to cope with
    // more than they do.
    p.sortColors([](const PaletteEntry& a, const PaletteEntry& b) { return int(a.color.r) + 3 < int(b.color.r); });
    auto sortedIn = p.colors, sortedOut = colors;
    const auto key = [](const PixelColor& c) { return std::tuple(c.r, c.g, c.b); };
    std::sort(sortedIn.begin(), sortedIn.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
    std::sort(sortedOut.begin(), sortedOut.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
    EXPECT_EQ(sortedIn, sortedOut); // a permutation: nothing lost or duplicated

    // With a valid ordering the result is the standard stable sort's.
    Palette q("V", colors);
    q.sortColors(Palette::byColor(byRed));
    auto expected = colors;
    std::stable_sort(expected.begin(), expected.end(), byRed);
    EXPECT_EQ(q.colors, expected);
}

TEST(PaletteTest, SortsWithTheThresholdedColourOrderings)
{
    std::vector<PixelColor> colors;
    for (int i = 0; i < 400; ++i)
        colors.push_back(
            rgb(std::uint8_t((i * 53) % 256), std::uint8_t((i * 101) % 256), std::uint8_t((i * 13) % 256)));
    // Placed at 17 and 3, the two empty slots have to end at 398 and 399 under each ordering.
    colors[17] = Palette::emptySlotColor;
    colors[3] = Palette::emptySlotColor;
    for (auto ordering : {&PixelColor::sortsBeforeBySaturationAndHue, &PixelColor::sortsBeforeByHueStep,
             &PixelColor::sortsBeforeByLuminance}) {
        Palette p("T", colors);
        p.sortColors(Palette::byColor(ordering));
        ASSERT_EQ(p.colors.size(), colors.size());
        EXPECT_EQ(p.colors[398], Palette::emptySlotColor);
        EXPECT_EQ(p.colors[399], Palette::emptySlotColor);
        // Both lists are put in one order by packed value, so equality means that the sort neither
        // lost nor duplicated a colour.
        auto a = p.colors, b = colors;
        const auto key = [](const PixelColor& c) { return c.packed(); };
        std::sort(a.begin(), a.end(), [&](auto& x, auto& y) { return key(x) < key(y); });
        std::sort(b.begin(), b.end(), [&](auto& x, auto& y) { return key(x) < key(y); });
        EXPECT_EQ(a, b);
    }
    // Greys (saturation bucket 0) come first by saturation and hue.
    Palette q("Q", {rgb(255, 0, 0), rgb(90, 90, 90), rgb(0, 200, 0), rgb(10, 10, 10)});
    q.sortColors(Palette::byColor(&PixelColor::sortsBeforeBySaturationAndHue));
    // Among themselves the two greys come out darker first.
    EXPECT_EQ(q.colors[0], rgb(10, 10, 10));
    EXPECT_EQ(q.colors[1], rgb(90, 90, 90));
}

TEST(PaletteTest, DecodingKeepsAtMost4096Colours)
{
    Json j = writeJson(Palette("Big", {}));
    for (int i = 0; i < 5000; ++i) j["colors"].push_back(writeJson(rgb(1, 2, 3)));
    j["isCustomColor"] = Json::array();
    for (int i = 0; i < 5000; ++i) j["isCustomColor"].push_back(true);
    // Without this key the reader takes the remembered order from the colours it kept, so that
    // order is capped at 4096 as well.
    j.erase("originalColors");
    const Palette p = readJson<Palette>(j);
    EXPECT_EQ(p.colors.size(), 4096u);
    EXPECT_EQ(p.isCustomColor, std::vector<bool>(4096, true));
    EXPECT_EQ(p.originalColors->size(), 4096u);
}

TEST(PaletteTest, SortByUsagePutsMostUsedFirst)
{
    Palette p("U", {rgb(1, 0, 0), rgb(2, 0, 0), rgb(3, 0, 0), rgb(4, 0, 0)});
    // Counts are keyed by slot index. Slot 2 with 9 uses leads, slots 1 and 3 tie at 5 and keep
    // their order, and slot 0, which has no count, comes last.
    const std::map<int, int> counts {{1, 5}, {2, 9}, {3, 5}};
    p.sortColors(
        [&](const PaletteEntry& a, const PaletteEntry& b) { return Palette::sortsBeforeByUsage(counts, a, b); });
    EXPECT_EQ(p.colors, (std::vector<PixelColor> {rgb(3, 0, 0), rgb(2, 0, 0), rgb(4, 0, 0), rgb(1, 0, 0)}));
}

TEST(PaletteTest, NearestColourLookups)
{
    const PixelColor empty = Palette::emptySlotColor;
    Palette p("N", {empty, rgb(200, 0, 0), rgb(0, 0, 200), rgb(200, 0, 0)});
    EXPECT_EQ(p.nearestColorIndex(rgb(0, 0, 0)), 1); // the empty slot is never chosen; lowest index on ties
    EXPECT_EQ(p.nearestColorIndex(rgb(250, 10, 10, 3)), 1);
    EXPECT_EQ(p.nearestColor(rgb(0, 0, 0)), empty); // the plain lookup does not skip empty slots
    EXPECT_EQ(p.nearestColor(rgb(0, 0, 190)), rgb(0, 0, 200));
    // With no colours at all, nearestColor hands back the colour asked for, alpha included, while
    // the index lookup gives nullopt. For the index lookup a palette of empty slots alone counts
    // as having no colours.
    EXPECT_EQ(Palette("E", {}).nearestColor(rgb(4, 5, 6, 7)), rgb(4, 5, 6, 7));
    EXPECT_EQ(Palette("E", {}).nearestColorIndex(rgb(4, 5, 6)), std::nullopt);
    EXPECT_EQ(Palette("E", {empty}).nearestColorIndex(rgb(4, 5, 6)), std::nullopt);
}

TEST(PaletteTest, KeyedFormRoundTripsAndFillsDefaults)
{
    Palette p("Keyed", {rgb(1, 2, 3), rgb(4, 5, 6, 7)});
    p.metadata["author"] = "me";
    p.isCustomColor = {true, false};
    p.colorNames = {{1, "second"}};
    p.ramps.push_back(ColorRamp {Uuid::random(), "ramp", {1, 0, 1}});
    p.gradients.push_back(GradientPreset::builtInGradients()[4]);
    p.sortColors(Palette::byColor(byRed));
    // Both text forms, the generic writer's and the one from jsonData, have to read back to an
    // equal palette.
    EXPECT_EQ(readJson<Palette>(parseJson(dumpJson(writeJson(p)))), p);
    EXPECT_EQ(readJson<Palette>(parseJson(p.jsonData())), p);

    const std::string minimal = R"({"id":"0F2C1B3A-0000-4000-8000-000000000001","name":"m",
        "colors":[{"r":1,"g":2,"b":3,"a":4},{"r":1,"g":2,"b":3,"a":4},{"r":1,"g":2,"b":3,"a":4},{"r":1,"g":2,"b":3,"a":4}],
        "metadata":{},"isCustomColor":[true,true,true]})";
    const Palette m = readJson<Palette>(parseJson(minimal));
    // Three flags do not match four colours, so all are dropped instead of the first three being
    // kept.
    EXPECT_EQ(m.isCustomColor, std::vector<bool>(4, false));
    EXPECT_EQ(*m.originalColors, m.colors);
    EXPECT_FALSE(m.isLocked);

    // In turn: no id, no metadata, a name keyed by something other than a number, and a ramp
    // without an id. These are errors, whereas the keys left out of the minimal form fall back to
    // defaults.
    for (const char* bad :
        {R"({"name":"x","colors":[],"metadata":{}})",
            R"({"id":"0F2C1B3A-0000-4000-8000-000000000001","name":"x","colors":[]})",
            R"({"id":"0F2C1B3A-0000-4000-8000-000000000001","name":"x","colors":[],"metadata":{},"colorNames":{"one":"x"}})",
            R"({"id":"0F2C1B3A-0000-4000-8000-000000000001","name":"x","colors":[],"metadata":{},"ramps":[{"name":"r","indices":[]}]})"})
        EXPECT_THROW(readJson<Palette>(parseJson(bad)), JsonError) << bad;
}

TEST(PaletteTest, JsonDataSortsKeysAtEveryLevel)
{
    Palette p("Sorted", {rgb(1, 2, 3)});
    const std::string text = p.jsonData();
    // The quotes are part of the search so that short keys are not found inside other words. N
    // comes before s in byte order, so colorNames precedes colors.
    EXPECT_LT(text.find("\"colorNames\""), text.find("\"colors\""));
    EXPECT_LT(text.find("\"a\""), text.find("\"r\""));
    EXPECT_LT(text.find("\"originalColors\""), text.find("\"ramps\""));
    EXPECT_NE(text.find('\n'), std::string::npos);
}

} // namespace
} // namespace ferno
