// The Edit, Select, Artwork, Layer, Animate, Effects, View and Window menus
// as tables: what each item posts to the focused document, when it is
// enabled, what it checks, and the watch that keeps them current.
#include "support/FakeShell.h"

#include "base/ManualScheduler.h"
#include "canvas/CanvasViewModel.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/DocumentTestSupport.h"
#include "documents/SelectionClipboard.h"
#include "documents/TabManager.h"
#include "model/Artwork.h"
#include "shell/FixedMenuKeys.h"
#include "shell/MenuPaletteLibrary.h"
#include "shell/MenuStateWatch.h"
#include "shell/PaletteLibrary.h"
#include "shell/PaneVisibilityState.h"
#include "shell/ZoomSteps.h"
#include "tools/SelectionOperation.h"

#include "model/Cycle.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace ferno;
using namespace ferno::test;

namespace {

// A palette library in memory that records what the menus ask of it. Tests set its fields directly
// and read them back, so a menu item can be checked without files or undo history.
struct FakeLibrary : MenuPaletteLibrary {
    std::vector<Palette> palettes;
    std::optional<std::size_t> active;
    std::vector<std::string> steps; // undo steps recorded
    bool indexPainting = false;
    std::vector<std::filesystem::path> imported, pictures;
    bool importSucceeds = true;

    std::vector<std::string> paletteNames() const override
    {
        std::vector<std::string> names;
        for (const auto& p : palettes) names.push_back(p.name);
        return names;
    }
    // A position past the end leaves the active palette as it was.
    void selectPalette(std::size_t position) override
    {
        if (position < palettes.size()) active = position;
    }
    void addPalette(Palette palette) override
    {
        palettes.push_back(std::move(palette));
        // A new palette becomes the active one, at the last position.
        active = palettes.size() - 1;
    }
    // Nothing is sorted; just the name of the undo step is kept.
    void sortActivePalette(PaletteSortOrder order) override { steps.push_back(paletteSortStepName(order)); }
    bool importPaletteFile(const std::filesystem::path& file) override
    {
        imported.push_back(file);
        return importSucceeds;
    }
    // A picture is recorded in both lists, so imported holds all requests in order and pictures
    // tells which came from images.
    bool importPaletteFromImage(const std::filesystem::path& file) override
    {
        imported.push_back(file);
        pictures.push_back(file);
        return importSucceeds;
    }
    bool indexPaintingEnabled() const override { return indexPainting; }
};

// A document shown in an editor that publishes its focused values.
struct EditorDocument : FakeDocument {
    // Three states: nullopt means no editor publishes a selection, false an editor with nothing
    // selected, true a selection.
    std::optional<bool> selection = false;
    // nullopt stands for a window that publishes no layer actions, such as the home screen. The
    // first two flags go with Delete and Merge Down, the third with Merge Selected, the fourth
    // with Flatten Text Layer.
    std::optional<LayerActionsState> layers = LayerActionsState {false, false};
    // The canvas and the library are borrowed and may be null, in which case the items that need
    // them are disabled.
    CanvasViewModel* canvas = nullptr;
    MenuPaletteLibrary* library = nullptr;
    bool dither = false;
    // The first flag says a recording is running, the second that captured frames exist.
    std::optional<TimelapseState> recorder = TimelapseState {};
    // Changing a field does not emit this. A test that relies on the watch must emit it after the
    // change, as an editor would.
    Signal<> stateChanged;

    std::optional<bool> hasSelection() const override { return selection; }
    std::optional<LayerActionsState> layerActions() const override { return layers; }
    CanvasViewModel* canvasViewModel() const override { return canvas; }
    MenuPaletteLibrary* paletteLibrary() const override { return library; }
    bool ditherMode() const override { return dither; }
    std::optional<TimelapseState> timelapse() const override { return recorder; }
    Signal<>* menuStateChanged() override { return &stateChanged; }
};

// Stands for the system's clipboard. An engaged image, even one without pixels, means another
// program copied a picture; the change count stays at 1.
struct FakePasteboard : SystemPasteboard {
    std::optional<RgbaImage> image;
    std::int64_t changeCount() const override { return 1; }
    std::optional<RgbaImage> readImage() const override { return image; }
};

// The notifications the fixture listens for. A command missing here is not recorded, so postedBy
// would return an empty list for its item even though the item works.
const std::vector<const char*> postedNames = {"cutSelection", "copySelection", "copyMerged", "pasteSelection",
    "pasteInPlace", "pasteIntoLayer", "deleteSelection", "activateTransformTool", "showFillSelectionDialog",
    "showStrokeSelectionDialog", "selectAll", "selectAllPixels", "deselect", "inverseSelection", "invertColors",
    "setSelectionMode", "showModifySelectionDialog", "loadCutout", "saveCutout", "showCanvasSizeDialog",
    "showCanvasScaleDialog", "trimContent", "cropToSelection", "changeColorMode", "rotateArtwork", "flipArtwork",
    "showReplaceColorDialog", "addLayer", "addReferenceLayer", "createLayerGroup", "showNewTilemapLayerDialog",
    "duplicateLayer", "deleteLayer", "toggleLayerLock", "isolateLayer", "mergeDown", "mergeSelected", "mergeVisible",
    "flattenArtwork", "flattenTextLayer", "convertToReference", "addFrame", "duplicateFrame", "deleteFrame",
    "togglePlayback", "showEditCyclesDialog", "addTimelineLabel", "reverseFrames", "toggleTimelapse", "exportTimelapse",
    "applyColorCurves", "applyQuantize", "generatePaletteFromCanvas", "pasteAsNewArtwork"};

// A shell with its own clipboard, panel state and pasteboard, and a canvas.
struct MenusFixture : ShellFixture {
    // Declared in the order they depend on each other: the gesture needs the scheduler, and the
    // canvas needs the scheduler and the gesture. The center and the settings come from the base
    // and so exist already.
    SelectionClipboard clip;
    PaneVisibilityState paneState;
    FakePasteboard pasteboard;
    ManualScheduler scheduler;
    ZoomGestureState gesture {scheduler, center};
    CanvasViewModel canvas {settings, scheduler, gesture};
    FakeLibrary library;
    EditorDocument doc;
    std::vector<std::string> posted;
    // Runs parallel to posted: the same notifications with their payloads.
    std::vector<Notification> notes;

