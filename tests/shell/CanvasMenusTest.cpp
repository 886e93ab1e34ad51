/*
 * Runs the canvas menus without a window: the fixture joins a document harness, a tool manager,
 * the canvas input and a host that records what it is told. Tests ask for a menu, check its items
 * and run their actions by title. The effects are then read from the artwork, the clipboard, the
 * tool settings, the brush list and the history. Refused edits show up as warnings collected by
 * the host.
 */
#include "support/tools/ToolHarness.h"

#include "base/NotificationCenter.h"
#include "canvas/input/CanvasInput.h"
#include "shell/CanvasMenus.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "canvas/input/ZoomGestureState.h"
#include "documents/SelectionClipboard.h"
#include "settings/PanelIconImage.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

constexpr PixelColor red {255, 0, 0, 255};
// An alpha of 128 shows that a brush mask keeps partial alpha, and a red of 0 shows that the mask
// is not taken from the red channel.
constexpr PixelColor half {0, 0, 255, 128};
constexpr PixelColor clear {0, 0, 0, 0};

// The harness's document as the canvas shows it.
struct MenuHost final : CanvasInputHost {
    // A reference, so what the menus write through the host is the same artwork the tests read.
    ToolHarness& h;
    std::vector<std::string> warnings;
    int redraws = 0;

    explicit MenuHost(ToolHarness& harness) : h(harness) {}
    // The canvas covers the artwork one to one from the origin, so canvas and pixel coordinates
    // agree.
    Rect canvasRect() const override { return {{0, 0}, {double(h.artwork().width), double(h.artwork().height)}}; }
    bool hasDocument() const override { return true; }
    const Artwork& documentArtwork() const override { return h.artwork(); }
    // Plain assignment records no history, so an entry counted by a test comes from the code under
    // test.
    void writeDocumentArtwork(Artwork a) override { h.artwork() = std::move(a); }
    void commitStroke(Artwork a, bool) override { h.artwork() = std::move(a); }
    HistoryManager* historyManager() override { return &h.history(); }
    void layerChanged(const Artwork&, int) override {}
    void syncRenderer() override {}
    void redraw() override { ++redraws; }
    void scheduleViewportIdleRender() override {}
    void showCanvasWarning(const std::string& text) override { warnings.push_back(text); }
    void setCursor(CanvasCursor) override {}
    void warpPointer(Point) override {}
    void focus() override {}
    void showToolQuickMenu(Point) override {}
    void showSelectionContextMenu(Point) override {}
    bool hasFocus() const override { return false; }
};

// Locked, unlike the presets that tests add as the user's own.
BrushPreset builtIn(int i)
{
    BrushPreset p;
    p.name = "Built-in " + std::to_string(i);
    p.isLocked = true;
    return p;
}

// Members are built in the order written, and most take references to ones above them. Destruction
// runs backwards, so menus goes before the input, tools and manager that it was given.
struct MenusFixture {
    ToolHarness h;
    NotificationCenter center;
    ZoomGestureState gesture {h.mainQueue(), center};
    CanvasViewModel model {h.settings(), h.mainQueue(), gesture};
    MenuHost host {h};
    std::unique_ptr<ToolManager> manager;
    std::unique_ptr<ToolManagerToolSource> tools;
    std::unique_ptr<CanvasInput> input;
    SelectionClipboard clipboard;
    std::unique_ptr<CanvasMenus> menus;

