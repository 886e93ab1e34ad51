/*
 * Turns the active palette into numbered grid cells, and turns clicks, drags and toolbar presses
 * into calls on the palette manager and the bindings. frame() takes a snapshot of palette,
 * selection and colours, from which cell() builds what one cell shows; the click and drop handlers
 * read the manager again instead. Cell 0 is the erase cell, so the swatch with palette index i
 * sits in cell i + 1, and the add cell follows the last swatch. Both kinds of drag keep their
 * state here between calls and clear it, with a notice, before the palette is changed. Bindings
 * may be unset; those uses are then skipped or get a default.
 */
#include "panels/palette/PaletteGridModel.h"

#include "kit/StatusReadout.h"
#include "libraries/browse/PaletteBrowser.h"
#include "model/PaletteSwatchDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ferno {

namespace {

// What the erase cell shows, and the colour its clicks hand to the foreground or background.
constexpr PixelColor transparent {0, 0, 0, 0};

// Equality with a tolerance of 1 in each channel, alpha included: 10 and 11 match, 10 and 12 do
// not. One channel too far apart is enough to fail.
bool within1(PixelColor a, PixelColor b)
{
    return std::abs(int(a.r) - int(b.r)) <= 1 && std::abs(int(a.g) - int(b.g)) <= 1
        && std::abs(int(a.b) - int(b.b)) <= 1 && std::abs(int(a.a) - int(b.a)) <= 1;
}

} // namespace

std::string swatchHex(PixelColor color)
{
    // The status bar's "HEX: RRGGBB" without its caption.
    static constexpr std::string_view caption = "HEX: ";
    // Cuts exactly the caption's five characters, so "HEX: 1A2B3C" becomes "#1A2B3C". This relies
    // on statusText::hex() starting with that same caption; if its wording changes, change both.
    return "#" + statusText::hex(color).substr(caption.size());
}

std::string swatchTooltip(
    PixelColor color, std::optional<int> index, const std::optional<std::string>& name, bool showsIndex)
{
    // An em dash between spaces, written as UTF-8 bytes. With all parts present the text reads
    // hex, then "Index 3", then the name; an absent or empty part drops its separator too.
    static constexpr const char* separator = " \xE2\x80\x94 ";
    std::string text = swatchHex(color);
    if (showsIndex && index) text += separator + std::string("Index ") + std::to_string(*index);
    if (name && !name->empty()) text += separator + *name;
    return text;
}

// Columns for a roughly square block of dragged swatches, from 1 to 6. Five swatches have a root
// of about 2.24 and get 3 columns; fifty would need 8 and are held at 6; zero counts as one.
int swatchGhostColumns(std::size_t count)
{
    const double n = double(std::max<std::size_t>(1, count));
    return std::clamp(int(std::ceil(std::sqrt(n))), 1, 6);
}

std::optional<std::string> rampRangeLabel(const std::set<int>& selection)
{
    // Only the lowest and highest index appear, joined by an en dash, so {2, 5, 9} reads as 2 to 9
    // despite the gaps. A single index is no range and gives no label.
    if (selection.size() < 2) return std::nullopt;
    return std::to_string(*selection.begin()) + "\xE2\x80\x93" + std::to_string(*selection.rbegin());
}

PaletteGridModel::PaletteGridModel(PaletteManager& manager, PaletteGridBindings bindings)
    : manager_(manager)
    , bindings_(std::move(bindings))
{
}

void PaletteGridModel::setSwatchSize(double side)
{
    // NaN, infinity and sizes below 1 fall back to 24, which keeps the hit test in cellAt()
    // working on a real square.
    swatchSize_ = std::isfinite(side) && side >= 1 ? side : 24;
}

// ---- Geometry ------------------------------------------------------------------

