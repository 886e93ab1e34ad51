#pragma once

// A change signal that views watch: only changes of `revision` matter, not
// its value. Each document state carries four (canvas, layers, frames, meta)
// and never replaces them.

#include "base/Signal.h"

#include <cstdint>

namespace ferno {

class RevisionSlice {
public:
    RevisionSlice() = default;
    RevisionSlice(const RevisionSlice&) = delete;
    RevisionSlice& operator=(const RevisionSlice&) = delete;

    std::uint64_t revision() const { return revision_; }
    // Notifies only when the value differs.
    void setRevision(std::uint64_t revision)
    {
        if (revision == revision_) return;
        revision_ = revision;
        changed();
    }
    void bump() { setRevision(revision_ + 1); }

    Signal<> changed;

private:
    std::uint64_t revision_ = 0;
};

using CanvasSlice = RevisionSlice;
using LayersSlice = RevisionSlice;
using FramesSlice = RevisionSlice;
using MetaSlice = RevisionSlice;

} // namespace ferno