    MenusFixture()
    {
        // The environment and the document hold plain pointers to the fixture's members, so a test
        // can change a member and see it in the next menu bar built.
        env.clipboard = &clip;
        env.panes = &paneState;
        env.pasteboard = &pasteboard;
        doc.canvas = &canvas;
        doc.library = &library;
        listen();
    }
    // What choosing the item posted (empty: nothing).
    std::vector<std::string> postedBy(std::string_view id)
    {
        posted.clear();
        notes.clear();
        choose(id);
        return posted;
    }
    // Records every command the menus post.
    void listen()
    {
        for (const char* name : postedNames)
            observers.push_back(center.observe(name, [this](const Notification& n) {
                // The handler captures this, so the fixture must stay where it was built.
                posted.push_back(n.name);
                notes.push_back(n);
            }));
    }
    // Returns a copy because the menu bar it was found in is local. The copy is a snapshot: its
    // enabled and checked flags do not follow later changes.
    MenuItem get(std::string_view id) const
    {
        const auto menus = buildMenuBar(env);
        const MenuItem* item = findMenuItem(menus, id);
        if (!item) throw std::runtime_error("no menu item " + std::string(id));
        return *item;
    }
    void choose(std::string_view id) const
    {
        // The item is taken from a freshly built menu bar, and its enabled flag is not looked at:
        // choosing a disabled item still runs its action. Items without an action, such as
        // submenus, do nothing.
        MenuItem item = get(id);
        if (item.action) item.action();
    }
    // Holds the connections open for the life of the fixture. Declared last, it is destroyed
    // first, so no handler can run once posted and notes are gone.
    std::vector<ScopedConnection> observers;
};

} // namespace

// Sets up a document for which all items in the table are enabled, then checks for each that
// choosing it posts exactly one command, addressed to that document.
TEST(MenusTest, EachItemPostsItsCommandToTheFocusedDocument)
{
    MenusFixture f;
    f.doc.selection = true;
    f.doc.layers = LayerActionsState {true, true, true, true}; // two plain layers selected, a text layer active
    // Not recording, but with frames captured: Export Timelapse needs them.
    f.doc.recorder = TimelapseState {false, true};
    // One RGBA pixel, four bytes for 1 x 1, is enough to enable the paste items.
    f.clip.set({1, 2, 3, 4}, 1, 1);
    f.openWindow(1, &f.doc);
    // Two commands appear twice: Paste and Paste as New Layer both post pasteSelection, and New
    // Label and New Cycle both post addTimelineLabel. Items that differ in payload are checked
    // again further down.
    const std::pair<const char*, const char*> table[] = {
        {"edit.cut", "cutSelection"},
        {"edit.copy", "copySelection"},
        {"edit.copyMerged", "copyMerged"},
        {"edit.paste", "pasteSelection"},
        {"edit.pasteAsNewLayer", "pasteSelection"},
        {"edit.pasteInPlace", "pasteInPlace"},
        {"edit.pasteIntoLayer", "pasteIntoLayer"},
        {"edit.clear", "deleteSelection"},
        {"edit.transform", "activateTransformTool"},
        {"edit.fillSelection", "showFillSelectionDialog"},
        {"edit.strokeSelection", "showStrokeSelectionDialog"},
        {"select.all", "selectAll"},
        {"select.deselect", "deselect"},
        {"select.inverse", "inverseSelection"},
        {"select.invertColors", "invertColors"},
        {"select.modify", "showModifySelectionDialog"},
        {"select.loadCutout", "loadCutout"},
        {"select.saveCutout", "saveCutout"},
        {"artwork.canvasSize", "showCanvasSizeDialog"},
        {"artwork.canvasScale", "showCanvasScaleDialog"},
        {"artwork.trim", "trimContent"},
        {"artwork.cropToSelection", "cropToSelection"},
        {"artwork.colorMode", "changeColorMode"},
        {"artwork.replaceColor", "showReplaceColorDialog"},
        {"layer.new", "addLayer"},
        {"layer.newReference", "addReferenceLayer"},
        {"layer.newGroup", "createLayerGroup"},
        {"layer.newTilemap", "showNewTilemapLayerDialog"},
        {"layer.duplicate", "duplicateLayer"},
        {"layer.delete", "deleteLayer"},
        {"layer.lock", "toggleLayerLock"},
        {"layer.isolate", "isolateLayer"},
        {"layer.mergeDown", "mergeDown"},
        {"layer.mergeSelected", "mergeSelected"},
        {"layer.mergeVisible", "mergeVisible"},
        {"layer.flatten", "flattenArtwork"},
        {"layer.flattenText", "flattenTextLayer"},
        {"layer.convertToReference", "convertToReference"},
        {"animate.newFrame", "addFrame"},
        {"animate.duplicateFrame", "duplicateFrame"},
        {"animate.deleteFrame", "deleteFrame"},
        {"animate.playStop", "togglePlayback"},
        {"animate.labels.edit", "showEditCyclesDialog"},
        {"animate.labels.newTag", "addTimelineLabel"},
        {"animate.labels.newCycle", "addTimelineLabel"},
        {"animate.reverse", "reverseFrames"},
        {"animate.timelapse", "toggleTimelapse"},
        {"animate.exportTimelapse", "exportTimelapse"},
        {"effects.colorCurves", "applyColorCurves"},
        {"effects.quantize", "applyQuantize"},
        {"effects.generatePalette", "generatePaletteFromCanvas"},
    };
    for (const auto& [id, name] : table) {
        EXPECT_TRUE(f.get(id).enabled) << id;
        EXPECT_EQ(f.postedBy(id), std::vector<std::string> {name}) << id;
        // Stops the test before front() would read an empty vector.
        ASSERT_FALSE(f.notes.empty());
        EXPECT_EQ(f.notes.front().info<Uuid>(std::string(infoKey::documentStateID)), f.doc.id()) << id;
    }
    // No enabled item does nothing: an item whose command has no receiver
    // yet is disabled, and comes back when one is registered.
    std::set<std::string> received;
    // The lambda refers to the set, so a name inserted in the loop counts from the next menu bar
    // built.
    f.env.isCommandReceived = [&](std::string_view name) { return received.count(std::string(name)) > 0; };
    for (const auto& [id, name] : table) {
        EXPECT_EQ(f.get(id).command, name) << id;
        // The expected value is looked up, not simply false, because of the shared commands: by
        // the time Paste as New Layer is reached, Paste has already registered pasteSelection, so
        // it is enabled from the start.
        EXPECT_EQ(f.get(id).enabled, received.count(name) > 0) << id;
        EXPECT_EQ(f.get(id).toolTip, received.count(name) > 0 ? "" : "Not available yet") << id;
        received.insert(name);
        EXPECT_TRUE(f.get(id).enabled) << id;
        EXPECT_EQ(f.get(id).toolTip, "") << id;
    }
    // With no function set, commands are taken as received; the payload checks below need that.
    f.env.isCommandReceived = nullptr;
    // Payloads.
    f.postedBy("artwork.rotateCCW");
    // at(0) throws if nothing was posted, so a silent item fails here instead of reading past the
    // end.
    EXPECT_EQ(f.notes.at(0).info<int>("angle"), -90);
    f.postedBy("artwork.rotate180");
    EXPECT_EQ(f.notes.at(0).info<int>("angle"), 180);
    f.postedBy("artwork.flipVertical");
    EXPECT_EQ(f.notes.at(0).info<std::string>("axis"), "vertical");
    f.postedBy("select.mode.add");
    EXPECT_EQ(f.notes.at(0).info<SelectionOperation>(std::string(infoKey::object)), SelectionOperation::add);
    f.postedBy("animate.labels.newTag");
    // The two items post the same command, and the kind is what tells a label from a cycle.
    EXPECT_EQ(f.notes.at(0).info<CycleKind>("kind"), CycleKind::tag);
    f.postedBy("animate.labels.newCycle");
    EXPECT_EQ(f.notes.at(0).info<CycleKind>("kind"), CycleKind::cycle);
    // They add at once, opening nothing, and say "Label" as the timeline does.
    EXPECT_EQ(f.get("animate.labels.newTag").title, "New Label");
    EXPECT_EQ(f.get("animate.labels.newCycle").title, "New Cycle");
}