    explicit MenusFixture(Artwork art = Artwork::make(8, 8), int builtIns = 0) : h(std::move(art))
    {
        ToolManager::Services services;
        services.settings = &h.settings();
        // With no built-in presets, the default, the brush list starts empty, which later tests
        // rely on to see that no brush was made.
        for (int i = 0; i < builtIns; ++i) services.builtInBrushes.push_back(builtIn(i));
        manager = std::make_unique<ToolManager>(std::move(services));
        // The manager shares the harness's history, so steps recorded through it are seen by
        // entryCount(), undo() and redo().
        manager->historyManager = &h.history();
        tools = std::make_unique<ToolManagerToolSource>(*manager);
        input = std::make_unique<CanvasInput>(
            host, model, *tools, CanvasInput::Environment {&h.mainQueue(), &center, &h.settings()}, Uuid::random());
        menus = std::make_unique<CanvasMenus>(*input, host, manager.get(), &clipboard);
    }
    const Uuid& layer(int i = 0) { return h.artwork().layers[std::size_t(i)].id; }
    PixelColor pixel(int x, int y, int layerIndex = 0) { return h.artwork().pixel(layer(layerIndex), x, y); }
    // Runs the first item with this title. A label or separator has no action and fails here,
    // where calling an empty function would throw. ASSERT and FAIL only leave choose(), so the
    // calling test goes on after a failure.
    void choose(const std::vector<MenuItem>& items, const std::string& title)
    {
        for (const MenuItem& item : items)
            if (item.title == title) {
                ASSERT_TRUE(item.action) << title;
                item.action();
                return;
            }
        FAIL() << "no item " << title;
    }
};

// Separators become "-", so one comparison covers titles, order and grouping.
std::vector<std::string> titles(const std::vector<MenuItem>& items)
{
    std::vector<std::string> out;
    for (const MenuItem& item : items) out.push_back(item.isSeparator() ? "-" : item.title);
    return out;
}

// A 4 x 3 selection at (2, 2) whose map leaves out its top-left and bottom-right pixels.
Selection notchedSelection()
{
    Selection s;
    s.bounds = {{2, 2}, {4, 3}};
    s.type = SelectionType::freeform;
    // One value per pixel, row by row from the top left of the bounds, 4 to a row. Index 0 is
    // pixel (2, 2), and index 11 is (2 + 3, 2 + 2) = (5, 4); both are left out.
    s.alphaMap = std::vector<std::uint8_t> {0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0};
    return s;
}

// Every pixel of the artwork red, with the notched selection.
Artwork paintedWithSelection()
{
    Artwork art = Artwork::make(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) art.setPixel(0, x, y, red);
    art.selection = notchedSelection();
    return art;
}

// ---- Pencil and brush quick menu -----------------------------------------------

TEST(CanvasMenus, QuickMenuListsTheToolsSizesWithTheCurrentOneMarked)
{
    MenusFixture f;
    ToolManager& m = *f.manager;

    // 6 is not among the offered sizes, so only the heading can show it and no size is marked.
    m.pixelSize.set(6);
    m.antiJagMode.set(true);
    auto items = f.menus->toolQuickMenu();
    EXPECT_EQ(titles(items), (std::vector<std::string> {"Size: 6", "1px", "2px", "3px", "4px", "5px", "8px", "10px",
                                 "16px", "-", "Pixel Perfect", "Anti-Jag"}));
    // The heading takes index 0, the eight sizes 1 to 8, the separator 9 and the two pencil modes
    // 10 and 11.
    EXPECT_EQ(items[0].kind, MenuItem::Kind::label);
    EXPECT_FALSE(items[0].enabled);
    for (std::size_t i = 1; i <= 8; ++i) EXPECT_FALSE(items[i].checked) << items[i].title; // 6 is not offered
    EXPECT_FALSE(items[10].checked); // pixel perfect off
    EXPECT_TRUE(items[11].checked);  // anti-jag on

    m.pixelSize.set(8);
    // Items hold the state from when they were built, so the menu is asked for again after each
    // change.
    items = f.menus->toolQuickMenu();
    EXPECT_EQ(items[0].title, "Size: 8");
    // Index 6 is 8px, since the sizes jump from 5px at index 5.
    EXPECT_TRUE(items[6].checked);

    // The brush has a size of its own and offers 24px and 32px as well, but no line modes.
    m.setCurrentTool(m.brushTool);
    m.brushSize.set(32);
    items = f.menus->toolQuickMenu();
    EXPECT_EQ(titles(items), (std::vector<std::string> {"Size: 32", "1px", "2px", "3px", "4px", "5px", "8px", "10px",
                                 "16px", "24px", "32px"}));
    EXPECT_TRUE(items.back().checked);
    EXPECT_TRUE(f.menus->isPencilOrBrushTool());

    // The eraser has a size too, yet gets no quick menu.
    m.setCurrentTool(m.eraserTool);
    EXPECT_FALSE(f.menus->isPencilOrBrushTool());
    EXPECT_TRUE(f.menus->toolQuickMenu().empty());
}