int PaletteGridModel::columnsFor(double width, double visibleHeight, double pitch)
{
    // Written as negated comparisons so that NaN also ends up here. A view without a size yet gets
    // one column, which keeps later divisions by the column count valid.
    if (!(width > 0) || !(visibleHeight > 0) || !(pitch > 0)) return 1;
    // The last column needs no gap to its right, hence the extra 1: with a pitch of 25, a width of
    // 124 holds 5 columns, not 4.
    const double columns = std::floor((width + 1) / pitch);
    if (!(columns >= 2)) return 1;
    // The cap is applied while the value is still a double, since converting a huge or infinite
    // one to int is undefined.
    return int(std::min(columns, 4096.0));
}

PaletteGridGeometry PaletteGridModel::geometry() const
{
    return geometry(frame());
}

PaletteGridGeometry PaletteGridModel::geometry(const Frame& f) const
{
    PaletteGridGeometry g;
    g.pitch = pitch();
    g.columns = f.columns;
    // One spare row is kept above and below the visible part. With a pitch of 25 and a view from
    // 60 to 110, the rows run from 1 to 6.
    g.firstRow = std::max(0, int(std::floor(visibleMinY_ / g.pitch)) - 1);
    g.lastRow = std::max(g.firstRow, int(std::ceil(visibleMaxY_ / g.pitch)) + 1);
    const int count = f.count();
    // Counts the swatches, the erase cell, the add cell if there is one, and the extra cells a
    // selection drag opens past the end. Ten swatches with an add cell and a drag target of 14
    // make 10 + 1 + 1 + 4 = 16.
    g.totalCells = count + 1 + (f.hasAddCell() ? 1 : 0) + std::max(0, selectionDragTarget_.value_or(0) - count);
    // Division rounded up: 16 cells in 5 columns take 4 rows. At least one row is reported.
    g.rows = std::max(1, (g.totalCells + g.columns - 1) / g.columns);
    g.firstCell = std::max(0, g.firstRow * g.columns);
    g.endCell = std::min(std::max((g.lastRow + 1) * g.columns, g.firstCell), g.totalCells);
    // firstCell up to but not including endCell is the range to draw. When the view is scrolled
    // past the last cell, the limit by totalCells falls below firstCell, and this makes the range
    // empty instead of negative.
    if (g.endCell < g.firstCell) g.endCell = g.firstCell;
    return g;
}

// ---- The palette as shown -----------------------------------------------------------

bool PaletteGridModel::isForkOnEdit(const Palette& palette)
{
    return palette.id == PaletteManager::documentPaletteID || PaletteManager::isBuiltInPalette(palette);
}

// The lock flag alone does not decide: the document's palette and built-in ones are left out here
// even when flagged. moveAfterDrop() makes its copy just for the palettes this accepts.
bool PaletteGridModel::isLockedOwn(const Palette& palette)
{
    return palette.isLocked && !isForkOnEdit(palette);
}

PaletteGridModel::Frame PaletteGridModel::frame() const
{
    return frame(columnsFor(containerWidth_, visibleMaxY_ - visibleMinY_, pitch()));
}

// Unset colour bindings leave the frame's own defaults, and an unset mode counts as rgba. Columns
// are raised to at least 1 because cell() divides by them. The ramp label is made once here and
// shared by all swatches.
PaletteGridModel::Frame PaletteGridModel::frame(int columns) const
{
    Frame f;
    f.palette = manager_.activePalette();
    if (bindings_.foreground) f.foreground = bindings_.foreground();
    if (bindings_.background) f.background = bindings_.background();
    f.selectedColorIndex = manager_.selectedColorIndex();
    f.selectedIndices = manager_.selectedIndices();
    f.highlighted = manager_.highlightedSwatchIndex();
    f.colorMode = bindings_.colorMode ? bindings_.colorMode() : ColorMode::rgba;
    f.columns = std::max(1, columns);
    f.rampRange = rampRangeLabel(f.selectedIndices);
    return f;
}

