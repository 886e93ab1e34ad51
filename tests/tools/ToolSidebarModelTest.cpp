/*
 * Drives the tool sidebar's model as the view would, with clicks, timed presses and hover, and
 * checks the buttons, mode cells, menus and colours that come out. The model reads the tool
 * manager, and callbacks give it the keys, colour mode, palette and docking engine, so a test can
 * change these after the model is built. Time is a queue advanced by hand, which makes the press
 * and reveal delays exact. Clicks change the manager's current tool, and the next list of buttons
 * reflects that.
 */
#include "tools/ToolSidebarModel.h"

#include "docking/DockingLayoutEngine.h"
#include "history/HistoryManager.h"
#include "settings/InMemoryDefaultsStore.h"
#include "settings/PanelIconImage.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <set>

namespace ferno {
namespace {

using testing::ToolHarness;

using Bindings = std::vector<std::pair<std::string, std::string>>;

// The shipped key layout's tool keys: pencil and brush apart, rectangle and
// ellipse sharing U, move and transform on V and Shift+V.
const Bindings defaultKeys = {{"pencil", "B"}, {"brush", "P"}, {"eraser", "E"}, {"fill", "F"}, {"eyedropper", "I"},
    {"move", "V"}, {"transform", "Shift+V"}, {"text", "T"}, {"rectangleSelect", "M"}, {"pencilSelect", "K"},
    {"polygonalSelect", "Q"}, {"magicWand", "W"}, {"line", "L"}, {"rectangle", "U"}, {"ellipse", "U"},
    {"gradient", "G"}, {"hand", "H"}, {"zoom", "Z"}};

// The model is declared last and so destroyed first, while the manager, store and queue it uses
// still exist. The callbacks capture this, so a Sidebar has to stay where it was built.
struct Sidebar {
    ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings(), &h.mainQueue()}};
    InMemoryDefaultsStore defaults;
    // Looked up at each call, so a test that erases or replaces entries changes both the manager's
    // bindings and the model's shortcuts at once.
    Bindings keys = defaultKeys;
    ColorMode mode = ColorMode::rgba;
    std::optional<Palette> palette;
    // Null until a test makes one; the model asks for it through a callback and gets the pointer
    // as it is at that moment.
    std::unique_ptr<DockingLayoutEngine> engine;
    int showColorPanelCalls = 0;
    std::unique_ptr<ToolSidebarModel> model;

    Sidebar()
    {
        tools.historyManager = &h.history();
        tools.shortcutBindings = [this] { return keys; };
        ToolSidebarModel::Services s;
        s.scheduler = &h.mainQueue();
        s.defaults = &defaults;
        // Gives the first entry with the command's name, or nothing when the key was removed; the
        // tooltip then ends in empty brackets.
        s.shortcuts = [this](ToolCommand c) -> std::optional<std::string> {
            for (const auto& [name, combo] : keys)
                if (name == rawValue(c)) return combo;
            return std::nullopt;
        };
        s.colorMode = [this] { return mode; };
        s.activePalette = [this] { return palette; };
        s.dockingEngine = [this] { return engine.get(); };
        s.showColorPanel = [this] { ++showColorPanelCalls; };
        model = std::make_unique<ToolSidebarModel>(tools, std::move(s));
    }

    // Returns a reference into a static list that the next call replaces, so it is good for one
    // expression only. Copy the button if it has to outlast another call, even one on a different
    // Sidebar.
    const ToolSidebarModel::ToolButton& button(const std::string& name)
    {
        static std::vector<ToolSidebarModel::ToolButton> buttons;
        buttons = model->toolButtons();
        for (const auto& b : buttons)
            if (b.name == name) return b;
        // A wrong name ends the test with this text, where a null result would crash it.
        throw std::runtime_error("no button " + name);
    }
    // Gives the names of the buttons, not of the current tools: with the ellipse current the
    // result is Rectangle, the button of its group.
    std::vector<std::string> selectedButtons()
    {
        std::vector<std::string> names;
        for (const auto& b : model->toolButtons())
            if (b.selected) names.push_back(b.name);
        return names;
    }
    // Returns a copy, unlike button, so a cell kept by a test still shows the state from before a
    // later click.
    ToolSidebarModel::ModeCell cell(const std::string& key)
    {
        for (const auto& c : model->modeCells())
            if (c.key == key) return c;
        throw std::runtime_error("no cell " + key);
    }
    // Clicks directly, without the press timer; hold goes through the press and release.
    void tap(Tool& tool) { model->click(tool); }
    // Presses, lets the given time pass on the queue and releases. Below 0.2 seconds this is a
    // click. From 0.2 on, the flyout opens if the button has one, and the release selects nothing.
    void hold(const std::string& name, double seconds)
    {
        model->pressTool(name, 10, 10);
        h.mainQueue().advance(seconds);
        model->releasePress();
    }
};

