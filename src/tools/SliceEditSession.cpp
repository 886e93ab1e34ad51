/*
 * Writes slice edits into the document as they arrive and folds a burst of them into one undo
 * step. The setters all go through edit(), which keeps the list from before the burst in before_,
 * the latest one in after_, and restarts a timer. flush() turns that pair into a step; the timer,
 * the history hook, a tool change and the destructor each call it. A filled before_ is what marks
 * a step as held, so calling flush() with nothing held records nothing.
 */
#include "tools/SliceEditSession.h"

#include "history/HeldSteps.h"
#include "history/HistoryManager.h"
#include "platform/text/Graphemes.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <cmath>

namespace ferno {

SliceEditSession::SliceEditSession(ToolManager& tools, Scheduler& scheduler, SliceDocumentPorts ports)
    : tools_(tools)
    , scheduler_(scheduler)
    , ports_(std::move(ports))
{
    if (HistoryManager* history = tools_.historyManager) {
        watches_.push_back(holdStepsFor(*history, [this] { flush(); }));
    }
    Signal<>& switched = tools_.currentToolProperty().changed;
    watches_.emplace_back(switched, switched.connect([this] { flush(); }));
}

SliceEditSession::~SliceEditSession()
{
    // The watches go first so that no signal can call flush() on a session being torn down. The
    // flush() after it also cancels the timer, whose task captures this.
    watches_.clear();
    flush();
}

std::optional<std::size_t> SliceEditSession::selectedSliceIndex() const
{
    const auto& id = tools_.sliceTool.selectedSliceID;
    if (!id) return std::nullopt;
    const auto& slices = artwork().slices;
    for (std::size_t i = 0; i < slices.size(); ++i)
        if (slices[i].id == *id) return i;
    return std::nullopt;
}

std::string SliceEditSession::limitedName(std::string_view text)
{
    return std::string(leadingGraphemes(text, nameLimit));
}

Rect SliceEditSession::boundsWith(Rect r, Component component, double value, int canvasWidth, int canvasHeight)
{
    const double v = std::round(value);
    switch (component) {
    case Component::x:
        r.origin.x = v;
        break;
    case Component::y:
        r.origin.y = v;
        break;
    case Component::width:
        r.size.width = v;
        break;
    case Component::height:
        r.size.height = v;
        break;
    }
    const double W = canvasWidth;
    const double H = canvasHeight;
    const double w = std::fabs(r.size.width);
    const double h = std::fabs(r.size.height);
    // The limit uses the size before it is cut to the canvas. On a canvas 100 wide, x = 95 with
    // width 20 becomes 80; width 120 at x = 10 gives a limit of 0, so x becomes 0 and the width
    // 100. A negative size counts by its magnitude.
    r.origin.x = std::min(std::max(r.origin.x, 0.0), std::max(W - w, 0.0));
    r.origin.y = std::min(std::max(r.origin.y, 0.0), std::max(H - h, 0.0));
    r.size.width = std::min(w, W);
    r.size.height = std::min(h, H);
    return r;
}

Rect SliceEditSession::nineSliceCenter(const Rect& b)
{
    // Width 10 gives an inset of 3 and a centre 4 wide; width 2 gives an inset of 1 and a centre 0
    // wide.
    const double dx = std::floor(std::max(b.size.width / 3, 1.0));
    const double dy = std::floor(std::max(b.size.height / 3, 1.0));
    // A slice under 3 px would get a negative centre: it gets an empty one.
    return {{b.origin.x + dx, b.origin.y + dy},
        {std::max(b.size.width - 2 * dx, 0.0), std::max(b.size.height - 2 * dy, 0.0)}};
}

Point SliceEditSession::pivotFor(const Rect& b)
{
    return {std::floor(b.origin.x + b.size.width / 2), std::floor(b.origin.y + b.size.height / 2)};
}

void SliceEditSession::edit(std::size_t index, const std::function<void(Slice&)>& change)
{
    SliceList slices = artwork().slices;
    if (index >= slices.size()) return;
    // Set by the first edit of a burst alone, so the step undoes the whole burst.
    if (!before_) before_ = slices;
    change(slices.mutableItems()[index]);
    after_ = slices;
    ports_.writeSlices(std::move(slices));
    if (timer_) scheduler_.cancel(*timer_);
    timer_ = scheduler_.after(settleDelay, [this] {
        // The task is already running, so its id is dropped before flush() could try to cancel it.
        timer_.reset();
        flush();
    });
}

void SliceEditSession::flush()
{
    if (timer_) {
        scheduler_.cancel(*timer_);
        timer_.reset();
    }
    if (!before_) return;
    // Cleared first: recording runs the history's settling hook again.
    SliceList before = std::move(*before_);
    before_.reset();
    // The slices as the burst left them: a step that lands now (and settles
    // this one first) may already have changed them.
    SliceList after = std::move(after_);
    after_ = {};
    // A burst that ends where it began, such as a pivot toggled on and off again, leaves no step.
    if (!tools_.historyManager || before == after) return;
    ports_.recordStep(std::move(before), std::move(after));
}

void SliceEditSession::renameSlice(std::size_t index, std::string_view text)
{
    edit(index, [name = limitedName(text)](Slice& s) { s.name = name; });
}

void SliceEditSession::setBoundsValue(std::optional<std::size_t> index, Component component, double value)
{
    // A NaN would pass through the min and max calls of boundsWith() into the slice.
    if (!index || !std::isfinite(value)) return;
    const int W = artwork().width;
    const int H = artwork().height;
    edit(*index, [&](Slice& s) { s.bounds = boundsWith(s.bounds, component, value, W, H); });
}

void SliceEditSession::toggleNineSliceCenter(std::size_t index)
{
    edit(index, [](Slice& s) {
        if (s.center)
            s.center.reset();
        else
            s.center = nineSliceCenter(s.bounds);
    });
}

void SliceEditSession::togglePivot(std::size_t index)
{
    edit(index, [](Slice& s) {
        if (s.pivot)
            s.pivot.reset();
        else
            s.pivot = pivotFor(s.bounds);
    });
}

} // namespace ferno