// Cell n is 0 for erase, 1 to count for swatches, and anything above count gets the add kind. Past
// those two returns the palette index n - 1 is within the colours, which is why it is used
// unchecked.
PaletteGridCell PaletteGridModel::cell(const Frame& f, int n) const
{
    PaletteGridCell c;
    c.cell = n;
    c.column = n % f.columns;
    c.row = n / f.columns;
    const int count = f.count();
    if (n == 0) {
        c.kind = PaletteGridCell::Kind::erase;
        c.color = transparent;
        // A current index of -1 stands for the erase cell; clickErase() sets it.
        c.isSelected = f.selectedColorIndex == -1;
        return c;
    }
    if (n > count) {
        c.kind = PaletteGridCell::Kind::add;
        return c;
    }
    const Palette& p = *f.palette;
    const int i = n - 1;
    const auto& sel = f.selectedIndices;
    const auto selected = [&sel](int k) { return sel.contains(k); };
    c.kind = PaletteGridCell::Kind::swatch;
    c.paletteIndex = i;
    c.color = p.colors[std::size_t(i)];
    c.isForeground = c.color == f.foreground;
    c.isBackground = c.color == f.background;
    // Follows the colour and not the index, so with duplicate colours every matching swatch is
    // marked. The highlight below gives way to this mark.
    c.isSelected = c.isForeground || c.isBackground;
    c.isHighlighted = f.highlighted == i && !c.isSelected;
    const bool isSel = selected(i);
    // Set on each member of a multiple selection, not just on its two outermost swatches.
    c.isRampEnd = sel.size() > 1 && isSel;
    if (isSel) {
        const int cols = f.columns;
        // Neighbours are judged by cell number, since the erase cell shifts everything by one.
        // With 5 columns, index 4 is cell 5 and starts row 1, so index 3 in cell 4 of row 0 is not
        // its left neighbour.
        c.rampAdjacentLeft = i > 0 && (n - 1) / cols == n / cols && selected(i - 1);
        c.rampAdjacentRight = (n + 1) / cols == n / cols && n + 1 <= count && selected(i + 1);
        // The bound of 1 keeps the erase cell from counting as a neighbour: cell 5 in 5 columns
        // has cell 0 above it, which is no swatch.
        c.rampAdjacentTop = n - cols >= 1 && selected(i - cols);
        c.rampAdjacentBottom = n + cols <= count && selected(i + cols);
    }
    // The flags may be fewer than the colours; a swatch without a flag counts as not custom.
    c.isCustom = std::size_t(i) < p.isCustomColor.size() && p.isCustomColor[std::size_t(i)];
    const bool lockedOwn = isLockedOwn(p);
    c.isLocked = lockedOwn;
    if (const auto it = p.colorNames.find(i); it != p.colorNames.end()) c.colorName = it->second;
    c.showsIndexInTooltip = f.colorMode == ColorMode::indexed;
    c.hasEditPaletteManager = !lockedOwn;
    c.rampRangeLabel = f.rampRange;
    c.gridColumns = f.columns;
    // Equals the cell's column, because i + 1 is the cell number.
    c.gridColumnIndex = (i + 1) % f.columns;
    // A selected swatch carries the size of the whole selection, so a lone one has 1; an
    // unselected swatch has 0.
    c.multiSelectCount = isSel ? int(sel.size()) : 0;
    return c;
}

std::optional<int> PaletteGridModel::cellAt(double x, double y, const Frame& f, int totalCells) const
{
    const double p = pitch();
    // Negative and NaN positions are turned away before the casts below, which would otherwise
    // round -0.5 to cell 0.
    if (!(x >= 0) || !(y >= 0)) return std::nullopt;
    const int column = int(x / p);
    const int row = int(y / p);
    // The 1-point gap right of and below a cell belongs to no cell.
    if (column >= f.columns || x - column * p >= swatchSize_ || y - row * p >= swatchSize_) return std::nullopt;
    // Computed in 64 bits so that a far-down row times the columns cannot overflow before it is
    // compared with the total.
    const long long n = static_cast<long long>(row) * f.columns + column;
    if (n >= totalCells) return std::nullopt;
    return int(n);
}

// ---- Drags ---------------------------------------------------------------------------

