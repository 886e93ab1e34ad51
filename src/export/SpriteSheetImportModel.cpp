/*
 * Cuts a sprite sheet into a grid of cells, finds the cells that show only background, and drives
 * the preview's zoom, pan and guide editing. The free functions calculate on a SpriteSheetGrid
 * they are handed; the model builds that grid from the bound fields and writes it back through
 * setGrid, so the fields remain the one source of truth. Pixel work goes through runOff on a
 * shared snapshot of the pixels and comes back through a Landing. Because the grid can change
 * while such a job runs, a result that depends on the grid carries its key and is dropped when the
 * keys no longer match. The constructor only takes the snapshot and connects the signals; start()
 * asks for the first scan.
 */
#include "export/SpriteSheetImportModel.h"

#include "export/AutoSlice.h"
#include "export/SpriteSheetGuess.h"
#include "history/BackgroundWorker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ferno {

namespace {

std::string number(std::int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room and its error code need not be checked.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Counts whole cells only; a partial one at the far edge is left out. The last cell needs no
// padding after it, so one padding is added to the span before dividing: a sheet of 100 with
// frames of 32 and padding 2 gives 102 / 34 = 3 cells, while 100 / 34 would give 2.
std::int64_t cellsAlong(std::int64_t sheet, std::int64_t offset, std::int64_t frame, std::int64_t padding)
{
    if (frame < 1) return 0;
    const std::int64_t span = sheet - offset;
    if (span < 1) return 0;
    if (padding < 1) return span / frame;
    return std::max<std::int64_t>(0, (span + padding) / (frame + padding));
}

// The size must match exactly, so a longer buffer is refused too. Holding each side to 2^20 before
// multiplying keeps the byte count at 2^42 or less, which cannot overflow.
bool exactBytes(std::size_t size, std::int64_t width, std::int64_t height)
{
    if (width < 1 || height < 1) return false;
    if (width > (std::int64_t(1) << 20) || height > (std::int64_t(1) << 20)) return false;
    return std::uint64_t(size) == std::uint64_t(width) * std::uint64_t(height) * 4;
}

} // namespace

SpriteSheetImportBindings SpriteSheetImportBindings::of(DialogState& d)
{
    // The pointers are matched by position, and many neighbours share a type, so a swapped pair
    // would still compile: keep this order in step with the struct.
    return {&d.spriteSheetPixels, &d.spriteSheetWidth, &d.spriteSheetHeight, &d.spriteSheetName, &d.spriteFrameWidth,
        &d.spriteFrameHeight, &d.spritePaddingX, &d.spritePaddingY, &d.spriteOffsetX, &d.spriteOffsetY,
        &d.spriteDetectedSourceScale, &d.spriteImportSourceScale, &d.spriteReadOrder, &d.spriteSkipEmpty,
        &d.spriteImportMode, &d.spriteRemoveBackground, &d.spriteBackgroundTolerance, &d.spriteGridDescribed,
        &d.spriteSheetDescription, &d.spriteSheetDescriptionNote};
}

std::int64_t SpriteSheetGrid::columnCount() const
{
    return cellsAlong(sheetWidth, offsetX, frameWidth, paddingX);
}
std::int64_t SpriteSheetGrid::rowCount() const
{
    return cellsAlong(sheetHeight, offsetY, frameHeight, paddingY);
}

// Numbers the cells in reading order. With 4 columns and 3 rows, the cell at column 2, row 1 is 1
// * 4 + 2 = 6 when read left to right, and 2 * 3 + 1 = 7 when read down the columns.
std::int64_t SpriteSheetGrid::frameIndex(std::int64_t column, std::int64_t row) const
{
    return readOrder == SpriteSheetReadOrder::leftToRight ? row * columnCount() + column : column * rowCount() + row;
}

// Holds every value grid() reads, so equal keys mean equal cells and equal numbering. A new grid
// field that affects the cells must be added here, or old results would pass as current. The
// pixels are not part of the key, which is why a pixel change has to clear the stored keys by
// hand.
std::string SpriteSheetGrid::key() const
{
    return number(sheetWidth) + "x" + number(sheetHeight) + "|" + number(offsetX) + "," + number(offsetY) + "|"
        + number(frameWidth) + "x" + number(frameHeight) + "|" + number(paddingX) + "," + number(paddingY) + "|"
        + std::string(rawValue(readOrder));
}

// The result points into the optional passed in and must not outlive its value. The description
// counts only while all six grid numbers match it: moving a guide by one pixel drops it, and
// moving it back brings it into use again.
const SpriteSheetDescription* spriteSheetDescriptionInUse(
    const std::optional<SpriteSheetDescription>& description, const SpriteSheetGrid& g, SpriteSheetImportMode mode)
{
    if (!description || mode == SpriteSheetImportMode::tileset) return nullptr;
    if (!description->hasGrid(g.frameWidth, g.frameHeight, g.paddingX, g.paddingY, g.offsetX, g.offsetY))
        return nullptr;
    return &*description;
}

std::string spriteSheetDescriptionRefusedText(const std::string& fileName, const std::string& reason)
{
    return "\u201c" + fileName + "\u201d beside the sheet was not used: " + reason
        + ". The grid is guessed from the pixels.";
}

std::string spriteSheetDescribedText(const std::string& fileName)
{
    return "from " + fileName;
}

// A cell is empty when none of its sampled pixels stands out from the border colour. Unusable
// input gives an empty set, which means that no frame is skipped.
std::set<std::int64_t> computeEmptySpriteFrames(std::span<const std::uint8_t> rgba, const SpriteSheetGrid& g)
{
    std::set<std::int64_t> empty;
    const std::int64_t columns = g.columnCount(), rows = g.rowCount();
    if (g.frameWidth < 1 || g.frameHeight < 1 || columns < 1 || rows < 1) return empty;
    if (!exactBytes(rgba.size(), g.sheetWidth, g.sheetHeight)) return empty;
    const auto background = sampledBorderColor(g.sheetWidth, g.sheetHeight, rgba);
    if (!background) return empty;
    const int bgR = background->r, bgG = background->g, bgB = background->b, bgA = background->a;
    const std::uint8_t bgBytes[4] = {background->r, background->g, background->b, background->a};
    // Both sides of the later compare are loaded from bytes in r, g, b, a order, so the test works
    // on either endianness, and memcpy avoids an unaligned read.
    std::uint32_t bgWord;
    std::memcpy(&bgWord, bgBytes, 4);
    // Spaces the samples by the shorter frame side: 96 x 48 gives a step of 2, and a frame whose
    // shorter side is under 48 has each of its pixels read.
    const std::int64_t step = std::max<std::int64_t>(std::min(g.frameWidth, g.frameHeight) / 24, 1);
    const std::uint8_t* base = rgba.data();
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < columns; ++c) {
            const std::int64_t x0 = g.offsetX + c * (g.frameWidth + g.paddingX);
            const std::int64_t y0 = g.offsetY + r * (g.frameHeight + g.paddingY);
            const std::int64_t xEnd = std::min(x0 + g.frameWidth, g.sheetWidth);
            const std::int64_t yEnd = std::min(y0 + g.frameHeight, g.sheetHeight);
            bool content = false;
            // Starting at 0 or later keeps the reads inside the buffer when the offset is
            // negative. The content flag in the condition ends this loop, as the break below
            // leaves only the inner one.
            for (std::int64_t y = std::max<std::int64_t>(y0, 0); y < yEnd && !content; y += step) {
                const std::uint8_t* line = base + y * g.sheetWidth * 4;
                for (std::int64_t x = std::max<std::int64_t>(x0, 0); x < xEnd; x += step) {
                    const std::uint8_t* p = line + x * 4;
                    std::uint32_t word;
                    std::memcpy(&word, p, 4);
                    // Most samples are exactly the background: one compare.
                    if (word == bgWord || p[3] == 0) continue;
                    // Fully transparent samples are already skipped, so over a transparent
                    // background whatever is left is content. Otherwise one channel must differ by
                    // more than 8: against a red of 200, 208 still passes as background and 209
                    // does not.
                    if (bgA == 0 || std::abs(p[0] - bgR) > 8 || std::abs(p[1] - bgG) > 8 || std::abs(p[2] - bgB) > 8
                        || std::abs(p[3] - bgA) > 8) {
                        content = true;
                        break;
                    }
                }
            }
            if (!content) empty.insert(g.frameIndex(c, r));
        }
    }
    return empty;
}

