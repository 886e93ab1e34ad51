/*
 * Builds the rows of a cel's context menu in two stages. The session overload reads the artwork
 * into plain inputs and wraps the commands in closures; the other overload turns those inputs and
 * closures into rows and needs no document. Rows keep raw pointers to the session and the
 * controller, so both must outlive the menu. Layer and frame indices are copied when the menu is
 * built, so a row acts on those numbers even if the document has changed before it is clicked.
 */
#include "timeline/TraceCelMenu.h"

#include "commands/TraceCellCommands.h"
#include "editor/CommandFrame.h"
#include "timeline/TimelineController.h"

#include <algorithm>
#include <utility>

namespace ferno {

namespace {

StyledMenuRow caption(std::string text)
{
    return styledMenuCaption(std::move(text));
}

StyledMenuRow divider()
{
    return styledMenuDivider();
}

StyledMenuRow item(std::string title, std::optional<std::string> icon, std::function<void()> action,
    bool destructive = false, bool disabled = false)
{
    return styledMenuItem(std::move(title), std::move(icon), std::move(action), destructive, disabled);
}

// Copies the function and its arguments into the closure, so a row can run long after the builder
// has returned. An empty function gives an empty result, not a wrapper that would throw
// std::bad_function_call when the row is clicked.
template <class F, class... Args> std::function<void()> bound(const F& f, Args... args)
{
    if (!f) return {};
    return [f, args...] { f(args...); };
}

} // namespace

std::string traceCelMenuHeader(int frameIndex, int frameCount, std::int64_t duration)
{
    // Only the upper end is held: index 7 with 5 frames gives min(7, 4) + 1 = 5, and index 0 with
    // no frames gives 0.
    const int n = std::min(frameIndex, frameCount - 1) + 1;
    return "Frame " + std::to_string(n) + " (" + std::to_string(duration) + "ms)";
}

std::vector<StyledMenuRow> traceCelMenu(const TraceCelMenuInputs& in, const TraceCelMenuActions& a)
{
    std::vector<StyledMenuRow> rows;
    rows.push_back(caption(traceCelMenuHeader(in.frameIndex, in.frameCount, in.state.frameDuration)));
    rows.push_back(divider());
    // These rows act on the whole block, while the rows further down act on the one cel or frame
    // that was clicked.
    if (in.hasBlockSelection) {
        rows.push_back(caption("Selection"));
        rows.push_back(item("Copy Cells", "doc.on.doc", a.copyCells));
        rows.push_back(item("Cut Cells", "scissors", a.cutCells));
        rows.push_back(item("Clear Cells", "xmark.square", a.clearCells, true));
        rows.push_back(divider());
        rows.push_back(item("Shift Left (1 frame)", "arrow.left", bound(a.shiftCells, -1)));
        rows.push_back(item("Shift Right (1 frame)", "arrow.right", bound(a.shiftCells, 1)));
        rows.push_back(divider());
        rows.push_back(item("Link Traces", "link", a.linkCells));
        // The menu's way to the Shift+Alt drag, which desktops often take
        // for themselves.
        if (in.blockIsOneRow) rows.push_back(item("Overwrite Frames", "square.on.square", a.overwriteFrames));
        rows.push_back(divider());
    }
    if (in.clipboardHasContent) {
        rows.push_back(item("Paste Cells Here", "doc.on.clipboard", a.pasteCells));
        rows.push_back(divider());
    }
    if (in.state.isLinkedTrace) rows.push_back(item("Unlink This Trace", "scissors", a.unlinkThisTrace));
    if (in.state.hasContent) {
        rows.push_back(item("Duplicate Trace", "rectangle.on.rectangle", a.duplicateTrace));
        rows.push_back(item("Delete Trace", "xmark.circle", a.deleteTrace, true));
    }
    rows.push_back(divider());
    rows.push_back(item("Duplicate Frame", "doc.on.doc", bound(a.duplicateFrame, in.frameIndex)));
    rows.push_back(item("Insert Frame After", "plus.rectangle", bound(a.insertFrameAfter, in.frameIndex)));
    // The last two arguments are the destructive and disabled flags: with a single frame the row
    // still shows, but disabled.
    rows.push_back(item("Delete Frame", "trash", bound(a.deleteFrame, in.frameIndex), true, in.frameCount < 2));
    rows.push_back(divider());
    rows.push_back(caption("Set Duration"));
    for (const std::int64_t ms : traceCelDurationPresets)
        rows.push_back(item(std::to_string(ms) + "ms", std::nullopt, bound(a.setDuration, in.frameIndex, ms)));
    return rows;
}

// Checks the indices again against the artwork as it is at the click, because they were captured
// when the menu was built and the layer or frame may be gone by now. The content id is tested
// first, so a cel that carries one and is also shared takes the timeline's path only.
void unlinkThisTrace(EditorSession& session, TimelineController& timeline, int layerIndex, int frameIndex)
{
    const Artwork& art = CommandFrame(session).artwork();
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size() || frameIndex < 0
        || std::size_t(frameIndex) >= art.frames.size())
        return;
    const Trace* cel = art.frames[std::size_t(frameIndex)].trace(art.layers[std::size_t(layerIndex)].id);
    if (!cel) return;
    if (cel->traceContentID)
        timeline.unlinkTrace(layerIndex, frameIndex);
    else if (cel->isShared)
        unlinkSharedTrace(session, layerIndex, frameIndex);
}

