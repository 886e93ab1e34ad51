#include "export/TimelapseRecorder.h"

#include "history/HistoryManager.h"
#include "model/Artwork.h"
#include "render/FlattenFrame.h"

#include <algorithm>

namespace ferno {

TimelapseCaption timelapseCaption(const std::vector<HistoryEntry>& entries, std::int64_t from, std::int64_t to)
{
    const std::int64_t k = std::min(std::int64_t(entries.size()) - 1, (to < from ? from : to) - 1);
    if (k < 0) return {"Original", "doc"};
    const HistoryEntry& entry = entries[std::size_t(k)];
    if (to < from) return {"Undo " + entry.actionName, "arrow.uturn.backward"};
    return {entry.actionName, entry.iconName};
}

void TimelapseRecorder::captureFrame(
    std::int64_t historyIndex, const Artwork& artwork, std::string actionName, std::string iconName)
{
    if (artwork.frames.empty()) return;
    const int frame = std::clamp(artwork.activeFrameIndex, 0, int(artwork.frames.size()) - 1);
    TimelapseFrame picture;
    picture.historyIndex = historyIndex;
    picture.width = artwork.width;
    picture.height = artwork.height;
    picture.pixels = flattenFrame(frame, artwork);
    picture.actionName = std::move(actionName);
    picture.iconName = std::move(iconName);
    frames_.push_back(std::move(picture));
}

void TimelapseRecorder::recordAction(
    std::int64_t historyIndex, const Artwork& artwork, std::string actionName, std::string iconName)
{
    if (!isEnabled()) return;
    ++actionCount_;
    if (actionCount_ % std::max(1, captureInterval) != 0) return;
    captureFrame(historyIndex, artwork, std::move(actionName), std::move(iconName));
}

void TimelapseRecorder::clear()
{
    frames_.clear();
    actionCount_ = 0;
}

void TimelapseRecorder::rebuildFromHistory(HistoryManager& history, std::function<Artwork()> currentArtwork)
{
    // Replays the history from its start and comes back to where it was, so
    // the document ends as it began.
    clear();
    const std::int64_t start = history.currentIndex();
    const std::int64_t count = history.entryCount();
    history.jump(0);
    captureFrame(0, currentArtwork(), "Original", "doc");
    for (std::int64_t i = 1; i <= count; ++i) {
        history.jump(i);
        const auto& entries = history.entries();
        const std::size_t at = std::size_t(std::min<std::int64_t>(i - 1, std::int64_t(entries.size()) - 1));
        captureFrame(i, currentArtwork(), entries[at].actionName, entries[at].iconName);
    }
    history.jump(start);
}

} // namespace ferno