TEST(CanvasMenus, QuickMenuItemsSetTheSizeAndTogglePencilModes)
{
    MenusFixture f;
    ToolManager& m = *f.manager;
    f.choose(f.menus->toolQuickMenu(), "16px");
    EXPECT_EQ(m.pixelSize(), 16);
    // The setting and the tool's own copy are both checked, as a stroke would ignore a setting
    // that did not reach the tool.
    EXPECT_EQ(m.pencilTool.size, 16);
    EXPECT_EQ(f.host.redraws, 1);

    f.choose(f.menus->toolQuickMenu(), "Anti-Jag");
    EXPECT_TRUE(m.antiJagMode());
    f.choose(f.menus->toolQuickMenu(), "Pixel Perfect");
    EXPECT_TRUE(m.pencilTool.pixelPerfectMode);
    f.choose(f.menus->toolQuickMenu(), "Pixel Perfect");
    EXPECT_FALSE(m.pencilTool.pixelPerfectMode);

    // The size goes to the current tool's own setting, clamped to 1...128.
    struct Case {
        Tool* tool;
        int asked, stored;
        ToolSetting<int>* setting;
    };
    // The size goes to whichever tool is current, even the eraser, which has no quick menu. 0 is
    // raised to 1 and 500 lowered to 128.
    for (const Case& c : {Case {&m.brushTool, 24, 24, &m.brushSize}, Case {&m.brushTool, 0, 1, &m.brushSize},
             Case {&m.pencilTool, 500, 128, &m.pixelSize}, Case {&m.eraserTool, 3, 3, &m.eraserSize}}) {
        SCOPED_TRACE(c.tool->name() + " " + std::to_string(c.asked));
        m.setCurrentTool(*c.tool);
        f.menus->setToolSize(c.asked);
        EXPECT_EQ((*c.setting)(), c.stored);
    }

    // The line modes belong to the pencil: with the brush current nothing changes.
    m.setCurrentTool(m.brushTool);
    f.menus->togglePixelPerfect();
    f.menus->toggleAntiJag();
    EXPECT_FALSE(m.pixelPerfectMode());
    // Still on from the item chosen earlier; a toggle that took effect with the brush current
    // would have turned it off.
    EXPECT_TRUE(m.antiJagMode());
    // Tool settings are not part of the document, so none of this can be undone.
    EXPECT_EQ(f.h.history().entryCount(), 0);
}

TEST(CanvasMenus, WithoutAToolManagerTheToolMenuIsEmptyAndItsCommandsDoNothing)
{
    MenusFixture f;
    CanvasMenus bare(*f.input, f.host, nullptr, &f.clipboard);
    EXPECT_FALSE(bare.isPencilOrBrushTool());
    EXPECT_TRUE(bare.toolQuickMenu().empty());
    bare.setToolSize(5);
    bare.togglePixelPerfect();
    bare.createBrushFromSelection();
    // The fixture's manager exists but was not handed to bare, so its unchanged size shows that
    // the command did not reach it another way.
    EXPECT_EQ(f.manager->pixelSize(), 1);
}

// ---- Selection menu ------------------------------------------------------------