std::string spriteSheetFrameLimitWarning()
{
    return "Over the " + number(spriteSheetCellLimit) + "-frame limit — increase frame size or padding";
}

std::string spriteSheetOverlayLimitText(std::int64_t cells)
{
    return number(cells) + " frames — exceeds " + number(spriteSheetCellLimit) + " limit";
}

std::string spriteSheetGridSizeText(std::int64_t columns, std::int64_t rows)
{
    return number(columns) + " × " + number(rows);
}

std::string spriteSheetFrameCountText(std::int64_t frames)
{
    return number(frames) + (frames == 1 ? " frame" : " frames");
}

std::string spriteSheetSkippedText(std::size_t skipped)
{
    return number(std::int64_t(skipped)) + " skipped";
}

std::string spriteSheetSourceScaleLabel(std::int64_t scale)
{
    return number(scale) + "x source scale";
}

std::string spriteSheetSourceScaleHelp(std::int64_t scale)
{
    return "Import at original size or nearest-neighbor downscale by " + number(scale) + "x.";
}

// The upper row is exclusive, so the difference is the height: rows 10 to 42 read as 32px.
std::string spriteSheetRegionLabel(std::int64_t lower, std::int64_t upper)
{
    return "y" + number(lower) + "–" + number(upper) + "  ·  " + number(upper - lower) + "px";
}

