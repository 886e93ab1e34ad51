#pragma once

// The tool hub of one open document: one instance of every tool and of the
// brush, gradient and dither libraries, the current tool and every tool
// switch, tool families, groups and key cycling, the drawing colours with
// their undo steps, every tool setting (copied into the tools that keep a
// copy), size commands, the ten temporary brush slots kept in user defaults,
// and the capture of brush tips from the canvas. Main thread only.
//
// It builds no tool contexts: the canvas host installs makeToolContext, which
// the hub calls when a switch or a command must call a tool outside an input
// event. Undo steps it records hold it weakly and do nothing once it is gone.

#include "base/ObservableValue.h"
#include "base/Scheduler.h"
#include "libraries/BrushManager.h"
#include "libraries/DitherManager.h"
#include "libraries/GradientManager.h"
#include "libraries/PresetLibraries.h"
#include "model/Artwork.h"
#include "model/Ink.h"
#include "model/SymmetryState.h"
#include "tools/BrushTool.h"
#include "tools/EllipseTool.h"
#include "tools/EraserTool.h"
#include "tools/EyedropperTool.h"
#include "tools/FillTool.h"
#include "tools/GradientTool.h"
#include "tools/HandTool.h"
#include "tools/LassoTool.h"
#include "tools/LineTool.h"
#include "tools/MagicWandTool.h"
#include "tools/MarqueeSelectTool.h"
#include "tools/PencilSelectTool.h"
#include "tools/PolygonalSelectTool.h"
#include "tools/SliceTool.h"
#include "tools/ZoomTool.h"
#include "tools/PencilTool.h"
#include "tools/RectangleTool.h"
#include "tools/SelectionOperation.h"
#include "tools/SwatchTool.h"
#include "tools/ToolSetting.h"
#include "tools/TextTool.h"
#include "tools/transform/MoveTool.h"
#include "tools/transform/TransformTool.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno {

class AppSettings;
class HistoryManager;

class ToolManager {
    // The brush, gradient and dither libraries: the program's shared set, or
    // the manager's own when none is given. First, so the references below
    // bind to them.
    std::shared_ptr<PresetLibraries> libraries_;

public:
    // Who the hub works with; every part may be left out (the program's
    // shared preferences, no scheduler: the dither follower copies at once,
    // a brush library in memory).
    struct Services {
        AppSettings* settings = nullptr;
        Scheduler* scheduler = nullptr;
        std::vector<BrushPreset> builtInBrushes;
        // The library folders; without one a library lives in memory only.
        std::optional<std::filesystem::path> brushFolder;
        std::optional<std::filesystem::path> ditherFolder;
        std::optional<std::filesystem::path> gradientFolder;
        // Where the libraries keep their favourites; the settings' store when
        // left out.
        DefaultsStore* defaults = nullptr;
        // Where deleted brush tip images go; without one they stay in place.
        Trash* trash = nullptr;
        // The program's libraries, shared by every document; when set, the
        // folders above are not read again.
        std::shared_ptr<PresetLibraries> libraries;
    };

    // One layer effect whose handles are edited on the canvas.
    struct GradientEffectHandle {
        int layerIndex = 0;
        Uuid effectID;
        friend bool operator==(const GradientEffectHandle&, const GradientEffectHandle&) = default;
    };

    static constexpr const char* tempBrushSlotsKey = "Ferno.tempBrushSlots.v1";
    static constexpr int slotCount = 10;

    ToolManager();
    explicit ToolManager(Services services);
    ~ToolManager();
    ToolManager(const ToolManager&) = delete;
    ToolManager& operator=(const ToolManager&) = delete;