TEST(CanvasMenus, SelectionMenuHasFiveCommandsWithTheirIconsInOrder)
{
    MenusFixture f;
    const auto items = f.menus->selectionContextMenu();
    EXPECT_EQ(titles(items),
        (std::vector<std::string> {"Cut", "Copy", "Delete", "-", "Deselect", "-", "Create Brush from Selection"}));
    // Runs parallel to the titles, with an empty name for each separator so that the indexes line
    // up.
    const std::vector<std::string> icons {"scissors", "doc.on.doc", "trash", "", "rectangle.dashed", "", "paintbrush"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].title);
        EXPECT_EQ(items[i].icon, icons[i]);
        if (items[i].isSeparator()) continue;
        EXPECT_TRUE(items[i].enabled);
        EXPECT_FALSE(items[i].checked);
        // Only Delete is marked, although Cut clears the same pixels.
        EXPECT_EQ(items[i].isDestructive, items[i].title == "Delete");
        EXPECT_TRUE(PanelIconImage::iconFile(items[i].icon)) << "icon without a file";
    }
}

TEST(CanvasMenus, CutCopiesTheBoundingBoxAndClearsOnlySelectedPixelsInOneStep)
{
    MenusFixture f(paintedWithSelection());
    f.choose(f.menus->selectionContextMenu(), "Cut");

    // The clipboard: 4 x 3, zeros where the map leaves pixels out.
    ASSERT_TRUE(f.clipboard.pixels());
    EXPECT_EQ(f.clipboard.width(), 4);
    EXPECT_EQ(f.clipboard.height(), 3);
    const auto& block = *f.clipboard.pixels();
    // Four bytes for each pixel: 4 × 3 × 4 = 48. The slices below need the full length, so a wrong
    // size ends the test.
    ASSERT_EQ(block.size(), 4u * 3 * 4);
    // The first two pixels: (2, 2) is left out by the map and stays zero, (3, 2) is red.
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 8),
        (std::vector<std::uint8_t> {0, 0, 0, 0, 255, 0, 0, 255}));
    // The last two pixels: (4, 4) is red, (5, 4) is left out.
    EXPECT_EQ(std::vector<std::uint8_t>(block.end() - 8, block.end()),
        (std::vector<std::uint8_t> {255, 0, 0, 255, 0, 0, 0, 0}));

    // Only the selected pixels are cleared; the outline stays.
    EXPECT_EQ(f.pixel(2, 2), red); // left out by the map
    EXPECT_EQ(f.pixel(3, 2), clear);
    EXPECT_EQ(f.pixel(4, 3), clear);
    EXPECT_EQ(f.pixel(5, 4), red); // left out by the map
    EXPECT_EQ(f.pixel(6, 3), red); // outside the bounds
    EXPECT_TRUE(f.h.artwork().selection);

    ASSERT_EQ(f.h.history().entryCount(), 1);
    // Cut records its clearing under the same name as Delete; the copying adds no entry of its
    // own.
    EXPECT_EQ(f.h.history().entries().back().actionName, "Delete Selection");
    f.h.undo();
    EXPECT_EQ(f.pixel(3, 2), red);
    EXPECT_EQ(f.pixel(4, 3), red);
    f.h.redo();
    EXPECT_EQ(f.pixel(3, 2), clear);
    EXPECT_EQ(f.pixel(2, 2), red);
}

TEST(CanvasMenus, CutOfAnEmptyCelPutsAZeroBlockOnTheClipboardAndRecordsNothing)
{
    Artwork art = Artwork::make(8, 8);
    art.selection = notchedSelection();
    MenusFixture f(art);
    f.menus->cutSelection();
    ASSERT_TRUE(f.clipboard.pixels());
    // An empty cel still gives a block of the selection's full size, 48 zero bytes.
    EXPECT_EQ(*f.clipboard.pixels(), std::vector<std::uint8_t>(4 * 3 * 4, 0));
    // Clearing pixels that are already empty changes nothing, so there is nothing to undo.
    EXPECT_EQ(f.h.history().entryCount(), 0);
}