std::string_view rawValue(SpriteSheetPreviewZoom zoom)
{
    switch (zoom) {
    case SpriteSheetPreviewZoom::fit:
        return "Fit";
    case SpriteSheetPreviewZoom::actual:
        return "100%";
    case SpriteSheetPreviewZoom::doubled:
        return "200%";
    case SpriteSheetPreviewZoom::quadruple:
        return "400%";
    }
    return "Fit";
}

// Wraps from 400% back to Fit, so stepping in repeatedly goes round all the levels. zoomedOut does
// not wrap; it stops at Fit.
SpriteSheetPreviewZoom zoomedIn(SpriteSheetPreviewZoom zoom)
{
    switch (zoom) {
    case SpriteSheetPreviewZoom::fit:
        return SpriteSheetPreviewZoom::actual;
    case SpriteSheetPreviewZoom::actual:
        return SpriteSheetPreviewZoom::doubled;
    case SpriteSheetPreviewZoom::doubled:
        return SpriteSheetPreviewZoom::quadruple;
    case SpriteSheetPreviewZoom::quadruple:
        return SpriteSheetPreviewZoom::fit;
    }
    return SpriteSheetPreviewZoom::fit;
}

SpriteSheetPreviewZoom zoomedOut(SpriteSheetPreviewZoom zoom)
{
    switch (zoom) {
    case SpriteSheetPreviewZoom::quadruple:
        return SpriteSheetPreviewZoom::doubled;
    case SpriteSheetPreviewZoom::doubled:
        return SpriteSheetPreviewZoom::actual;
    default:
        return SpriteSheetPreviewZoom::fit;
    }
}

// Shows the whole sheet unless its frames would be too small to make out. f fits the sheet; c
// brings the shorter frame side to 28 preview units but never goes beyond six times f. A 3200 x
// 2400 sheet of 16-pixel frames in an 800 x 600 preview has f = 0.25 and c = min(1.5, 1.75), so it
// is drawn at 1.5 and reaches past the preview. A sheet without a size gives 0.
double spriteSheetFitScale(double pw, double ph, const SpriteSheetGrid& g)
{
    if (g.sheetWidth < 1 || g.sheetHeight < 1) return 0;
    const double f = std::min(pw / double(g.sheetWidth), ph / double(g.sheetHeight));
    const double m = double(std::max<std::int64_t>(std::min(g.frameWidth, g.frameHeight), 1));
    const double c = std::min(6 * f, 28 / m);
    return std::max(f, c);
}

bool isVerticalGuide(SpriteSheetGuideFocus guide)
{
    return guide == SpriteSheetGuideFocus::offsetX || guide == SpriteSheetGuideFocus::frameWidth
        || guide == SpriteSheetGuideFocus::paddingX;
}

// Gives the guide's position in sheet pixels, not the field's own value: the guides add up from
// the offset. With offset 4, frame 32 and padding 2 they stand at 4, 36 and 38, the last being
// where the second cell starts.
std::int64_t guideValue(SpriteSheetGuideFocus guide, const SpriteSheetGrid& g)
{
    switch (guide) {
    case SpriteSheetGuideFocus::offsetX:
        return g.offsetX;
    case SpriteSheetGuideFocus::offsetY:
        return g.offsetY;
    case SpriteSheetGuideFocus::frameWidth:
        return g.offsetX + g.frameWidth;
    case SpriteSheetGuideFocus::frameHeight:
        return g.offsetY + g.frameHeight;
    case SpriteSheetGuideFocus::paddingX:
        return g.offsetX + g.frameWidth + g.paddingX;
    case SpriteSheetGuideFocus::paddingY:
        return g.offsetY + g.frameHeight + g.paddingY;
    }
    return 0;
}

