#pragma once

// The Palette panel's grid without its widgets: how the active palette of a
// document's PaletteManager is laid out in cells (the erase cell first, the
// add cell last), what each cell shows, what a click, a drag or a drop on a
// cell does, and the rows under the grid. Every palette change is one
// PaletteManager operation, which records its own step; the drawing colours
// change through the bindings (the tool manager's colours in the program).
// Main thread only.

#include "base/Signal.h"
#include "libraries/PaletteManager.h"
#include "model/Artwork.h"
#include "model/ColorMode.h"
#include "model/Palette.h"
#include "tools/ModifierFlags.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferno {

// What the grid reads and writes outside the palette library.
struct PaletteGridBindings {
    std::function<PixelColor()> foreground;
    std::function<PixelColor()> background;
    std::function<void(PixelColor)> setForeground;
    std::function<void(PixelColor)> setBackground;
    std::function<ColorMode()> colorMode;
    // Absent callbacks take their buttons, menu rows and gestures away.
    std::function<void()> onCreateFromImage;
    std::function<void(PixelColor)> onSelectPixelsByColor;
    std::function<const Artwork*()> artworkProvider;
    // Asks the window for a confirmation card: "requestNewPaletteDialog"
    // (with the proposed name) or "requestUnlockPaletteConfirm" (none).
    std::function<void(const std::string& name, std::optional<std::string> object)> post;
};

// The layout of the grid for one width, visible rectangle and palette.
struct PaletteGridGeometry {
    int columns = 1;
    double pitch = 25;
    int firstRow = 0;
    int lastRow = 0;
    int totalCells = 0;
    int rows = 1;
    // The cells that are drawn: firstCell ..< endCell (none when equal).
    int firstCell = 0;
    int endCell = 0;
    double contentHeight() const { return pitch * rows; }
};

// What one swatch cell offers: an empty function is an absent callback,
// which hides its menu row or gesture.
struct SwatchCallbacks {
    std::function<void()> onSelect;
    std::function<void()> onRightClick;
    std::function<void()> onCmdClick;
    std::function<void()> onDelete;
    std::function<void()> onDeleteMultiple;
    std::function<void(const std::string&)> onRename;
    std::function<void(PixelColor)> onEditColor;
    std::function<void(PixelColor)> onEditColorCommit;
    std::function<void()> onGenerateRamp;
    std::function<void()> onGradientReplace;
    std::function<void()> onGradientReplaceByHue;
    std::function<void()> onInsertEmptySlot;
    std::function<void(int)> onInsertEmptySlotsBulk;
    std::function<void()> onDeleteEmptySlot;
    std::function<void()> onDeleteAllEmptySlots;
};

// One cell of the grid as it is drawn.
struct PaletteGridCell {
    enum class Kind { erase, swatch, add };
    Kind kind = Kind::swatch;
    int cell = 0;
    int column = 0;
    int row = 0;
    std::optional<int> paletteIndex;
    PixelColor color {0, 0, 0, 0};
    bool isSelected = false;
    bool isHighlighted = false;
    bool isRampEnd = false;
    bool rampAdjacentLeft = false;
    bool rampAdjacentRight = false;
    bool rampAdjacentTop = false;
    bool rampAdjacentBottom = false;
    bool isCustom = false;
    bool isLocked = false;
    bool isForeground = false;
    bool isBackground = false;
    std::optional<std::string> colorName;
    bool showsIndexInTooltip = false;
    // Whether the edit popover may offer a picker (not for a locked own
    // palette).
    bool hasEditPaletteManager = false;
    std::optional<std::string> rampRangeLabel;
    int gridColumns = 0;
    int gridColumnIndex = 0;
    int multiSelectCount = 0;

    bool isEmptySlot() const { return kind == Kind::swatch && Palette::isEmptySlot(color); }
    bool isEmphasised() const { return isSelected || isHighlighted; }
    friend bool operator==(const PaletteGridCell&, const PaletteGridCell&) = default;
};

// What a drag of a swatch carries.
struct SwatchDragPayload {
    // The swatch's palette index as decimal text: what the grid's own drops read.
    std::string text;
    // The colours in the swatch drag format; none without an active palette.
    std::optional<std::string> swatches;
    // The colours of the drag image, in palette order.
    std::vector<PixelColor> ghostColors;
};

// "#" and upper-case RRGGBB (alpha is never shown).
std::string swatchHex(PixelColor color);
// The hex, "Index i" when asked, and a non-empty name, joined by " — ".
std::string swatchTooltip(PixelColor color, std::optional<int> index, const std::optional<std::string>& name,
    bool showsIndex);
// Columns of the drag image of n swatches: ceil(sqrt(n)) within 1...6.
int swatchGhostColumns(std::size_t count);
// "3–7" for a selection of two or more indices; none otherwise.
std::optional<std::string> rampRangeLabel(const std::set<int>& selection);

class PaletteGridModel {
public:
    static constexpr const char* eraseTooltip = "Erase (transparent)";
    static constexpr const char* emptySlotTooltip = "Empty slot";
    static constexpr const char* addTooltip = "Add current color to palette";
    static constexpr const char* addForksTooltip = "Add color (forks palette)";
    // A block drag starts after this many points of movement.
    static constexpr double selectionDragThreshold = 3;

    PaletteGridModel(PaletteManager& manager, PaletteGridBindings bindings);

    PaletteManager& manager() const { return manager_; }
    const PaletteGridBindings& bindings() const { return bindings_; }

