#pragma once

// The right-click menu of a cel cell: a header naming the frame and its
// duration, the block commands while a block of cels is selected, paste
// while the cel clipboard holds cels, unlink for a linked cel, duplicate
// and delete for a cel with content, the frame commands and eight duration
// presets. Built anew each time it opens.

#include "kit/MenuModels.h"
#include "timeline/TraceCellState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;
class TimelineController;

inline constexpr std::array<std::int64_t, 8> traceCelDurationPresets {50, 80, 100, 120, 150, 200, 250, 500};

struct TraceCelMenuInputs {
    int layerIndex = 0;
    int frameIndex = 0;
    int frameCount = 0;
    TraceCellState state;
    bool hasBlockSelection = false; // this cel is selected with others
    bool blockIsOneRow = false; // every selected cel lies on this cel's layer
    bool clipboardHasContent = false;
};

// What the rows run; an absent action makes its row do nothing.
struct TraceCelMenuActions {
    std::function<void()> copyCells, cutCells, clearCells, linkCells, overwriteFrames, pasteCells, unlinkThisTrace,
        duplicateTrace, deleteTrace;
    std::function<void(int delta)> shiftCells;
    std::function<void(int frame)> duplicateFrame, insertFrameAfter, deleteFrame;
    std::function<void(int frame, std::int64_t milliseconds)> setDuration;
};

// "Frame n (d ms)" with n = min(frame, count - 1) + 1.
std::string traceCelMenuHeader(int frameIndex, int frameCount, std::int64_t duration);

std::vector<StyledMenuRow> traceCelMenu(const TraceCelMenuInputs& inputs, const TraceCelMenuActions& actions);

// The menu of the cel at (layer, frame) of the controller's document, its
// rows running the timeline's commands.
std::vector<StyledMenuRow> traceCelMenu(EditorSession& session, TimelineController& timeline, int layerIndex,
    int frameIndex);

// "Unlink This Trace": a content-linked cel goes through the timeline's
// unlink; an old-style shared cel becomes a fresh cel of its own (one
// step); any other cel stays as it is.
void unlinkThisTrace(EditorSession& session, TimelineController& timeline, int layerIndex, int frameIndex);

} // namespace ferno