// Does the reverse of guideValue: turns a position on the sheet into the one field the guide
// stands for. With offset 4, dropping the frame guide at 36.4 rounds to 36 and sets a side of 32.
SpriteSheetGrid draggedGuide(SpriteSheetGrid g, SpriteSheetGuideFocus guide, double sheetCoordinate)
{
    // Far-off pointers are held to a range that cannot overflow.
    const double bounded = std::clamp(sheetCoordinate, -1e12, 1e12);
    std::int64_t v = std::int64_t(std::round(bounded)); // halves away from zero
    const auto clampHiWins = [&v](std::int64_t lo, std::int64_t hi) { v = std::min(std::max(v, lo), hi); };
    const auto setSide
        = [](std::int64_t value, std::int64_t sheet) { return std::max(std::min(value, sheet), std::int64_t(1)); };
    switch (guide) {
    case SpriteSheetGuideFocus::offsetX:
        clampHiWins(0, std::max<std::int64_t>(g.sheetWidth - 1, 0));
        g.offsetX = v;
        break;
    case SpriteSheetGuideFocus::offsetY:
        clampHiWins(0, std::max<std::int64_t>(g.sheetHeight - 1, 0));
        g.offsetY = v;
        break;
    case SpriteSheetGuideFocus::frameWidth:
        // The guide stays at least one pixel beyond the offset, so the frame never shrinks to
        // nothing. The upper bound is raised to match when the offset already lies at the sheet's
        // edge, which keeps the range from turning inside out.
        clampHiWins(g.offsetX + 1, std::max(g.offsetX + 1, g.sheetWidth));
        g.frameWidth = setSide(v - g.offsetX, g.sheetWidth);
        break;
    case SpriteSheetGuideFocus::frameHeight:
        clampHiWins(g.offsetY + 1, std::max(g.offsetY + 1, g.sheetHeight));
        g.frameHeight = setSide(v - g.offsetY, g.sheetHeight);
        break;
    case SpriteSheetGuideFocus::paddingX: {
        // The guide starts one pixel past the frame's edge, so dragging sets a padding of at least
        // 1. A padding of 0 is reached with the arrow keys, where nudgedGuide goes down to 0.
        const std::int64_t lo = g.offsetX + g.frameWidth + 1;
        clampHiWins(lo, std::max(lo, g.sheetWidth));
        g.paddingX = setSide(v - g.offsetX - g.frameWidth, g.sheetWidth);
        break;
    }
    case SpriteSheetGuideFocus::paddingY: {
        const std::int64_t lo = g.offsetY + g.frameHeight + 1;
        clampHiWins(lo, std::max(lo, g.sheetHeight));
        g.paddingY = setSide(v - g.offsetY - g.frameHeight, g.sheetHeight);
        break;
    }
    }
    return g;
}

// Only the arrows along the guide's own axis move it; the others give nullopt, so the caller can
// pass the key on. A guide already at its limit still returns a grid, unchanged.
std::optional<SpriteSheetGrid> nudgedGuide(SpriteSheetGrid g, SpriteSheetGuideFocus guide, ArrowKey key, bool shift)
{
    // Unlike a drag, the step is added to the field itself, not to the guide's position on the
    // sheet.
    const std::int64_t step = shift ? 8 : 1;
    const bool vertical = isVerticalGuide(guide);
    const bool increase = vertical ? key == ArrowKey::right : key == ArrowKey::down;
    const bool decrease = vertical ? key == ArrowKey::left : key == ArrowKey::up;
    if (!increase && !decrease) return std::nullopt;
    const std::int64_t lastX = std::max<std::int64_t>(g.sheetWidth - 1, 0);
    const std::int64_t lastY = std::max<std::int64_t>(g.sheetHeight - 1, 0);
    switch (guide) {
    case SpriteSheetGuideFocus::offsetX:
        g.offsetX = increase ? std::min(g.offsetX + step, lastX) : std::max<std::int64_t>(g.offsetX - step, 0);
        break;
    case SpriteSheetGuideFocus::offsetY:
        g.offsetY = increase ? std::min(g.offsetY + step, lastY) : std::max<std::int64_t>(g.offsetY - step, 0);
        break;
    case SpriteSheetGuideFocus::frameWidth:
        g.frameWidth
            = increase ? std::min(g.frameWidth + step, g.sheetWidth) : std::max<std::int64_t>(g.frameWidth - step, 1);
        break;
    case SpriteSheetGuideFocus::frameHeight:
        g.frameHeight = increase ? std::min(g.frameHeight + step, g.sheetHeight)
                                 : std::max<std::int64_t>(g.frameHeight - step, 1);
        break;
    case SpriteSheetGuideFocus::paddingX:
        g.paddingX = increase ? std::min(g.paddingX + step, lastX) : std::max<std::int64_t>(g.paddingX - step, 0);
        break;
    case SpriteSheetGuideFocus::paddingY:
        g.paddingY = increase ? std::min(g.paddingY + step, lastY) : std::max<std::int64_t>(g.paddingY - step, 0);
        break;
    }
    return g;
}

// ---------------------------------------------------------------------------

SpriteSheetImportModel::SpriteSheetImportModel(SpriteSheetImportBindings bindings, Services services)
    : bindings_(bindings)
    , services_(std::move(services))
{
    // Jobs hold this vector while they run, so it is never altered in place: new pixels get a new
    // vector, and a running job keeps reading the old one.
    pixels_ = std::make_shared<const std::vector<std::uint8_t>>(bindings_.sheetPixels->get());
    watch();
}

SpriteSheetImportModel::~SpriteSheetImportModel()
{
    // Expires the weak references held by landings and by the glow timer, so whatever runs after
    // this point returns without touching the model.
    alive_.reset();
    if (glowTimer_ && services_.scheduler) services_.scheduler->cancel(*glowTimer_);
}

