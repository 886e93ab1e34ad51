/*
 * Builds the tool strip's buttons and mode cells from the tool manager's current state and turns
 * pointer presses back into changes to it. A press starts a timer; either the timer fires first
 * and may open a flyout, or the release leads to click or clickMode. Button icons and clicks both
 * depend on the manager's remembered tool for each group, so a button shows what a click would
 * normally bring back. Color resets and the panel reveal go through optional services, each with a
 * fallback or a quiet no-op when it is not set.
 */
#include "tools/ToolSidebarModel.h"

#include "docking/DockingLayoutEngine.h"
#include "settings/DefaultsStore.h"
#include "tools/ToolManager.h"

#include <cmath>

namespace ferno {

namespace {

// The weights add up to 1, so the result runs from 0 for black to 1 for white; pure green gives
// 0.7152 and pure blue 0.0722. Alpha plays no part.
double luminance(const PixelColor& c)
{
    return 0.2126 * (c.r / 255.0) + 0.7152 * (c.g / 255.0) + 0.0722 * (c.b / 255.0);
}

constexpr PixelColor opaqueBlack {0, 0, 0, 255};
constexpr PixelColor opaqueWhite {255, 255, 255, 255};

} // namespace

std::pair<PixelColor, PixelColor> alternatingResetColors(
    bool lightForeground, ColorMode mode, const std::optional<Palette>& palette)
{
    if ((mode == ColorMode::indexed || mode == ColorMode::grayscale) && palette) {
        std::optional<PixelColor> darkest;
        std::optional<PixelColor> lightest;
        for (const PixelColor& c : palette->colors) {
            if (c == Palette::emptySlotColor) continue;
            // Strict comparisons keep the first of equally dark or light colors. A palette with a
            // single usable color yields that color for both foreground and background.
            if (!darkest || luminance(c) < luminance(*darkest)) darkest = c;
            if (!lightest || luminance(c) > luminance(*lightest)) lightest = c;
        }
        // Both stay unset when the palette is empty or holds only empty slots; the black and white
        // pair below then applies.
        if (darkest && lightest)
            return lightForeground ? std::pair {*lightest, *darkest} : std::pair {*darkest, *lightest};
    }
    return lightForeground ? std::pair {opaqueWhite, opaqueBlack} : std::pair {opaqueBlack, opaqueWhite};
}

ToolSidebarModel::ToolSidebarModel(ToolManager& tools, Services services)
    : tools_(tools)
    , services_(std::move(services))
{
}

// The long press task captures this, so a pending one has to be cancelled before the model goes
// away.
ToolSidebarModel::~ToolSidebarModel() { cancelPress(); }

// ---- Tool buttons ------------------------------------------------------------------

std::vector<Tool*> ToolSidebarModel::sidebarTools() const
{
    // The order here is the order of the buttons. toolNamed searches the same list, so a press can
    // only reach a tool that is in it.
    ToolManager& t = tools_;
    return {&t.moveTool, &t.rectangleSelectTool, &t.magicWandTool, &t.pencilTool, &t.eraserTool, &t.eyedropperTool,
        &t.fillTool, &t.gradientTool, &t.textTool, &t.lineTool, &t.rectangleTool, &t.handTool, &t.zoomTool};
}

bool ToolSidebarModel::hasSubMenu(std::string_view name)
{
    // Matches display names because a press stores its button's name as its key. These are the
    // same five tools that have a group in isToolGroupActive, and the two lists must stay in step.
    return name == "Rectangle Select" || name == "Rectangle" || name == "Pencil" || name == "Move"
        || name == "Eyedropper";
}

bool ToolSidebarModel::isToolGroupActive(const Tool& tool) const
{
    // Group members are compared by address. A tool without a group falls through to the name
    // comparison at the end.
    const Tool* current = &tools_.currentTool();
    const ToolManager& t = tools_;
    const auto among = [current](std::initializer_list<const Tool*> group) {
        for (const Tool* member : group)
            if (member == current) return true;
        return false;
    };
    if (&tool == &t.moveTool) return among({&t.moveTool, &t.transformTool, &t.sliceTool});
    if (&tool == &t.rectangleSelectTool)
        return among({&t.rectangleSelectTool, &t.ellipticalSelectTool, &t.polygonalSelectTool, &t.lassoSelectTool,
            &t.pencilSelectTool});
    if (&tool == &t.pencilTool) return among({&t.pencilTool, &t.brushTool});
    if (&tool == &t.eyedropperTool) return among({&t.eyedropperTool, &t.swatchTool});
    // The shape button lights for the ellipse too: the strip always shows
    // which button the current tool is under.
    if (&tool == &t.rectangleTool) return among({&t.rectangleTool, &t.ellipseTool});
    return current->name() == tool.name();
}

std::string ToolSidebarModel::groupIconName(const Tool& tool) const
{
    const ToolManager& t = tools_;
    // While the group holds the current tool, that tool is shown, otherwise the remembered one. A
    // null remembered tool matches no member, so each branch below ends at the group root's icon.
    const auto shown = [&](const ObservableValue<Tool*, NotifyOn::everyWrite>& remembered) -> const Tool* {
        return isToolGroupActive(tool) ? &t.currentTool() : remembered();
    };
    if (&tool == &t.moveTool) {
        const Tool* s = shown(t.rememberedMoveTool);
        if (s == &t.transformTool) return t.transformTool.iconName();
        if (s == &t.sliceTool) return t.sliceTool.effectiveIconName();
        return t.moveTool.iconName();
    }
    if (&tool == &t.rectangleSelectTool) {
        const Tool* s = shown(t.rememberedSelectionTool);
        for (const Tool* member :
            {static_cast<const Tool*>(&t.ellipticalSelectTool), static_cast<const Tool*>(&t.polygonalSelectTool),
                static_cast<const Tool*>(&t.lassoSelectTool), static_cast<const Tool*>(&t.pencilSelectTool)})
            if (s == member) return member->iconName();
        return t.rectangleSelectTool.iconName();
    }
    if (&tool == &t.pencilTool)
        return shown(t.rememberedDrawingTool) == &t.brushTool ? t.brushTool.iconName() : t.pencilTool.iconName();
    if (&tool == &t.eyedropperTool)
        return shown(t.rememberedEyedropperTool) == &t.swatchTool ? t.swatchTool.iconName()
                                                                   : t.eyedropperTool.iconName();
    if (&tool == &t.rectangleTool)
        return shown(t.rememberedShapeTool) == &t.ellipseTool ? t.ellipseTool.iconName() : t.rectangleTool.iconName();
    return tool.effectiveIconName();
}

std::string ToolSidebarModel::tooltip(const Tool& tool) const
{
    return tool.name() + " (" + tool.shortcutText(services_.shortcuts) + ")";
}

std::vector<ToolSidebarModel::ToolButton> ToolSidebarModel::toolButtons() const
{
    std::vector<ToolButton> buttons;
    for (Tool* tool : sidebarTools()) {
        ToolButton b;
        b.tool = tool;
        b.name = tool->name();
        b.icon = groupIconName(*tool);
        // Only the move group's slice image is an image of the editor's own
        // among the group images; a tool's own custom image is one too.
        b.customIcon = (tool->customIconAsset() && b.icon == *tool->customIconAsset())
            || b.icon == tools_.sliceTool.effectiveIconName();
        b.selected = isToolGroupActive(*tool);
        b.hasSubMenu = hasSubMenu(b.name);
        // Selection wins over hover: the pointer over a selected button leaves it in the accent
        // fill.
        b.fill = b.selected ? Fill::accent : hoveredTool() == b.name ? Fill::hover : Fill::clear;
        b.tooltip = tooltip(*tool);
        buttons.push_back(std::move(b));
    }
    return buttons;
}

namespace {

// Whether the current tool's command and `command` are bound to one key.
bool sharesKeyWithCurrent(ToolManager& t, std::string_view command)
{
    // A command without a binding never counts as shared. When the current tool's own command is
    // the one asked about, a binding alone is enough to return true.
    if (!t.shortcutBindings) return false;
    const auto bindings = t.shortcutBindings();
    // The result points into bindings, which therefore has to stay alive until both combos are
    // compared.
    const auto comboOf = [&](std::string_view name) -> const std::string* {
        for (const auto& [bound, combo] : bindings)
            if (bound == name) return &combo;
        return nullptr;
    };
    const std::string* own = comboOf(command);
    const std::string* current = comboOf(rawValue(t.currentTool().command()));
    return own && current && *own == *current;
}

} // namespace

void ToolSidebarModel::click(Tool& tool)
{
    ToolManager& t = tools_;
    // A group's button brings back the member of its family used last,
    // unless the current tool is on the button tool's key: then it steps
    // among that key's tools as the key does.
    const auto family = [&](std::string_view command, Tool* remembered, Tool& fallback, bool keepCurrent) {
        // The shared key is tested first, so cycling also happens when keepCurrent is set.
        // keepCurrent matters only without a shared key: with Transform current, a click on Move
        // then leaves Transform in place instead of setting the remembered tool.
        if (sharesKeyWithCurrent(t, command))
            t.cycleToolForShortcut(command);
        else if (!keepCurrent)
            t.setCurrentTool(remembered ? *remembered : fallback);
    };
    const Tool* current = &t.currentTool();
    if (&tool == &t.rectangleSelectTool)
        family("rectangleSelect", t.rememberedSelectionTool(), t.rectangleSelectTool, false);
    else if (&tool == &t.pencilTool)
        family("pencil", t.rememberedDrawingTool(), t.pencilTool, false);
    else if (&tool == &t.moveTool)
        // Within the move family the button keeps the tool.
        family("move", t.rememberedMoveTool(), t.moveTool,
            current == &t.moveTool || current == &t.transformTool || current == &t.sliceTool);
    else if (&tool == &t.eyedropperTool)
        family("eyedropper", t.rememberedEyedropperTool(), t.eyedropperTool, false);
    else if (&tool == &t.rectangleTool)
        family("rectangle", t.rememberedShapeTool(), t.rectangleTool, false);
    else
        t.setCurrentTool(tool);
}

Tool* ToolSidebarModel::toolNamed(std::string_view name) const
{
    for (Tool* tool : sidebarTools())
        if (tool->name() == name) return tool;
    return nullptr;
}

// ---- Mode cells ----------------------------------------------------------------------

std::vector<ToolSidebarModel::ModeCell> ToolSidebarModel::modeCells() const
{
    std::vector<ModeCell> cells;
    // Not there yet: these cells never show as on, whatever their flags say.
    const auto placeholder = [&](const char* key, const char* title) {
        // enabled, active and fill keep their defaults, and clickMode ignores these keys, so a
        // click on a placeholder changes nothing.
        ModeCell c;
        c.key = key;
        c.icon = key;
        c.tooltip = std::string(title) + " (coming soon)";
        cells.push_back(std::move(c));
    };
    placeholder("dither.mode", "Dither Mode");
    placeholder("focus.mode", "Focus Mode");
    placeholder("isometry.mode", "Isometry Mode");

    const SymmetryState& s = tools_.symmetryState();
    ModeCell symmetry;
    symmetry.key = symmetryKey;
    symmetry.enabled = true;
    symmetry.active = s.isActive();
    // While symmetry is off, the cell shows the icon of the last used mode, though its tooltip
    // says "Off".
    symmetry.icon = std::string(symmetry.active ? s.mode.iconName() : s.lastUsedMode.iconName());
    symmetry.hasSubMenu = true;
    symmetry.tooltip
        = "Symmetry Mode (" + std::string(symmetry.active ? s.mode.displayName() : std::string_view("Off")) + ")";
    ModeCell tilemap;
    tilemap.key = tilemapKey;
    tilemap.enabled = true;
    tilemap.active = tools_.tilemapStampMode();
    tilemap.icon = "square.grid.2x2.fill";
    tilemap.tooltip = "Tilemap Mode";
    for (ModeCell* c : {&symmetry, &tilemap}) {
        c->fill = c->active ? Fill::accent : hoveredMode() == c->key ? Fill::hover : Fill::clear;
        c->border = c->active;
        cells.push_back(std::move(*c));
    }
    return cells;
}

void ToolSidebarModel::clickMode(std::string_view key)
{
    if (key == symmetryKey) {
        // Works on a copy, so every change needs a set to take effect. Switching off leaves the
        // mode as it is; the last used mode is filled in only when switching on finds the mode
        // empty, and that takes a second write.
        SymmetryState s = tools_.symmetryState();
        s.enabled = !s.enabled;
        tools_.symmetryState.set(s);
        if (s.enabled && s.mode.isEmpty()) {
            s.mode = s.lastUsedMode;
            tools_.symmetryState.set(s);
        }
    } else if (key == tilemapKey) {
        tools_.tilemapStampMode.set(!tools_.tilemapStampMode());
    }
}

// ---- Presses ---------------------------------------------------------------------------

void ToolSidebarModel::pressTool(std::string_view toolName, double x, double y)
{
    beginPress(std::string(toolName), false, x, y);
}

void ToolSidebarModel::pressMode(std::string_view key, double x, double y) { beginPress(std::string(key), true, x, y); }

void ToolSidebarModel::beginPress(std::string key, bool mode, double x, double y)
{
    // Only one press exists at a time; a new one drops the old one and its timer without a click.
    cancelPress();
    press_ = Press {std::move(key), mode, x, y, false, false, std::nullopt};
    // The press is stored before the timer is requested, since the task id is kept inside it.
    // Without a scheduler no press becomes long and each release over the button is a click.
    if (services_.scheduler) press_->timer = services_.scheduler->after(longPressSeconds, [this] { longPress(); });
}

void ToolSidebarModel::movePress(double x, double y)
{
    if (!press_ || press_->moved || press_->longPressed) return;
    // The distance is measured from the starting point in a straight line: a move of (6, 8) is
    // exactly 10 and still counts as held, while (8, 8) is about 11.3 and ends the long press.
    // Coming back does not restart it.
    if (std::hypot(x - press_->x, y - press_->y) <= longPressSlop) return;
    press_->moved = true;
    if (press_->timer && services_.scheduler) services_.scheduler->cancel(*press_->timer);
    press_->timer.reset();
}

void ToolSidebarModel::longPress()
{
    if (!press_) return;
    // The task has just run, so its id is dropped and a later release or cancel does not try to
    // cancel it.
    press_->timer.reset();
    press_->longPressed = true;
    if (press_->mode) {
        // Symmetry is the only mode cell with a flyout. Holding another one still sets
        // longPressed, which releasePress takes into account.
        if (press_->key == symmetryKey) activeModeMenu.set(press_->key);
    } else if (hasSubMenu(press_->key)) {
        activeToolMenu.set(press_->key);
    }
}

void ToolSidebarModel::releasePress(bool overButton)
{
    if (!press_) return;
    // The press is taken out and cleared before any click runs, so code reached from the click
    // finds no press in progress. The reset is needed because moving from an optional's value
    // leaves the optional engaged.
    Press press = std::move(*press_);
    press_.reset();
    if (press.timer && services_.scheduler) services_.scheduler->cancel(*press.timer);
    // A held press that opened a flyout is not also a click; on a button
    // without a flyout holding changes nothing and the release still clicks.
    const bool openedMenu
        = press.longPressed && (press.mode ? press.key == symmetryKey : hasSubMenu(press.key));
    if (openedMenu || !overButton) return;
    if (press.mode) {
        // A tool name that is not in the strip gives a null pointer below, and the release then
        // does nothing.
        clickMode(press.key);
    } else if (Tool* tool = toolNamed(press.key)) {
        click(*tool);
    }
}

void ToolSidebarModel::cancelPress()
{
    if (!press_) return;
    if (press_->timer && services_.scheduler) services_.scheduler->cancel(*press_->timer);
    press_.reset();
}

// ---- Colour area -------------------------------------------------------------------------

bool ToolSidebarModel::colorResetState() const
{
    return services_.defaults ? services_.defaults->boolean(colorResetStateKey) : localResetState_;
}

void ToolSidebarModel::resetColors()
{
    // The flag is flipped and stored before the colors are chosen. Starting from false in rgba
    // mode, the first reset gives a white foreground on black, the second black on white.
    const bool flag = !colorResetState();
    if (services_.defaults)
        services_.defaults->set(colorResetStateKey, flag);
    else
        localResetState_ = flag;
    // Without a color mode service the mode counts as rgba, which leaves any palette unused.
    const ColorMode mode = services_.colorMode ? services_.colorMode() : ColorMode::rgba;
    const std::optional<Palette> palette = services_.activePalette ? services_.activePalette() : std::nullopt;
    const auto [foreground, background] = alternatingResetColors(flag, mode, palette);
    tools_.resetColors(foreground, background);
}

void ToolSidebarModel::swapColors() { tools_.swapForegroundBackground(); }

void ToolSidebarModel::revealColorPanel()
{
    // A missing service and a null engine are treated alike: both lead to adding the panel.
    DockingLayoutEngine* engine = services_.dockingEngine ? services_.dockingEngine() : nullptr;
    if (engine && engine->findPanel(colorPanelTitle)) {
        engine->revealPanel(colorPanelTitle);
        return;
    }
    if (services_.showColorPanel) services_.showColorPanel();
    // Without a scheduler or an engine lookup the panel is still added above, but no reveal
    // follows.
    if (!services_.scheduler || !services_.dockingEngine) return;
    // The engine is looked up again when the delay is over: the document
    // may be gone by then, and this model with it.
    services_.scheduler->after(colorPanelRevealDelay, [find = services_.dockingEngine] {
        // The task captures a copy of the lookup function and not this, so it can run after the
        // model is destroyed. Its id is not kept, so cancelPress does not stop it.
        if (DockingLayoutEngine* later = find()) later->revealPanel(colorPanelTitle);
    });
}

} // namespace ferno