// Items that work on a selection need one to exist; having an editor is not enough. Transform and
// All stay enabled in all three states.
TEST(MenusTest, SelectionGatesTheSelectionItemsButNotTransform)
{
    MenusFixture f;
    const char* selectionItems[] = {"edit.cut", "edit.copy", "edit.clear", "edit.fillSelection", "edit.strokeSelection",
        "select.deselect", "select.inverse", "select.modify", "select.saveCutout", "artwork.cropToSelection"};
    for (std::optional<bool> selection :
        {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
        f.doc.selection = selection;
        f.openWindow(1, &f.doc);
        // Comparing the optional with true is false both for nullopt and for false, so the items
        // are expected on in the third round alone.
        for (const char* id : selectionItems) EXPECT_EQ(f.get(id).enabled, selection == true) << id;
        EXPECT_TRUE(f.get("edit.transform").enabled);
        EXPECT_TRUE(f.get("select.all").enabled);
    }
    // "All" is the editor's select-all; without an editor it posts selectAllPixels.
    f.doc.selection = std::nullopt;
    // The item stays usable without an editor but changes its command, both for a document that
    // publishes no selection and when another kind of window has the focus.
    EXPECT_EQ(f.postedBy("select.all"), std::vector<std::string> {"selectAllPixels"});
    f.focus.activateOtherWindow();
    EXPECT_EQ(f.postedBy("select.all"), std::vector<std::string> {"selectAllPixels"});
    // An editor action chosen after the editor went does nothing.
    f.doc.selection = true;
    f.openWindow(1, &f.doc);
    // The item is a copy taken while the editor existed. Its action checks again when it runs, so
    // a menu left open past the editor's end posts nothing.
    const MenuItem cut = f.get("edit.cut");
    f.doc.selection = std::nullopt;
    f.posted.clear();
    cut.action();
    EXPECT_TRUE(f.posted.empty());
}

// Plain Paste accepts the editor's own clipboard or a picture from another program. The four
// special items need the editor's own pixels, so a foreign picture leaves them disabled.
TEST(MenusTest, PasteFollowsBothClipboardsPasteSpecialOnlyTheEditorsOwn)
{
    MenusFixture f;
    f.openWindow(1, &f.doc);
    const char* special[]
        = {"edit.pasteAsNewLayer", "edit.pasteAsNewArtwork", "edit.pasteInPlace", "edit.pasteIntoLayer"};
    EXPECT_FALSE(f.get("edit.paste").enabled);
    for (const char* id : special) EXPECT_FALSE(f.get(id).enabled) << id;
    // The submenu itself stays enabled even when its items are not, so it can be opened and read.
    EXPECT_TRUE(f.get("edit.pasteSpecial").enabled);
    // An image another program copied.
    f.pasteboard.image = RgbaImage {};
    EXPECT_TRUE(f.get("edit.paste").enabled);
    for (const char* id : special) EXPECT_FALSE(f.get(id).enabled) << id;
    f.pasteboard.image.reset();
    // 3 x 2 pixels of the editor's own: everything, and a new artwork of them.
    std::vector<std::uint8_t> pixels(3 * 2 * 4);
    // Each byte gets its own value, i + 1, so a swapped row, column or channel would show in the
    // pixel check below.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i + 1);
    ASSERT_TRUE(f.clip.set(pixels, 3, 2));
    EXPECT_TRUE(f.get("edit.paste").enabled);
    for (const char* id : special) EXPECT_TRUE(f.get(id).enabled) << id;
    EXPECT_EQ(f.postedBy("edit.pasteAsNewArtwork"), std::vector<std::string> {"pasteAsNewArtwork"});
    // The new artwork travels inside the notification, complete, so the receiver does not have to
    // read the clipboard.
    const auto artwork = f.notes.at(0).info<Artwork>("artwork");
    ASSERT_TRUE(artwork);
    EXPECT_EQ(artwork->width, 3);
    EXPECT_EQ(artwork->height, 2);
    ASSERT_EQ(artwork->layers.size(), 1u);
    EXPECT_EQ(artwork->layers[0].name, "Layer 1");
    ASSERT_EQ(artwork->frames.size(), 1u);
    EXPECT_EQ(artwork->frames[0].duration, 100);
    EXPECT_EQ(artwork->colorMode, ColorMode::rgba);
    // Layer 1 is taken by the pasted layer, so the next one added is number 2.
    EXPECT_EQ(artwork->nextLayerNumber, 2);
    EXPECT_EQ(artwork->backgroundColor, (std::vector<std::uint8_t> {0, 0, 0, 0}));
    // The pixels are found by the layer's id within the frame; null would mean the layer has no
    // image there.
    const Trace* cel = artwork->frames[0].trace(artwork->layers[0].id);
    ASSERT_TRUE(cel);
    // Pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20, and with the values i + 1 its four bytes
    // are 21 to 24.
    EXPECT_EQ(cel->image.pixelColor(2, 1), (PixelColor {21, 22, 23, 24}));
    // The post carries no name of its own for the artwork.
    EXPECT_FALSE(f.notes.at(0).userInfo.contains("name"));
}

// Steps through the four layer flags one change at a time, so an item reacting to the wrong flag
// is caught.
TEST(MenusTest, LayerItemsFollowTheEditorsLayerFlags)
{
    MenusFixture f;
    f.doc.layers = std::nullopt; // the home screen publishes no layer actions
    f.doc.present = false;
    f.openWindow(1, &f.doc);
    const auto homeScreen = buildMenuBar(f.env);
    // Index 4 is the Layer menu, counting from File at 0. Going by position covers all its items
    // without naming them, so an item added later is checked too.
    for (const auto& item : homeScreen[4].items)
        if (!item.isSeparator()) {
            EXPECT_FALSE(item.enabled) << item.id;
        }
    f.doc.present = true;
    f.doc.layers = LayerActionsState {false, false}; // one layer, the bottom one active
    EXPECT_FALSE(f.get("layer.delete").enabled);
    EXPECT_FALSE(f.get("layer.mergeDown").enabled);
    EXPECT_TRUE(f.get("layer.new").enabled);
    // Merge Visible does not depend on the flags that block Delete and Merge Down.
    EXPECT_TRUE(f.get("layer.mergeVisible").enabled);
    EXPECT_EQ(f.get("layer.delete").shortcut, f.shortcuts.binding(AppCommand::deleteLayer)); // kept while disabled
    // This key belongs to the item itself and is not a binding the user can change.
    EXPECT_EQ(f.get("layer.mergeVisible").shortcut, KeyCombo("e", KeyModifiers::command | KeyModifiers::shift));
    EXPECT_FALSE(f.get("layer.mergeSelected").enabled);
    f.doc.layers = LayerActionsState {true, true};
    EXPECT_TRUE(f.get("layer.delete").enabled);
    EXPECT_TRUE(f.get("layer.mergeDown").enabled);
    EXPECT_FALSE(f.get("layer.mergeSelected").enabled); // one layer selected
    f.doc.layers = LayerActionsState {true, true, true};
    EXPECT_TRUE(f.get("layer.mergeSelected").enabled);
    // Flatten Text Layer only on a text layer.
    EXPECT_FALSE(f.get("layer.flattenText").enabled);
    // Third flag off, fourth on: Flatten Text Layer depends on the text layer and not on several
    // layers being selected.
    f.doc.layers = LayerActionsState {true, true, false, true};
    EXPECT_TRUE(f.get("layer.flattenText").enabled);
}

// These items stay off both without a window and with a focused document that has a selection and
// layers, so no document state can enable them by accident.
TEST(MenusTest, ComingSoonAndReceiverlessItemsAreAlwaysDisabled)
{
    MenusFixture f;
    f.doc.selection = true;
    f.doc.layers = LayerActionsState {true, true};
    for (bool focused : {false, true}) {
        // The window is opened in the second round and not before; the first round sees no focused
        // document.
        if (focused) f.openWindow(1, &f.doc);
        for (const char* id : {"effects.selectiveAntiAliasing", "effects.pixelDoctor", "effects.shaders.crt",
                 "effects.shaders.gameBoy", "effects.shaders.bloom", "animate.guides.motionTrail",
                 "animate.guides.rigging", "animate.guides.heatMap", "animate.guides.ghostBank",
                 "animate.guides.volumeStacking", "animate.guides.predictive", "window.panel.Dither",
                 "artwork.mode.dither", "artwork.mode.indexPainting", "artwork.mode.focus", "artwork.mode.isometry"})
            EXPECT_FALSE(f.get(id).enabled) << id;
        EXPECT_TRUE(f.get("effects.shaders").enabled);
        EXPECT_TRUE(f.get("artwork.mode").enabled);
        // The control case: an ordinary effect does follow the focus, which shows that the second
        // round really has a focused document.
        EXPECT_EQ(f.get("effects.blur").enabled, focused);
    }
    EXPECT_EQ(f.get("effects.selectiveAntiAliasing").title, "Selective Anti-Aliasing (coming soon)");
    // A disabled effect says why, in its title and when the pointer rests on it.
    for (const char* id :
        {"effects.selectiveAntiAliasing", "effects.pixelDoctor", "effects.shaders.crt", "effects.shaders.gameBoy",
            "effects.shaders.bloom", "animate.guides.motionTrail", "animate.guides.rigging", "animate.guides.heatMap",
            "animate.guides.ghostBank", "animate.guides.volumeStacking", "animate.guides.predictive"}) {
        // The title alone explains the item where tool tips are not shown, so both are required.
        EXPECT_TRUE(f.get(id).title.ends_with(" (coming soon)")) << f.get(id).title;
        EXPECT_FALSE(f.get(id).toolTip.empty()) << id;
    }
}

// Palettes are listed in library order, then a separator and the three commands. The submenu needs
// a focused document with a library.
TEST(MenusTest, PaletteManagementAndModes)
{
    MenusFixture f;
    f.openWindow(1, &f.doc);
    f.doc.library = nullptr;
    EXPECT_FALSE(f.get("artwork.paletteManagement").enabled);
    f.doc.library = &f.library;
    // Two palettes share a name on purpose: an item must select by position, as a name could not
    // tell them apart.
    f.library.palettes = {Palette("Pico", {}), Palette("Pico", {}), Palette("Game", {})};
    const MenuItem submenu = f.get("artwork.paletteManagement");
    EXPECT_TRUE(submenu.enabled);
    std::vector<std::string> titles;
    for (const auto& item : submenu.children) titles.push_back(item.isSeparator() ? "-" : item.title);
    EXPECT_EQ(titles,
        (std::vector<std::string> {"Pico", "Pico", "Game", "-", "New Palette...", "Sort by Hue", "Sort by Lightness"}));
    // Positions count from 0, so this is the second Pico.
    f.choose("artwork.palette.1");
    EXPECT_EQ(f.library.active, 1u);
    // Chosen twice to show that the menu does not make the name unique. The two palettes differ in
    // their ids; three palettes plus two give five, with position 4 active.
    f.choose("artwork.palette.new");
    f.choose("artwork.palette.new");
    ASSERT_EQ(f.library.palettes.size(), 5u);
    EXPECT_EQ(f.library.palettes[3].name, "Custom Palette");
    EXPECT_EQ(f.library.palettes[4].name, "Custom Palette");
    EXPECT_NE(f.library.palettes[3].id, f.library.palettes[4].id);
    EXPECT_EQ(f.library.palettes[4].originalColors, std::vector<PixelColor> {});
    EXPECT_EQ(f.library.active, 4u);
    f.choose("artwork.palette.sortLightness");
    f.choose("artwork.palette.sortHue");
    // The menu says Lightness, but the undo step it records is named "Sort by Value".
    EXPECT_EQ(f.library.steps, (std::vector<std::string> {"Sort by Value", "Sort by Hue"}));

    // Modes show the document's state and stay disabled.
    f.library.indexPainting = true;
    f.doc.dither = true;
    EXPECT_TRUE(f.get("artwork.mode.indexPainting").checked);
    EXPECT_TRUE(f.get("artwork.mode.dither").checked);
    f.focus.activateOtherWindow();
    EXPECT_FALSE(f.get("artwork.mode.indexPainting").checked);
    EXPECT_FALSE(f.get("artwork.mode.dither").checked);
    EXPECT_FALSE(f.get("artwork.paletteManagement").enabled);
}

// The same items over the real library, to show that the positions in the menu match the library's
// own and that a new palette is written to disk.
TEST(MenusTest, PaletteManagementActsOnTheRealLibrary)
{
    // The random part keeps runs side by side, and leftovers of earlier ones, from sharing a
    // folder.
    const auto folder = std::filesystem::temp_directory_path() / ("ferno-menus-palettes-" + Uuid::random().toString());
    PaletteManager::Services services;
    services.folder = folder;
    PaletteLibrary library(std::move(services), nullptr);
    MenusFixture f;
    f.doc.library = &library;
    f.openWindow(1, &f.doc);

    std::vector<std::string> titles;
    for (const auto& item : f.get("artwork.paletteManagement").children)
        if (!item.isSeparator()) titles.push_back(item.title);
    const auto builtIns = Palette::builtInPalettes();
    // The loop below indexes titles by the built-in count, so a shorter list must stop the test
    // first.
    ASSERT_GE(titles.size(), builtIns.size());
    for (std::size_t i = 0; i < builtIns.size(); ++i) EXPECT_EQ(titles[i], builtIns[i].name);

    f.choose("artwork.palette.2");
    EXPECT_EQ(library.activePalette()->name, builtIns[2].name);
    f.choose("artwork.palette.new");
    EXPECT_EQ(library.activePalette()->name, "Custom Palette");
    // The folder began empty, so the library held just the built-ins, and the new palette's index
    // equals their count.
    EXPECT_EQ(library.activeIndex(), int(builtIns.size()));
    // Adding from the menu saves at once; no separate save step is needed.
    EXPECT_TRUE(std::filesystem::exists(folder / "Custom Palette.json"));
    std::filesystem::remove_all(folder);
}

// A step goes to the nearest level strictly beyond the current zoom in the chosen direction, and
// stays at the end when there is none.
TEST(MenusTest, ZoomStepsOverSortedLevels)
{
    // Each case gives the levels, the current zoom, the direction (true is in) and the expected
    // target. At 0.9995 the zoom counts as already being 1, so a step in goes to 2 and not to 1.
    // Outside a custom list the step goes to its nearest end: from 8, in gives 4; from 0.25, out
    // gives 0.5. An empty list leaves the outer limits, 128 and 0.1.
    const std::vector<double> builtIn = CanvasViewModel::builtInSnapLevels();
    const struct {
        std::vector<double> levels;
        double zoom;
        bool in;
        double target;
    } cases[] = {
        {builtIn, 1.5, true, 2},
        {builtIn, 1.5, false, 1},
        {builtIn, 1.0, true, 2},
        {builtIn, 1.0, false, 0.66667},
        {builtIn, 0.9995, true, 2},
        {builtIn, 0.16667, false, 0.083333},
        {builtIn, 128, true, 128},
        {builtIn, 0.083333, false, 0.083333},
        // A custom list in any order steps as if sorted, bounded by its ends.
        {{4, 1, 2, 0.5}, 1, true, 2},
        {{4, 1, 2, 0.5}, 1, false, 0.5},
        {{4, 1, 2, 0.5}, 8, true, 4},
        {{4, 1, 2, 0.5}, 0.25, false, 0.5},
        {{}, 3, true, 128},
        {{}, 3, false, 0.1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ZoomSteps::target(c.levels, c.zoom, c.in), c.target) << c.zoom << (c.in ? " in" : " out");
}

// View items read and change the canvas of the focused document directly instead of posting
// commands, so the results are read from the canvas.
TEST(MenusTest, ViewItemsActOnTheFocusedCanvas)
{
    MenusFixture f;
    EXPECT_FALSE(f.get("view.zoomIn").enabled);
    f.openWindow(1, &f.doc);
    // The highest and lowest levels each disable the one button that would go past them.
    f.canvas.setDisplayZoomLevel(128);
    EXPECT_FALSE(f.get("view.zoomIn").enabled);
    EXPECT_TRUE(f.get("view.zoomOut").enabled);
    f.canvas.setDisplayZoomLevel(0.083333);
    EXPECT_FALSE(f.get("view.zoomOut").enabled);
    f.canvas.setDisplayZoomLevel(1);
    // A step from 1.5 goes to 2, keeping the canvas point at the view's centre.
    f.canvas.zoomLevel = 1.5;
    f.canvas.panOffset = {30, -15};
    f.choose("view.zoomIn");
    // The zoom is applied through the scheduler, so the clock has to move before the result can be
    // read.
    f.scheduler.advance(1);
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 2);
    // The zoom grows by 2 / 1.5 = 4/3, and the offset must grow by the same factor for the centre
    // to stay put: 30 becomes 40 and -15 becomes -20.
    EXPECT_NEAR(f.canvas.panOffset.width, 40, 1e-9);
    EXPECT_NEAR(f.canvas.panOffset.height, -20, 1e-9);
    f.choose("view.zoomOut");
    f.scheduler.advance(1);
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 1);

    // Tile mode: the current mode is the disabled one.
    EXPECT_FALSE(f.get("view.tileMode.off").enabled);
    // Choosing a mode disables its own item and enables the one left, so exactly the modes that
    // would change something can be chosen.
    f.choose("view.tileMode.vertical");
    EXPECT_EQ(f.canvas.tileMode(), TileMode::vertical);
    EXPECT_FALSE(f.get("view.tileMode.vertical").enabled);
    EXPECT_TRUE(f.get("view.tileMode.off").enabled);
    // Toggles flip and check.
    f.choose("view.showGrid");
    EXPECT_TRUE(f.canvas.showGrid());
    EXPECT_TRUE(f.get("view.showGrid").checked);
    f.choose("view.mirrorView");
    EXPECT_TRUE(f.canvas.mirrorView());
    // Guides shown but none there: nothing to clear.
    EXPECT_TRUE(f.canvas.showGuides());
    EXPECT_FALSE(f.get("view.clearGuides").enabled);
    f.canvas.addGuide(CanvasGuide {});
    EXPECT_TRUE(f.get("view.clearGuides").enabled);
    f.choose("view.clearGuides");
    EXPECT_TRUE(f.canvas.guides().empty());
    // Onion skinning lives in the Animate menu and flips the same canvas.
    f.choose("animate.guides.onionSkinning");
    EXPECT_TRUE(f.canvas.onionSkinning());
    EXPECT_TRUE(f.get("animate.guides.onionSkinning").checked);
    f.choose("animate.guides.onionSkinning");
    EXPECT_FALSE(f.canvas.onionSkinning());
}