void SpriteSheetImportModel::watch()
{
    const auto on = [this](Signal<>& signal, std::function<void()> slot) {
        watches_.emplace_back(signal, signal.connect(std::move(slot)));
    };
    on(bindings_.sheetPixels->changed, [this] {
        pixels_ = std::make_shared<const std::vector<std::uint8_t>>(bindings_.sheetPixels->get());
        // The grid, and so its key, is the same as before, and recomputeEmptyFrames would take the
        // old result for current. Clearing both keys forces a new scan and makes emptyFrames()
        // report none until it lands.
        emptyFramesKey_.clear();
        pendingEmptyKey_.clear();
        gridMaybeChanged();
    });
    for (auto* field : {bindings_.sheetWidth, bindings_.sheetHeight, bindings_.frameWidth, bindings_.frameHeight,
             bindings_.paddingX, bindings_.paddingY, bindings_.offsetX, bindings_.offsetY})
        on(field->changed, [this] { gridMaybeChanged(); });
    on(bindings_.readOrder->changed, [this] { gridMaybeChanged(); });
    on(bindings_.skipEmpty->changed, [this] {
        // Turning the option on needs a current result; recomputeEmptyFrames returns at once when
        // it already has one.
        if (bindings_.skipEmpty->get()) recomputeEmptyFrames();
        changed();
    });
    // These values do not alter which cells exist or which are empty, so listeners are told but
    // nothing is scanned again.
    for (auto* field : {bindings_.detectedSourceScale, bindings_.importSourceScale, bindings_.backgroundTolerance})
        on(field->changed, [this] { changed(); });
    on(bindings_.importMode->changed, [this] { changed(); });
    on(bindings_.removeBackground->changed, [this] { changed(); });
    on(bindings_.sheetName->changed, [this] { changed(); });
    // The description bindings may be null, unlike the fields above, which are used without a
    // check.
    if (bindings_.description) on(bindings_.description->changed, [this] { changed(); });
    if (bindings_.descriptionNote) on(bindings_.descriptionNote->changed, [this] { changed(); });
}

void SpriteSheetImportModel::gridMaybeChanged()
{
    // setGrid writes several fields in a row and each may signal. Without this, half-written
    // grids, such as a new width with the old offset, would each start a scan.
    if (batching_) return;
    recomputeEmptyFrames();
    changed();
}

SpriteSheetGrid SpriteSheetImportModel::grid() const
{
    const auto& b = bindings_;
    return {b.sheetWidth->get(), b.sheetHeight->get(), b.frameWidth->get(), b.frameHeight->get(), b.paddingX->get(),
        b.paddingY->get(), b.offsetX->get(), b.offsetY->get(), b.readOrder->get()};
}

// Writes the fields as one change, with a single scan and a single notice at the end, or none when
// no field changed. The sheet's size in g is not written back.
void SpriteSheetImportModel::setGrid(const SpriteSheetGrid& g)
{
    batching_ = true;
    bool any = false;
    // The |= evaluates its right side each time; a short-circuiting || would stop writing fields
    // after the first that changed.
    any |= bindings_.frameWidth->set(g.frameWidth);
    any |= bindings_.frameHeight->set(g.frameHeight);
    any |= bindings_.paddingX->set(g.paddingX);
    any |= bindings_.paddingY->set(g.paddingY);
    any |= bindings_.offsetX->set(g.offsetX);
    any |= bindings_.offsetY->set(g.offsetY);
    any |= bindings_.readOrder->set(g.readOrder);
    batching_ = false;
    if (any) gridMaybeChanged();
}

const std::set<std::int64_t>& SpriteSheetImportModel::emptyFrames() const
{
    // Static, so the returned reference stays valid when there is no matching result.
    static const std::set<std::int64_t> none;
    // A set computed for another grid says nothing about this one.
    return !emptyFramesKey_.empty() && emptyFramesKey_ == grid().key() ? emptyFrames_ : none;
}

const SpriteSheetDescription* SpriteSheetImportModel::descriptionInUse() const
{
    if (!bindings_.description) return nullptr;
    return spriteSheetDescriptionInUse(bindings_.description->get(), grid(), bindings_.importMode->get());
}

// Until a scan for the current grid lands, emptyFrames() is empty and the full cell count is
// given: 16 cells count as 16 at first, then as 13 once 3 are found empty.
std::int64_t SpriteSheetImportModel::importFrameCount() const
{
    // The description's frames are all imported.
    if (const SpriteSheetDescription* described = descriptionInUse()) return std::int64_t(described->frames.size());
    const std::int64_t cells = grid().cellCount();
    if (!bindings_.skipEmpty->get()) return cells;
    return std::max<std::int64_t>(cells - std::int64_t(emptyFrames().size()), 0);
}

void SpriteSheetImportModel::start()
{
    recomputeEmptyFrames();
    detectContentRegions();
    changed();
}

// Without a worker the job has finished before this returns, so callers set their pending key or
// busy flag beforehand; set afterwards, it would overwrite what the landed result left.
void SpriteSheetImportModel::runOff(std::function<void()> job)
{
    if (services_.worker)
        services_.worker->submit(std::move(job));
    else
        job();
}

