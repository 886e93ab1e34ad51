/*
 * Packs bands into rows, turns pointer travel into frame ranges and carries out the strip's edits
 * on the session. The free functions are plain arithmetic on inclusive ranges; the controller
 * feeds them the range or bound it stored when a drag began. The first event of a drag stores that
 * start and a copy of the cycle list, every event rewrites the document from the start, and the
 * ended call records the copy as the state before. Cycles are looked up again by id each time, so
 * one that has vanished turns an action into a no-op.
 */
#include "timeline/LabelBands.h"

#include "editor/CommandFrame.h"
#include "timeline/TimelinePlayback.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// Rows past this many are never searched: a crowd of overlapping bands
// costs one row each from there on, not a search of every row.
constexpr int searchedBandRows = 100;

// Both bounds belong to a range, so 0...4 and 4...8 overlap while 0...4 and 5...8 do not.
bool overlaps(const FrameRange& a, const FrameRange& b)
{
    return a.lower <= b.upper && b.lower <= a.upper;
}

} // namespace

BandRows bandRows(const std::vector<Cycle>& cycles)
{
    BandRows rows;
    // List order decides the packing: ranges 0...4, 3...6 and 5...8 land in rows 0, 1 and 0,
    // because the third clears the first band and never gets as far as row 1.
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const FrameRange& range = cycles[i].frameRange;
        bool placed = false;
        for (int r = 0; r < searchedBandRows && !placed; ++r) {
            // Indexing creates a missing row, and an empty row takes the band at once, so the
            // search ends at the first unused row and rows fill from 0 without gaps.
            auto& row = rows[r];
            if (row.empty()
                || std::none_of(row.begin(), row.end(),
                    [&](std::size_t m) { return overlaps(cycles[m].frameRange, range); })) {
                row.push_back(i);
                placed = true;
            }
        }
        // Getting here means all searched rows exist and hold a band, so rbegin is valid. The
        // 101st band of a mutually overlapping crowd gets row 100, the next one row 101.
        if (!placed) rows[rows.rbegin()->first + 1].push_back(i);
    }
    // The search may have touched rows it left empty; only rows in use count.
    std::erase_if(rows, [](const auto& entry) { return entry.second.empty(); });
    return rows;
}

std::vector<int> bandRowOfEach(const std::vector<Cycle>& cycles)
{
    std::vector<int> out(cycles.size(), 0);
    for (const auto& [row, members] : bandRows(cycles))
        for (const std::size_t i : members) out[i] = row;
    return out;
}

double bandStripHeight(const std::vector<Cycle>& cycles)
{
    // The number of rows works as a height because the row indices have no gaps; three rows give
    // 54.
    return double(std::max<std::size_t>(1, bandRows(cycles).size())) * bandRowPitch;
}

BandRect bandRect(const FrameRange& range, int row, double traceWidth)
{
    // The upper frame is included, hence the + 1: frames 3...5 at a trace width of 32 give x 96
    // and width 96.
    const double count = double(range.upper - range.lower + 1);
    return {traceWidth * double(range.lower), row * bandRowPitch + 1, std::max(traceWidth, traceWidth * count),
        bandHeight};
}

std::int64_t snapToColumns(double dx, double traceWidth)
{
    // The negated comparison also turns away a NaN width, which a plain <= 0 test would let
    // through.
    if (!(traceWidth > 0) || !std::isfinite(dx)) return 0;
    // Clamping comes before rounding so the result fits the integer type even for a tiny column
    // width. At width 32, a travel of 80 is 2.5 columns and gives 3; -80 gives -3.
    return std::int64_t(std::llround(std::clamp(dx / traceWidth, -1e12, 1e12)));
}

FrameRange movedBandRange(const FrameRange& start, double tx, double traceWidth, std::int64_t frameCount)
{
    const std::int64_t length = start.upper - start.lower;
    // The end limit is applied before the limit at 0, so 0 wins when the band is longer than the
    // document. With 10 frames, 2...6 dragged 12 columns right is held at 10 - 1 - 4 = 5 and
    // becomes 5...9.
    std::int64_t lo = std::min(start.lower + snapToColumns(tx, traceWidth), frameCount - 1 - length);
    lo = std::max<std::int64_t>(lo, 0);
    return {lo, lo + length};
}