TEST(ToolSidebarModel, ThirteenButtonsInGridOrderWithTheirFlyouts)
{
    Sidebar s;
    std::vector<std::string> names, withMenus;
    for (const auto& b : s.model->toolButtons()) {
        names.push_back(b.name);
        if (b.hasSubMenu) withMenus.push_back(b.name);
    }
    EXPECT_EQ(names, (std::vector<std::string> {"Move", "Rectangle Select", "Magic Wand", "Pencil", "Eraser",
                         "Eyedropper", "Fill", "Gradient", "Text", "Line", "Rectangle", "Hand", "Zoom"}));
    EXPECT_EQ(withMenus, (std::vector<std::string> {"Move", "Rectangle Select", "Pencil", "Eyedropper", "Rectangle"}));
    // Every button is one of the manager's sidebar tools.
    const auto all = s.tools.sidebarTools();
    // Compares addresses, so the model has to hand out the manager's own tools and not copies.
    for (Tool* t : s.model->sidebarTools()) EXPECT_NE(std::find(all.begin(), all.end(), t), all.end()) << t->name();
    EXPECT_EQ(s.button("Fill").icon, "fill.tool");
    EXPECT_TRUE(s.button("Fill").customIcon);
    EXPECT_FALSE(s.button("Hand").customIcon);
}

TEST(ToolSidebarModel, GroupButtonsFollowTheCurrentAndRememberedTools)
{
    Sidebar s;
    // Ellipse from the rectangle flyout: the shape button is selected with
    // the ellipse's image, and a click steps to the rectangle (the key the
    // two share).
    s.tools.setCurrentTool(s.tools.ellipseTool);
    EXPECT_EQ(s.selectedButtons(), std::vector<std::string> {"Rectangle"});
    EXPECT_EQ(s.button("Rectangle").icon, "oval");
    // Rectangle and ellipse are both on U in the default keys, so the click acts as that key would
    // and moves from the ellipse to the rectangle.
    s.tap(s.tools.rectangleTool);
    EXPECT_EQ(&s.tools.currentTool(), &s.tools.rectangleTool);
    EXPECT_EQ(s.selectedButtons(), std::vector<std::string> {"Rectangle"});

    // The move group shows its remembered tool while another group is current.
    const struct {
        Tool* remembered;
        const char* icon;
        bool custom;
    } moveCases[] = {
        {&s.tools.sliceTool, "slice.tool", true},
        {&s.tools.transformTool, "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left", false},
        {&s.tools.moveTool, "arrow.up.and.down.and.arrow.left.and.right", false},
    };
    for (const auto& c : moveCases) {
        // Making a tool current for a moment is what its group remembers; the eraser then takes
        // over, so the Move button has to draw its image from memory and stay unselected.
        s.tools.setCurrentTool(*c.remembered);
        s.tools.setCurrentTool(s.tools.eraserTool);
        EXPECT_EQ(s.button("Move").icon, c.icon);
        EXPECT_EQ(s.button("Move").customIcon, c.custom) << c.icon;
        EXPECT_FALSE(s.button("Move").selected);
    }
    // A selected group button shows the current member.
    s.tools.setCurrentTool(s.tools.lassoSelectTool);
    EXPECT_EQ(s.button("Rectangle Select").icon, "lasso");
    EXPECT_TRUE(s.button("Rectangle Select").selected);
    // The swatch has no button of its own and shows up under Eyedropper.
    s.tools.setCurrentTool(s.tools.swatchTool);
    EXPECT_EQ(s.button("Eyedropper").icon, "swatchpalette.fill");
    EXPECT_EQ(s.selectedButtons(), std::vector<std::string> {"Eyedropper"});
    EXPECT_EQ(s.button("Eyedropper").fill, ToolSidebarModel::Fill::accent);
}

