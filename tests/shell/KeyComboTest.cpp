/*
 * Checks how key combinations are shown, read from key events and stored as JSON, then the command
 * names and the built-in shortcut presets that bind the two. Most tests are tables or direct
 * comparisons with no shared state.
 */
#include "shell/AppCommand.h"
#include "shell/KeyCombo.h"
#include "shell/ShortcutPreset.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {
constexpr std::uint64_t cmd = KeyModifiers::command, sh = KeyModifiers::shift, opt = KeyModifiers::option,
                        ctl = KeyModifiers::control;
}

// Command shows as Ctrl, option as Alt and control as Meta, in the fixed order Meta, Ctrl, Alt,
// Shift whatever order the flags were combined in.
TEST(KeyComboTest, LinuxTextsForPeopleAndMenus)
{
    struct Case {
        KeyCombo combo;
        const char* linux;
        const char* equivalent;
    };
    const Case cases[] = {
        {{"u", 0}, "U", "U"},
        {{"delete", cmd | sh}, "Ctrl+Shift+Backspace", "Ctrl+Shift+Backspace"},
        {{"y", opt | sh}, "Alt+Shift+Y", "Alt+Shift+Y"},
        {{"e", cmd | sh | opt}, "Ctrl+Alt+Shift+E", "Ctrl+Alt+Shift+E"},
        // The forward delete key is Del, but its menu key is Backspace.
        {{"forwarddelete", 0}, "Del", "Backspace"},
        {{"n", cmd | sh}, "Ctrl+Shift+N", "Ctrl+Shift+N"},
        {{"=", cmd}, "Ctrl+=", "Ctrl+="},
        {{"delete", opt}, "Alt+Backspace", "Alt+Backspace"},
        {{"]", 0}, "]", "]"},
        {{"return", cmd}, "Ctrl+Return", "Ctrl+Return"},
        {{"tab", sh}, "Shift+Tab", "Shift+Tab"},
        {{"left", opt}, "Alt+Left", "Alt+Left"},
        {{"a", ctl | cmd}, "Meta+Ctrl+A", "Meta+Ctrl+A"},
        {{"", cmd}, "", "Ctrl+Space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linux);
        EXPECT_EQ(c.combo.linuxText(), c.linux);
        EXPECT_EQ(c.combo.keyEquivalentText(), c.equivalent);
    }
}

// A known key code wins over the typed character. Without one the character is used, with letters
// in lower case: "A" with Shift becomes "a" plus Shift, while "!" stays as typed.
TEST(KeyComboTest, FromEventUsesKeyCodesForNamedKeysAndCharactersOtherwise)
{
    EXPECT_EQ(KeyCombo::fromEvent({30, "}", {sh}}), KeyCombo("]", sh)); // bracket key with Shift stays "]"
    EXPECT_EQ(KeyCombo::fromEvent({KeyEvent::noKeyCode, "A", {sh}}), KeyCombo("a", sh));
    EXPECT_EQ(KeyCombo::fromEvent({KeyEvent::noKeyCode, "!", {sh}}), KeyCombo("!", sh));
    EXPECT_EQ(KeyCombo::fromEvent({51, "", {cmd | sh}}), KeyCombo("delete", cmd | sh));
    // Neither a code nor a character gives an empty key, not an error.
    EXPECT_EQ(KeyCombo::fromEvent({KeyEvent::noKeyCode, "", {}}), KeyCombo("", 0));
    // Bits outside the four modifiers are dropped.
    EXPECT_EQ(KeyCombo::fromEvent({KeyEvent::noKeyCode, "x", {0x100 | cmd}}), KeyCombo("x", cmd));
}

TEST(KeyComboTest, JsonFormIsStrict)
{
    EXPECT_EQ(dumpJson(writeJson(KeyCombo("t", 3))), R"({"key":"t","modifiers":3})");
    // Key order does not matter when reading, though writing puts "key" first.
    EXPECT_EQ(readJson<KeyCombo>(parseJson(R"({"modifiers":5,"key":"e"})")), KeyCombo("e", 5));
    // Both fields are required and modifiers must lie in 0 to 15, the range of four bits. Unlike
    // an event's extra bits, 16 is refused here and not masked.
    for (const char* bad : {R"({"key":"t"})", R"({"modifiers":1})", R"({"key":1,"modifiers":1})",
             R"({"key":"t","modifiers":-1})", R"({"key":"t","modifiers":16})", R"(["t",1])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(readJson<KeyCombo>(parseJson(bad)), JsonError);
    }
}

TEST(AppCommandTest, RawValuesTitlesAndCategories)
{
    EXPECT_EQ(appCommandFromRawValue("pencil"), AppCommand::pencil);
    EXPECT_EQ(appCommandFromRawValue("Pencil"), std::nullopt);
    EXPECT_EQ(appCommandFromRawValue("export"), AppCommand::exportArtwork);
    EXPECT_EQ(rawValue(AppCommand::exportArtwork), "export");
    // Titles are separate from the enumerator names, so one cannot be derived from the other.
    EXPECT_EQ(title(AppCommand::stampFlipD), "Stamp Rotate 90\u00B0");
    EXPECT_EQ(category(AppCommand::rampPaint), CommandCategory::tools);
    EXPECT_EQ(category(AppCommand::invertColors), CommandCategory::canvas);
    EXPECT_EQ(rawValue(CommandCategory::toolSettings), "Tool Settings");
    EXPECT_EQ(commandCategoryFromRawValue("tools"), std::nullopt);
    int menuCommands = 0;
    for (AppCommand c : allAppCommands()) {
        // The round trip also proves the raw values unique: if two commands shared one, the lookup
        // could return only one of them and the other would fail.
        EXPECT_EQ(appCommandFromRawValue(rawValue(c)), c);
        menuCommands += isMenuCommand(c);
    }
    // A fixed total, so adding or removing a menu command means changing this number too.
    EXPECT_EQ(menuCommands, 16);
}

TEST(ShortcutPresetTest, BuiltInPresets)
{
    const auto& all = ShortcutPreset::all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, "default");
    EXPECT_EQ(all[1].name, "Photoshop");
    // The three presets have equally many bindings, so a binding added to just one of them fails
    // here.
    for (const auto& preset : all) EXPECT_EQ(preset.bindings.size(), 49u) << preset.id;

    const auto& d = ShortcutPreset::defaultPreset().bindings;
    // A command without a default shortcut is absent from the map, not bound to an empty
    // combination. Code using at() on it would throw.
    for (AppCommand c : {AppCommand::slice, AppCommand::ellipticalSelect, AppCommand::lassoSelect, AppCommand::swatch,
             AppCommand::replaceColor, AppCommand::invertColors})
        EXPECT_FALSE(d.contains(c)) << rawValue(c);
    EXPECT_EQ(d.at(AppCommand::deleteLayer), KeyCombo("delete", cmd | sh));
    EXPECT_EQ(d.at(AppCommand::snapIncreaseBrushSize), KeyCombo("]", sh));
    EXPECT_EQ(d.at(AppCommand::exportArtwork), KeyCombo("e", cmd | sh | opt));
    EXPECT_EQ(d.at(AppCommand::transform), KeyCombo("v", sh));

    const auto& ps = ShortcutPreset::photoshop().bindings;
    EXPECT_EQ(ps.at(AppCommand::line), KeyCombo("u", 0));
    EXPECT_EQ(ps.at(AppCommand::pencilSelect), KeyCombo("l", 0));
    const auto& ase = ShortcutPreset::aseprite().bindings;
    EXPECT_EQ(ase.at(AppCommand::polygonalSelect), KeyCombo("q", 0));
    // The same key may mean different commands in different presets: "l" is line here but
    // pencilSelect in the preset above.
    EXPECT_EQ(ase.at(AppCommand::line), KeyCombo("l", 0));
}
