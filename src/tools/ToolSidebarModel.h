#pragma once

// What the tool sidebar beside the canvas shows and does, without a view:
// the thirteen tool buttons with their group flyouts, the five mode cells,
// the presses that tell a click from a long press, the alternating colour
// reset and the reveal of the colour panel. Everything it changes lives in
// the document's tool manager; it keeps only the view state (which flyout
// is open, what the pointer is over). Main thread only.

#include "base/ObservableValue.h"
#include "base/Scheduler.h"
#include "model/ColorMode.h"
#include "model/Palette.h"
#include "tools/Tool.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno {

class DefaultsStore;
class DockingLayoutEngine;
class ToolManager;

// The foreground and background a reset gives. lightForeground is the reset
// flag after its flip. In indexed and grayscale mode with a palette the pair
// is the palette's darkest and lightest colours (relative luminance, the
// first of equals wins, empty slots left out); otherwise opaque black and
// white.
std::pair<PixelColor, PixelColor> alternatingResetColors(
    bool lightForeground, ColorMode mode, const std::optional<Palette>& palette);

class ToolSidebarModel {
public:
    static constexpr double longPressSeconds = 0.2;
    static constexpr double longPressSlop = 10;
    static constexpr double colorPanelRevealDelay = 0.1;
    static constexpr const char* colorResetStateKey = "colorResetState";
    static constexpr const char* colorPanelTitle = "Color";
    static constexpr const char* symmetryKey = "symmetry";
    static constexpr const char* tilemapKey = "tilemap";

    struct Services {
        Scheduler* scheduler = nullptr;
        // Where the reset flag is kept (shared by every window); without
        // one the flag lives in this model.
        DefaultsStore* defaults = nullptr;
        ShortcutLookup shortcuts;
        std::function<ColorMode()> colorMode;
        std::function<std::optional<Palette>()> activePalette;
        // The document's docking engine while it lives, else nullptr.
        std::function<DockingLayoutEngine*()> dockingEngine;
        // Adds the colour panel to the window's layout.
        std::function<void()> showColorPanel;
    };

    enum class Fill { clear, accent, hover };

    struct ToolButton {
        Tool* tool = nullptr;
        std::string name;
        std::string icon; // an image name of the icon set
        bool customIcon = false; // drawn as a tinted template at 16 (20 for Fill and Magic Wand)
        bool selected = false;
        bool hasSubMenu = false;
        Fill fill = Fill::clear;
        std::string tooltip;
    };

    struct ModeCell {
        std::string key;
        std::string icon;
        bool enabled = false; // the placeholders never are
        bool active = false;
        bool hasSubMenu = false;
        Fill fill = Fill::clear;
        bool border = false;
        std::string tooltip;
    };

    ToolSidebarModel(ToolManager& tools, Services services);
    ~ToolSidebarModel();
    ToolSidebarModel(const ToolSidebarModel&) = delete;
    ToolSidebarModel& operator=(const ToolSidebarModel&) = delete;

    ToolManager& tools() const { return tools_; }

    // ---- Tool buttons ----------------------------------------------------------
    // The thirteen tools of the grid, two a row.
    std::vector<Tool*> sidebarTools() const;
    static bool hasSubMenu(std::string_view toolName);
    bool isToolGroupActive(const Tool& tool) const;
    // The image of the button: the shown tool of a group, else its own.
    std::string groupIconName(const Tool& tool) const;
    std::string tooltip(const Tool& tool) const;
    std::vector<ToolButton> toolButtons() const;
    // A click: the four group roots cycle through the key they share, the
    // others (Rectangle included) become current.
    void click(Tool& tool);

    // ---- Mode cells ------------------------------------------------------------
    // Dither, Focus, Isometry (placeholders), Symmetry, Tilemap.
    std::vector<ModeCell> modeCells() const;
    void clickMode(std::string_view key);

    // ---- Presses -----------------------------------------------------------------
    // A press on a tool button (by tool name) or a mode cell (by key). Held
    // longPressSeconds within longPressSlop points it opens the flyout of a
    // button that has one; released sooner it is a click. A press that
    // opened a flyout clicks nothing; one that moved too far only clicks
    // when released over its button.
    void pressTool(std::string_view toolName, double x, double y);
    void pressMode(std::string_view key, double x, double y);
    void movePress(double x, double y);
    void releasePress(bool overButton = true);
    void cancelPress();

    // ---- View state --------------------------------------------------------------
    ObservableValue<std::optional<std::string>> activeToolMenu;
    ObservableValue<std::optional<std::string>> activeModeMenu;
    ObservableValue<std::optional<std::string>> hoveredTool;
    ObservableValue<std::optional<std::string>> hoveredMode;
    void dismissToolMenu() { activeToolMenu.set(std::nullopt); }
    void dismissModeMenu() { activeModeMenu.set(std::nullopt); }

    // ---- Colour area -------------------------------------------------------------
    bool colorResetState() const;
    // Flips the reset flag and writes the pair it selects, in one action
    // that records no step (as the reset key does).
    void resetColors();
    void swapColors();
    // Brings the colour panel into view: at once when the layout holds it,
    // else adds it and reveals it a tenth of a second later.
    void revealColorPanel();

private:
    struct Press {
        std::string key;
        bool mode = false;
        double x = 0;
        double y = 0;
        bool moved = false;
        bool longPressed = false;
        std::optional<Scheduler::TaskId> timer;
    };
    void beginPress(std::string key, bool mode, double x, double y);
    void longPress();
    Tool* toolNamed(std::string_view name) const;

    ToolManager& tools_;
    Services services_;
    bool localResetState_ = false;
    std::optional<Press> press_;
};

} // namespace ferno