TEST(ToolSidebarModel, ClicksOfTheGroupRootsGoThroughTheirKeys)
{
    {
        // Pencil and brush apart: the remembered brush, else the pencil.
        Sidebar s;
        // No member of the pencil group has been current yet, so there is nothing to remember and
        // the click falls back to the pencil.
        s.tools.setCurrentTool(s.tools.eraserTool);
        s.tap(s.tools.pencilTool);
        EXPECT_EQ(&s.tools.currentTool(), &s.tools.pencilTool);
        s.tools.setCurrentTool(s.tools.brushTool);
        s.tools.setCurrentTool(s.tools.eraserTool);
        s.tap(s.tools.pencilTool);
        EXPECT_EQ(&s.tools.currentTool(), &s.tools.brushTool);
    }
    {
        // Pencil and brush on one key: the clicks alternate.
        Sidebar s;
        // Replaces the whole list, so these two commands are the only ones that still have a key.
        s.keys = {{"pencil", "B"}, {"brush", "B"}};
        s.tools.setCurrentTool(s.tools.pencilTool);
        s.tap(s.tools.pencilTool);
        EXPECT_EQ(&s.tools.currentTool(), &s.tools.brushTool);
        s.tap(s.tools.pencilTool);
        EXPECT_EQ(&s.tools.currentTool(), &s.tools.pencilTool);
    }
    {
        // Move while Transform is current keeps Transform.
        Sidebar s;
        s.tools.setCurrentTool(s.tools.transformTool);
        s.tap(s.tools.moveTool);
        EXPECT_EQ(&s.tools.currentTool(), &s.tools.transformTool);
    }
    {
        // A button whose key was removed still selects its tool on a click
        // (its group's rule, as with a key), and a long press still opens.
        for (const char* command : {"pencil", "move", "eyedropper", "rectangleSelect"}) {
            // Names the command in a failure, since the four cases share the same checks.
            SCOPED_TRACE(command);
            Sidebar s;
            std::erase_if(s.keys, [&](const auto& k) { return k.first == command; });
            // Looks the tool up by its command, because the button is pressed by the tool's
            // display name and the two differ, as in "rectangleSelect" and "Rectangle Select".
            Tool& tool = *s.tools.tool(command);
            s.tools.setCurrentTool(s.tools.eraserTool);
            // A quarter of the long press time, so the release counts as a click.
            s.hold(tool.name(), 0.05);
            EXPECT_EQ(&s.tools.currentTool(), &tool);
        }
        // A fresh Sidebar, since the one in the loop is gone after each round and had other keys
        // removed.
        Sidebar s;
        std::erase_if(s.keys, [](const auto& k) { return k.first == "pencil"; });
        s.tools.setCurrentTool(s.tools.eraserTool);
        s.hold("Pencil", 0.25);
        EXPECT_EQ(s.model->activeToolMenu(), std::optional<std::string>("Pencil"));
        EXPECT_EQ(&s.tools.currentTool(), &s.tools.eraserTool);
        EXPECT_EQ(s.model->tooltip(s.tools.pencilTool), "Pencil ()");
    }
}