TEST(CanvasMenus, CopyDeleteAndDeselectEachDoTheirOwnPart)
{
    MenusFixture f(paintedWithSelection());
    // One menu serves all three commands. The actions look at the document when they run, so
    // Deselect still works after Delete has changed it.
    const auto menu = f.menus->selectionContextMenu();

    f.choose(menu, "Copy");
    EXPECT_TRUE(f.clipboard.pixels());
    EXPECT_EQ(f.pixel(3, 2), red);
    EXPECT_EQ(f.h.history().entryCount(), 0);
    // Copying changes nothing on the canvas, so no redraw is asked for.
    EXPECT_EQ(f.host.redraws, 0);

    f.choose(menu, "Delete");
    EXPECT_EQ(f.pixel(3, 2), clear);
    EXPECT_TRUE(f.h.artwork().selection);
    ASSERT_EQ(f.h.history().entryCount(), 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Delete Selection");

    f.choose(menu, "Deselect");
    EXPECT_FALSE(f.h.artwork().selection);
    ASSERT_EQ(f.h.history().entryCount(), 2);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Deselect");
    f.h.undo();
    ASSERT_TRUE(f.h.artwork().selection);
    EXPECT_EQ(f.h.artwork().selection->bounds, notchedSelection().bounds);
    // The map has to come back along with the bounds, or the two left-out pixels would be selected
    // after undo.
    EXPECT_EQ(f.h.artwork().selection->alphaMap, notchedSelection().alphaMap);
    EXPECT_EQ(f.pixel(3, 2), clear); // the delete stays
    f.h.redo();
    EXPECT_FALSE(f.h.artwork().selection);

    // Without a selection there is nothing to copy, clear or deselect.
    f.clipboard.pixels.set(std::nullopt);
    f.menus->copySelection();
    f.menus->deleteSelection();
    f.menus->deselectSelection();
    EXPECT_FALSE(f.clipboard.pixels());
    // Still just the delete and the deselect: undo and redo moved through the entries without
    // adding any.
    EXPECT_EQ(f.h.history().entryCount(), 2);
}

TEST(CanvasMenus, LockedOrReferenceLayersRefuseCutAndDeleteButNotCopy)
{
    struct Case {
        const char* what;
        bool locked, reference;
        std::string warning;
    };
    for (const Case& c : {Case {"locked", true, false, CanvasInput::lockedWarning},
             Case {"reference", false, true, CanvasInput::referenceWarning}}) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new artwork with a single flag set, so the warning can only come
        // from that flag.
        Artwork art = paintedWithSelection();
        art.layers[0].isLocked = c.locked;
        art.layers[0].isReference = c.reference;
        MenusFixture f(art);
        f.menus->cutSelection();
        f.menus->deleteSelection();
        EXPECT_EQ(f.host.warnings, (std::vector<std::string> {c.warning, c.warning}));
        // A refused Cut must leave the clipboard alone, so the layer has to be checked before its
        // pixels are copied.
        EXPECT_FALSE(f.clipboard.pixels());
        EXPECT_EQ(f.pixel(3, 2), red);
        EXPECT_EQ(f.h.history().entryCount(), 0);
        // Copy only reads the layer, so neither flag stops it.
        f.menus->copySelection();
        EXPECT_TRUE(f.clipboard.pixels());
    }
}

TEST(CanvasMenus, AnActiveLayerOutOfRangeCopiesAndClearsNothing)
{
    MenusFixture f(paintedWithSelection());
    // The artwork has one layer, so index 5 names none.
    f.manager->activeLayerIndex.set(5);
    f.menus->cutSelection();
    f.menus->copySelection();
    EXPECT_FALSE(f.clipboard.pixels());
    EXPECT_EQ(f.pixel(3, 2), red);
    EXPECT_EQ(f.h.history().entryCount(), 0);
    // With no layer to refuse the edit, the commands end silently, unlike on a locked layer.
    EXPECT_TRUE(f.host.warnings.empty());
}