    // ---- Owned tools and libraries (in creation order) ---------------------
    PencilTool pencilTool;
    BrushTool brushTool;
    EraserTool eraserTool;
    FillTool fillTool;
    EyedropperTool eyedropperTool;
    BrushManager& brushManager;
    MoveTool moveTool;
    TransformTool transformTool;
    SliceTool sliceTool;
    TextTool textTool;
    RectangleSelectTool rectangleSelectTool;
    EllipticalSelectTool ellipticalSelectTool;
    PencilSelectTool pencilSelectTool;
    PolygonalSelectTool polygonalSelectTool;
    LassoTool lassoSelectTool;
    MagicWandTool magicWandTool;
    LineTool lineTool;
    RectangleTool rectangleTool;
    EllipseTool ellipseTool;
    GradientTool gradientTool;
    GradientManager& gradientManager;
    DitherManager& ditherManager;
    HandTool handTool;
    ZoomTool zoomTool;
    SwatchTool swatchTool;

    // ---- Links (set by their owners) ---------------------------------------
    HistoryManager* historyManager = nullptr;
    // The preferences it was made with (none in some tests).
    AppSettings* settings() const { return settings_; }
    std::function<std::optional<Artwork>()> artworkProvider;
    std::function<std::optional<ToolContext>()> makeToolContext;
    // Runs what a tool switch lands (a pending transform committed, the old
    // tool let go) so that a command failing after it, a new transform
    // without memory to lift its piece, keeps what landed. Set by the
    // session; without it the landing just runs.
    std::function<void(const std::function<void()>&)> keepLanded;
    // Every key binding as (command raw value, key combination text); the
    // shell's shortcut manager provides it. Key cycling reads it per press.
    std::function<std::vector<std::pair<std::string, std::string>>()> shortcutBindings;

    // ---- Registry, switching, families (Part of the hub's core) ------------
    // The tool of a command raw value ("pencil" ... "swatch"), or nullptr.
    Tool* tool(std::string_view command);
    Tool* tool(ToolCommand command);
    // Every tool in command order.
    std::array<Tool*, 22> allTools();

    Tool& currentTool() const { return *currentTool_(); }
    // A tool switch: commits a pending transform, deactivates and resets the
    // outgoing tool, remembers the incoming one and begins a transform.
    void setCurrentTool(Tool& tool);
    void activateTemporaryTool(Tool& tool);
    // With `keepIfRefused`, a Transform whose step the history refuses
    // stays pending, as it was.
    void commitActiveTransform(bool keepIfRefused = false);
    // What every document command does first: a pending Transform is
    // committed as its own step, and a floating Move of selected pixels is
    // dropped where it lies (each of its drags is already a step). With
    // `keepIfRefused`, a Transform refused its step stays pending.
    void landPendingEdits(bool keepIfRefused = false);

    ObservableValue<Tool*, NotifyOn::everyWrite>& currentToolProperty() { return currentTool_; }
    ObservableValue<Tool*, NotifyOn::everyWrite> rememberedSelectionTool {nullptr};
    ObservableValue<Tool*, NotifyOn::everyWrite> rememberedDrawingTool {nullptr};
    ObservableValue<Tool*, NotifyOn::everyWrite> rememberedMoveTool {nullptr};
    ObservableValue<Tool*, NotifyOn::everyWrite> rememberedEyedropperTool {nullptr};
    // The rectangle and the ellipse, which share the tool strip's shape button.
    ObservableValue<Tool*, NotifyOn::everyWrite> rememberedShapeTool {nullptr};
    ObservableValue<Tool*, NotifyOn::everyWrite> temporaryToolReturn {nullptr};

    ObservableValue<bool> isTransformActive {false};
    ObservableValue<int> activeLayerIndex {0};
    ObservableValue<std::set<int>> selectedLayerIndices;
    ObservableValue<std::optional<GradientEffectHandle>> selectedGradientEffect;
    ObservableValue<std::optional<GradientEffectHandle>> selectedDynamicLightEffect;
    ObservableValue<std::uint64_t> currentModifierFlags {0};
    ObservableValue<int> transformRevision {0};
    double lastTransformRevisionTime = 0;