// One item both starts and stops: its title and check mark follow the recording, while Export
// follows whether there is something to show.
TEST(MenusTest, TimelapseTitleAndExport)
{
    MenusFixture f;
    f.openWindow(1, &f.doc);
    // Gathers title, check mark, enabled flag and the export item's enabled flag, so one
    // comparison covers them all. It builds the menus anew at each call.
    const auto state = [&] {
        const MenuItem t = f.get("animate.timelapse");
        return std::make_tuple(t.title, t.checked, t.enabled, f.get("animate.exportTimelapse").enabled);
    };
    EXPECT_EQ(state(), std::make_tuple(std::string("Start Timelapse Recording"), false, true, false));
    f.doc.recorder = TimelapseState {true, true};
    EXPECT_EQ(state(), std::make_tuple(std::string("Stop Timelapse Recording"), true, true, true));
    f.doc.recorder = TimelapseState {false, true};
    EXPECT_EQ(state(), std::make_tuple(std::string("Start Timelapse Recording"), false, true, true));
    // Without a document both items are disabled, though the recorder still reports frames.
    f.doc.present = false;
    EXPECT_EQ(state(), std::make_tuple(std::string("Start Timelapse Recording"), false, false, false));
}

// Animate > Export Timelapse... and File > Export > Export Timelapse... open
// the same dialog and share one rule: enabled whenever the receiver has
// something to show, captured frames or a history to rebuild them from.
TEST(MenusTest, BothExportTimelapseItemsFollowOneRule)
{
    MenusFixture f;
    f.openWindow(1, &f.doc);
    struct Case {
        bool present;
        bool frames;
        int steps;
        bool enabled;
    };
    // Captured frames or undo steps are each enough alone, and a missing document overrides both,
    // as the last case shows.
    const Case cases[] = {
        {true, false, 0, false},
        {true, true, 0, true}, // recording just started: the first frame only
        {true, false, 3, true}, // never recorded: rebuilt from the history
        {true, true, 3, true},
        {false, true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present << c.frames << c.steps);
        f.doc.present = c.present;
        f.doc.recorder = TimelapseState {false, c.frames};
        // All steps count as applied, so nothing is left to redo and the history has its full
        // length.
        f.doc.applied = f.doc.steps = c.steps;
        EXPECT_EQ(f.get("animate.exportTimelapse").enabled, c.enabled);
        EXPECT_EQ(f.get("file.export.timelapse").enabled, c.enabled);
    }
}