TEST(CanvasMenus, AHugeSelectionCopiesNothingAndClearsOnlyTheLayer)
{
    // A selection read from a file may claim any size.
    Artwork art = paintedWithSelection();
    Selection huge;
    // A block of this size would take 4e9 × 4e9 × 4 = 6.4e19 bytes, more than 64 bits can count
    // (about 1.8e19). The negative origin puts the start outside the layer as well.
    huge.bounds = {{-5, -5}, {4e9, 4e9}};
    art.selection = huge;
    MenusFixture f(art);
    f.menus->copySelection();
    EXPECT_FALSE(f.clipboard.pixels());
    // Delete works on the part that overlaps the 8 × 8 layer, so both corners are cleared and one
    // step is recorded.
    f.menus->deleteSelection();
    EXPECT_EQ(f.pixel(0, 0), clear);
    EXPECT_EQ(f.pixel(7, 7), clear);
    ASSERT_EQ(f.h.history().entryCount(), 1);
    f.h.undo();
    EXPECT_EQ(f.pixel(7, 7), red);
}

TEST(CanvasMenus, CreateBrushTakesTheActiveLayersAlphaFromTheTopLeft64Columns)
{
    Artwork art = Artwork::make(100, 40);
    art.addLayer("Top");
    art.setPixel(0, 10, 5, red);
    art.setPixel(0, 11, 5, half);
    art.setPixel(0, 63, 5, red);  // the last column taken
    art.setPixel(0, 64, 5, red);  // cut off
    art.setPixel(1, 12, 5, red);  // another layer: not in the mask
    Selection s;
    // The selection starts at x 0 and y 5, so the first row of the mask is row 5 of the artwork,
    // where all the pixels above were set.
    s.bounds = {{0, 5}, {100, 30}};
    art.selection = s;
    // Nine built-in presets and three of the user's: the new brush is the fourth.
    MenusFixture f(art, 9);
    for (int i = 0; i < 3; ++i) {
        BrushPreset mine;
        // None of these is called Custom, so the 4 in the new name comes from counting the user's
        // presets and not from reading their names.
        mine.name = "Mine";
        f.manager->brushManager.addPreset(mine);
    }
    // Names the layer explicitly, so that the pixel at (12, 5) on layer 1 belongs to another
    // layer.
    f.manager->activeLayerIndex.set(0);
    f.choose(f.menus->selectionContextMenu(), "Create Brush from Selection");

    const auto& brushes = f.manager->brushManager.brushes();
    // Nine built-in, three added and the new one make 13.
    ASSERT_EQ(brushes.size(), 13u);
    const BrushPreset& made = brushes.back();
    EXPECT_EQ(made.name, "Custom 4");
    EXPECT_EQ(f.manager->brushManager.selectedPresetId(), made.id);
    EXPECT_EQ(made.shape, "Custom");
    // The selection is 100 × 30; the width is cut to 64 while the height is kept.
    EXPECT_EQ(made.width, 64);
    EXPECT_EQ(made.height, 30);
    ASSERT_TRUE(made.customPixels);
    const auto& mask = *made.customPixels;
    // One byte per pixel, the alpha alone.
    ASSERT_EQ(mask.size(), 64u * 30);
    EXPECT_EQ(mask[10], 255);
    EXPECT_EQ(mask[11], 128);
    EXPECT_EQ(mask[12], 0);
    EXPECT_EQ(mask[63], 255);
    // The entries at 10, 11 and 63. Had column 64 not been cut off but run on into the next row,
    // it would be counted as a fourth.
    EXPECT_EQ(std::count_if(mask.begin(), mask.end(), [](std::uint8_t a) { return a != 0; }), 3);
    // Only the alpha is taken, so the red and blue of the source pixels are not kept with the
    // brush.
    EXPECT_FALSE(made.customColorPixels);
    EXPECT_TRUE(made.pressureEnabled);
    EXPECT_DOUBLE_EQ(made.pressureSensitivity, 0.1);
    EXPECT_DOUBLE_EQ(made.flow, 1.0);
    EXPECT_FALSE(made.isLocked);
    EXPECT_FALSE(made.source);
    EXPECT_FALSE(made.dynamicSource);
    EXPECT_EQ(f.h.history().entryCount(), 0);
    // The pencil draws with it at once, as the tip browser shows it chosen.
    EXPECT_EQ(f.manager->pencilTool.customWidth, 64);
    EXPECT_EQ(f.manager->pencilTool.customHeight, 30);
}