    // ---- Groups and cycling --------------------------------------------------
    std::vector<std::vector<Tool*>> toolGroups();
    void selectToolForCommand(std::string_view command);
    // A key several tools share steps among them while one is current;
    // otherwise it gives its own tool, or, when that belongs to a family of
    // the tool strip, the member used last (the family's first before any).
    void cycleToolForShortcut(std::string_view command);
    // The fifteen tools of the tool sidebar.
    std::vector<Tool*> sidebarTools();

    // ---- Sizes -----------------------------------------------------------------
    void setCurrentToolSize(int size);
    void stepCurrentToolSize(int direction, bool snapped);
    std::optional<int> pow2NNBaseSize() const;

    // ---- Colours -----------------------------------------------------------------
    const PixelColor& foregroundColor() const { return foregroundColor_(); }
    const PixelColor& backgroundColor() const { return backgroundColor_(); }
    void setForegroundColor(PixelColor color);
    void setBackgroundColor(PixelColor color);
    Signal<>& foregroundColorChanged() { return foregroundColor_.changed; }
    Signal<>& backgroundColorChanged() { return backgroundColor_.changed; }
    ObservableValue<bool> isEditingBackground {false};
    ObservableValue<bool> userModifiedGradient {false};
    ObservableValue<bool> isPickingColorFromPanel {false};
    std::function<void(PixelColor)> eyedropperColorOverride;
    void beginColorDrag();
    void endColorDrag();
    void setGradientColor(int index, PixelColor color);
    // A stop copied into the foreground or background colour from the stop
    // strip. No stop follows (so the strip never overwrites the selected
    // stop or stop 0 with another stop's colour); one step when the colour
    // changes, whose undo and redo do not touch the stops either.
    void setToolColorKeepingStops(bool background, PixelColor color);
    // The stops (and, when given, the selected stop) an undo or redo of a
    // stop edit writes back.
    struct GradientStops {
        std::vector<PixelColor> colors;
        std::optional<int> selection;
        // The selection is written as given, none included.
        bool writesSelection = false;
        // The stops become the user's own: the drawing colours stop
        // flowing into them.
        bool marksUserModified = false;
    };
    // One "swatch" step of a stop edit; nothing without a history manager.
    void recordGradientStops(
        const std::string& name, const std::string& icon, GradientStops before, GradientStops after);
    // A preset's stops for the gradient tool: the selected stop cleared, the
    // stops the user's own, one "Set Gradient" step (undo brings back the
    // stops and the selected stop).
    void applyGradientPreset(std::vector<PixelColor> colors);
    // Swap and reset write both colours as one step ("Swap Colors", "Reset
    // Colors"), as every change of a drawing colour is a step; none when
    // nothing changes. Colour steps change no saved content. A colour chosen
    // in one go is chooseToolColor (tools/ToolColorSteps.h).
    void swapForegroundBackground();
    // The default colours of the preferences.
    void resetColors();
    // A reset to a chosen pair (the sidebar's alternating reset).
    void resetColors(PixelColor foreground, PixelColor background);
    void beginPanelColorPick(std::function<void(PixelColor)> override = nullptr);
    void endPanelColorPick();