std::int64_t resizedLowerBound(std::int64_t startLower, std::int64_t upper, double tx, double traceWidth)
{
    // The edge may meet the upper bound but not cross it, which leaves a band of one frame: lower
    // 4 with upper 6, dragged 5 columns right, stops at 6.
    return std::max<std::int64_t>(std::min(startLower + snapToColumns(tx, traceWidth), upper), 0);
}

std::int64_t resizedUpperBound(
    std::int64_t startUpper, std::int64_t lower, double tx, double traceWidth, std::int64_t frameCount)
{
    // The lower bound is applied last, so the range is never inverted, even for a band that starts
    // past the last frame.
    return std::max(std::min(startUpper + snapToColumns(tx, traceWidth), frameCount - 1), lower);
}

std::string loopModeLabel(LoopMode mode)
{
    switch (mode) {
    case LoopMode::forward: return "Forward";
    case LoopMode::reverse: return "Reverse";
    case LoopMode::pingPong: return "Ping-Pong";
    case LoopMode::once: return "Once";
    }
    return "Forward";
}

// ---- The strip's state ----------------------------------------------------------

LabelBandsController::LabelBandsController(EditorSession& session, TimelinePlayback* playback)
    : session_(session)
    , playback_(playback)
{
    // Starts from the present length so that cycles already in the document are not taken for a
    // new one to rename.
    knownCycleCount = cycles().size();
}

const std::vector<Cycle>& LabelBandsController::cycles() const
{
    // This is a reference, not a copy, so the methods here copy the cycle or the fields they need
    // before they change the document.
    return CommandFrame::read(session_).cycles;
}

std::int64_t LabelBandsController::frameCount() const
{
    return std::int64_t(CommandFrame::read(session_).frames.size());
}

bool LabelBandsController::documentMutated(std::string_view aspect)
{
    if (aspect == "drawing" || aspect == "effects" || aspect == "selection") return false;
    ++mutationToken;
    return true;
}

std::optional<Uuid> LabelBandsController::cycleCountChanged(std::size_t newCount)
{
    std::optional<Uuid> rename;
    const auto& list = cycles();
    // Relies on new cycles being appended. Going from 2 to 3 returns the third one's id; a shorter
    // list returns nothing, but its length is still stored, so the next growth is measured from
    // there.
    if (knownCycleCount < newCount && !list.empty()) rename = list.back().id;
    knownCycleCount = newCount;
    return rename;
}

void LabelBandsController::beginInlineRename(const std::string& name, const Uuid& id)
{
    inlineEditOriginalName = name;
    inlineEditName = name;
    inlineEditingCycleId = id;
}

void LabelBandsController::commitInlineRename(const Uuid& id)
{
    // A late call for a rename that has ended, or that another band has taken over, must not write
    // the current text to the wrong cycle.
    if (inlineEditingCycleId != id) return;
    renameCycle(session_, id, inlineEditName);
    inlineEditingCycleId.reset();
}

// ---- Menu --------------------------------------------------------------------------