// A preset sets the panes it names and leaves the others alone; a switch flips one pane.
TEST(MenusTest, LayoutPresetsAndPanelSwitches)
{
    MenusFixture f;
    PaneVisibilityState& panes = f.paneState;
    // These four are put in a mixed state first, so a preset that touched panes outside its list
    // would be noticed.
    panes.setShown(Pane::ramps, false);
    panes.setShown(Pane::tilemap, true);
    panes.setShown(Pane::slices, true);
    panes.setShown(Pane::dither, true);
    // Counts notifications, to check that they come from real changes alone.
    int told = 0;
    ScopedConnection c(panes.changed, panes.changed.connect([&](Pane) { ++told; }));
    f.choose("window.layout.minimalist");
    for (Pane p : {Pane::palette, Pane::colorPanel, Pane::adjustments, Pane::history, Pane::preview, Pane::timeline})
        EXPECT_FALSE(panes.isShown(p));
    EXPECT_TRUE(panes.isShown(Pane::tools));
    // Six panes went from shown to hidden, one notification each; a higher count would mean
    // another pane was touched.
    EXPECT_EQ(told, 6);
    f.choose("window.layout.default");
    for (Pane p : {Pane::tools, Pane::colorPicker, Pane::palette, Pane::colorPanel, Pane::adjustments, Pane::layers,
             Pane::history, Pane::preview, Pane::timeline})
        EXPECT_TRUE(panes.isShown(p));
    // Ramps is still hidden and the next three still shown, just as set at the top: the default
    // layout does not include them.
    EXPECT_FALSE(panes.isShown(Pane::ramps));
    EXPECT_TRUE(panes.isShown(Pane::tilemap));
    EXPECT_TRUE(panes.isShown(Pane::slices));
    EXPECT_TRUE(panes.isShown(Pane::dither));
    told = 0;
    f.choose("window.layout.default"); // already so: nobody told
    EXPECT_EQ(told, 0);
    // Switches: their flag, checked while shown; Dither is only shown.
    f.choose("window.panel.Effects");
    EXPECT_FALSE(panes.isShown(Pane::adjustments));
    EXPECT_FALSE(f.get("window.panel.Effects").checked);
    f.choose("window.panel.Colors");
    EXPECT_FALSE(panes.isShown(Pane::colorPanel));
    f.choose("window.toolbar");
    EXPECT_FALSE(panes.isShown(Pane::tools));
    EXPECT_TRUE(f.get("window.panel.Dither").checked);
    // Toolbar side.
    EXPECT_TRUE(f.get("window.toolbarSide.left").checked);
    f.choose("window.toolbarSide.right");
    // The side is kept in the settings and not with the panes, so a layout preset does not go
    // through it.
    EXPECT_EQ(f.settings.toolbarSide(), ToolbarSide::right);
    EXPECT_TRUE(f.get("window.toolbarSide.right").checked);
    EXPECT_FALSE(f.get("window.toolbarSide.left").checked);
}

