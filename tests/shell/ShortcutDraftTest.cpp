/*
 * Checks the editable copy of the key bindings that a settings screen works on, and the key map
 * text it can be written to and read from. A draft starts from a manager's bindings, takes
 * presets, recordings and resets without touching the manager, and reaches it through save. The
 * key map functions turn the same binding table into a JSON array and back, and throw KeymapError
 * for what they refuse. The tests lean on the default preset, where Ellipse and Rectangle already
 * share a key, so that pair turns up in several expected messages.
 */
#include "shell/ShortcutDraft.h"
#include "base/NotificationCenter.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/KeymapFile.h"
#include "shell/ShortcutManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ferno;
namespace fs = std::filesystem;

namespace {

// The manager is built from references to the store and the center, so both are declared above it
// and outlive it.
struct Fixture {
    InMemoryDefaultsStore store;
    NotificationCenter center;
    ShortcutManager manager {store, center};
};

// Gives the text a row would show: the Linux form of the combination, or a dash for a command
// without a binding.
std::string chipText(const ShortcutDraft& draft, AppCommand command)
{
    const auto combo = draft.binding(command);
    return combo ? combo->linuxText() : "\u2014";
}

// Looks a command up by its raw name. The result is dereferenced unchecked, so callers must pass a
// name that exists.
AppCommand named(std::string_view raw)
{
    return *appCommandFromRawValue(raw);
}

} // namespace

TEST(ShortcutDraftTest, DefaultChipsInTheLinuxForm)
{
    Fixture f;
    const ShortcutDraft draft(f.manager.bindings());
    for (const char* unbound : {"slice", "ellipticalSelect", "lassoSelect", "swatch", "replaceColor", "invertColors"})
        EXPECT_EQ(chipText(draft, named(unbound)), "\u2014") << unbound;
    EXPECT_EQ(chipText(draft, named("transform")), "Shift+V");
    EXPECT_EQ(chipText(draft, named("fillForeground")), "Alt+Backspace");
    EXPECT_EQ(chipText(draft, named("zoomIn")), "Ctrl+=");
    EXPECT_EQ(chipText(draft, named("newLayer")), "Ctrl+Shift+N");
    EXPECT_EQ(chipText(draft, named("export")), "Ctrl+Alt+Shift+E");
    // The bindings equal the default preset here, yet the id is "custom": a new draft does not
    // compare its bindings with the presets, and an id appears once a preset is applied.
    EXPECT_EQ(draft.selectedPresetId(), "custom");
    EXPECT_FALSE(draft.hasChanges(f.manager.bindings()));
}

TEST(ShortcutDraftTest, SectionsListEveryCommandButIndexPainting)
{
    // Counts commands over all sections. The total must be one less than the full command list,
    // and the command left out is the one the inner loop forbids.
    std::size_t listed = 0;
    for (const auto& section : ShortcutDraft::sections()) {
        listed += section.commands.size();
        for (const AppCommand c : section.commands) EXPECT_NE(rawValue(c), "toggleIndexPainting");
    }
    EXPECT_EQ(listed, allAppCommands().size() - 1);
    ASSERT_EQ(ShortcutDraft::sections().size(), 7u);
    EXPECT_EQ(ShortcutDraft::sections().front().commands.size(), 23u);
}

TEST(ShortcutDraftTest, PresetsReportTheirSharedKeysOnSave)
{
    Fixture f;
    ShortcutDraft draft(f.manager.bindings());
    draft.applyPreset(ShortcutPreset::photoshop());
    EXPECT_EQ(draft.selectedPresetId(), "photoshop");
    // One command can stand in two pairs, as Ellipse does here with Line and with Rectangle. The
    // message is computed from the bindings passed in, so it needs no save.
    EXPECT_EQ(ShortcutDraft::sharedKeysMessage(draft.bindings()),
        "Shared keys: Fill & Gradient, Ellipse & Line, Brush & Pencil, Pencil Select & Polygon Select, Ellipse & "
        "Rectangle. Same-key actions will cycle.");
    draft.applyPreset(ShortcutPreset::aseprite());
    EXPECT_EQ(ShortcutDraft::sharedKeysMessage(draft.bindings()),
        "Shared keys: Fill & Gradient, Brush & Pencil, Pencil Select & Polygon Select, Ellipse & Rectangle. Same-key "
        "actions will cycle.");
    draft.applyPreset(ShortcutPreset::defaultPreset());
    // Pencil Select has plain K by default. Slice on Ctrl+K is not reported beside it in the
    // message below, so modifiers count when keys are compared.
    draft.record(named("slice"), KeyCombo("k", KeyModifiers::command));
    // Taken just before the save, so the later check proves that the whole draft goes out in a
    // single store write. The returned message warns about shared keys but does not stop the save.
    const auto writes = f.store.writeCount();
    EXPECT_EQ(draft.save(f.manager), "Shared keys: Ellipse & Rectangle. Same-key actions will cycle.");
    EXPECT_EQ(f.store.writeCount(), writes + 1);
    EXPECT_EQ(f.manager.binding(named("slice")), KeyCombo("k", KeyModifiers::command));
}