BandMenu LabelBandsController::bandContextMenu()
{
    BandMenu menu;
    // The menu stays empty when no band is hovered or the hovered cycle is gone; BandMenu::empty()
    // tells the two cases from a real menu.
    if (!hoveredCycleId) return menu;
    const Cycle* found = findCycle(cycles(), *hoveredCycleId);
    if (!found) return menu;
    const Cycle c = *found;
    const bool isLabel = c.kind == CycleKind::tag;
    // Most actions capture the session and the cycle's id, so they need the session to outlive the
    // menu but not a pointer into the list. The edit item captures this and needs the controller
    // as well.
    EditorSession& session = session_;
    const auto item = [](std::string title, std::optional<std::string> icon, std::function<void()> action) {
        return styledMenuItem(std::move(title), std::move(icon), std::move(action));
    };
    const StyledMenuRow divider = styledMenuDivider();
    const auto caption = styledMenuCaption;

    menu.rows.push_back(item(isLabel ? "Edit Label..." : "Edit Cycle...", "pencil", [this, id = c.id] {
        openEditPopover(id);
    }));
    menu.rows.push_back(item(isLabel ? "Convert to Cycle" : "Convert to Label", isLabel ? "play.circle" : "tag",
        [&session, id = c.id, isLabel] { convertCycleKind(session, id, isLabel); }));
    menu.rows.push_back(divider);
    menu.rows.push_back(caption("Loop Mode"));
    for (const LoopMode mode : {LoopMode::forward, LoopMode::reverse, LoopMode::pingPong, LoopMode::once}) {
        StyledMenuRow row = item(loopModeLabel(mode),
            mode == c.loopMode ? std::optional<std::string>("checkmark") : std::nullopt,
            [&session, id = c.id, mode] { setCycleLoopMode(session, id, mode); });
        // A label keeps the loop mode rows, with its stored mode checked, but they cannot be
        // chosen until it is converted to a cycle.
        row.disabled = isLabel;
        menu.rows.push_back(std::move(row));
    }
    menu.rows.push_back(divider);
    menu.rows.push_back(caption("Color"));
    menu.selectedColor = {c.color.red, c.color.green, c.color.blue};
    menu.pickColor = [&session, id = c.id](std::optional<TagColor> pick) {
        if (pick) setCycleColor(session, id, (*pick)[0], (*pick)[1], (*pick)[2]);
    };
    menu.trailingRows.push_back(divider);
    StyledMenuRow remove = item(isLabel ? "Delete Label" : "Delete Cycle", "trash",
        [&session, id = c.id, isLabel] { deleteCycle(session, id, isLabel); });
    remove.isDestructive = true;
    menu.trailingRows.push_back(std::move(remove));
    return menu;
}

void LabelBandsController::openEditPopover(const Uuid& id)
{
    const Cycle* c = findCycle(cycles(), id);
    if (!c) return;
    editingCycleId = id;
    editName = c->name;
    // The popover counts frames from 1: a range of 0...11 is edited as 1...12, and applyCycleEdit
    // passes the fields on in that form.
    editFrom = c->frameRange.lower + 1;
    editTo = c->frameRange.upper + 1;
    editLoopMode = c->loopMode;
}

void LabelBandsController::applyCycleEdit()
{
    if (!editingCycleId) return;
    applyCycleEditFields(session_, *editingCycleId, {editName, editFrom, editTo, editLoopMode});
    editingCycleId.reset();
}

// ---- Gestures ------------------------------------------------------------------------

void LabelBandsController::setHoveredBand(const Uuid& id, bool hovering)
{
    // Leaving clears the hover only for the band that holds it, so entering one band before the
    // leave event of its neighbour arrives keeps the new hover.
    if (hovering)
        hoveredCycleId = id;
    else if (hoveredCycleId == id)
        hoveredCycleId.reset();
}

void LabelBandsController::bandClicked()
{
    if (playback_) playback_->stop();
}

void LabelBandsController::writeRange(const Uuid& id, const std::function<FrameRange(const FrameRange&)>& change)
{
    // Edits a copy of the artwork and writes it back whole. The change function gets the range as
    // the document has it now, which lets a resize keep the opposite bound; an unknown id writes
    // nothing.
    CommandFrame frame(session_);
    Artwork artwork = frame.artwork();
    const auto it = std::find_if(
        artwork.cycles.begin(), artwork.cycles.end(), [&](const Cycle& c) { return c.id == id; });
    if (it == artwork.cycles.end()) return;
    it->frameRange = change(it->frameRange);
    frame.write(std::move(artwork));
}

void LabelBandsController::moveBandChanged(const Uuid& id, double tx, double ty)
{
    // A new id marks the start of a drag. If its cycle is missing, the start range stays empty and
    // the events that follow change nothing.
    if (moveCycleId != id) {
        const Cycle* c = findCycle(cycles(), id);
        moveCycleId = id;
        moveStartRange = c ? std::optional<FrameRange>(c->frameRange) : std::nullopt;
        moveAccumX = moveAccumY = 0;
        captureCycleDragSnapshot();
    }
    // Travel is assigned, not added, so tx and ty must be totals since the drag began. Working
    // from the stored start range keeps column rounding from building up between events.
    moveAccumX = tx;
    moveAccumY = ty;
    if (!moveStartRange) return;
    const FrameRange target = movedBandRange(*moveStartRange, tx, traceWidth, frameCount());
    writeRange(id, [&](const FrameRange&) { return target; });
}

