/*
 * Pins how one comma-separated string in the defaults store becomes a row of preset buttons, and
 * how toggles write it back, along with the text of the version line. The free functions are
 * tested on plain strings and name lists, QuickPresetChoice over an in-memory store. Tests often
 * write the raw string with store.set and then ask a choice made earlier, so a choice has to
 * reflect writes that did not go through it.
 */
#include "shell/home/QuickPresets.h"
#include "shell/home/HomeVersion.h"

#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Copies the names out so that lists compare by content, not by pointer. The pointers are followed
// unchecked and must not be null.
std::vector<std::string> presetNames(const std::vector<const CanvasPreset*>& presets)
{
    std::vector<std::string> names;
    for (const CanvasPreset* preset : presets) names.push_back(preset->name);
    return names;
}

TEST(HomeVersion, NewestReleaseElseTheBuildsVersion)
{
    EXPECT_EQ(versionText(std::string("2.4.1"), "1.0.0"), "Version 2.4.1");
    EXPECT_EQ(versionText(std::nullopt, "1.0.0"), "Version 1.0.0");
    // An empty release string counts as no release, the same as nullopt, so the text does not end
    // after "Version ".
    EXPECT_EQ(versionText(std::string(), "1.0.0"), "Version 1.0.0");
    EXPECT_EQ(versionText(std::nullopt), "Version " + std::string(buildVersion()));
    EXPECT_NE(buildVersion(), "0");
}

TEST(QuickPresets, ParsingTrimsBlanksAndTabsDropsEmptiesAndKeepsDuplicates)
{
    struct Case {
        const char* raw;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {" 16×16 ,,NES", {"16×16", "NES"}},
        {"\tNES\t, NES ,NES", {"NES", "NES", "NES"}},
        {"", {}},
        {" , ,", {}},
        {"Game Boy", {"Game Boy"}},
        // A line break is not trimmed.
        {"NES\n", {"NES\n"}},
    };
    for (const Case& c : cases) EXPECT_EQ(quickPresets::parseNames(c.raw), c.names) << c.raw;
}

TEST(QuickPresets, TheDefaultShowsFiveButtonsAndUnknownNamesNone)
{
    InMemoryDefaultsStore store;
    QuickPresetChoice choice(store);
    // Nothing is stored under the key yet, so this is the fallback to the default names.
    const auto presets = choice.presets();
    ASSERT_EQ(presetNames(presets), (std::vector<std::string> {"16×16", "32×32", "64×64", "Game Boy", "NES"}));
    EXPECT_EQ(quickPresets::sizeText(*presets[3]), "160×144");
    EXPECT_EQ(quickPresets::tooltip(*presets[3]), "New 160×144 artwork");
    EXPECT_EQ(quickPresets::sizeText(*presets[4]), "256×240");
    EXPECT_EQ(quickPresets::sizeText(*presets[0]), presets[0]->name);

    store.set(quickPresets::key, " 16×16 ,,NES");
    EXPECT_EQ(presetNames(choice.presets()), (std::vector<std::string> {"16×16", "NES"}));
    // A Latin x is another name.
    store.set(quickPresets::key, "16x16");
    EXPECT_TRUE(choice.presets().empty());
    // An empty string is a stored choice of no buttons, not a missing value, so the defaults do
    // not come back.
    store.set(quickPresets::key, "");
    EXPECT_TRUE(choice.presets().empty());
}

TEST(QuickPresets, TogglingRemovesAppendsAndStopsAtFive)
{
    InMemoryDefaultsStore store;
    QuickPresetChoice choice(store);
    // The first toggle starts from the five defaults although the key was never set, and writes
    // the remaining four in their old order.
    choice.toggle("32×32");
    EXPECT_EQ(store.string(quickPresets::key), "16×16,64×64,Game Boy,NES");
    choice.toggle("SNES");
    EXPECT_EQ(store.string(quickPresets::key), "16×16,64×64,Game Boy,NES,SNES");
    EXPECT_EQ(choice.presets().back()->name, "SNES");
    // A sixth is refused.
    choice.toggle("8×8");
    EXPECT_EQ(store.string(quickPresets::key), "16×16,64×64,Game Boy,NES,SNES");

    // Unmatched names count toward the limit and survive toggles.
    store.set(quickPresets::key, "16×16, 32×32,64×64,NES,Nowhere");
    EXPECT_EQ(choice.presets().size(), 4u);
    // Refused, since five names are held although only four have a button. A refused toggle leaves
    // the string alone, even the space after the first comma; removing NES below rewrites the
    // list, and the space goes.
    choice.toggle("SNES");
    EXPECT_EQ(store.string(quickPresets::key), "16×16, 32×32,64×64,NES,Nowhere");
    choice.toggle("NES");
    EXPECT_EQ(store.string(quickPresets::key), "16×16,32×32,64×64,Nowhere");
}

