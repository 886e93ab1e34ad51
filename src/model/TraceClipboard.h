#pragma once

// The block of cels the timeline last copied or cut, shared by every window
// and document for the life of the process. Main thread only.

#include "base/Signal.h"
#include "model/Trace.h"

#include <vector>

namespace ferno {

struct CopiedCel {
    int layerOffset = 0; // layer row from the top row of the copied block
    int frameOffset = 0; // frame from the first frame of the copied block
    Trace trace; // pixels shared with the document until either side writes
};

class TraceClipboard {
public:
    // The one instance, made on first use.
    static TraceClipboard& shared();

    TraceClipboard() = default;
    TraceClipboard(const TraceClipboard&) = delete;
    TraceClipboard& operator=(const TraceClipboard&) = delete;

    const std::vector<CopiedCel>& cels() const { return cels_; }
    int width() const { return width_; } // frames spanned by the block
    int height() const { return height_; } // layer rows spanned by the block

    // Assigning cels always notifies; width and height notify only when the value changes.
    void setCels(std::vector<CopiedCel> cels);
    void setWidth(int width);
    void setHeight(int height);

    // Replaces the content; negative extents are stored as 0.
    void store(std::vector<CopiedCel> cels, int width, int height);

    Signal<> celsChanged;
    Signal<> widthChanged;
    Signal<> heightChanged;

private:
    std::vector<CopiedCel> cels_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace ferno