void LabelBandsController::moveBandEnded()
{
    // The reorder is written before commitCycleDrag records the step, so the horizontal move and
    // the new order are undone together. A vertical travel of exactly 10 does not reorder yet.
    if (moveCycleId && moveStartRange && std::abs(moveAccumY) > bandReorderThreshold) {
        Artwork artwork = CommandFrame(session_).artwork();
        if (reorderCycle(artwork.cycles, *moveCycleId, moveAccumY)) CommandFrame(session_).write(std::move(artwork));
    }
    moveCycleId.reset();
    moveStartRange.reset();
    moveAccumX = moveAccumY = 0;
    commitCycleDrag("Move Label");
}

void LabelBandsController::resizeLeftChanged(const Uuid& id, double tx)
{
    // The side is checked along with the id, so going from the right edge to the left edge of the
    // same band starts from a fresh bound.
    if (dragHandleCycleId != id || dragHandleSide) {
        const Cycle* c = findCycle(cycles(), id);
        dragHandleCycleId = id;
        dragHandleSide = false;
        dragStartBound = c ? c->frameRange.lower : 0;
        dragAccumX = 0;
        captureCycleDragSnapshot();
    }
    dragAccumX = tx;
    writeRange(id, [&](const FrameRange& r) {
        return FrameRange {resizedLowerBound(dragStartBound, r.upper, dragAccumX, traceWidth), r.upper};
    });
}

void LabelBandsController::resizeRightChanged(const Uuid& id, double tx)
{
    if (dragHandleCycleId != id || !dragHandleSide) {
        const Cycle* c = findCycle(cycles(), id);
        dragHandleCycleId = id;
        dragHandleSide = true;
        dragStartBound = c ? c->frameRange.upper : 0;
        dragAccumX = 0;
        captureCycleDragSnapshot();
    }
    dragAccumX = tx;
    const std::int64_t count = frameCount();
    writeRange(id, [&](const FrameRange& r) {
        return FrameRange {r.lower, resizedUpperBound(dragStartBound, r.lower, dragAccumX, traceWidth, count)};
    });
}

void LabelBandsController::resizeEnded()
{
    // Clearing the id is enough to make the next event on either edge start a new drag.
    dragHandleCycleId.reset();
    commitCycleDrag("Resize Label");
}

void LabelBandsController::captureCycleDragSnapshot()
{
    // The first copy is kept until the commit, because it is the state from before any of the
    // drag's writes.
    if (!cycleDragSnapshot) cycleDragSnapshot = cycles();
}

void LabelBandsController::commitCycleDrag(const std::string& actionName)
{
    if (!cycleDragSnapshot) return;
    std::vector<Cycle> before = std::move(*cycleDragSnapshot);
    // Moving the list out leaves the optional engaged, so without this reset the next drag would
    // not capture its own copy.
    cycleDragSnapshot.reset();
    recordCycleChange(session_, {actionName, "tag"}, std::move(before));
}

// ---- Play buttons --------------------------------------------------------------------

bool LabelBandsController::isCyclePlaying(const Cycle& cycle) const
{
    // The match is on the range alone, so cycles with equal ranges count as playing together.
    return playback_ && playback_->isPlaying() && playback_->playbackRange()
        && *playback_->playbackRange() == cycle.frameRange;
}

void LabelBandsController::togglePlayCycle(const Uuid& id)
{
    if (!playback_) return;
    const Cycle* c = findCycle(cycles(), id);
    if (!c) return;
    if (isCyclePlaying(*c)) {
        playback_->stop();
        return;
    }
    const Cycle cycle = *c;
    // Range and loop mode are set before the start, so playback begins with this cycle's settings.
    playback_->setPlaybackRange(cycle.frameRange);
    playback_->setLoopMode(cycle.loopMode);
    playback_->start(int(cycle.frameRange.lower));
}

} // namespace ferno