std::vector<StyledMenuRow> traceCelMenu(
    EditorSession& session, TimelineController& timeline, int layerIndex, int frameIndex)
{
    const Artwork& art = timeline.artwork();
    TraceCelMenuInputs in;
    in.layerIndex = layerIndex;
    in.frameIndex = frameIndex;
    in.frameCount = int(art.frames.size());
    in.state = traceCellState(art, layerIndex, frameIndex);
    const auto& cels = art.selectedTraceCoordinates;
    // The clicked cel must itself be in the selection. With (0,1) and (0,2) selected as (layer,
    // frame), a click on (0,2) offers the block rows and a click on (1,2) does not; a selection of
    // one cel never does.
    in.hasBlockSelection = cels.count({layerIndex, frameIndex}) != 0 && cels.size() > 1;
    in.blockIsOneRow = in.hasBlockSelection
        && std::all_of(cels.begin(), cels.end(), [&](const TraceCoordinate& c) { return c.layerIndex == layerIndex; });
    in.clipboardHasContent = timeline.clipboardHasContent();

    TimelineController* t = &timeline;
    EditorSession* s = &session;
    const int l = layerIndex;
    const int f = frameIndex;
    TraceCelMenuActions a;
    // The block commands are handed no coordinates, unlike the paste, trace and frame commands
    // below, which receive the clicked cel's indices.
    a.copyCells = [t] { t->copyCells(); };
    a.cutCells = [t] { t->cutCells(); };
    a.clearCells = [t] { t->clearSelectedCells(); };
    a.shiftCells = [t](int delta) { t->shiftSelectedCells(delta); };
    a.linkCells = [t] { t->linkSelectedTraces(); };
    // When the block spans several layers this action stays empty, and the row builder leaves its
    // row out on the same flag.
    if (in.blockIsOneRow) {
        // From the block's first cel over the rest of it.
        std::vector<int> frames;
        for (const TraceCoordinate& c : cels) frames.push_back(c.frameIndex);
        // After sorting, the front is the earliest frame, whichever cel was clicked: selected
        // frames 2, 4 and 5 become overwriteFrames(l, 2, {4, 5}). The list has at least two
        // entries, since a block selection needs more than one cel, so front() and begin() + 1 are
        // valid. It is copied into the closure and does not follow later selection changes.
        std::sort(frames.begin(), frames.end());
        a.overwriteFrames = [t, l, frames] {
            t->overwriteFrames(l, frames.front(), std::vector<int>(frames.begin() + 1, frames.end()));
        };
    }
    a.pasteCells = [t, l, f] { t->pasteCells(l, f); };
    a.unlinkThisTrace = [s, t, l, f] { unlinkThisTrace(*s, *t, l, f); };
    a.duplicateTrace = [t, l, f] { t->duplicateTrace(l, f); };
    a.deleteTrace = [s, l, f] { deleteTrace(*s, l, f); };
    a.duplicateFrame = [t](int frame) { t->duplicateFrame(frame); };
    a.insertFrameAfter = [t](int frame) { t->addFrame(frame); };
    a.deleteFrame = [t](int frame) { t->deleteFrames({frame}); };
    a.setDuration = [t](int frame, std::int64_t ms) { t->setFrameDuration({frame}, ms); };
    return traceCelMenu(in, a);
}

} // namespace ferno