// Uses a real tab manager over test documents, since the tab list, the check marks and the split
// all come from it.
TEST(MenusTest, WindowListsTabsOnlyWithMoreThanOneAndSplitAndPreviewFollowTheTabs)
{
    MenusFixture f;
    doctest::DocumentTestEnvironment docs;
    DocumentStateRegistry registry;
    TabManager tabs(registry, &docs.scheduler);
    auto first = docs.makeDocument();
    first->setFileURL(docs.file("hero.frn"));
    tabs.addTab(first);
    f.openWindow(1, &f.doc);
    // The menus find the tabs through the focused window, so the manager is attached to window 1.
    f.focus.setTabManager(1, &tabs);
    // Index 8 is the Window menu. Each call builds the bar again, so results show the tabs as they
    // are then.
    auto menu = [&] { return buildMenuBar(f.env)[8].items; };
    // With a single tab there is nothing to switch to, and the menu begins with its usual first
    // item.
    EXPECT_EQ(menu().front().title, "Layout Presets");
    EXPECT_FALSE(f.get("view.clearSplit").enabled);

    auto second = docs.makeDocument();
    second->setFileURL(docs.file("tree.frn"));
    tabs.addTab(second);
    // A copy from before the switch. Its first action still works afterwards, but its check marks
    // are old, which is why the check further down calls menu() again.
    auto items = menu();
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0].title, "hero");
    EXPECT_EQ(items[1].title, "tree");
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    EXPECT_TRUE(items[2].isSeparator());
    items[0].action();
    EXPECT_EQ(tabs.activeTabID(), tabs.tabs()[0].id);
    EXPECT_TRUE(menu()[0].checked);

    // Splits the active tab, hero, with tree, which is what Clear Split needs in order to be
    // enabled.
    tabs.splitActiveTab(tabs.tabs()[1].id);
    EXPECT_TRUE(f.get("view.clearSplit").enabled);
    f.choose("view.clearSplit");
    EXPECT_FALSE(tabs.activeTab()->splitTabID);

    // Without preview windows the item is disabled; with them it toggles.
    EXPECT_FALSE(f.get("view.preview").enabled);
    // Remembers the open previews by document id; opening or closing one twice changes nothing.
    struct Previews : PreviewWindows {
        std::set<Uuid> open;
        bool hasPreview(const Uuid& id) const override { return open.contains(id); }
        void openPreview(ShellDocument& d) override { open.insert(d.id()); }
        void closePreview(const Uuid& id) override { open.erase(id); }
    } previews;
    f.env.previews = &previews;
    // The fake document takes the id of the real focused one, so the preview item and the tabs
    // speak of the same document.
    f.doc.documentId = tabs.focusedState()->id();
    EXPECT_EQ(f.get("view.preview").title, "Detach as Preview");
    f.choose("view.preview");
    EXPECT_EQ(f.get("view.preview").title, "Re-attach Preview");
    f.choose("view.preview");
    EXPECT_TRUE(previews.open.empty());
    // Another kind of window has no tabs of its own in the menu, though the manager still holds
    // two.
    f.focus.activateOtherWindow();
    EXPECT_FALSE(f.get("view.preview").enabled);
    EXPECT_EQ(buildMenuBar(f.env)[8].items.front().title, "Layout Presets");
}

