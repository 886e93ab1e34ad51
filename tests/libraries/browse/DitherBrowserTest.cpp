/*
 * Exercises the dither browser against a real preset manager whose files go to a temporary folder,
 * then checks the small text and geometry helpers used to draw its rows. Level clicks take a set
 * in and return the new one, while the browser itself remembers only the last clicked level, the
 * anchor for Shift ranges. Sections are built afresh from the manager on each call, so a test
 * changes the manager and asks again. Saving goes through a scripted prompt and ends in the
 * manager's list and on disk.
 */
#include "libraries/browse/DitherBrowser.h"

#include "../LibraryTestSupport.h"
#include "libraries/DitherManager.h"
#include "BrowserTestSupport.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace librarytest;

DitherPreset preset(std::string name, std::set<int> indices, bool locked = false)
{
    DitherPreset p;
    p.name = std::move(name);
    p.indices = std::move(indices);
    p.isLocked = locked;
    return p;
}

std::vector<std::string> titles(const std::vector<DitherBrowserSection>& sections)
{
    std::vector<std::string> out;
    for (const auto& s : sections) out.push_back(s.title);
    return out;
}

std::vector<std::string> presetNames(const DitherBrowserSection& s)
{
    std::vector<std::string> out;
    for (const auto& p : s.presets) out.push_back(p.name);
    return out;
}

// The result refers into the given vector, so a section found in a temporary list may be used only
// within the same full expression.
const DitherBrowserSection& find(const std::vector<DitherBrowserSection>& sections, std::string_view title)
{
    for (const auto& s : sections)
        if (s.title == title) return s;
    // Static, so the returned reference outlives the call. Its title "none" lets a test assert
    // that a section is absent.
    static const DitherBrowserSection none {DitherBrowserSection::Kind::active, "none", {}, {}};
    return none;
}

// Declaration order matters: the manager takes the folder and the address of the defaults, and the
// browser takes the manager, so each is built after what it uses and destroyed before it.
struct DitherBrowserFixture : ::testing::Test {
    TempFolder root;
    InMemoryDefaultsStore defaults;
    DitherManager manager {root / "Dither", &defaults};
    DitherBrowser browser {manager};
};

TEST_F(DitherBrowserFixture, LevelClicks)
{
    using M = LevelClickModifiers;
    // The flags stand in the order Shift, Ctrl, Alt.
    const M none {}, shift {true, false, false}, shiftAlt {true, false, true}, ctrl {false, true, false},
        ctrlAlt {false, true, true}, alt {false, false, true};
    // A plain click replaces the set.
    EXPECT_EQ(browser.selectLevel({1, 2, 3}, 5, none), (std::set<int> {5}));
    EXPECT_EQ(browser.lastSelectedIndex, 5);
    // Shift without an anchor adds only the level.
    browser.lastSelectedIndex.reset();
    EXPECT_EQ(browser.selectLevel({9}, 4, shift), (std::set<int> {4, 9}));

    // With the anchor at 3, Shift+Alt on 7 removes 3 to 7 and leaves 2 and 8. The anchor moves to
    // 7, so the next Shift click on 1 runs downwards and adds 1 to 7, which with the remaining 8
    // gives 1 to 8.
    browser.lastSelectedIndex = 3;
    std::set<int> set {2, 3, 4, 5, 6, 7, 8};
    set = browser.selectLevel(set, 7, shiftAlt);
    EXPECT_EQ(set, (std::set<int> {2, 8}));
    EXPECT_EQ(browser.lastSelectedIndex, 7);
    set = browser.selectLevel(set, 1, shift);
    EXPECT_EQ(set, (std::set<int> {1, 2, 3, 4, 5, 6, 7, 8}));
    // Shift on the anchor itself adds (or with Alt removes) just it.
    EXPECT_EQ(browser.selectLevel({}, 1, shift), (std::set<int> {1}));
    EXPECT_EQ(browser.selectLevel({1, 2}, 1, shiftAlt), (std::set<int> {2}));
    // Ctrl is ignored while Shift is held.
    browser.lastSelectedIndex = 0;
    // Ctrl alone would toggle just level 2; the result 0 to 2 shows that the range from the anchor
    // wins.
    EXPECT_EQ(browser.selectLevel({}, 2, M {true, true, false}), (std::set<int> {0, 1, 2}));

    struct Case {
        M modifiers;
        std::set<int> before, after;
    };
    // Ctrl toggles the level, while Alt, with or without Ctrl, only removes it and does nothing
    // when it is not in the set.
    for (const Case& c : {Case {ctrl, {}, {6}}, Case {ctrl, {6}, {}}, Case {ctrlAlt, {}, {}}, Case {ctrlAlt, {6, 7}, {7}},
             Case {alt, {}, {}}, Case {alt, {6}, {}}}) {
        // Reset for each case, so that the check for 6 proves the click moved the anchor even
        // where the set stayed the same.
        browser.lastSelectedIndex = 1;
        EXPECT_EQ(browser.selectLevel(c.before, 6, c.modifiers), c.after);
        EXPECT_EQ(browser.lastSelectedIndex, 6);
    }
}

