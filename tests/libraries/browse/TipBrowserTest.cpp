/*
 * Checks the brush tip browser: its sections and search, choosing a tip, the row and slot menus,
 * the settings values, and making tips from pictures. The fixture tests change a BrushManager that
 * saves into a temporary folder and read the effect through the TipBrowser or the manager.
 * Choosing a tip selects it, moves it to the front of the recent ones and reports to the caller's
 * callbacks. The picture tests call makeTipFromImage directly on RGBA bytes; createBrushFromImage
 * then also stores and selects the tip.
 */
#include "libraries/browse/TipBrowser.h"

#include "../LibraryTestSupport.h"
#include "libraries/BrushManager.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace librarytest;

// By default the shape is "Circle" and the tip is unlocked, as a user's own tip would be.
BrushPreset tip(std::string name, std::string shape = "Circle", bool locked = false)
{
    BrushPreset p;
    p.name = std::move(name);
    p.shape = std::move(shape);
    p.isLocked = locked;
    return p;
}

std::vector<std::string> names(const TipBrowserSection& s)
{
    std::vector<std::string> out;
    for (const auto& t : s.tips) out.push_back(t.name);
    return out;
}

// The result points into the vector passed in. With a temporary it is valid just until the end of
// the full expression, so callers use it at once or copy the section.
const TipBrowserSection* find(const std::vector<TipBrowserSection>& sections, std::string_view title)
{
    for (const auto& s : sections)
        if (s.title == title) return &s;
    return nullptr;
}

// Member order matters: the manager uses the folder and the store, and the browser uses the
// manager, so each is built after what it needs and destroyed before it. The one built-in tip is
// locked.
struct TipFixture : ::testing::Test {
    TempFolder root;
    InMemoryDefaultsStore defaults;
    BrushManager manager {{tip("Built In", "Square", true)}, root / "Brushes", &defaults};
    TipBrowser browser {manager};
};

// The search looks at names and not at shapes: "Soft" has the shape "Circle" too, yet "circ" does
// not find it. Spaces count, so " circ" matches inside "Scattered Circle" while " scat" matches
// nothing.
TEST_F(TipFixture, SectionsAndSearch)
{
    const BrushPreset scattered = tip("Scattered Circle"), soft = tip("Soft"), odd = tip("Odd", "Hexagon");
    for (const auto& t : {scattered, soft, odd}) manager.addPreset(t);
    for (const char* q : {"circ", "CIRC", " circ"})
        EXPECT_EQ(names(*find(browser.sections(q, 0), "Global")), std::vector<std::string> {"Scattered Circle"}) << q;
    EXPECT_TRUE(find(browser.sections(" scat", 0), "Global")->tips.empty());

    // An empty Custom Saved keeps its message.
    BrushManager empty {{tip("Built In", "Square", true)}};
    const auto lib = TipBrowser(empty).sections("", 1);
    ASSERT_EQ(lib.size(), 1u);
    EXPECT_EQ(lib[0].title, "Custom Saved");
    EXPECT_TRUE(lib[0].tips.empty());
    EXPECT_EQ(lib[0].emptyMessage, "Copy pixels or make a selection to create a custom brush.");

    manager.toggleFavorite(soft.id);
    // Works without callbacks and still puts the tip under Recent.
    browser.applyPreset(odd, {}, {});
    manager.toggleFavorite(odd.id);
    // Tab 2 shows the library just as tab 1 does. The search filters Favorites alone; Recent and
    // Custom Saved ignore it. Custom Saved leaves out both favourites and the built-in tip.
    for (std::int64_t tab : {1, 2}) {
        const auto s = browser.sections("zzz", tab);
        EXPECT_FALSE(find(s, "Favorites")) << "a search without a favourite hides the header";
        EXPECT_EQ(names(*find(s, "Recent")), std::vector<std::string> {"Odd"});
        EXPECT_EQ(names(*find(s, "Custom Saved")), std::vector<std::string> {"Scattered Circle"});
    }
    EXPECT_EQ(names(*find(browser.sections("", 1), "Favorites")), (std::vector<std::string> {"Soft", "Odd"}));
}