// The layer state carries a sentence saying why pixel filters cannot run. While it is there, the
// two items are disabled and show it as their tool tip, word for word.
TEST(MenusTest, PixelFiltersAreDisabledWithTheirReasonWhileTheLayerHasNoPixels)
{
    MenusFixture f;
    f.openWindow(1, &f.doc);
    // A default state has no refusal, so this is the enabled case to compare with.
    f.doc.layers = LayerActionsState {};
    for (const char* id : {"effects.normalMap", "select.invertColors"}) {
        EXPECT_TRUE(f.get(id).enabled) << id;
        EXPECT_TRUE(f.get(id).toolTip.empty()) << id;
    }
    f.doc.layers->pixelFilterRefusal = "A group has no pixels of its own: choose one of its layers";
    for (const char* id : {"effects.normalMap", "select.invertColors"}) {
        EXPECT_FALSE(f.get(id).enabled) << id;
        EXPECT_EQ(f.get(id).toolTip, f.doc.layers->pixelFilterRefusal) << id;
    }
    // The other effects open their cards, which say what they can do.
    EXPECT_TRUE(f.get("effects.blur").enabled);
}

// The Dither switch can show a check mark while disabled, because the pane's state and the item's
// availability are separate.
TEST(MenusTest, WindowMenuSaysDitherIsComingAndListsTheOpenWindows)
{
    MenusFixture f;
    f.paneState.setShown(Pane::dither, true);
    const MenuItem dither = f.get("window.panel.Dither");
    EXPECT_EQ(dither.title, "Dither (coming soon)");
    EXPECT_FALSE(dither.toolTip.empty());
    EXPECT_FALSE(dither.enabled);
    EXPECT_TRUE(dither.checked);

    // Without the program's window list the menu ends with the panels.
    auto menu = [&] { return buildMenuBar(f.env)[8].items; };
    // Without the openWindows function there is no list and no separator after the panels.
    EXPECT_EQ(menu().back().id, "window.panel.Dither");

    std::vector<WindowId> raised;
    // The program supplies the ids and titles; the menus add the check mark by comparing the ids
    // with the focused window.
    f.env.openWindows = [] {
        return std::vector<MenuEnvironment::OpenWindow> {{1, "hero"}, {2, "tree"}};
    };
    f.env.raiseWindow = [&](WindowId id) { raised.push_back(id); };
    f.openWindow(1, &f.doc);
    f.openWindow(2, &f.doc);
    f.focus.activateWindow(2);
    auto items = menu();
    ASSERT_GE(items.size(), 3u);
    // The windows are the last items, in the order given, with a separator before them. Both
    // references point into the local copy in items, which outlives them.
    const MenuItem& hero = items[items.size() - 2];
    const MenuItem& tree = items.back();
    EXPECT_TRUE(items[items.size() - 3].isSeparator());
    EXPECT_EQ(hero.title, "hero");
    EXPECT_EQ(tree.title, "tree");
    EXPECT_FALSE(hero.checked);
    EXPECT_TRUE(tree.checked);
    EXPECT_TRUE(hero.enabled);
    // Choosing an entry passes its window id to raiseWindow and does nothing else here, so the
    // focus stays where it was.
    f.choose(hero.id);
    EXPECT_EQ(raised, std::vector<WindowId> {1});
}