TEST_F(DitherBrowserFixture, SectionsOfBothTabs)
{
    // Counted before anything is added, because the built-in presets are listed together with the
    // user's.
    const auto builtIns = manager.presets().size();
    ASSERT_GT(builtIns, 0u);
    const DitherPreset a = preset("Alpha", {1}), b = preset("Beta", {2}), c = preset("Gamma", {3});
    for (const auto& p : {a, b, c}) manager.addPreset(p);
    manager.addToRecents(a);
    manager.addToRecents(b);
    manager.addToRecents(c);

    const auto browse = browser.sections("", 0);
    EXPECT_EQ(find(browse, "Recents").presets.size(), 2u);
    // Newest first and cut to two on this tab, so Alpha, used first, is not shown.
    EXPECT_EQ(presetNames(find(browse, "Recents")), (std::vector<std::string> {"Gamma", "Beta"}));
    EXPECT_EQ(find(browse, "Bayer Presets").presets.size(), builtIns + 3);
    EXPECT_EQ(titles(browse).front(), "Active");

    // Searching narrows only the presets; a search without matches keeps the title.
    const auto missing = browser.sections("zzz", 0);
    EXPECT_TRUE(find(missing, "Bayer Presets").presets.empty());
    EXPECT_EQ(find(missing, "Recents").presets.size(), 2u);
    EXPECT_EQ(presetNames(find(browser.sections("ALP", 0), "Bayer Presets")), std::vector<std::string> {"Alpha"});

    // Custom Saved leaves out every recent preset, shown or not.
    manager.toggleFavorite(c.id);
    // Tab 5 gives the same sections as tab 1. Alpha counts as recent here although the other tab
    // had no room for it.
    for (std::int64_t tab : {1, 5}) {
        const auto library = browser.sections("", tab);
        EXPECT_EQ(find(library, "Custom Saved").presets.size(), 0u);
        EXPECT_EQ(presetNames(find(library, "Favorites")), std::vector<std::string> {"Gamma"});
        EXPECT_EQ(find(library, "Bayer Presets").title, "none");
    }
    const DitherPreset d = preset("Delta", {4});
    manager.addPreset(d);
    EXPECT_EQ(presetNames(find(browser.sections("", 1), "Custom Saved")), std::vector<std::string> {"Delta"});
    // Unlike the preset list of the first tab, Favorites disappears altogether when nothing
    // matches.
    EXPECT_EQ(find(browser.sections("zzz", 1), "Favorites").title, "none");
    // Deleting a recent preset keeps it under Recents.
    manager.deletePreset(c);
    EXPECT_EQ(presetNames(find(browser.sections("", 0), "Recents")), (std::vector<std::string> {"Gamma", "Beta"}));
}

TEST_F(DitherBrowserFixture, ApplyingAPresetAndAPattern)
{
    const DitherPreset a = preset("Alpha", {1, 4});
    manager.addPreset(a);
    // An arbitrary anchor outside the preset, to show that applying a preset leaves the Shift
    // anchor alone.
    browser.lastSelectedIndex = 9;
    EXPECT_EQ(browser.applyPreset(a), (std::set<int> {1, 4}));
    EXPECT_EQ(manager.recentPresets().front().id, a.id);
    EXPECT_EQ(browser.lastSelectedIndex, 9);
    ASSERT_FALSE(manager.customPatterns().empty());
    browser.choosePattern(manager.customPatterns().back());
    EXPECT_EQ(manager.activeCustomPattern()->id, manager.customPatterns().back().id);
}