// Starts from a square so that the first change of shape is visible. A tip whose shape text is
// unknown is still selected and reported; just the shape callback has no effect.
TEST_F(TipFixture, ChoosingATip)
{
    const BrushPreset custom = tip("Custom One", "Custom"), odd = tip("Odd", "Hexagon");
    manager.addPreset(custom);
    manager.addPreset(odd);
    std::optional<BrushShape> shape = BrushShape::square;
    std::vector<std::string> applied;
    const auto setShape = [&shape](BrushShape s) { shape = s; };
    const auto onApply = [&applied](const BrushPreset& p) { applied.push_back(p.name); };
    browser.applyPreset(custom, setShape, onApply);
    EXPECT_EQ(shape, BrushShape::custom);
    EXPECT_EQ(manager.selectedPresetId(), custom.id);
    browser.applyPreset(odd, setShape, onApply);
    EXPECT_EQ(shape, BrushShape::custom) << "an unknown shape text leaves the shape";
    EXPECT_EQ(manager.selectedPresetId(), odd.id);
    browser.applyPreset(odd, setShape, onApply);
    // Three choices but two entries: choosing a tip again moves it to the front and adds no
    // duplicate.
    EXPECT_EQ(manager.recentBrushes().size(), 2u);
    EXPECT_EQ(manager.recentBrushes().front().id, odd.id);
    EXPECT_EQ(applied, (std::vector<std::string> {"Custom One", "Odd", "Odd"}));

    // A tip deleted from the library stays under Recent and can be chosen there.
    manager.deletePreset(custom);
    // Copies the section, because the vector it sits in is a temporary that ends with this
    // statement.
    const auto recent = *find(browser.sections("", 1), "Recent");
    ASSERT_EQ(recent.tips.back().id, custom.id);
    browser.applyPreset(recent.tips.back(), setShape, onApply);
    // The selected id can therefore belong to a tip that is no longer in the library.
    EXPECT_EQ(manager.selectedPresetId(), custom.id);
    EXPECT_EQ(manager.recentBrushes().front().id, custom.id);
}

// A locked tip can be duplicated and edited but has no third, destructive entry. Its duplicate is
// unlocked and has an id of its own, so it gets the full menu.
TEST_F(TipFixture, MenusAndDuplicate)
{
    const BrushPreset locked = manager.brushes().front();
    const auto lockedMenu = TipBrowser::rowMenu(locked);
    ASSERT_EQ(lockedMenu.size(), 2u);
    EXPECT_EQ(lockedMenu[0].title, "Duplicate");
    EXPECT_EQ(lockedMenu[1].title, "Edit Brush");
    const auto menu = TipBrowser::rowMenu(tip("Mine"));
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_TRUE(menu[2].destructive && menu[2].dividerAbove);
    const BrushPreset copy = manager.duplicatePreset(locked);
    EXPECT_EQ(copy.name, "Built In Copy");
    EXPECT_FALSE(copy.isLocked);
    EXPECT_NE(copy.id, locked.id);

    const auto empty = TipBrowser::slotMenu(3, false);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].title, "Save Current to Slot 3");
    // A filled slot can also be cleared; the slot number appears in the titles as passed.
    const auto filled = TipBrowser::slotMenu(9, true);
    ASSERT_EQ(filled.size(), 2u);
    EXPECT_EQ(filled[1].title, "Clear Slot 9");
}

TEST_F(TipFixture, SettingsValues)
{
    BrushPreset t = tip("Edit");
    t.flow = 0.3;
    t.jitter = 0.8;
    t.rotationMin = -45;
    t.rotationMax = 45;
    t.rotationAlgorithm = RotationAlgorithm::rotSprite;
    t.pressureEnabled = false;
    manager.addPreset(t);
    const auto file = root / "Brushes" / (t.id.toString() + ".json");
    const std::string before = readText(file);
    // A new tip is appended, so its index is the last one. A false first argument or an unknown id
    // gives no index.
    EXPECT_EQ(browser.settingsIndex(true, t.id), manager.brushes().size() - 1);
    EXPECT_FALSE(browser.settingsIndex(false, t.id));
    EXPECT_FALSE(browser.settingsIndex(true, Uuid::random()));
    browser.resetToDefaults(t.id);
    // Fetched after the reset, so it shows the manager's current values. The reset happens in
    // memory and leaves the saved file as it was.
    const BrushPreset& reset = *manager.preset(t.id);
    EXPECT_EQ(reset.flow, 1.0);
    EXPECT_EQ(reset.jitter, 0.0);
    EXPECT_EQ(reset.rotationMin, 0);
    EXPECT_EQ(reset.rotationMax, 0);
    EXPECT_EQ(reset.rotationAlgorithm, RotationAlgorithm::nearestNeighbor);
    EXPECT_TRUE(reset.pressureEnabled);
    EXPECT_EQ(reset.pressureSensitivity, 0.5);
    EXPECT_EQ(readText(file), before) << "reset writes no file";

    struct Percent {
        double value;
        const char* text;
    };
    // Percentages are cut and not rounded, so 0.999 gives 99%. Finite values are clamped to 0 to
    // 100%, but infinity counts as no number, like NaN, and gives 0%.
    for (const Percent& p : {Percent {0.5, "50%"}, Percent {0.999, "99%"}, Percent {1.0, "100%"}, Percent {0, "0%"},
             Percent {7.5, "100%"}, Percent {-2, "0%"}, Percent {std::nan(""), "0%"}, Percent {INFINITY, "0%"}})
        EXPECT_EQ(tipPercentText(p.value), p.text) << p.value;
    EXPECT_EQ(tipDegreeText(-45), "-45\u00B0");
    EXPECT_EQ(tipDegreeText(9000), "360\u00B0");
    // Eight units of travel make one degree, cut towards zero: 7.9 gives 0, and -15 / 8 = -1.875
    // gives -1. The result is clamped at -360, and a NaN travel keeps the old angle.
    EXPECT_EQ(tipRotationScrub(0, 80), 10);
    EXPECT_EQ(tipRotationScrub(0, 7.9), 0);
    EXPECT_EQ(tipRotationScrub(0, -15), -1);
    EXPECT_EQ(tipRotationScrub(10, -100000), -360);
    EXPECT_EQ(tipRotationScrub(10, std::nan("")), 10);

    BrushPreset cut = tip("Cut", "Custom");
    EXPECT_FALSE(tipSourceText(cut));
    BrushTipSource source;
    source.kind = BrushTipSource::Kind::artwork;
    source.width = 16;
    source.height = 12;
    source.originX = 40;
    source.originY = 8;
    cut.source = source;
    EXPECT_EQ(tipSourceText(cut), "Source: 16\u00D712 @ (40, 8)");
}