std::vector<int> PaletteGridModel::draggedIndices(int index) const
{
    const std::set<int>& sel = manager_.selectedIndices();
    // Dragging a member of a multiple selection drags all of it, in ascending order because the
    // set is sorted. A swatch outside the selection goes alone.
    if (sel.size() > 1 && sel.contains(index)) return {sel.begin(), sel.end()};
    return {index};
}

SwatchDragPayload PaletteGridModel::dragPayload(int index) const
{
    SwatchDragPayload payload;
    // The text names just the swatch under the pointer, while the colours below cover the whole
    // dragged selection. Without a palette the text is all there is.
    payload.text = std::to_string(index);
    const auto palette = manager_.activePalette();
    if (!palette) return payload;
    // The range check skips selected indices that the present palette no longer reaches.
    for (int k : draggedIndices(index))
        if (k >= 0 && std::size_t(k) < palette->colors.size())
            payload.ghostColors.push_back(palette->colors[std::size_t(k)]);
    payload.swatches = encodePaletteSwatches(payload.ghostColors);
    return payload;
}

// Stores the source that dropOnSwatch() and dropOnAddCell() later depend on; without it they
// refuse the drop.
SwatchDragPayload PaletteGridModel::beginReorderDrag(int index)
{
    dragSourceIndex_ = index;
    dragTargetIndex_.reset();
    dragStateChanged();
    return dragPayload(index);
}

void PaletteGridModel::endReorderDrag()
{
    // After a drop both values are already cleared, so a later end of the same drag sends no
    // second notice.
    if (!dragSourceIndex_ && !dragTargetIndex_) return;
    dragSourceIndex_.reset();
    dragTargetIndex_.reset();
    dragStateChanged();
}

void PaletteGridModel::setDragTarget(std::optional<int> index)
{
    if (dragTargetIndex_ == index) return;
    dragTargetIndex_ = index;
    dragStateChanged();
}

// ---- Input ---------------------------------------------------------------------------

SwatchCallbacks PaletteGridModel::callbacks(const Frame& f, int i)
{
    SwatchCallbacks cb;
    // An index outside the frame's palette gets a set with nothing filled in. For a valid one,
    // callbacks whose condition fails in this frame stay unset.
    if (!f.palette || i < 0 || i >= f.count()) return cb;
    // The callbacks capture these raw pointers, so they may only be called while the model and the
    // manager exist. The index and colour are captured by value, and nothing refers to the frame
    // afterwards.
    PaletteGridModel* self = this;
    PaletteManager* m = &manager_;
    const Palette& p = *f.palette;
    const PixelColor c = p.colors[std::size_t(i)];
    cb.onSelect = [self, i] { self->clickSwatch(i, {}); };
    cb.onRightClick = [self, i] { self->rightClickSwatch(i); };
    if (bindings_.onSelectPixelsByColor) cb.onCmdClick = [self, c] { self->bindings_.onSelectPixelsByColor(c); };
    // Deleting acts on the manager's selection at the time of the call, not on index i.
    cb.onDelete = [m] { m->removeSelectedSwatch(); };
    if (f.selectedIndices.size() >= 2 && f.selectedIndices.contains(i))
        cb.onDeleteMultiple = [m] { m->removeSelectedSwatches(); };
    cb.onRename = [m, i](const std::string& name) { m->renameSwatch(i, name); };
    cb.onEditColor = [m, i](PixelColor color) { m->setSwatchColor(color, i); };
    cb.onEditColorCommit = [m, i](PixelColor start) { m->recordSwatchEdit(i, start); };
    if (f.selectedIndices.size() > 1) cb.onGenerateRamp = [self] { self->generateRampFromSelection(); };
    // Contiguity is asked of the manager at this moment, unlike the size and membership tests
    // above, which use the frame.
    if (!p.isLocked && manager_.isSelectionContiguous()) {
        cb.onGradientReplace = [m] { m->blendSelection(false); };
        cb.onGradientReplaceByHue = [m] { m->blendSelection(true); };
    }
    // At the size limit neither insert is offered; below it both are, whatever count the bulk
    // insert is later given.
    if (!p.isLocked && p.colors.size() < Palette::maxEditableColors) {
        cb.onInsertEmptySlot = [m, i] { m->insertEmptySlot(i); };
        cb.onInsertEmptySlotsBulk = [m, i](int count) { m->insertEmptySlots(i, count); };
    }
    if (!p.isLocked && Palette::isEmptySlot(c)) cb.onDeleteEmptySlot = [m, i] { m->deleteEmptySlot(i); };
    if (!p.isLocked && std::ranges::any_of(p.colors, Palette::isEmptySlot))
        cb.onDeleteAllEmptySlots = [m] { m->deleteAllEmptySlots(); };
    return cb;
}