TEST_F(DitherBrowserFixture, SavingAPreset)
{
    ScriptedPrompt prompt;
    // One answer per save: an empty name becomes "Untitled", a name of spaces is kept as typed,
    // and a cancelled prompt saves nothing and returns false.
    prompt.answers = {std::string(""), std::string("  "), std::nullopt};
    const auto count = manager.presets().size();
    EXPECT_TRUE(browser.savePatternPreset(prompt, {2, 3}));
    EXPECT_TRUE(browser.savePatternPreset(prompt, {}));
    EXPECT_FALSE(browser.savePatternPreset(prompt, {5}));
    ASSERT_EQ(manager.presets().size(), count + 2);
    // New presets are appended, so the old count is the index of the first one saved.
    EXPECT_EQ(manager.presets()[count].name, "Untitled");
    EXPECT_EQ(manager.presets()[count].indices, (std::set<int> {2, 3}));
    EXPECT_FALSE(manager.presets()[count].isLocked);
    EXPECT_EQ(manager.presets()[count + 1].name, "  ");
    EXPECT_NE(manager.presets()[count].id, manager.presets()[count + 1].id);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked[0].message, "Save Pattern Preset");
    EXPECT_EQ(prompt.asked[0].informativeText, "Enter a name for this dither pattern:");
    EXPECT_EQ(prompt.asked[0].initialText, "New Pattern");
    EXPECT_TRUE(std::filesystem::exists(root / "Dither" / (manager.presets()[count].id.toString() + ".json")));
}

TEST(DitherRowsTest, TextsAndEdges)
{
    EXPECT_EQ(ditherLevelCountText(preset("x", {})), "0 patterns");
    EXPECT_EQ(ditherLevelCountText(preset("x", {3})), "1 patterns");
    CustomDitherPattern p;
    p.cellCount = 3;
    p.originalCellSize = 8;
    EXPECT_EQ(patternSizeText(p), "3 cells (8\u00D78)");
    const std::set<int> chosen {2, 3, 4, 9};
    // Level 3 has chosen neighbours on both sides, so only top and bottom are outlined. Level 2
    // starts the run and gets a left edge; 9 stands alone and gets both.
    const auto e3 = levelCellEdges(chosen, 3);
    EXPECT_TRUE(e3.chosen && e3.top && e3.bottom && !e3.left && !e3.right);
    const auto e2 = levelCellEdges(chosen, 2);
    EXPECT_TRUE(e2.left && !e2.right);
    const auto e9 = levelCellEdges(chosen, 9);
    EXPECT_TRUE(e9.left && e9.right);
    EXPECT_FALSE(levelCellEdges(chosen, 5).chosen);
}

TEST(DitherRowsTest, PatternPreviewRectangles)
{
    CustomDitherPattern p;
    p.cellCount = 3;
    // Each cell holds 256 flags, a 16 x 16 grid. At a height of 14 one flag is 14 / 16 = 0.875
    // wide.
    p.cells.assign(3, std::vector<bool>(256, false));
    p.cells[1][0] = true;
    p.cells[2][255] = true;
    EXPECT_EQ(patternPreviewWidth(p, 14), 42);
    const auto rects = patternPreviewRects(p, 42, 14);
    ASSERT_EQ(rects.white.size(), 3u);
    EXPECT_EQ(rects.white[1], (PreviewRect {14, 0, 14, 14}));
    ASSERT_EQ(rects.black.size(), 2u);
    EXPECT_EQ(rects.black[0], (PreviewRect {14, 0, 1.375, 1.375}));
    // Flag 255 is column 15 of row 15 in cell 2, which starts at 28. A black rectangle measures
    // 0.875 + 0.5 = 1.375, so neighbours overlap. These are all multiples of an eighth, which
    // floating point holds exactly, so comparing for equality works.
    EXPECT_EQ(rects.black[1], (PreviewRect {28 + 15 * 0.875, 15 * 0.875, 1.375, 1.375}));

    // A pattern short of cells or flags draws what it has.
    CustomDitherPattern short_ = p;
    // The count still says 3, but only two cells exist, so two backgrounds are drawn. Cell 1 keeps
    // its first 10 flags, among them the set flag 0.
    short_.cells.resize(2);
    short_.cells[1].resize(10);
    const auto partial = patternPreviewRects(short_, 42, 14);
    EXPECT_EQ(partial.white.size(), 2u);
    EXPECT_EQ(partial.black.size(), 1u);
    CustomDitherPattern empty;
    EXPECT_TRUE(patternPreviewRects(empty, 10, 10).white.empty());
    // A negative count gives width 0, not -56.
    empty.cellCount = -4;
    EXPECT_EQ(patternPreviewWidth(empty, 14), 0);
}

} // namespace
} // namespace ferno