// The scheduler is passed on only together with a worker. Without a worker the result is applied
// directly, and start() returns with its results in place.
SpriteSheetImportModel::Landing SpriteSheetImportModel::landing() const
{
    return {services_.worker && services_.scheduler ? services_.scheduler : nullptr, alive_};
}

void SpriteSheetImportModel::Landing::operator()(std::function<void()> apply) const
{
    // Results come back on the main thread and only while the model lives.
    auto guarded = [weak = alive, apply = std::move(apply)] {
        // The check is made when the result runs, not when it is posted, since the model may be
        // destroyed between the two.
        if (weak.lock()) apply();
    };
    if (scheduler)
        scheduler->post(std::move(guarded));
    else
        guarded();
}

void SpriteSheetImportModel::recomputeEmptyFrames()
{
    const SpriteSheetGrid g = grid();
    if (g.overLimit()) {
        // Moving the generation on makes a scan that is still running discard its result, so it
        // cannot refill the sets cleared here.
        ++emptyGeneration_;
        emptyFrames_.clear();
        emptyFramesKey_.clear();
        pendingEmptyKey_.clear();
        return;
    }
    const std::string key = g.key();
    // The result for this grid is already here or on its way, so repeated signals cost no second
    // scan.
    if (key == emptyFramesKey_ || key == pendingEmptyKey_) return;
    const std::uint64_t generation = ++emptyGeneration_;
    pendingEmptyKey_ = key;
    // The job gets its own grid and a share of the pixels, because the fields behind grid() may
    // change while it runs.
    runOff([this, pixels = pixels_, g, key, generation, land = landing()] {
        auto result = std::make_shared<std::set<std::int64_t>>(computeEmptySpriteFrames(*pixels, g));
        // `this` is touched only inside land's guard, on the main thread.
        auto apply = [this, result, key, generation] {
            // The generation rejects a scan overtaken by a newer one, even one for the same grid
            // on new pixels. The key rejects a scan whose grid was left for the one already
            // finished, as that return starts no new scan.
            if (generation != emptyGeneration_ || key != grid().key()) return; // a later grid took over
            emptyFrames_ = std::move(*result);
            emptyFramesKey_ = key;
            pendingEmptyKey_.clear();
            changed();
        };
        land(std::move(apply));
    });
}

// Copies the rows from lower up to but not including upper. In a sheet 64 wide, the band 10 to 42
// is bytes 2560 to 10752. A band that is empty or reaches outside the pixels gives an empty copy,
// on which alignGridToBand gives up.
std::vector<std::uint8_t> SpriteSheetImportModel::bandCopy(SheetRowBand band) const
{
    const std::int64_t w = bindings_.sheetWidth->get();
    const auto& pixels = *pixels_;
    const std::uint64_t from = std::uint64_t(band.lower) * std::uint64_t(w) * 4;
    const std::uint64_t to = std::uint64_t(band.upper) * std::uint64_t(w) * 4;
    // A negative bound wraps to a huge number in the lines above; it is turned away here, before
    // either value is used as an index.
    if (band.lower < 0 || band.upper <= band.lower || to > pixels.size()) return {};
    return std::vector<std::uint8_t>(pixels.begin() + std::ptrdiff_t(from), pixels.begin() + std::ptrdiff_t(to));
}

void SpriteSheetImportModel::applyGuess(const SpriteSheetImportGuess& guess, std::int64_t lower)
{
    SpriteSheetGrid g = grid();
    g.frameWidth = guess.frameWidth;
    g.frameHeight = guess.frameHeight;
    g.paddingX = guess.paddingX;
    g.paddingY = guess.paddingY;
    g.offsetX = guess.offsetX;
    // The guess saw only the band's rows, so its vertical offset counts from the band's top: lower
    // 40 and a guessed 2 give 42. The horizontal offset needs no shift, because a band spans the
    // full sheet width.
    g.offsetY = lower + guess.offsetY;
    setGrid(g);
}

namespace {

// Each band lies within one row of cells and the padding round it (a band
// reaches one row below its content; an exported sheet's extruded edges lie
// in the padding): the sheet's grid already fits its rows of sprites.
bool gridHoldsBands(const SpriteSheetGrid& grid, const std::vector<SheetRowBand>& bands)
{
    const std::int64_t padding = std::max<std::int64_t>(grid.paddingY, 0);
    const std::int64_t step = grid.frameHeight + padding;
    if (grid.frameHeight < 1 || grid.rowCount() < 1) return false;
    for (const SheetRowBand& band : bands) {
        // upper is exclusive and takes in one row below the content, so the last content row is
        // upper - 2: the band 10 to 43 ends with row 41.
        const std::int64_t last = std::max(band.lower, band.upper - 2);
        // Besides refusing a band above the first row's padding, this keeps the dividend below
        // from going negative, where division would round toward zero and pick row 0.
        if (band.lower < std::max<std::int64_t>(grid.offsetY - padding, 0)) return false;
        // Adding the padding assigns a band that starts in the gap to the row beneath it. With
        // offset 0, frame 32 and padding 4, a band from 34 gives 38 / 36 = row 1, whose top is 36.
        const std::int64_t row = (band.lower - grid.offsetY + padding) / step;
        const std::int64_t top = grid.offsetY + row * step;
        if (row >= grid.rowCount() || band.lower < top - padding || last >= top + grid.frameHeight + padding)
            return false;
    }
    return true;
}

} // namespace