void PaletteGridModel::leftClickSwatch(const Frame& f, int index, ModifierFlags modifiers)
{
    // Ctrl+Alt on Linux: every pixel of the colour is selected instead.
    if (modifiers.hasCommand() && modifiers.hasOption() && bindings_.onSelectPixelsByColor && f.palette && index >= 0
        && index < f.count()) {
        bindings_.onSelectPixelsByColor(f.palette->colors[std::size_t(index)]);
        return;
    }
    clickSwatch(index, modifiers);
}

// Shift is tried first, then Ctrl, then the plain or Alt click. Only the last kind sets a colour;
// the other two change the selection alone.
void PaletteGridModel::clickSwatch(int index, ModifierFlags modifiers)
{
    const auto palette = manager_.activePalette();
    if (!palette || index < 0 || std::size_t(index) >= palette->colors.size()) return;
    const int count = int(palette->colors.size());
    const auto current = manager_.selectedColorIndex();
    // Without a current swatch, or on the current one itself, there is no range and Shift falls
    // through to the branches below.
    if (modifiers.hasShift() && current && *current != index) {
        // The erase cell (-1) is no palette index: the range starts at 0.
        const int lo = std::clamp(std::min(*current, index), 0, count - 1);
        // With index 2 current, Shift on 5 selects {2, 3, 4, 5}. Index 5 then becomes current, so
        // a further Shift click on 8 selects 5 to 8. From the erase cell, Shift on 3 selects 0 to
        // 3.
        const int hi = std::clamp(std::max(*current, index), 0, count - 1);
        std::set<int> range;
        for (int k = lo; k <= hi; ++k) range.insert(k);
        manager_.selectedIndices.set(std::move(range));
        manager_.selectedColorIndex.set(index);
        return;
    }
    if (modifiers.hasCommand()) {
        std::set<int> sel = manager_.selectedIndices();
        // erase() returns how many entries it removed, so zero means the index was not selected
        // and is added.
        if (!sel.erase(index)) sel.insert(index);
        manager_.selectedIndices.set(std::move(sel));
        // An existing current swatch is kept, so it still anchors the next Shift range.
        if (!current) manager_.selectedColorIndex.set(index);
        return;
    }
    const PixelColor c = palette->colors[std::size_t(index)];
    manager_.selectedIndices.set({index});
    manager_.selectedColorIndex.set(index);
    if (modifiers.hasOption()) {
        if (bindings_.setBackground) bindings_.setBackground(c);
    } else if (bindings_.setForeground) {
        bindings_.setForeground(c);
    }
}

// Reduces any multiple selection to this one swatch and makes it current before the background is
// set.
void PaletteGridModel::rightClickSwatch(int index)
{
    const auto palette = manager_.activePalette();
    if (!palette || index < 0 || std::size_t(index) >= palette->colors.size()) return;
    manager_.selectedIndices.set({index});
    manager_.selectedColorIndex.set(index);
    if (bindings_.setBackground) bindings_.setBackground(palette->colors[std::size_t(index)]);
}

void PaletteGridModel::clickErase()
{
    manager_.selectedColorIndex.set(-1);
    if (bindings_.setForeground) bindings_.setForeground(transparent);
}