TEST(ShortcutDraftTest, ResetsAndRecordingsUnhighlightThePreset)
{
    Fixture f;
    ShortcutDraft draft(f.manager.bindings());
    draft.applyPreset(ShortcutPreset::defaultPreset());
    // Slice has no default key, so resetting it leaves it unbound. The bindings then match the
    // default preset again, but the id stays "custom", because a single reset does not highlight a
    // preset.
    draft.record(named("slice"), KeyCombo("k", 0));
    draft.resetToDefault(named("slice"));
    EXPECT_FALSE(draft.binding(named("slice")));
    EXPECT_EQ(draft.selectedPresetId(), "custom");
    draft.record(named("transform"), KeyCombo("t", 0));
    draft.resetToDefault(named("transform"));
    EXPECT_EQ(chipText(draft, named("transform")), "Shift+V");
    // Unlike single resets, resetting everything selects the default preset by id.
    draft.resetAll();
    EXPECT_EQ(draft.selectedPresetId(), "default");

    // A command's own key again: no change.
    ShortcutDraft fresh(f.manager.bindings());
    // Recording the key that Pencil already has still ends the recording, even though nothing
    // changes.
    fresh.toggleRecording(named("pencil"));
    fresh.record(named("pencil"), KeyCombo("b", 0));
    EXPECT_FALSE(fresh.hasChanges(f.manager.bindings()));
    EXPECT_FALSE(fresh.recording());

    // Recording moves between rows; a preset ends it.
    fresh.toggleRecording(named("pencil"));
    // Toggling a second row while the first is recording moves the recording there. It does not
    // merely stop the first one.
    fresh.toggleRecording(named("brush"));
    EXPECT_EQ(fresh.recording(), named("brush"));
    fresh.applyPreset(ShortcutPreset::aseprite());
    EXPECT_FALSE(fresh.recording());
}

TEST(ShortcutDraftTest, KeymapRoundTripAndTheStoredForm)
{
    Fixture f;
    const KeyBindings defaults = ShortcutPreset::defaultPreset().bindings;
    // The array is flat, a command name followed by its combination, so 98 elements are 49 bound
    // commands. The loop steps by two to visit the names only.
    const Json array = keymapJson(defaults);
    EXPECT_EQ(array.size(), 98u);
    for (std::size_t i = 0; i < array.size(); i += 2) EXPECT_NE(array[i].get<std::string>(), "slice");
    EXPECT_EQ(decodeKeymap(encodeKeymap(defaults)), defaults);
    // Index painting has no row in the sections, but its binding still travels in a key map.
    EXPECT_TRUE(decodeKeymap(encodeKeymap(defaults)).contains(named("toggleIndexPainting")));
    // An empty array is a valid key map with no bindings, not an error.
    EXPECT_TRUE(decodeKeymap("[]").empty());

    // The manager's stored form reads back, its removal markers unbound.
    f.manager.removeBinding(named("pencil"));
    f.manager.save();
    // The same decoder reads what the manager stores. Pencil's removal is stored as an entry of
    // its own, and decoding turns it into a missing binding, so the result equals the manager's
    // table.
    const KeyBindings stored = decodeKeymap(*f.store.string(ShortcutManager::bindingsKey));
    EXPECT_EQ(stored, f.manager.bindings());
    EXPECT_FALSE(stored.contains(named("pencil")));

    // A later pair wins.
    EXPECT_EQ(
        decodeKeymap(R"(["pencil",{"key":"a","modifiers":0},"pencil",{"key":"z","modifiers":2}])").at(named("pencil")),
        KeyCombo("z", KeyModifiers::shift));
}