TEST(ToolSidebarModel, PressesTellClicksFromLongPresses)
{
    Sidebar s;
    s.tools.setCurrentTool(s.tools.eraserTool);
    // 0.19 s is a click and opens nothing.
    s.hold("Rectangle", 0.19);
    EXPECT_EQ(&s.tools.currentTool(), &s.tools.rectangleTool);
    EXPECT_FALSE(s.model->activeToolMenu());

    // 0.2 s opens the flyout and selects nothing; a row then dismisses it.
    s.tools.setCurrentTool(s.tools.eraserTool);
    s.hold("Rectangle", 0.2);
    EXPECT_EQ(s.model->activeToolMenu(), std::optional<std::string>("Rectangle"));
    EXPECT_EQ(&s.tools.currentTool(), &s.tools.eraserTool);
    s.model->dismissToolMenu();
    EXPECT_FALSE(s.model->activeToolMenu());

    // Moving more than 10 points stops the long press.
    s.model->pressTool("Move", 0, 0);
    s.model->movePress(8, 6); // exactly 10: still a press
    // The distance from the press point is now the square root of 81 + 36, about 10.8. The step
    // before gave the square root of 64 + 36, which is 10.
    s.model->movePress(9, 6);
    // Well past 0.2 seconds, so a timer that was still waiting would have opened the Move flyout.
    s.h.mainQueue().advance(0.5);
    EXPECT_FALSE(s.model->activeToolMenu());
    // This release passes false, unlike the others here, and the eraser has to stay current.
    s.model->releasePress(false);
    EXPECT_EQ(&s.tools.currentTool(), &s.tools.eraserTool);

    // A long press on a button without a flyout opens nothing.
    s.tools.setCurrentTool(s.tools.textTool);
    s.model->pressTool("Eraser", 0, 0);
    s.h.mainQueue().advance(0.4);
    // Both kinds of menu are checked, since tool buttons and mode cells share the press handling
    // and releasePress.
    EXPECT_FALSE(s.model->activeToolMenu());
    EXPECT_FALSE(s.model->activeModeMenu());
    s.model->releasePress();

    // The model going first leaves no timer behind.
    s.model->pressTool("Move", 0, 0);
    // The press is still waiting when the model goes. A timer left in the queue would fire during
    // the advance below and run on a destroyed model.
    s.model.reset();
    s.h.mainQueue().advance(1);
}

TEST(ToolSidebarModel, TooltipsNameTheToolAndItsKey)
{
    Sidebar s;
    EXPECT_EQ(s.button("Pencil").tooltip, "Pencil (B)");
    EXPECT_EQ(s.button("Rectangle").tooltip, "Rectangle (U)");
    // The model already exists here, so the new tooltip shows that keys are looked up anew for
    // each list of buttons.
    std::erase_if(s.keys, [](const auto& k) { return k.first == "hand"; });
    EXPECT_EQ(s.button("Hand").tooltip, "Hand ()");
}