// Unlike the left click, this leaves the current index alone and changes just the background.
void PaletteGridModel::rightClickErase()
{
    if (bindings_.setBackground) bindings_.setBackground(transparent);
}

void PaletteGridModel::clickAdd()
{
    // The current foreground, whichever route set it; the picker's own
    // unsnapped colour when the picker set it last.
    if (!bindings_.foreground) {
        manager_.addSwatch(manager_.continuousPickerColor());
        return;
    }
    const PixelColor foreground = bindings_.foreground();
    // The picker counts as the source only while its last result still equals the foreground; once
    // another route has set a different colour, the foreground itself is added.
    const bool fromPicker = manager_.continuousPickerResult == foreground;
    manager_.addSwatch(fromPicker ? manager_.continuousPickerColor() : foreground);
}

void PaletteGridModel::markCustomOrder()
{
    if (manager_.activeSortOrder() != PaletteSortOrder::custom) manager_.activeSortOrder.set(PaletteSortOrder::custom);
}

// Returns true when the drop is handled, even if nothing had to move. It is false without a
// palette, for a source outside it, or when the palette is still locked after copying.
bool PaletteGridModel::moveAfterDrop(int source, int target, bool ontoAddCell)
{
    auto palette = manager_.activePalette();
    if (!palette) return false;
    const int count = int(palette->colors.size());
    if (source < 0 || source >= count) return false;
    // The add cell stands for the end, so the target passed in is ignored.
    if (ontoAddCell) target = count;
    // The selection is taken before a copy is made, so a block still moves
    // together on the copy.
    const std::set<int> sel = manager_.selectedIndices();
    const bool block = sel.size() >= 2 && sel.contains(source);
    // A lone swatch dropped on an empty slot fills that slot instead of shifting its neighbours. A
    // block, an empty source or the add cell never fills.
    const bool fill = !block && !ontoAddCell && target < count
        && Palette::isEmptySlot(palette->colors[std::size_t(target)])
        && !Palette::isEmptySlot(palette->colors[std::size_t(source)]);
    if (isLockedOwn(*palette)) {
        // The copy belongs to the move's one step; a move that leaves the
        // order as it is makes none.
        Palette trial = *palette;
        // Tries the move on a copy and compares colours and names. Names matter too: swapping two
        // equal colours with different names is a real change.
        trial.moveColor(source, target);
        const bool stays = trial.colors == palette->colors && trial.colorNames == palette->colorNames;
        if (!block && !fill && stays) return true;
        manager_.duplicateForEdit();
        // The duplicate is now the active palette, so it has to be fetched again before its lock
        // is checked.
        palette = manager_.activePalette();
        if (!palette || palette->isLocked) return false;
    }
    if (block)
        manager_.moveSwatches(sel, target);
    else if (fill)
        manager_.fillEmptySlot(source, target);
    else
        manager_.moveSwatch(source, target);
    markCustomOrder();
    return true;
}

// The source is read before the drag state is cleared, and the state is cleared even when the drop
// is then refused. A swatch dropped on itself moves nothing.
bool PaletteGridModel::dropOnSwatch(int target)
{
    const std::optional<int> source = dragSourceIndex_;
    dragSourceIndex_.reset();
    dragTargetIndex_.reset();
    dragStateChanged();
    if (!source || *source == target) return false;
    return moveAfterDrop(*source, target, false);
}

bool PaletteGridModel::dropOnAddCell()
{
    const std::optional<int> source = dragSourceIndex_;
    dragSourceIndex_.reset();
    dragTargetIndex_.reset();
    dragStateChanged();
    if (!source) return false;
    // The 0 is only a filler; moveAfterDrop() replaces it with the palette's end.
    return moveAfterDrop(*source, 0, true);
}

// Needs at least two selected swatches with this one among them. Holding Alt rules the block drag
// out.
bool PaletteGridModel::startsSelectionDrag(int index, ModifierFlags modifiers) const
{
    const std::set<int>& sel = manager_.selectedIndices();
    return sel.size() >= 2 && sel.contains(index) && !modifiers.hasOption();
}

