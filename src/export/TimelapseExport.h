#pragma once

// The timelapse recorder of one editor, as the export request sees it: the
// pictures captured after history steps, which the recorder can rebuild
// from the undo history when recording was off.

#include <functional>

namespace ferno {

struct Artwork;
class HistoryManager;

class TimelapseExport {
public:
    virtual ~TimelapseExport() = default;
    // Whether any picture has been captured.
    virtual bool hasFrames() const = 0;
    // Captures the starting picture and one picture for every history step,
    // reading the document's artwork through `currentArtwork` as the steps
    // are replayed.
    virtual void rebuildFromHistory(HistoryManager& history, std::function<Artwork()> currentArtwork) = 0;
};

} // namespace ferno