TEST(CanvasMenus, CreateBrushNeedsASelectionAtLeastOnePixelWideAndHigh)
{
    // One is half a pixel wide and the other has no height; the remaining side is valid in both,
    // so each limit is tried by itself.
    for (const Rect bounds : {Rect {{1, 1}, {0.5, 4}}, Rect {{1, 1}, {4, 0}}}) {
        Artwork art = Artwork::make(8, 8);
        Selection s;
        s.bounds = bounds;
        art.selection = s;
        MenusFixture f(art);
        f.menus->createBrushFromSelection();
        EXPECT_TRUE(f.manager->brushManager.brushes().empty());
    }
    MenusFixture none;
    none.menus->createBrushFromSelection();
    EXPECT_TRUE(none.manager->brushManager.brushes().empty());
}

// ---- Symmetry menu -----------------------------------------------------------------

TEST(CanvasMenus, SymmetryMenuOffersFlipOnlyWithADiagonalAndItsItemsMoveTheAxes)
{
    MenusFixture f;
    EXPECT_EQ(titles(f.menus->symmetryMenu(false)), (std::vector<std::string> {"Center Symmetry", "Reset Symmetry"}));
    const auto items = f.menus->symmetryMenu(true);
    EXPECT_EQ(titles(items), (std::vector<std::string> {"Center Symmetry", "Reset Symmetry", "-", "Flip Diagonal"}));

    SymmetryState s;
    s.enabled = true;
    s.mode = SymmetryMode {SymmetryMode::diagonal};
    // Both axes are off the centre, so Center Symmetry has something to change.
    s.axisX = 3;
    s.axisY = 5;
    f.manager->symmetryState.set(s);
    // The items were built before this state was set, so the action must read the state when it
    // runs.
    f.choose(items, "Flip Diagonal");
    EXPECT_TRUE(f.manager->symmetryState().diagonalFlipped);
    f.choose(items, "Center Symmetry");
    // Centring stores -1 in both axes and not a computed middle, which would be 4 for this 8 × 8
    // artwork.
    EXPECT_EQ(f.manager->symmetryState().axisX, -1);
    EXPECT_EQ(f.manager->symmetryState().axisY, -1);
    // Centring moves only the axes; the flip lasts until Reset, which in turn keeps the mode.
    EXPECT_TRUE(f.manager->symmetryState().diagonalFlipped);
    f.choose(items, "Reset Symmetry");
    EXPECT_FALSE(f.manager->symmetryState().diagonalFlipped);
    EXPECT_EQ(f.manager->symmetryState().mode.rawValue, SymmetryMode::diagonal);
    EXPECT_EQ(f.h.history().entryCount(), 0);
}

TEST(CanvasMenus, ItemsChosenAfterTheCanvasHasGoneDoNothing)
{
    MenusFixture f(paintedWithSelection());
    // The lists are copies that outlive the menus object, as a popup still open while its canvas
    // closes would.
    std::vector<MenuItem> items = f.menus->selectionContextMenu();
    const auto tool = f.menus->toolQuickMenu();
    const auto symmetry = f.menus->symmetryMenu(true);
    items.insert(items.end(), tool.begin(), tool.end());
    items.insert(items.end(), symmetry.begin(), symmetry.end());
    // From here the actions have lost the object they were made by and must notice it themselves;
    // calling into a destroyed object is undefined behaviour.
    f.menus.reset();
    for (const MenuItem& item : items)
        if (item.action) item.action();
    // The document, input and manager are still alive, so an action that went through would show
    // in one of these checks.
    EXPECT_EQ(f.pixel(3, 2), red);
    EXPECT_TRUE(f.h.artwork().selection);
    EXPECT_FALSE(f.clipboard.pixels());
    EXPECT_EQ(f.manager->pixelSize(), 1);
    EXPECT_EQ(f.h.history().entryCount(), 0);
}

} // namespace
} // namespace ferno::testing