TEST(ToolSidebarModel, SymmetryCellAndMenu)
{
    Sidebar s;
    auto cell = s.cell("symmetry");
    EXPECT_EQ(cell.tooltip, "Symmetry Mode (Off)");
    EXPECT_EQ(cell.icon, "x.symmetry");
    EXPECT_FALSE(cell.active);
    EXPECT_TRUE(cell.hasSubMenu);

    // The first click turns on Horizontal, although no mode was chosen before.
    s.model->clickMode("symmetry");
    cell = s.cell("symmetry");
    EXPECT_EQ(cell.tooltip, "Symmetry Mode (Horizontal)");
    EXPECT_TRUE(cell.active);
    EXPECT_EQ(cell.fill, ToolSidebarModel::Fill::accent);
    EXPECT_TRUE(cell.border);

    // The menu's Diagonal: mode and last used 4, axes kept.
    SymmetryState placed = s.tools.symmetryState();
    // The axes and the flip get values that a reset would not leave, so the checks after the mode
    // change can tell kept from cleared.
    placed.axisX = 3;
    placed.axisY = 7;
    placed.diagonalFlipped = true;
    s.tools.symmetryState.set(placed);
    // Choosing a mode by name also turns symmetry on and records the mode as last used, which the
    // next click on the cell relies on.
    s.tools.setSymmetryMode("Diagonal");
    const SymmetryState& d = s.tools.symmetryState();
    EXPECT_EQ(d.mode.rawValue, 4);
    EXPECT_EQ(d.lastUsedMode.rawValue, 4);
    EXPECT_TRUE(d.enabled);
    EXPECT_EQ(d.axisX, 3);
    EXPECT_EQ(d.axisY, 7);
    EXPECT_TRUE(d.diagonalFlipped);
    EXPECT_EQ(s.cell("symmetry").icon, "diagonal.symmetry");
    EXPECT_EQ(s.cell("symmetry").tooltip, "Symmetry Mode (Diagonal)");

    // Off again: the icon of the last used mode, the mode kept.
    s.model->clickMode("symmetry");
    EXPECT_EQ(s.cell("symmetry").tooltip, "Symmetry Mode (Off)");
    EXPECT_EQ(s.tools.symmetryState().mode.rawValue, 4);

    // Enabled with an empty mode reads as off; a click only clears enabled,
    // the next one turns on the last used mode.
    SymmetryState odd;
    // Only enabled is set; the mode stays empty, as in a new state. The cell therefore needs both
    // a mode and the flag to count as active.
    odd.enabled = true;
    s.tools.symmetryState.set(odd);
    EXPECT_FALSE(s.cell("symmetry").active);
    EXPECT_EQ(s.cell("symmetry").tooltip, "Symmetry Mode (Off)");
    s.model->clickMode("symmetry");
    // Compares the whole state, so the first click may clear enabled but must not touch the mode,
    // the last used mode or the axes.
    SymmetryState expected = odd;
    expected.enabled = false;
    EXPECT_EQ(s.tools.symmetryState(), expected);
    s.model->clickMode("symmetry");
    // A new SymmetryState has 2 as its last used mode, and the second click takes it from there.
    EXPECT_EQ(s.tools.symmetryState().mode.rawValue, 2);
    EXPECT_TRUE(s.tools.symmetryState().enabled);

    // A long press opens the menu and toggles nothing.
    const SymmetryState before = s.tools.symmetryState();
    s.model->pressMode("symmetry", 0, 0);
    // Past the 0.2 second limit, so the menu opens while the button is still down; the release
    // that follows must not toggle as a click would.
    s.h.mainQueue().advance(0.3);
    s.model->releasePress();
    EXPECT_EQ(s.model->activeModeMenu(), std::optional<std::string>("symmetry"));
    EXPECT_EQ(s.tools.symmetryState(), before);
}

TEST(ToolSidebarModel, TilemapAndPlaceholderCells)
{
    Sidebar s;
    std::vector<std::string> keys;
    for (const auto& c : s.model->modeCells()) keys.push_back(c.key);
    // The order is that of the cells on screen, placeholders included.
    EXPECT_EQ(keys, (std::vector<std::string> {"dither.mode", "focus.mode", "isometry.mode", "symmetry", "tilemap"}));

    s.model->clickMode("tilemap");
    EXPECT_TRUE(s.tools.tilemapStampMode());
    EXPECT_TRUE(s.cell("tilemap").border);
    s.model->clickMode("tilemap");
    EXPECT_FALSE(s.tools.tilemapStampMode());

    // Hover fills the live cells only; placeholders never write.
    s.model->hoveredMode.set(std::string("tilemap"));
    EXPECT_EQ(s.cell("tilemap").fill, ToolSidebarModel::Fill::hover);
    EXPECT_FALSE(s.cell("tilemap").border);
    s.model->hoveredMode.set(std::string("dither.mode"));
    const auto dither = s.cell("dither.mode");
    EXPECT_EQ(dither.fill, ToolSidebarModel::Fill::clear);
    EXPECT_FALSE(dither.enabled);
    EXPECT_EQ(dither.tooltip, "Dither Mode (coming soon)");
    for (const char* key : {"dither.mode", "focus.mode", "isometry.mode"}) {
        // Tries both ways in, a click and then a press of 0.3 seconds, since a placeholder must
        // neither toggle its flag nor open a menu.
        s.model->clickMode(key);
        s.model->pressMode(key, 0, 0);
        s.h.mainQueue().advance(0.3);
        s.model->releasePress();
    }
    EXPECT_FALSE(s.tools.ditherMode() || s.tools.focusMode() || s.tools.isometryMode());
    EXPECT_FALSE(s.model->activeModeMenu());
    // A flag set anyway (a stored setting) still lights no placeholder.
    s.tools.focusMode.set(true);
    EXPECT_EQ(s.cell("focus.mode").fill, ToolSidebarModel::Fill::clear);
    EXPECT_FALSE(s.cell("focus.mode").active);
    EXPECT_FALSE(s.cell("focus.mode").border);
}