// Offers the sheet's rows of sprites as bands and, when there are at least two, may replace the
// grid with a guess made from the tallest.
void SpriteSheetImportModel::detectContentRegions()
{
    const std::int64_t w = bindings_.sheetWidth->get(), h = bindings_.sheetHeight->get();
    if (!exactBytes(pixels_->size(), w, h)) return;
    const std::string startKey = grid().key();
    // A sheet that describes its own grid is cut by it: its bands are still
    // offered, but nothing is guessed over them.
    const bool described = bindings_.gridDescribed && bindings_.gridDescribed->get();
    Detect detect = described ? Detect {} : services_.detect;
    runOff([this, pixels = pixels_, w, h, startKey, detect = std::move(detect), land = landing()] {
        // Spares the slicing when the model has gone while the job waited in the queue; the
        // landing makes its own check later.
        if (land.alive.expired()) return;
        std::vector<SheetRowBand> bands;
        for (const RowBand& band : autoSliceRowBands(*pixels, w, h, 4)) bands.push_back({band.start, band.end});
        // A band that reaches the sheet's bottom takes in the empty rows
        // under its sprites: the grid need only hold the sprites.
        std::vector<SheetRowBand> content = bands;
        // Only the copy used for the grid check is trimmed; the bands offered to the user keep
        // their full height.
        if (!content.empty() && content.back().upper == h) {
            SheetRowBand& last = content.back();
            const auto clearRow = [&](std::int64_t y) {
                const auto row = pixels->begin() + std::ptrdiff_t(y * w * 4);
                for (std::int64_t x = 0; x < w; ++x)
                    if (row[std::ptrdiff_t(x * 4 + 3)] >= 10) return false;
                return true;
            };
            // Walks up over rows whose alpha is below 10 throughout, leaving at least one row. In
            // a sheet 100 high, a band 60 to 100 whose sprites end at row 79 stops at end = 80 and
            // gets upper = 81, so gridHoldsBands finds 79 as its last row.
            std::int64_t end = last.upper;
            while (end > last.lower + 1 && clearRow(end - 1)) --end;
            last.upper = std::min(last.upper, end + 1); // and the row below them, as every band has
        }
        std::optional<SpriteSheetImportGuess> guess;
        SheetRowBand tallest;
        // detect is empty for a sheet that describes its own grid, so such a sheet gets its bands
        // and no guess.
        if (bands.size() >= 2 && detect) {
            for (const SheetRowBand& band : bands) // the first of equal heights wins
                if (band.upper - band.lower > tallest.upper - tallest.lower) tallest = band;
            const auto from = pixels->begin() + std::ptrdiff_t(tallest.lower * w * 4);
            const std::vector<std::uint8_t> rows(from, pixels->begin() + std::ptrdiff_t(tallest.upper * w * 4));
            guess = detect(rows, w, tallest.upper - tallest.lower);
        }
        land([this, bands = std::move(bands), content = std::move(content), guess, tallest, startKey] {
            // The bands do not depend on the grid, so they are stored even when the guess below is
            // passed over.
            regionBands_ = bands;
            // The user moved the grid meanwhile: the guess would undo it. A
            // grid that holds every band already (a regular sheet, whose
            // rows of sprites are the bands) is kept whole.
            if (guess && grid().key() == startKey && !gridHoldsBands(grid(), content))
                applyGuess(*guess, tallest.lower);
            changed();
        });
    });
}

// Guesses a grid from one band alone, then shows it whole and lets the band glow for a while. One
// guess runs at a time: a call made meanwhile is ignored, not queued.
void SpriteSheetImportModel::alignGridToBand(SheetRowBand band)
{
    if (isDetectingRegion_ || !services_.detect) return;
    std::vector<std::uint8_t> rows = bandCopy(band);
    if (rows.empty()) return;
    // Set before runOff, because a job run in place clears it again before runOff returns.
    isDetectingRegion_ = true;
    changed();
    const std::string startKey = grid().key();
    const std::int64_t w = bindings_.sheetWidth->get();
    runOff([this, rows = std::move(rows), w, band, startKey, detect = services_.detect, land = landing()] {
        const SpriteSheetImportGuess guess = detect(rows, w, band.upper - band.lower);
        land([this, guess, band, startKey] {
            isDetectingRegion_ = false;
            if (grid().key() != startKey) { // changed while the guess ran: keep the user's grid
                changed();
                return;
            }
            applyGuess(guess, band.lower);
            setZoom(SpriteSheetPreviewZoom::fit);
            // setZoom clears the pan only when the zoom changes, so a preview already at Fit needs
            // it cleared here.
            pan_ = panStart_ = {};
            glowBand_ = band;
            if (services_.scheduler) {
                // Restarts the glow's time for the new band; a timer left from an earlier
                // alignment to the same band would pass the check below and end the glow too soon.
                if (glowTimer_) services_.scheduler->cancel(*glowTimer_);
                glowTimer_ = services_.scheduler->after(glowSeconds, [this, band, weak = std::weak_ptr<Alive>(alive_)] {
                    if (!weak.lock()) return;
                    glowTimer_.reset();
                    if (glowBand_ == band) {
                        glowBand_.reset();
                        changed();
                    }
                });
            }
            changed();
        });
    });
}