int PaletteGridModel::blockTarget(double x, double y, int columns) const
{
    const int cols = std::max(1, columns);
    const double p = pitch();
    // The clamp comes before the cast to int, so far-off positions cannot overflow it, and one
    // that is not finite counts as 0.
    const double cx = std::isfinite(x) ? std::clamp(x / p, -1.0, 1e6) : 0;
    const double cy = std::isfinite(y) ? std::clamp(y / p, 0.0, 1e6) : 0;
    const int col = std::max(0, std::min(int(cx), cols - 1));
    const int row = std::max(0, int(cy));
    // Minus 1 turns the cell number into a palette index: row 2, column 3 in 5 columns is cell 13
    // and index 12. The erase cell gives -1, which the last line raises to 0.
    long long t = static_cast<long long>(row) * cols + col - 1;
    // The block may end at the palette's end even past 256 entries.
    const auto palette = manager_.activePalette();
    const long long count = palette ? static_cast<long long>(palette->colors.size()) : 0;
    const long long selected = static_cast<long long>(manager_.selectedIndices().size());
    // Leaves room for the whole block: with 300 colours, above the editable limit, and 4 selected,
    // the start is at most 296. In a palette under the limit it may lie past the last swatch,
    // which is what makes geometry() add cells.
    const long long cap = std::max(0LL, std::max(static_cast<long long>(Palette::maxEditableColors), count) - selected);
    t = std::min(t, cap);
    return int(std::max(t, 0LL));
}

void PaletteGridModel::updateSelectionDrag(double x, double y, int columns)
{
    const int t = blockTarget(x, y, columns);
    // Moves within the same slot send no notice; a new slot may change the cell count in
    // geometry().
    if (selectionDragTarget_ == t) return;
    selectionDragTarget_ = t;
    dragStateChanged();
}

void PaletteGridModel::endSelectionDrag()
{
    if (!selectionDragTarget_) return;
    const int t = *selectionDragTarget_;
    // Cleared and announced before the move, so the extra cells geometry() adds for the drag are
    // gone when the palette changes. Without a target, neither the swatches nor the sort order are
    // touched.
    selectionDragTarget_.reset();
    dragStateChanged();
    manager_.moveSwatchesToSlot(manager_.selectedIndices(), t);
    markCustomOrder();
}

void PaletteGridModel::cancelSelectionDrag()
{
    if (!selectionDragTarget_) return;
    selectionDragTarget_.reset();
    dragStateChanged();
}

// ---- Rows under the grid ------------------------------------------------------------------

bool PaletteGridModel::showsOffPaletteWarning(const Frame& f) const
{
    if (f.colorMode != ColorMode::indexed || !f.palette) return false;
    // One entry within 1 per channel of the foreground is enough to hide the warning. An empty
    // palette has none, so it shows.
    return std::ranges::none_of(f.palette->colors, [&](PixelColor c) { return within1(c, f.foreground); });
}

void PaletteGridModel::snapToPalette()
{
    const auto palette = manager_.activePalette();
    if (!palette || !bindings_.foreground) return;
    const auto k = palette->nearestColorIndex(bindings_.foreground());
    // Guards the colour lookup below against an index outside the colours, the erase value -1
    // included.
    if (!k || *k < 0 || std::size_t(*k) >= palette->colors.size()) return;
    manager_.selectedColorIndex.set(*k);
    if (bindings_.setForeground) bindings_.setForeground(palette->colors[std::size_t(*k)]);
}

void PaletteGridModel::addForegroundColor()
{
    // Adds the foreground exactly as it is, without the look at the picker's unsnapped colour that
    // clickAdd() takes.
    if (bindings_.foreground) manager_.addSwatch(bindings_.foreground());
}

std::optional<std::string> PaletteGridModel::multiSelectionText() const
{
    const std::size_t n = manager_.selectedIndices().size();
    if (n < 2) return std::nullopt;
    return std::to_string(n) + " selected";
}