TEST(ToolSidebarModel, ResetAlternatesAndIsOneStep)
{
    const PixelColor black {0, 0, 0, 255}, white {255, 255, 255, 255};
    Sidebar s;
    // The stored flag starts out unset and reads as false. Each reset flips it first and then uses
    // the new value: true puts the light colour in front, false the dark one. So the first reset
    // gives white on black.
    s.model->resetColors();
    EXPECT_EQ(s.tools.foregroundColor(), white);
    EXPECT_EQ(s.tools.backgroundColor(), black);
    EXPECT_TRUE(s.defaults.boolean("colorResetState"));
    // A swap between resets does not change the next one.
    s.model->swapColors();
    EXPECT_EQ(s.tools.foregroundColor(), black);
    s.model->resetColors();
    EXPECT_EQ(s.tools.foregroundColor(), black);
    EXPECT_EQ(s.tools.backgroundColor(), white);
    EXPECT_FALSE(s.defaults.boolean("colorResetState"));
    // Each is one step of both colours; the last reset changed nothing.
    std::vector<std::string> steps;
    for (const auto& entry : s.h.history().entries()) steps.push_back(entry.actionName);
    // Three actions but two entries: the second reset flips the flag to false and asks for black
    // on white, the colours already set, so it records nothing.
    EXPECT_EQ(steps, (std::vector<std::string> {"Reset Colors", "Swap Colors"}));
    // Takes back the swap, the last recorded step, and both colours return together to those of
    // the first reset.
    s.h.history().undo();
    EXPECT_EQ(s.tools.foregroundColor(), white);
    EXPECT_EQ(s.tools.backgroundColor(), black);
}

TEST(ToolSidebarModel, ResetPairsFromThePalette)
{
    // The last one is the marker colour for an unused palette slot, which the search for the
    // darkest and lightest colour has to pass over.
    const PixelColor darkBlue {0, 0, 139, 255}, black {0, 0, 0, 255}, white {255, 255, 255, 255},
        lightGrey {211, 211, 211, 255}, clearBlack {0, 0, 0, 0}, empty = Palette::emptySlotColor;
    const auto palette = [](std::vector<PixelColor> colors) {
        Palette p;
        p.colors = std::move(colors);
        return std::optional<Palette>(p);
    };
    using Pair = std::pair<PixelColor, PixelColor>;
    // Each expected pair is foreground, then background, and light says which extreme comes first.
    // Black and white stand in when the mode is rgba, when there is no palette and when only empty
    // slots remain. With equally dark colours the first wins: clearBlack beats black and keeps its
    // alpha of 0. A single colour is both extremes at once.
    const struct {
        const char* what;
        bool light;
        ColorMode mode;
        std::optional<Palette> palette;
        Pair expected;
    } cases[] = {
        {"extremes, dark first", false, ColorMode::indexed, palette({darkBlue, black, white, lightGrey}), {black, white}},
        {"extremes, light first", true, ColorMode::indexed, palette({darkBlue, black, white, lightGrey}), {white, black}},
        {"grayscale too", false, ColorMode::grayscale, palette({lightGrey, darkBlue}), {darkBlue, lightGrey}},
        {"one colour", true, ColorMode::indexed, palette({darkBlue}), {darkBlue, darkBlue}},
        {"first of equals, alpha kept", false, ColorMode::indexed, palette({clearBlack, black, white}),
            {clearBlack, white}},
        {"empty slots skipped", false, ColorMode::indexed, palette({empty, lightGrey, empty, darkBlue}),
            {darkBlue, lightGrey}},
        {"only empty slots", true, ColorMode::indexed, palette({empty, empty}), {white, black}},
        {"no palette", false, ColorMode::indexed, std::nullopt, {black, white}},
        {"rgba ignores the palette", false, ColorMode::rgba, palette({darkBlue, lightGrey}), {black, white}},
    };
    for (const auto& c : cases) EXPECT_EQ(alternatingResetColors(c.light, c.mode, c.palette), c.expected) << c.what;

    // Through the model: the stored flag true turns false, so dark first.
    Sidebar s;
    // Starts from the other side than the test above: true flips to false, so the darkest colour,
    // black, goes to the foreground and white to the background. Dark blue and light grey lie
    // between them.
    s.defaults.set("colorResetState", true);
    s.mode = ColorMode::indexed;
    s.palette = palette({darkBlue, black, white, lightGrey});
    s.model->resetColors();
    EXPECT_EQ(s.tools.foregroundColor(), black);
    EXPECT_EQ(s.tools.backgroundColor(), white);
}