// Four bytes per pixel, row after row, so the result holds w * h * 4 bytes.
std::vector<std::uint8_t> solid(int w, int h, std::array<std::uint8_t, 4> px)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < w * h; ++i) out.insert(out.end(), px.begin(), px.end());
    return out;
}

TEST(CustomTipTest, FromPictures)
{
    const auto white = makeTipFromImage(16, 16, solid(16, 16, {255, 255, 255, 255}), "Custom 1");
    ASSERT_TRUE(white);
    EXPECT_EQ(white->width, 16);
    // The mask has one byte per pixel, 16 * 16 = 256 of them. Colour bytes are kept separately and
    // are absent for a picture without colour.
    EXPECT_EQ(*white->customPixels, std::vector<std::uint8_t>(256, 255));
    EXPECT_FALSE(white->customColorPixels);
    EXPECT_EQ(white->shape, "Custom");
    EXPECT_EQ(white->pressureSensitivity, 0.1);

    const auto wide = makeTipFromImage(100, 40, solid(100, 40, {9, 9, 9, 255}), "w");
    ASSERT_TRUE(wide);
    // The width comes down to 64 while the height stays 40, so the proportions are not kept.
    EXPECT_EQ(wide->width, 64);
    EXPECT_EQ(wide->height, 40);
    EXPECT_EQ(wide->customPixels->size(), 64u * 40u);

    // One red pixel among greys makes a colour tip; hidden, it does not.
    auto pixels = solid(3, 1, {100, 100, 100, 255});
    // Bytes 4 to 6 are the red, green and blue of the second pixel; byte 7, cleared below, is its
    // alpha.
    pixels[4] = 255, pixels[5] = 0, pixels[6] = 0;
    EXPECT_TRUE(makeTipFromImage(3, 1, pixels, "c")->customColorPixels);
    pixels[7] = 0;
    EXPECT_FALSE(makeTipFromImage(3, 1, pixels, "c")->customColorPixels);

    // Half-transparent red stays straight.
    const auto half = makeTipFromImage(1, 1, {255, 0, 0, 128}, "h");
    ASSERT_TRUE(half && half->customColorPixels);
    // Red stays 255; multiplied by the alpha it would be 128.
    EXPECT_EQ(*half->customColorPixels, (std::vector<std::uint8_t> {255, 0, 0, 128}));

    EXPECT_FALSE(makeTipFromImage(0, 4, {}, "x"));
    EXPECT_FALSE(makeTipFromImage(4, 4, std::vector<std::uint8_t>(10), "x")) << "bytes short of the size";
}

TEST_F(TipFixture, CustomTipNamesAndTheClipboardPath)
{
    manager.addPreset(tip("Own 1"));
    manager.addPreset(tip("Own 2"));
    // The number is not taken from names with the same prefix: no tip is called "Custom" yet, and
    // both prefixes give 3.
    EXPECT_EQ(nextTipName(manager, "Custom "), "Custom 3");
    EXPECT_EQ(nextTipName(manager, "From Selection "), "From Selection 3");
    EXPECT_TRUE(createBrushFromImage(manager, 2, 2, solid(2, 2, {255, 255, 255, 255})));
    EXPECT_EQ(manager.brushes().back().name, "Custom 3");
    EXPECT_EQ(manager.selectedPresetId(), manager.brushes().back().id);
    // The new tip is written to disk at once, under its id.
    EXPECT_TRUE(std::filesystem::exists(root / "Brushes" / (manager.brushes().back().id.toString() + ".json")));
    const auto count = manager.brushes().size();
    // A picture without pixels makes no tip, and the list stays as long as it was.
    EXPECT_FALSE(createBrushFromImage(manager, 0, 0, {}));
    EXPECT_EQ(manager.brushes().size(), count);
}

} // namespace
} // namespace ferno
