#pragma once

// The edits of the slice tool's settings row: name, bounds, nine-slice
// centre and pivot of the slice selected on the canvas. Each edit is written
// into the document at once; the undo step "Edit Slice" for a burst of edits
// is recorded once the edits have paused for 0.8 s. The step holds the
// slice list alone, so undoing it never takes back another edit, and a held
// step is recorded before any other step, undo, redo or save, on a tool
// switch and when the session ends.

#include "base/Geometry.h"
#include "base/Scheduler.h"
#include "base/Signal.h"
#include "model/Artwork.h"
#include "model/Slice.h"
#include "model/SliceList.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class ToolManager;

// How the session reaches its document.
struct SliceDocumentPorts {
    // The document's artwork as it stands.
    std::function<const Artwork&()> artwork;
    // Writes the slice list into the document and announces the change.
    std::function<void(SliceList)> writeSlices;
    // Records "Edit Slice": undo writes `before`, redo `after`.
    std::function<void(SliceList before, SliceList after)> recordStep;
};

class SliceEditSession {
public:
    enum class Component { x, y, width, height };

    static constexpr double settleDelay = 0.8;
    static constexpr std::size_t nameLimit = 64;
    static constexpr std::string_view hint = "Drag to create a slice, click to select one";

    SliceEditSession(ToolManager& tools, Scheduler& scheduler, SliceDocumentPorts ports);
    // Records a held step.
    ~SliceEditSession();
    SliceEditSession(const SliceEditSession&) = delete;
    SliceEditSession& operator=(const SliceEditSession&) = delete;

    // The slice tool's selected slice in the document, if it is there.
    std::optional<std::size_t> selectedSliceIndex() const;
    const Artwork& artwork() const { return ports_.artwork(); }

    // Edits of the slice at an index; an index that is no longer valid
    // changes nothing.
    void renameSlice(std::size_t index, std::string_view text);
    void setBoundsValue(std::optional<std::size_t> index, Component component, double value);
    void toggleNineSliceCenter(std::size_t index);
    void togglePivot(std::size_t index);

    // Records the held step now, if there is one.
    void flush();
    bool hasHeldStep() const { return before_.has_value(); }

    // ---- The changes, for the row and for tests -----------------------------
    // The first 64 user-perceived characters.
    static std::string limitedName(std::string_view text);
    // One component set (rounded, halves away from zero), then the rectangle
    // held on the canvas: position with the unclamped size, then the size.
    static Rect boundsWith(Rect bounds, Component component, double value, int canvasWidth, int canvasHeight);
    // Inset by a third of each side (at least 1), the centre never negative.
    static Rect nineSliceCenter(const Rect& bounds);
    static Point pivotFor(const Rect& bounds);

private:
    void edit(std::size_t index, const std::function<void(Slice&)>& change);

    ToolManager& tools_;
    Scheduler& scheduler_;
    SliceDocumentPorts ports_;
    std::optional<SliceList> before_;
    SliceList after_;
    std::optional<Scheduler::TaskId> timer_;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