// Rebuilding the menu bar for each signal of a stroke would be wasteful. The watch waits for the
// scheduler, compares what the menus would show with what they showed last, and announces a
// difference through focus.changed.
TEST(MenusTest, TheWatchTellsTheMenuBarOnceAndOnlyWhenWhatItShowsChanges)
{
    MenusFixture f;
    // Declared before the watch, so it is destroyed after it; the watch is still connected to its
    // signal at the end of the test.
    EditorDocument other; // outlives the watch, as a focused document must
    f.openWindow(1, &f.doc);
    MenuStateWatch watch(f.env, f.scheduler);
    // Counts announcements on focus.changed. A real change of focus is counted as well, which
    // matters further down.
    int refreshes = 0;
    ScopedConnection c(f.focus.changed, f.focus.changed.connect([&] { ++refreshes; }));
    // A stroke: the editor says its state may have changed, many times.
    for (int i = 0; i < 200; ++i) f.doc.stateChanged();
    f.scheduler.runPending();
    // 200 signals without a visible difference lead to no announcement at all.
    EXPECT_EQ(refreshes, 0);
    // A selection appears: one refresh for the burst, and Cut is enabled
    // before any menu opens.
    f.doc.selection = true;
    for (int i = 0; i < 5; ++i) f.doc.stateChanged();
    // Still zero: the signals only schedule the comparison, and the five are answered together
    // once the scheduler runs.
    EXPECT_EQ(refreshes, 0);
    f.scheduler.runPending();
    EXPECT_EQ(refreshes, 1);
    // Zooming within the levels changes nothing shown; reaching 128 does.
    f.canvas.setDisplayZoomLevel(4);
    f.scheduler.runPending();
    EXPECT_EQ(refreshes, 1);
    f.canvas.setDisplayZoomLevel(128);
    f.scheduler.runPending();
    EXPECT_EQ(refreshes, 2);
    // Global state: the clipboard and panel switches.
    f.clip.set({1, 2, 3, 4}, 1, 1);
    f.scheduler.runPending();
    EXPECT_EQ(refreshes, 3);
    f.paneState.toggle(Pane::ramps);
    f.scheduler.runPending();
    EXPECT_EQ(refreshes, 4);
    // Another document takes the focus: its own signals are watched now.
    f.openWindow(2, &other);
    // Opening the window changes the focus and so raises the count by itself. The checks below
    // start from this value and do not assume how much it rose.
    const int afterFocus = refreshes;
    // The first document does change here, but it no longer has the focus, so its signal must not
    // lead to an announcement.
    f.doc.selection = false;
    f.doc.stateChanged();
    f.scheduler.runPending();
    EXPECT_EQ(refreshes, afterFocus);
    // The flags go from false to true, which enables Delete and Merge Down: one visible change,
    // one announcement.
    other.layers = LayerActionsState {true, true};
    other.stateChanged();
    f.scheduler.runPending();
    EXPECT_EQ(refreshes, afterFocus + 1);
}

// The shortcuts page warns about a command bound to a menu item's own key
// from a list of those keys: it names every fixed key of the menu bar.
TEST(MenusTest, TheFixedMenuKeysAreTheMenusOwn)
{
    MenusFixture f;
    const auto menus = buildMenuBar(f.env);
    std::vector<std::pair<std::string, KeyCombo>> inMenus;
    // An item with a boundCommand takes its key from the user's bindings and is not fixed, so it
    // is left out.
    for (const MenuItem* item : itemsWithShortcuts(menus))
        if (!item->boundCommand) inMenus.emplace_back(item->title, *item->shortcut);
    std::vector<std::pair<std::string, KeyCombo>> listed;
    for (const FixedMenuKey& key : fixedMenuKeys()) listed.emplace_back(key.title, key.combo);
    // The two lists come in different orders, so both are sorted by title and then key. Vectors
    // keep duplicates, so a key listed twice on one side is noticed too.
    std::sort(inMenus.begin(), inMenus.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(inMenus, listed);
}