    // ---- Geometry ------------------------------------------------------------
    void setSwatchSize(double side);
    double swatchSize() const { return swatchSize_; }
    double pitch() const { return swatchSize_ + 1; }
    // The measured width of the grid area and the visible rectangle's top
    // and bottom in the scroll content (height 0: not measured yet).
    void setContainerWidth(double width) { containerWidth_ = width; }
    void setVisibleRange(double minY, double maxY)
    {
        visibleMinY_ = minY;
        visibleMaxY_ = maxY;
    }
    static int columnsFor(double width, double visibleHeight, double pitch);
    PaletteGridGeometry geometry() const;

    // ---- The palette as shown ---------------------------------------------------
    // The document palette's slot and built-in palettes are copied before
    // they are edited while locked.
    static bool isForkOnEdit(const Palette& palette);
    // Locked and not fork-on-edit: takes no additions.
    static bool isLockedOwn(const Palette& palette);

    // The state every cell of one drawing is computed from, read once.
    struct Frame {
        std::optional<Palette> palette;
        PixelColor foreground {0, 0, 0, 255};
        PixelColor background {255, 255, 255, 255};
        std::optional<int> selectedColorIndex;
        std::set<int> selectedIndices;
        std::optional<int> highlighted;
        ColorMode colorMode = ColorMode::rgba;
        int columns = 1;
        std::optional<std::string> rampRange;
        int count() const { return palette ? static_cast<int>(palette->colors.size()) : 0; }
        bool hasAddCell() const { return palette && !isLockedOwn(*palette); }
    };
    Frame frame() const;
    // The layout for a frame already read (a palette copy saved).
    PaletteGridGeometry geometry(const Frame& frame) const;
    Frame frame(int columns) const;
    PaletteGridCell cell(const Frame& frame, int n) const;
    // The cell number under a point of the scroll content; none off the cells.
    std::optional<int> cellAt(double x, double y, const Frame& frame, int totalCells) const;

    // ---- Drag state ------------------------------------------------------------
    const std::optional<int>& dragSourceIndex() const { return dragSourceIndex_; }
    const std::optional<int>& dragTargetIndex() const { return dragTargetIndex_; }
    const std::optional<int>& selectionDragTarget() const { return selectionDragTarget_; }
    bool isDragging() const { return dragSourceIndex_ || selectionDragTarget_; }
    // Told when any of the three changes.
    Signal<> dragStateChanged;

    // The dragged indices of a drag from swatch i: the whole selection when
    // it holds i and more than one index, else i alone.
    std::vector<int> draggedIndices(int index) const;
    // Starts a reorder drag of swatch i: the source is remembered and the
    // payload returned.
    SwatchDragPayload beginReorderDrag(int index);
    SwatchDragPayload dragPayload(int index) const;
    // The system drag ended, dropped anywhere or nowhere: no stale source
    // is left to move on a later drop.
    void endReorderDrag();
    void setDragTarget(std::optional<int> index);

    // ---- Input -------------------------------------------------------------------
    SwatchCallbacks callbacks(const Frame& frame, int index);
    // A left click on swatch i with the modifiers of the event.
    void leftClickSwatch(const Frame& frame, int index, ModifierFlags modifiers);
    void clickSwatch(int index, ModifierFlags modifiers);
    void rightClickSwatch(int index);
    void clickErase();
    void rightClickErase();
    void clickAdd();
    // Drops of a reorder drag; false: refused (the palette is unchanged).
    bool dropOnSwatch(int target);
    bool dropOnAddCell();
    // Whether a press on swatch i starts a block drag of the selection.
    bool startsSelectionDrag(int index, ModifierFlags modifiers) const;
    // The palette index a block dragged to the point would start at.
    int blockTarget(double x, double y, int columns) const;
    void updateSelectionDrag(double x, double y, int columns);
    void endSelectionDrag();
    void cancelSelectionDrag();

    // ---- Rows under the grid -------------------------------------------------------
    // Indexed mode and no colour within 1 on every channel of the foreground.
    bool showsOffPaletteWarning(const Frame& frame) const;
    void snapToPalette();
    void addForegroundColor();
    // "N selected" while more than one swatch is selected.
    std::optional<std::string> multiSelectionText() const;
    void createRamp();
    void generateRampFromSelection();
    // The colour count followed by " colors" (" color" for one).
    static std::string colorCountText(const Palette& palette);
    bool showsResetOrder(const Palette& palette) const;
    void resetOrder();
    void pickSortOrder(PaletteSortOrder order);

    // ---- Palette toolbar -------------------------------------------------------------
    std::string proposedNewPaletteName() const;
    void newFromCurrent();
    bool canDeleteSelected() const;
    bool deleteLooksDimmed() const;
    void deleteSelected();
    bool hasCreateFromImage() const { return static_cast<bool>(bindings_.onCreateFromImage); }
    void createFromImage();
    // None without an active palette (no lock button).
    std::optional<bool> activePaletteLocked() const;
    static const char* lockTooltip(bool locked);
    void pressLock();

private:
    void markCustomOrder();
    bool moveAfterDrop(int source, int target, bool ontoAddCell);

    PaletteManager& manager_;
    PaletteGridBindings bindings_;
    double swatchSize_ = 24;
    double containerWidth_ = 0;
    double visibleMinY_ = 0;
    double visibleMaxY_ = 0;
    std::optional<int> dragSourceIndex_;
    std::optional<int> dragTargetIndex_;
    std::optional<int> selectionDragTarget_;
};

} // namespace ferno