TEST(ToolSidebarModel, RevealOfTheColorPanel)
{
    Sidebar s;
    // Made after the model, which finds it anyway through the callback.
    s.engine = std::make_unique<DockingLayoutEngine>(s.h.mainQueue());
    // Not in the layout: shown now, revealed a tenth of a second later.
    s.model->revealColorPanel();
    EXPECT_EQ(s.showColorPanelCalls, 1);
    // The id is random, so the model cannot know it in advance and has to recognise the panel by
    // its other fields.
    const DockablePanel color {Uuid::random(), "Color", "paintpalette"};
    // The group arrives after the reveal was asked for, as it would when showing the panel takes a
    // moment. The delayed step has to search the layout again.
    s.engine->addGroup({Uuid::random(), {color, {Uuid::random(), "Palette"}}, 1, false}, DockingSide::right);
    // With the 0.02 below this makes 0.11 seconds, so the two advances lie on either side of the
    // tenth of a second.
    s.h.mainQueue().advance(0.09);
    EXPECT_FALSE(s.engine->highlightedPanelId());
    s.h.mainQueue().advance(0.02);
    EXPECT_EQ(s.engine->highlightedPanelId(), std::optional<Uuid>(color.id));
    // The Color panel is the first of the group's two, so the reveal also has to bring its tab to
    // the front, besides highlighting it.
    EXPECT_EQ(s.engine->groups(DockingSide::right)[0].selectedIndex, 0);

    // In the layout: at once, nothing shown.
    s.h.mainQueue().advance(2);
    s.model->revealColorPanel();
    // Still the one call from the first reveal, since a panel already in the layout is only
    // highlighted.
    EXPECT_EQ(s.showColorPanelCalls, 1);
    EXPECT_EQ(s.engine->highlightedPanelId(), std::optional<Uuid>(color.id));

    // The engine gone before the delay is over: nothing happens.
    s.engine->removeFloatingPanel(color.id);
    s.model->revealColorPanel();
    // Engine and model both go while the delayed step may still be waiting. A callback that held
    // on to either one would use freed memory in the advance below.
    s.engine.reset();
    s.model.reset();
    s.h.mainQueue().advance(1);
}

TEST(ToolSidebarModel, EveryImageItShowsIsInTheIconSet)
{
    Sidebar s;
    // A set, so an image shared by many rounds is looked up and reported once.
    std::set<std::string> names;
    const auto collect = [&] {
        for (const auto& b : s.model->toolButtons()) names.insert(b.icon);
        for (const auto& c : s.model->modeCells()) names.insert(c.icon);
    };
    // A group button's image follows the current tool, so each tool has to be current once for its
    // image to appear, such as the lasso's under Rectangle Select.
    for (Tool* t : s.tools.allTools()) {
        s.tools.setCurrentTool(*t);
        collect();
    }
    // The mode is a set of bits: 1, 2, 4 and 8 are the single ones, and 3, 12 and 15 are
    // combinations, such as 12 = 4 + 8. Combinations need an image as well.
    for (std::uint8_t raw : {1, 2, 3, 4, 8, 12, 15}) {
        SymmetryState state;
        state.mode = SymmetryMode {raw};
        state.enabled = true;
        s.tools.symmetryState.set(state);
        collect();
    }
    // Checked after everything is collected, and without stopping at the first failure, so one run
    // lists all missing images.
    for (const auto& name : names) EXPECT_TRUE(PanelIconImage::iconFile(name)) << name;
}

} // namespace
} // namespace ferno