void SpriteSheetImportModel::setZoom(SpriteSheetPreviewZoom zoom)
{
    if (zoom == zoom_) return;
    zoom_ = zoom;
    pan_ = panStart_ = {};
    changed();
}

void SpriteSheetImportModel::resetView()
{
    pan_ = panStart_ = {};
    changed();
}

void SpriteSheetImportModel::setTool(SpriteSheetPreviewTool tool)
{
    if (tool == tool_) return;
    tool_ = tool;
    changed();
}

void SpriteSheetImportModel::clickPreview()
{
    if (tool_ == SpriteSheetPreviewTool::zoom) zoomIn();
}

// dx and dy are the whole distance since the drag began, so they are added to where it began, not
// to the current pan: events of 5 and then 9 leave the pan at 9, not 14.
void SpriteSheetImportModel::panDragChanged(double dx, double dy)
{
    if (tool_ != SpriteSheetPreviewTool::pan) return;
    pan_ = {panStart_.width + dx, panStart_.height + dy};
    changed();
}

void SpriteSheetImportModel::panDragEnded()
{
    // Makes the reached position the base for the next drag, which would otherwise jump back to
    // the old one.
    panStart_ = pan_;
}

// Each scroll event brings only its own distance, so the base moves along with the pan and the
// events add up: 5 and then 9 make 14.
void SpriteSheetImportModel::scrolled(double dx, double dy)
{
    pan_ = {panStart_.width + dx, panStart_.height + dy};
    panStart_ = pan_;
    changed();
}

void SpriteSheetImportModel::pinchEnded(double magnification)
{
    if (magnification > 1.08)
        zoomIn();
    else if (magnification < 0.92)
        zoomOut();
}

SpriteSheetPreviewTransform SpriteSheetImportModel::transform(double pw, double ph) const
{
    const SpriteSheetGrid g = grid();
    double s = 0;
    switch (zoom_) {
    case SpriteSheetPreviewZoom::fit:
        s = spriteSheetFitScale(pw, ph, g);
        break;
    case SpriteSheetPreviewZoom::actual:
        s = 1;
        break;
    case SpriteSheetPreviewZoom::doubled:
        s = 2;
        break;
    case SpriteSheetPreviewZoom::quadruple:
        s = 4;
        break;
    }
    SpriteSheetPreviewTransform t;
    t.scale = s;
    t.width = double(g.sheetWidth) * s;
    t.height = double(g.sheetHeight) * s;
    // Centres the sheet and then shifts it by the pan. A sheet 100 wide at scale 2 in a preview of
    // 400 starts at 100, so its pixel 32 is drawn at 100 + 32 * 2 = 164.
    t.originX = (pw - t.width) / 2 + pan_.width;
    t.originY = (ph - t.height) / 2 + pan_.height;
    return t;
}

void SpriteSheetImportModel::focusGuide(SpriteSheetGuideFocus guide)
{
    if (focusedGuide_ == guide) return;
    focusedGuide_ = guide;
    changed();
}

void SpriteSheetImportModel::dragGuide(
    SpriteSheetGuideFocus guide, double previewCoordinate, const SpriteSheetPreviewTransform& t)
{
    focusGuide(guide);
    const double origin = isVerticalGuide(guide) ? t.originX : t.originY;
    // Undoes the transform: 164 with origin 100 and scale 2 is sheet pixel 32. The lower limit on
    // the scale prevents a division by zero, as the fit scale is 0 for a sheet without a size.
    setGrid(draggedGuide(grid(), guide, (previewCoordinate - origin) / std::max(t.scale, 0.0001)));
}

// Returns whether the key was used. Without a focused guide, with command, option or control held,
// or for an arrow across the guide's axis, it stays free for others. A nudge at the limit counts
// as used although setGrid then finds nothing to change.
bool SpriteSheetImportModel::handleArrow(ArrowKey key, bool shift, bool command, bool option, bool control)
{
    if (!focusedGuide_ || command || option || control) return false;
    const auto next = nudgedGuide(grid(), *focusedGuide_, key, shift);
    if (!next) return false;
    setGrid(*next);
    return true;
}

} // namespace ferno