    // ---- Settings (Part of tool settings) ------------------------------------
    ToolSetting<int> pixelSize {1};
    ToolSetting<BrushShape> pencilShape {BrushShape::circle};
    ToolSetting<bool> pixelPerfectMode {false};
    ToolSetting<bool> antiJagMode {false};
    ToolSetting<int> brushSize {1};
    ToolSetting<BrushShape> brushShape {BrushShape::circle};
    ToolSetting<std::optional<std::vector<std::uint8_t>>> brushCustomPixels;
    ToolSetting<std::optional<std::vector<std::uint8_t>>> brushCustomColorPixels;
    ToolSetting<int> brushCustomWidth {0};
    ToolSetting<int> brushCustomHeight {0};
    ToolSetting<double> brushOpacity {1.0};
    ToolSetting<bool> brushSelectiveAAEnabled {false};
    ToolSetting<double> brushSelectiveAAFactor {0.5};
    ToolSetting<int> eraserSize {1};
    ToolSetting<double> eraserOpacity {1.0};
    ToolSetting<bool> eraserPixelPerfectMode {false};
    ToolSetting<int> fillTolerance {0};
    ToolSetting<bool> fillContiguous {true};
    ToolSetting<std::string> fillColorTarget {"Foreground"};
    ToolSetting<bool> fillAllLayers {false};
    ToolSetting<int> wandTolerance {0};
    ToolSetting<bool> wandContiguous {true};
    ToolSetting<std::string> wandSampleMode {"This Layer"};
    ToolSetting<int> lineWidth {1};
    ToolSetting<bool> lineAntiAliasing {false};
    ToolSetting<bool> antiAliasingBackgroundMatch {true};
    ToolSetting<bool> rectangleFilled {false};
    ToolSetting<int> rectangleLineWidth {1};
    ToolSetting<int> rectangleCornerRadius {0};
    ToolSetting<bool> ellipseFilled {false};
    ToolSetting<int> ellipseLineWidth {1};
    ToolSetting<bool> gradientDithering {true};
    ToolSetting<GradientTool::DitherPattern> gradientDitherPattern {GradientTool::DitherPattern::bayer4x4};
    ToolSetting<int> gradientSmoothStops {1};
    ToolSetting<int> gradientNoiseIntensity {5};
    ToolSetting<std::set<int>> gradientOtherIndices {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    ToolSetting<GradientTool::PreviewMode> gradientPreviewMode {GradientTool::PreviewMode::live};
    ToolSetting<bool> moveAllLayers {false};
    ToolSetting<bool> moveAlpha {false};
    ToolSetting<bool> moveWeightedCenter {false};
    ToolSetting<bool> moveAutoSelect {false};
    ToolSetting<std::string> moveAutoSelectTarget {"Layer"};
    ToolSetting<bool> moveShowEdgeDistances {false};
    ToolSetting<bool> moveSnapToEdges {false};
    ToolSetting<int> moveSnapThreshold {4};
    ToolSetting<bool> transformProportionalScale {true};
    ToolSetting<bool> transformScaleSnap {false};
    ToolSetting<RotationAlgorithm> transformRotationAlgorithm {RotationAlgorithm::nearestNeighbor};
    ToolSetting<ScalingAlgorithm> transformScalingAlgorithm {ScalingAlgorithm::nearestNeighbor};
    ToolSetting<bool> transformClipAtCanvasBounds {false};
    ToolSetting<std::string> eyedropperSampleMode {"All"};
    ToolSetting<std::string> swatchAreaSize {"2\xC3\x97" "2"};
    ToolSetting<std::string> swatchSampleMode {"All"};
    ToolSetting<std::string> swatchSortBy {"Hue"};
    ToolSetting<std::vector<PixelColor>> swatchColors;
    ToolSetting<int> swatchTolerance {20};
    ToolSetting<int> swatchVisibleCount {16};
    ToolSetting<std::string> lassoMode {"contour"};
    ToolSetting<std::string> zoomMode {"In"};
    ToolSetting<int> pencilSelectSize {1};
    ToolSetting<int> selectionAntiAliasing {0};
    ToolSetting<bool> inverseSelection {false};
    ToolSetting<SelectionOperation> selectionMode {SelectionOperation::replace};
    ToolSetting<InkType> inkType {InkType::normal};
    ToolSetting<InkType> paintLogic {InkType::normal};
    ToolSetting<InkType> activeBlendMode {InkType::normal};
    ToolSetting<bool> rampSmartMode {true};
    ToolSetting<std::vector<int>> rampIndices;
    ToolSetting<int> rampShadingTolerance {0};
    ToolSetting<SymmetryState> symmetryState;
    ToolSetting<bool> tilemapStampMode {false};
    ToolSetting<std::optional<std::pair<int, int>>> tilemapHighlightedCell;
    ToolSetting<std::uint32_t> selectedTileID {0};
    ToolSetting<std::optional<Uuid>> selectedTilesetID;
    ToolSetting<std::optional<Uuid>> activeTilemapLayerID;
    ToolSetting<bool> stampFlipX {false};
    ToolSetting<bool> stampFlipY {false};
    ToolSetting<bool> stampFlipD {false};
    // Turns the stamp a quarter clockwise as it is drawn: the three flags
    // change together (the diagonal flag alone mirrors it across a diagonal).
    void rotateStampClockwise();
    ToolSetting<bool> ditherMode {false};
    ToolSetting<bool> focusMode {false};
    ToolSetting<bool> isometryMode {false};

    void applyBrushPreset(const BrushPreset& preset);
    void setSymmetryMode(std::string_view name);
    void resetRampShiftTracking();
    // "1×1" ... "4×4" give 1 ... 4; any other text 2.
    static int swatchSampleSize(std::string_view areaSize);

    // ---- Temporary brush slots ---------------------------------------------------
    const std::array<std::optional<BrushPreset>, slotCount>& tempBrushSlots() const { return tempBrushSlots_(); }
    void setTempBrushSlots(std::array<std::optional<BrushPreset>, slotCount> slots);
    Signal<>& tempBrushSlotsChanged() { return tempBrushSlots_.changed; }
    void storeTempBrushSlot(int slot);
    void applyTempBrushSlot(int slot);
    void clearTempBrushSlot(int slot);

    // ---- Brush tips from the canvas ----------------------------------------------
    std::optional<BrushPreset> createBrushFromSelection(bool dynamic);
    void refreshDynamicBrush();
    void detachDynamicBrush(const BrushPreset& preset);

    // ---- Weak references -----------------------------------------------------------
    // Reads as empty once the hub is gone; it keeps nothing alive.
    using Weak = std::weak_ptr<ToolManager*>;
    Weak weak() const { return self_; }
    static ToolManager* lock(const Weak& weak);

private:
    std::optional<ToolContext> obtainContext();
    void installMirrors();
    void installCallbacks();
    void followDitherPattern();
    void sampledSwatches(SwatchClickMode mode, const std::vector<PixelColor>& colors);
    void pickedTile(std::uint32_t value, const Uuid& tilesetID);
    ObservableValue<Tool*, NotifyOn::everyWrite>* familyOf(const Tool* tool);
    // The family's first member, the one its strip button stands for.
    Tool& familyRoot(const ObservableValue<Tool*, NotifyOn::everyWrite>& family);
    PixelColor defaultColor(bool foreground) const;
    void recordColorStep(const std::string& name, int index, PixelColor before, PixelColor after, bool background);
    void applyStopFromHistory(int index, PixelColor color, bool background);
    void assignColor(bool background, PixelColor color);
    ToolSetting<int>& sizeSettingOfCurrentTool();
    void loadTempBrushSlots();
    void saveTempBrushSlots();
    // The ten slots as stored; none when nothing readable is stored.
    std::optional<std::array<std::optional<BrushPreset>, slotCount>> storedTempBrushSlots();
    std::array<std::optional<BrushPreset>, slotCount> currentTempBrushSlots();
    void refreshDitherTargets();

    AppSettings* settings_;
    Scheduler* scheduler_;
    std::shared_ptr<ToolManager*> self_;
    ObservableValue<Tool*, NotifyOn::everyWrite> currentTool_ {&pencilTool};
    ObservableValue<PixelColor> foregroundColor_;
    ObservableValue<PixelColor> backgroundColor_;
    ObservableValue<std::array<std::optional<BrushPreset>, slotCount>> tempBrushSlots_;
    bool isActivatingTemporaryTool_ = false;
    bool isLanding_ = false;
    bool suppressGradientHistory_ = false;
    bool suppressGradientSync_ = false;
    bool suppressFgBgHistory_ = false;
    std::optional<PixelColor> fgBeforeDrag_;
    std::optional<PixelColor> bgBeforeDrag_;
    std::optional<Signal<>::ConnectionId> ditherConnection_;
    ScopedConnection librariesFilled_;
};

} // namespace ferno