void PaletteGridModel::createRamp()
{
    const auto palette = manager_.activePalette();
    const std::size_t ramps = palette ? palette->ramps.size() : 0;
    // The number is the present count plus one: a palette with two ramps proposes "Ramp 3", and no
    // palette gives "Ramp 1".
    manager_.createRamp("Ramp " + std::to_string(ramps + 1));
}

void PaletteGridModel::generateRampFromSelection()
{
    // A copy, so the ends stay readable whatever the manager does to its selection. Only those
    // ends are passed on: {2, 5, 9} gives 2 and 9.
    const std::set<int> sel = manager_.selectedIndices();
    if (sel.empty()) return;
    manager_.generateRamp(*sel.begin(), *sel.rbegin());
    manager_.clearMultiSelection();
}

std::string PaletteGridModel::colorCountText(const Palette& palette)
{
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function.
    return ferno::colorCountText(palette.colors.size());
}

bool PaletteGridModel::showsResetOrder(const Palette& palette) const
{
    // Stored orders are looked up by palette name, and only for the document's palette or a
    // built-in one.
    return isForkOnEdit(palette) && manager_.builtInOrders().contains(palette.name);
}

void PaletteGridModel::resetOrder()
{
    manager_.resetBuiltInOrder(manager_.activePaletteIndex());
    manager_.activeSortOrder.set(PaletteSortOrder::index);
}

void PaletteGridModel::pickSortOrder(PaletteSortOrder order)
{
    manager_.activeSortOrder.set(order);
    // These two orders are only recorded; the others also rearrange the active palette, with a
    // null artwork when no provider is bound.
    if (order == PaletteSortOrder::index || order == PaletteSortOrder::custom) return;
    manager_.sortActivePalette(order, bindings_.artworkProvider ? bindings_.artworkProvider() : nullptr);
}

// ---- Palette toolbar -------------------------------------------------------------------------

std::string PaletteGridModel::proposedNewPaletteName() const
{
    const auto palette = manager_.activePalette();
    // A palette named "Sunset" proposes "Sunset Copy"; with none active the proposal is "Palette
    // Copy".
    return (palette ? palette->name : std::string("Palette")) + " Copy";
}

void PaletteGridModel::newFromCurrent()
{
    if (bindings_.post) bindings_.post("requestNewPaletteDialog", proposedNewPaletteName());
}

bool PaletteGridModel::canDeleteSelected() const
{
    const auto k = manager_.selectedColorIndex();
    // The erase cell's -1 is a current index but names no swatch that could be removed.
    return k && *k != -1;
}

bool PaletteGridModel::deleteLooksDimmed() const
{
    // Looks only at whether there is a current index. With the erase cell current the button is
    // not dimmed, yet deleteSelected() does nothing.
    return !manager_.selectedColorIndex().has_value();
}

void PaletteGridModel::deleteSelected()
{
    if (canDeleteSelected()) manager_.removeSelectedSwatch();
}

void PaletteGridModel::createFromImage()
{
    if (bindings_.onCreateFromImage) bindings_.onCreateFromImage();
}

std::optional<bool> PaletteGridModel::activePaletteLocked() const
{
    const auto palette = manager_.activePalette();
    // No value means there is no palette, which pressLock() keeps apart from an unlocked one.
    if (!palette) return std::nullopt;
    return palette->isLocked;
}

const char* PaletteGridModel::lockTooltip(bool locked)
{
    return locked ? "Unlock palette (creates editable copy)" : "Lock palette";
}

void PaletteGridModel::pressLock()
{
    const auto locked = activePaletteLocked();
    if (!locked) return;
    // A locked palette is not unlocked here: a confirmation request is posted, if that binding is
    // set, and the palette stays as it is. Locking takes effect at once.
    if (*locked) {
        if (bindings_.post) bindings_.post("requestUnlockPaletteConfirm", std::nullopt);
        return;
    }
    manager_.toggleLock(manager_.activePaletteIndex());
}

} // namespace ferno