// A key map's keys are keys a press gives: a long name, "NOTAKEY", a NUL,
// "Ctrl+Q" written as a key, an emoji, a capital or a space are refused
// whole, with the entry named; keys of other layouts are kept.
TEST(ShortcutDraftTest, KeymapRefusesNamesThatAreNoKeys)
{
    // Pastes the key unescaped into the JSON, so a backslash sequence in the table below is read
    // as a JSON escape. A good Pencil entry comes first, which makes the bad one entry 2 in the
    // error message.
    const auto entry = [](const std::string& key) {
        return "[\"pencil\",{\"key\":\"b\",\"modifiers\":0},\"export\",{\"key\":\"" + key + "\",\"modifiers\":1}]";
    };
    // Each pair holds a key and a piece of text the error must contain. The first key is 1,048,576
    // characters long and must be quoted cut short.
    const std::pair<std::string, std::string> refused[] = {
        {std::string(1 << 20, 'x'), "\"xxxxxxxxxxxxxxxxxxxxxxxx\u2026\" is not a key"},
        {"NOTAKEY", "\"NOTAKEY\" is not a key"},
        {"notakey", "\"notakey\" is not a key"},
        {"\\u0000", "\"\\u0000\" is not a key"},
        {"Ctrl+Q", "\"Ctrl+Q\" is not a key: the modifiers go in \"modifiers\""},
        {"\xF0\x9F\x98\x80", "is not a key"},
        {"\xE2\x9C\x82", "is not a key"},
        {"Q", "keys are written in lower case"},
        {" ", "is not a key"},
        {"\\t", "is not a key"},
    };
    for (const auto& [key, why] : refused) {
        // Only the first 16 bytes go into the trace, or the longest key would flood a failure
        // report.
        SCOPED_TRACE(key.substr(0, 16));
        // Caught by hand because the message is examined as well as the type.
        try {
            decodeKeymap(entry(key));
            ADD_FAILURE() << "accepted";
        } catch (const KeymapError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("\"export\" (entry 2)"), std::string::npos) << message;
            EXPECT_NE(message.find(why), std::string::npos) << message;
            // Holds for the megabyte key too, so the message length must not grow with the input.
            EXPECT_LT(message.size(), 200u);
        }
    }
    for (const char* key : {"q", "]", "=", "0", "!", "return", "forwarddelete", "\xC3\xA9", "\xC3\x9F", "\xE2\x82\xAC"})
        EXPECT_EQ(decodeKeymap(entry(key)).at(named("export")).key, std::string(key)) << key;
    EXPECT_FALSE(isKeyName("NOTAKEY"));
    // The empty key is the stored form's mark of a removed binding.
    EXPECT_TRUE(isKeyName(""));
}

// Export on Ctrl+Q or New Layer on Ctrl+W takes a menu item's own key.
TEST(ShortcutDraftTest, TheSharedKeysWarningNamesFixedMenuKeys)
{
    // Starts from the defaults so that both kinds of warning occur together: keys shared by two
    // commands, then keys taken from fixed menu items.
    KeyBindings bindings = ShortcutPreset::defaultPreset().bindings;
    bindings[named("export")] = KeyCombo("q", KeyModifiers::command);
    bindings[named("newLayer")] = KeyCombo("w", KeyModifiers::command);
    EXPECT_EQ(ShortcutDraft::sharedKeysMessage(bindings),
        "Shared keys: Ellipse & Rectangle. Same-key actions will cycle. Menu keys taken: Export & Quit (Ctrl+Q), "
        "New Layer & Close (Ctrl+W). Only one of each pair answers its key.");
    // With no shared keys the first part of the message is left out entirely.
    KeyBindings alone;
    alone[named("export")] = KeyCombo("q", KeyModifiers::command);
    EXPECT_EQ(ShortcutDraft::sharedKeysMessage(alone),
        "Menu keys taken: Export & Quit (Ctrl+Q). Only one of each pair answers its key.");
}

TEST(ShortcutDraftTest, KeymapRefusesWhatIsNotOne)
{
    // In order: an object in place of the array, a name without a combination, an unknown command,
    // modifiers out of range, modifiers absent, a name that is a number, and text that is not
    // JSON. One bad entry refuses the whole map, where the manager's own loading skips it.
    const char* refused[] = {
        R"({"pencil":{"key":"b","modifiers":0}})",
        R"(["pencil",{"key":"b","modifiers":0},"brush"])",
        R"(["pencil",{"key":"b","modifiers":0},"teleport",{"key":"t","modifiers":0}])",
        R"(["pencil",{"key":"b","modifiers":16}])",
        R"(["pencil",{"key":"b"}])",
        R"([3,{"key":"b","modifiers":0}])",
        "not json",
    };
    for (const char* text : refused) EXPECT_THROW(decodeKeymap(text), KeymapError) << text;

    const fs::path folder = fs::temp_directory_path() / "ferno-keymap-test";
    fs::create_directories(folder);
    const fs::path big = folder / "big.json";
    {
        // The file is 10,485,762 bytes of valid JSON, an empty array padded with spaces. Decoding
        // would accept such content, so the refusal comes from the size. The inner scope closes
        // the stream before the file is read.
        std::ofstream out(big, std::ios::binary);
        out << '[' << std::string(10 << 20, ' ') << ']';
    }
    EXPECT_THROW(readKeymapFile(big), KeymapError);
    EXPECT_THROW(readKeymapFile(folder / "missing.json"), KeymapError);
    const fs::path file = folder / "keymap.json";
    writeKeymapFile(file, ShortcutPreset::aseprite().bindings);
    EXPECT_EQ(readKeymapFile(file), ShortcutPreset::aseprite().bindings);
    // Writing does not create the parent folder; the failure surfaces as the same exception type
    // as a bad map.
    EXPECT_THROW(writeKeymapFile(folder / "no-such-folder" / "keymap.json", {}), KeymapError);
    fs::remove_all(folder);
}
