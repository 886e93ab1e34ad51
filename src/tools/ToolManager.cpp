/*
 * Holds the tools and the settings they share, and decides which tool is current. The switches
 * made here run through setCurrentTool, which lands the old tool's work, resets it and remembers
 * the new tool for its family; the shortcut, cycling and temporary-tool methods mainly choose what
 * to pass to it. Colour, tile and library callbacks reach the manager through a weak handle that
 * is emptied on destruction. An open transform or floating move can also be committed without a
 * switch, through landPendingEdits.
 */
#include "tools/ToolManager.h"

#include "history/HistoryManager.h"
#include "model/TileCellFlags.h"
#include "settings/AppSettings.h"
#include "tools/TextToolBridge.h"
#include "tools/TilemapStamp.h"

#include <algorithm>

namespace ferno {

ToolManager::ToolManager()
    : ToolManager(Services {})
{
}

namespace {

// An explicit store wins, then the store of the given settings, then that of the shared settings.
DefaultsStore& libraryDefaults(const ToolManager::Services& services)
{
    if (services.defaults) return *services.defaults;
    return (services.settings ? *services.settings : AppSettings::shared()).store();
}

// Libraries passed in are shared as they are. Otherwise new ones are built by moving the brush,
// gradient and dither sources out of services, so those fields must not be read again afterwards;
// the constructor goes on to use only the settings and the scheduler.
std::shared_ptr<PresetLibraries> librariesOf(ToolManager::Services& services)
{
    if (services.libraries) return services.libraries;
    PresetLibraries::Options options;
    options.builtInBrushes = std::move(services.builtInBrushes);
    options.brushFolder = std::move(services.brushFolder);
    options.gradientFolder = std::move(services.gradientFolder);
    options.ditherFolder = std::move(services.ditherFolder);
    options.defaults = &libraryDefaults(services);
    options.trash = services.trash;
    return std::make_shared<PresetLibraries>(std::move(options));
}

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list. So
// libraries_ has to be declared before the three preset managers that are taken from it, and
// settings_ before the two colours, because defaultColor reads it.
ToolManager::ToolManager(Services services)
    : libraries_(librariesOf(services))
    , brushManager(libraries_->brushes)
    , gradientManager(libraries_->gradients)
    , ditherManager(libraries_->dithers)
    , settings_(services.settings ? services.settings : &AppSettings::shared())
    , scheduler_(services.scheduler)
    , self_(std::make_shared<ToolManager*>(this))
    , foregroundColor_(defaultColor(true))
    , backgroundColor_(defaultColor(false))
{
    textTool.setServices(TextTool::Services {scheduler_});
    loadTempBrushSlots();
    // A slot stored from a preset of the folder can only be mended once the
    // folder has been read.
    if (!libraries_->isFilled()) {
        const Weak weakSelf = self_;
        librariesFilled_ = ScopedConnection(libraries_->filled, libraries_->filled.connect([weakSelf] {
            if (ToolManager* m = lock(weakSelf)) m->loadTempBrushSlots();
        }));
    }
    installMirrors();
    // The initial values of the settings that tools keep a copy of.
    pixelSize.set(pixelSize());
    brushSize.set(brushSize());
    brushOpacity.set(brushOpacity());
    eraserSize.set(eraserSize());
    eraserOpacity.set(eraserOpacity());
    fillTolerance.set(fillTolerance());
    wandTolerance.set(wandTolerance());
    wandContiguous.set(wandContiguous());
    magicWandTool.sampleMode = wandSampleMode();
    fillTool.colorTarget = fillColorTarget();
    fillTool.fillAllLayers = fillAllLayers();
    moveTool.autoSelect = moveAutoSelect();
    moveTool.autoSelectTarget = moveAutoSelectTarget();
    magicWandTool.selectedLayers = [this] { return selectedLayerIndices(); };
    rectangleCornerRadius.set(rectangleCornerRadius());
    gradientDithering.set(gradientDithering());
    installCallbacks();
    swatchTool.sampleSize = swatchSampleSize(swatchAreaSize());
    swatchTool.sampleMode = swatchSampleMode();
    swatchTool.tolerance = swatchTolerance();
    const Weak weak = self_;
    swatchTool.onColorsSampled = [weak](SwatchClickMode mode, std::vector<PixelColor> colors) {
        if (ToolManager* m = lock(weak)) m->sampledSwatches(mode, colors);
    };
    gradientTool.customPattern.set(ditherManager.activeCustomPattern());
    followDitherPattern();
    TextToolBridge::shared().toolManager = self_;
}

// Emptying the handle comes first, so a callback that fires during the rest of the teardown finds
// no manager.
ToolManager::~ToolManager()
{
    *self_ = nullptr;
    // The libraries may be shared and live on, so the handler is taken off explicitly. The
    // connection is empty while a posted copy of the pattern is still waiting.
    if (ditherConnection_) ditherManager.activeCustomPattern.changed.disconnect(*ditherConnection_);
}

// Gives null in two cases: the cell behind the handle is gone, or something still holds the cell
// but the destructor has nulled the pointer in it. Callers therefore test only the result.
ToolManager* ToolManager::lock(const Weak& weak)
{
    const auto strong = weak.lock();
    return strong ? *strong : nullptr;
}

// A stored text that is no valid colour falls back to opaque red for the foreground and opaque
// white for the background.
PixelColor ToolManager::defaultColor(bool foreground) const
{
    const std::string& hex
        = foreground ? settings_->defaultForegroundColorHex() : settings_->defaultBackgroundColorHex();
    return PixelColor::fromHex(hex).value_or(
        foreground ? PixelColor {255, 0, 0, 255} : PixelColor {255, 255, 255, 255});
}

void ToolManager::installCallbacks()
{
    const Weak weak = self_;
    moveTool.snapEnabled = [weak] {
        const ToolManager* m = lock(weak);
        return m ? m->moveSnapToEdges() : false;
    };
    moveTool.snapThreshold = [weak] {
        const ToolManager* m = lock(weak);
        return m ? m->moveSnapThreshold() : 4;
    };
    eyedropperTool.settings = settings_;
    eyedropperTool.onColorPicked = [weak](PixelColor c) {
        ToolManager* m = lock(weak);
        if (!m) return;
        // A panel that asked for a colour gets it alone, and the drawing colours stay as they are.
        // Without such a callback the pick goes to whichever colour is being edited.
        if (m->eyedropperColorOverride)
            m->eyedropperColorOverride(c);
        else if (m->isEditingBackground())
            m->setBackgroundColor(c);
        else
            m->setForegroundColor(c);
        m->endPanelColorPick();
    };
    eyedropperTool.onBackgroundColorPicked = [weak](PixelColor c) {
        ToolManager* m = lock(weak);
        if (!m) return;
        if (m->eyedropperColorOverride)
            m->eyedropperColorOverride(c);
        else
            m->setBackgroundColor(c);
        m->endPanelColorPick();
    };
    eyedropperTool.onTilePicked = [weak](std::uint32_t value, Uuid tileset) {
        if (ToolManager* m = lock(weak)) m->pickedTile(value, tileset);
    };
    transformTool.onTransformChanged = [weak] {
        ToolManager* m = lock(weak);
        if (!m) return;
        // The counter only has to differ from its last value, so that watchers notice a change
        // made inside the tool.
        m->transformRevision.set(m->transformRevision() + 1);
        if (m->scheduler_) m->lastTransformRevisionTime = m->scheduler_->clock().now();
    };
    transformTool.scheduler = scheduler_;
    transformTool.onActiveChanged = [weak](bool active) {
        if (ToolManager* m = lock(weak)) m->isTransformActive.set(active);
    };
}

// The low 29 bits are the tile number and the top three the flips: 0x20000005 selects tile 5
// flipped in X. The flags are therefore taken from the whole value, not from the masked one.
// Number 0 leaves the selected tile, tileset and flags alone, but still ends the pick.
void ToolManager::pickedTile(std::uint32_t value, const Uuid& tilesetID)
{
    if ((value & 0x1FFFFFFFu) != 0) {
        selectedTileID.set(value & 0x1FFFFFFFu);
        selectedTilesetID.set(tilesetID);
        tilemapStamp::setFlags(*this, value);
    }
    endPanelColorPick();
}

void ToolManager::followDitherPattern()
{
    // One copy per burst of changes: the first change after arming posts a
    // task, which copies the latest pattern and arms again.
    const Weak weak = self_;
    ditherConnection_ = ditherManager.activeCustomPattern.changed.connect([weak] {
        ToolManager* m = lock(weak);
        if (!m) return;
        // With nothing to post to, each change is copied at once and the connection stays in
        // place.
        if (!m->scheduler_) {
            m->gradientTool.customPattern.set(m->ditherManager.activeCustomPattern());
            return;
        }
        m->ditherManager.activeCustomPattern.changed.disconnect(*m->ditherConnection_);
        m->ditherConnection_.reset();
        m->scheduler_->post([weak] {
            // The manager may have been destroyed between posting and running.
            ToolManager* again = lock(weak);
            if (!again) return;
            // The pattern is read when the task runs, not when it was posted, so changes made
            // while disconnected are included. Arming again comes last.
            again->gradientTool.customPattern.set(again->ditherManager.activeCustomPattern());
            again->followDitherPattern();
        });
    });
}

// ---- Registry and switching -------------------------------------------------

std::array<Tool*, 22> ToolManager::allTools()
{
    // The order must match the ToolCommand enumeration, since tool() uses the command's value as
    // an index: move has value 5 and finds moveTool at position 5. A new command needs its tool at
    // the same place here and a larger array size.
    return {&pencilTool, &brushTool, &eraserTool, &fillTool, &eyedropperTool, &moveTool, &transformTool, &sliceTool,
        &textTool, &rectangleSelectTool, &ellipticalSelectTool, &pencilSelectTool, &polygonalSelectTool,
        &lassoSelectTool, &magicWandTool, &lineTool, &rectangleTool, &ellipseTool, &gradientTool, &handTool,
        &zoomTool, &swatchTool};
}

Tool* ToolManager::tool(ToolCommand command)
{
    return allTools()[std::size_t(command)];
}

Tool* ToolManager::tool(std::string_view command)
{
    const auto c = toolCommandFromRawValue(command);
    return c ? tool(*c) : nullptr;
}

// The context comes from a callback that runs code outside this class and can change a tool's
// state. That is why callers test isActive() a second time after obtaining it.
std::optional<ToolContext> ToolManager::obtainContext()
{
    return makeToolContext ? makeToolContext() : std::nullopt;
}

// Families remember the member used last, and differ from the groups of toolGroups(): the line
// tool cycles with the shapes but belongs to no family, while the eyedropper and swatch tools form
// a family but no group. Tools outside a family give null.
ObservableValue<Tool*, NotifyOn::everyWrite>* ToolManager::familyOf(const Tool* t)
{
    if (t == &rectangleSelectTool || t == &ellipticalSelectTool || t == &pencilSelectTool
        || t == &polygonalSelectTool || t == &lassoSelectTool)
        return &rememberedSelectionTool;
    if (t == &pencilTool || t == &brushTool) return &rememberedDrawingTool;
    if (t == &moveTool || t == &transformTool || t == &sliceTool) return &rememberedMoveTool;
    if (t == &eyedropperTool || t == &swatchTool) return &rememberedEyedropperTool;
    if (t == &rectangleTool || t == &ellipseTool) return &rememberedShapeTool;
    return nullptr;
}

// Families are told apart by address. The shape family is not tested for, so anything else passed
// in would also give the rectangle tool.
Tool& ToolManager::familyRoot(const ObservableValue<Tool*, NotifyOn::everyWrite>& family)
{
    if (&family == &rememberedSelectionTool) return rectangleSelectTool;
    if (&family == &rememberedDrawingTool) return pencilTool;
    if (&family == &rememberedMoveTool) return moveTool;
    if (&family == &rememberedEyedropperTool) return eyedropperTool;
    return rectangleTool;
}

// The order matters: pending work is landed while the old tool is still current, then the old tool
// is reset, then the new one is published and, for the transform, started. Passing the current
// tool again is not a no-op. It is not deactivated, but it is reset unless it is the polygon tool,
// and a running transform is committed and a new one begun where a context can be made.
void ToolManager::setCurrentTool(Tool& t)
{
    Tool& old = currentTool();
    if (!isActivatingTemporaryTool_) {
        // Any switch ends a panel's pick, its colour callback too: a later
        // pick of the user's own must not reach a panel that gave up.
        temporaryToolReturn.set(nullptr);
        isPickingColorFromPanel.set(false);
        eyedropperColorOverride = nullptr;
    }
    // The commit precedes deactivate, so the transform's result is handed over before the tool is
    // told to stop. The lambda refers to local variables, so keepLanded has to run it before
    // returning and must not store it.
    const auto land = [&] {
        if (&old == &transformTool && transformTool.isActive())
            if (const auto context = obtainContext(); context && transformTool.isActive())
                transformTool.commitTransform(*context);
        if (&t != &old)
            if (const auto context = obtainContext()) old.deactivate(*context);
    };
    if (keepLanded)
        keepLanded(land);
    else
        land();
    // An open polygon is cancelled before the transform begins, whichever tool was current,
    // because the polygon can outlast a switch away from its tool.
    if (&t == &transformTool && polygonalSelectTool.isActive)
        if (const auto context = obtainContext(); context && polygonalSelectTool.isActive)
            polygonalSelectTool.cancelPolygon(*context);
    // A polygon left unfinished survives a switch (unless to the transform).
    if (&old != &polygonalSelectTool) old.reset();
    if (&old == &gradientTool) gradientTool.selectedColorIndex.set(std::nullopt);
    // Set before the current tool is, so code reacting to the switch already finds the new tool
    // remembered.
    if (auto* family = familyOf(&t)) family->set(&t);
    currentTool_.set(&t);
    // Begins only after the tool has become current, because commitActiveTransform ignores a
    // transform whose tool is not.
    if (&t == &transformTool && !transformTool.isActive())
        if (const auto context = obtainContext(); context && !transformTool.isActive())
            transformTool.beginTransform(*context);
}

// The flag makes setCurrentTool keep the panel's pick state and colour callback, which an ordinary
// switch clears. The previous tool has to be read before the switch; with the pencil current and
// the eyedropper passed in, the pencil becomes the tool to return to.
void ToolManager::activateTemporaryTool(Tool& t)
{
    Tool* previous = &currentTool();
    isActivatingTemporaryTool_ = true;
    setCurrentTool(t);
    isActivatingTemporaryTool_ = false;
    temporaryToolReturn.set(previous);
}

void ToolManager::commitActiveTransform(bool keepIfRefused)
{
    if (&currentTool() != &transformTool || !transformTool.isActive()) return;
    if (const auto context = obtainContext(); context && transformTool.isActive())
        transformTool.commitTransform(*context, keepIfRefused);
}

void ToolManager::landPendingEdits(bool keepIfRefused)
{
    // Making the tool context, or the commit itself, may read the document
    // through a command frame: that lands nothing more.
    if (isLanding_) return;
    isLanding_ = true;
    // Clears the flag on every way out, an exception included; a flag left set would turn all
    // later calls into no-ops.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done {isLanding_};
    commitActiveTransform(keepIfRefused);
    // Unlike the transform, a floating move is committed whichever tool is current.
    if (moveTool.isFloating()) moveTool.commitFloatingMove(historyManager, activeLayerIndex(), false, {}, {});
}

// Builds the whole new list first and publishes it with a single write, so watchers see no
// intermediate state.
void ToolManager::sampledSwatches(SwatchClickMode mode, const std::vector<PixelColor>& colors)
{
    std::vector<PixelColor> list;
    switch (mode) {
    case SwatchClickMode::reset:
        // Takes the first 16 samples in order; an empty sample empties the list.
        list.assign(colors.begin(), colors.begin() + std::ptrdiff_t(std::min<std::size_t>(colors.size(), 16)));
        break;
    case SwatchClickMode::add:
        list = swatchColors();
        for (const PixelColor& c : colors) {
            // Alpha is left out of the comparison, so a listed colour is not added again at
            // another opacity. The list grows to at most 16: with 15 entries and three new colours
            // only the first is added.
            const bool listed = std::any_of(
                list.begin(), list.end(), [&](const PixelColor& l) { return l.r == c.r && l.g == c.g && l.b == c.b; });
            if (listed) continue;
            if (list.size() >= 16) break;
            list.push_back(c);
        }
        break;
    case SwatchClickMode::remove:
        for (const PixelColor& l : swatchColors())
            if (std::find(colors.begin(), colors.end(), l) == colors.end()) list.push_back(l);
        break;
    }
    swatchColors.set(std::move(list));
}

// ---- Groups and cycling -------------------------------------------------------

std::vector<std::vector<Tool*>> ToolManager::toolGroups()
{
    return {
        {&rectangleSelectTool, &ellipticalSelectTool, &pencilSelectTool, &polygonalSelectTool, &lassoSelectTool},
        {&pencilTool, &brushTool},
        {&lineTool, &rectangleTool, &ellipseTool},
        {&moveTool, &transformTool, &sliceTool},
    };
}

std::vector<Tool*> ToolManager::sidebarTools()
{
    return {&pencilTool, &brushTool, &eraserTool, &fillTool, &eyedropperTool, &moveTool, &sliceTool, &textTool,
        &rectangleSelectTool, &magicWandTool, &lineTool, &rectangleTool, &gradientTool, &handTool, &zoomTool};
}

// Once a member of the tool's group is current, the command steps to the member after the current
// one, whichever member it names. With the lasso current at index 4 of 5, (4 + 1) % 5 gives 0, so
// any selection command of that group brings the rectangle select. From outside the group the
// named tool itself is chosen.
void ToolManager::selectToolForCommand(std::string_view command)
{
    Tool* t = tool(command);
    if (!t) return;
    for (const auto& group : toolGroups()) {
        const auto member = std::find(group.begin(), group.end(), t);
        if (member == group.end()) continue;
        const auto current = std::find(group.begin(), group.end(), &currentTool());
        if (current == group.end())
            setCurrentTool(*t);
        else
            setCurrentTool(*group[std::size_t(current - group.begin() + 1) % group.size()]);
        return;
    }
    setCurrentTool(*t);
}

// Works from the key bindings instead of the fixed groups: the commands bound to the same
// combination as this one are collected, and either the next of them or the family's remembered
// tool is chosen.
void ToolManager::cycleToolForShortcut(std::string_view command)
{
    const auto bindings = shortcutBindings ? shortcutBindings() : std::vector<std::pair<std::string, std::string>> {};
    const auto own = std::find_if(bindings.begin(), bindings.end(), [&](const auto& b) { return b.first == command; });
    // Tools sharing the command's key take turns while one of them is current.
    std::vector<std::string> onKey;
    if (own != bindings.end())
        for (const auto& [name, combo] : bindings)
            if (combo == own->second) onKey.push_back(name);
    // Sorting by name makes the turn order independent of the order in which the bindings arrive.
    std::sort(onKey.begin(), onKey.end());
    // Tool commands, and the ramp paint command of the same category.
    std::erase_if(onKey, [](const std::string& name) { return !toolCommandFromRawValue(name) && name != "rampPaint"; });
    if (onKey.size() >= 2) {
        const std::string current(rawValue(currentTool().command()));
        const auto at = std::find(onKey.begin(), onKey.end(), current);
        if (at != onKey.end()) {
            // With ellipse and rectangle on one key and the rectangle current at index 1, (1 + 1)
            // % 2 gives 0, the ellipse. A next entry that names no tool leaves the current tool in
            // place.
            if (Tool* next = tool(onKey[std::size_t(at - onKey.begin() + 1) % onKey.size()])) setCurrentTool(*next);
            return;
        }
    }
    // Otherwise the key's own tool. A key that names the members of a strip
    // family (the shape key: rectangle and ellipse) gives the member used
    // last, or the family's first, whichever of them the key delivered; a
    // key of one tool gives that tool (the strip's group buttons bring the
    // remembered member back themselves).
    Tool* keyTool = tool(command);
    if (!keyTool) return;
    if (onKey.size() >= 2)
        if (auto* family = familyOf(keyTool)) {
            // Null counts as not on the key, so a family without a remembered member falls through
            // to its root.
            const auto onThisKey = [&](const Tool* t) {
                return t && std::find(onKey.begin(), onKey.end(), rawValue(t->command())) != onKey.end();
            };
            // With the pencil current and the ellipse used last, the shared shape key gives the
            // ellipse even if it delivered the rectangle command. If neither the remembered tool
            // nor the root is on this key, the delivered tool stands.
            if (onThisKey((*family)()))
                keyTool = (*family)();
            else if (onThisKey(&familyRoot(*family)))
                keyTool = &familyRoot(*family);
        }
    setCurrentTool(*keyTool);
}

// Orientation is held as flip bits for X, Y and the diagonal, so a turn rewrites those bits and
// touches no pixels.
void ToolManager::rotateStampClockwise()
{
    tilemapStamp::setFlags(*this, tilemapCell::turnedClockwiseValue(tilemapStamp::flags(*this)));
}

} // namespace ferno