TEST(QuickPresets, AHostileStoredListShowsAtMostFiveDistinctKnownPresets)
{
    InMemoryDefaultsStore store;
    QuickPresetChoice choice(store);
    std::string repeated;
    for (int i = 0; i < 100'000; ++i) repeated += i ? ",NES" : "NES";
    store.set(quickPresets::key, repeated);
    EXPECT_EQ(presetNames(choice.presets()), (std::vector<std::string> {"NES"}));
    EXPECT_EQ(choice.names(), (std::vector<std::string> {"NES"}));

    struct Case {
        std::string raw;
        std::vector<std::string> shown;
    };
    std::string manyUnknown;
    // Ends in a comma, so another name can be appended directly; alone, the empty last entry is
    // dropped.
    for (int i = 0; i < 20'000; ++i) manyUnknown += "Nowhere" + std::to_string(i) + ",";
    const Case cases[] = {
        // Within the limit unknown names stay and count, as the chooser
        // counts them.
        {"16×16,32×32,64×64,NES,Nowhere", {"16×16", "32×32", "64×64", "NES", "Nowhere"}},
        {"NES,NES,Game Boy,NES", {"NES", "Game Boy"}},
        // Past it only the first five names that a preset has.
        {"A,B,C,D,E,F,NES,NES,8×8,SNES,16×16,32×32,64×64", {"NES", "8×8", "SNES", "16×16", "32×32"}},
        {manyUnknown + "Game Boy", {"Game Boy"}},
        {manyUnknown, {}},
    };
    // The long lists run to over 200,000 characters, so a failure message shows just the first 60.
    for (const Case& c : cases) EXPECT_EQ(quickPresets::shownNames(c.raw), c.shown) << c.raw.substr(0, 60);

    // The next write stores the mended list.
    store.set(quickPresets::key, repeated);
    // The 100,000 repeats count as one name, which leaves room for SNES.
    choice.toggle("SNES");
    EXPECT_EQ(store.string(quickPresets::key), "NES,SNES");
    store.set(quickPresets::key, "NES,NES,NES,NES,NES");
    choice.toggle("NES");
    EXPECT_EQ(store.string(quickPresets::key), "");
}

TEST(QuickPresets, WithFiveChosenEveryOtherRowIsDisabled)
{
    const CanvasPreset& snes = *CanvasPreset::named("SNES");
    const CanvasPreset& nes = *CanvasPreset::named("NES");
    const auto defaults = quickPresets::parseNames(quickPresets::defaultNames);
    // At the limit an unchosen row is disabled, but a chosen one stays enabled, or nothing could
    // be removed to make room.
    EXPECT_TRUE(quickPresets::pickerRow(defaults, snes).disabled);
    EXPECT_FALSE(quickPresets::pickerRow(defaults, snes).selected);
    EXPECT_TRUE(quickPresets::pickerRow(defaults, nes).selected);
    EXPECT_FALSE(quickPresets::pickerRow(defaults, nes).disabled);

    // Four matches and one unknown name: five chosen.
    const auto withUnknown = quickPresets::parseNames("16×16,32×32,64×64,NES,Nowhere");
    EXPECT_TRUE(quickPresets::pickerRow(withUnknown, snes).disabled);
    // Removing one re-enables the others.
    const auto four = quickPresets::parseNames("16×16,32×32,64×64,NES");
    EXPECT_FALSE(quickPresets::pickerRow(four, snes).disabled);
    // Duplicates count once.
    const auto doubled = quickPresets::parseNames("NES,NES,NES,NES,NES");
    EXPECT_FALSE(quickPresets::pickerRow(doubled, snes).disabled);
}

} // namespace
} // namespace ferno
