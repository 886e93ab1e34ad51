#pragma once

// The timelapse recorder of one editor: while enabled it turns history
// moves into pictures of the active frame, every captureInterval-th move.
// The pictures are the compositor's flattened frames. The newest stay in
// memory within a byte budget; older ones move, one at a time, into a spill
// file of PNG pictures in the cache folder, so a long recording costs a
// bounded amount of memory. Main thread only.

#include "base/ObservableValue.h"
#include "export/TimelapseExport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

struct HistoryEntry;
class HistoryManager;

struct TimelapseCaption {
    std::string title;
    std::string iconName;
    bool operator==(const TimelapseCaption&) const = default;
};

// The caption of a history move for the recorder: an undo is "Undo " + the
// last step undone with the undo icon, a redo the last step redone with its
// own icon, "Original" when there is no such step.
TimelapseCaption timelapseCaption(const std::vector<HistoryEntry>& entries, std::int64_t from, std::int64_t to);

// Walks the positions of a history from its start to where it is now, one
// at a time, by running the steps' own undo and redo actions on whatever
// document they write, without moving the history itself: the first move
// undoes every applied step (the start, "Original"), each later one redoes
// the next step. The last position is the history's own, so a walk that
// reaches its end leaves the document as it found it; steps past the
// history's position (undone ones) are never shown. The caller keeps the
// history's steps unchanged while it walks.
class TimelapseHistoryWalk {
public:
    explicit TimelapseHistoryWalk(const HistoryManager& history);
    std::int64_t positionCount() const { return end_ + 1; }
    // The position the document is at; -1 before the first move.
    std::int64_t position() const { return at_; }
    bool atEnd() const { return at_ == end_; }
    // Before the first position: the applied steps still to undo.
    bool rewinding() const { return at_ < 0 && undone_ < end_; }
    // Undoes one applied step on the way to the start, newest first, so a
    // caller can spread the way back over turns of its own.
    void rewindOne(const HistoryManager& history);
    // Moves the document to the next position and gives its caption; the
    // first move undoes whatever the rewind left.
    TimelapseCaption advance(const HistoryManager& history);
    // The way back and the way forward, from 0 to 1.
    double fractionDone() const;

private:
    std::int64_t end_ = 0;
    std::int64_t at_ = -1;
    std::int64_t undone_ = 0;
};

// The pictures of a recording as the renderer and the exporters read them.
class TimelapseFrameSource {
public:
    virtual ~TimelapseFrameSource() = default;
    virtual const std::vector<TimelapseFrame>& frames() const = 0;
    // A picture's RGBA pixels; empty for an index outside the frames or a
    // picture that cannot be read back whole.
    virtual std::vector<std::uint8_t> framePixels(int index) const = 0;
};

// A copy of a recording taken on the main thread for an export on another
// thread: the records as they were, reading spilled pictures through a
// handle of its own, so later captures and even a reset leave it whole.
class TimelapseSnapshot final : public TimelapseFrameSource {
public:
    TimelapseSnapshot(std::vector<TimelapseFrame> frames, int spillFd);
    ~TimelapseSnapshot() override;
    TimelapseSnapshot(const TimelapseSnapshot&) = delete;
    TimelapseSnapshot& operator=(const TimelapseSnapshot&) = delete;
    const std::vector<TimelapseFrame>& frames() const override { return frames_; }
    std::vector<std::uint8_t> framePixels(int index) const override;

private:
    std::vector<TimelapseFrame> frames_;
    int spillFd_ = -1;
};

// The bytes of in-memory pictures a recorder keeps by default.
inline constexpr std::size_t defaultTimelapseRamBytes = std::size_t {256} << 20;

class TimelapseRecorder final : public TimelapseExport, public TimelapseFrameSource {
public:
    TimelapseRecorder();
    ~TimelapseRecorder() override;
    TimelapseRecorder(const TimelapseRecorder&) = delete;
    TimelapseRecorder& operator=(const TimelapseRecorder&) = delete;

    // Observers are told of every flip.
    ObservableValue<bool, NotifyOn::everyWrite> isEnabled {false};
    // Moves per picture; below 1 counts as 1.
    int captureInterval = 1;
    // The memory window: the newest pictures whose pixels together fit in
    // ramWindowBytes stay in memory (the newest always does); when
    // ramFrameWindow is above 0 at most that many do.
    std::size_t ramWindowBytes = defaultTimelapseRamBytes;
    int ramFrameWindow = 0;
    // The folder of the spill file; empty for the program's cache folder.
    std::filesystem::path spillFolder;

    const std::vector<TimelapseFrame>& frames() const override { return frames_; }
    // Told after a picture is added and after a reset that dropped some.
    Signal<> framesChanged;
    // Captures the artwork's active frame now, enabled or not.
    void captureFrame(std::int64_t historyIndex, const Artwork& artwork, std::string actionName, std::string iconName);
    // One history move: while enabled, counted, and captured every
    // captureInterval-th call.
    void recordAction(std::int64_t historyIndex, const Artwork& artwork, std::string actionName, std::string iconName);
    // Drops every picture and the spill file; recording stays on or off.
    void reset() override;
    void addFrame(TimelapseFrame frame) override { appendFrame(std::move(frame)); }
    std::size_t picturesInMemory(std::size_t pictureBytes) const override;
    // Straight to the spill file while every older picture is there as well,
    // so the ones in memory stay the newest; a write that fails keeps the
    // picture in memory.
    void addSpilledFrame(TimelapseFrame frame, std::vector<std::uint8_t> png) override;
    void clear() { reset(); }

    // A picture's RGBA pixels, from memory or read back from the spill
    // file; empty for an index outside the frames or a spilled picture that
    // cannot be read back whole (a damaged or missing file).
    std::vector<std::uint8_t> framePixels(int index) const override;
    std::shared_ptr<const TimelapseSnapshot> snapshot() const;
    // Total PNG bytes written to the spill file since the last reset.
    std::uint64_t estimatedDiskBytes() const { return estimatedDiskBytes_; }
    const std::filesystem::path& spillFilePath() const { return spillPath_; }

    bool hasFrames() const override { return !frames_.empty(); }
    // One picture per history position up to where the history is, on the
    // calling thread, each made and stored before the next step runs. The
    // steps write the document `currentArtwork` reads; it is back where it
    // was afterwards, also when reading the artwork throws. Progress runs
    // from 0 to 1 over the positions.
    void rebuildFromHistory(HistoryManager& history, std::function<Artwork()> currentArtwork);
    std::function<void(double)> rebuildProgress;
    bool isRebuilding() const { return rebuilding_; }

    // Progress of a running export; times are seconds of the caller's clock.
    bool isExporting() const { return isExporting_; }
    int exportTotalFrames() const { return exportTotalFrames_; }
    int exportFramesDone() const { return exportFramesDone_; }
    void beginExport(int total, double nowSeconds);
    void frameExported() { exportProgressed(exportFramesDone_ + 1); }
    // The pictures handled so far, as a running export reports them: never
    // backwards and never past the total.
    void exportProgressed(int done);
    void endExport();
    // Emitted when an export begins, moves on or ends.
    Signal<> exportChanged;
    double exportProgress() const;
    double estimatedSecondsRemaining(double nowSeconds) const;
    // Length in seconds of an export of the current pictures.
    double estimatedDuration(double frameRate, double holdSeconds) const;

private:
    void appendFrame(TimelapseFrame frame);
    void keepWithinWindow();
    bool spillFrame(std::size_t index);
    // Appends the PNG to the spill file and records where it lies.
    bool writeSpill(TimelapseFrame& frame, const std::vector<std::uint8_t>& png);
    bool openSpillFile();
    void removeSpillFile();

    std::vector<TimelapseFrame> frames_;
    std::int64_t actionCount_ = 0;
    // Pictures before this index have been spilled or tried once.
    std::size_t spillCursor_ = 0;
    std::size_t inlineBytes_ = 0;
    std::size_t inlineCount_ = 0;
    std::uint64_t estimatedDiskBytes_ = 0;
    std::filesystem::path spillPath_;
    int spillFd_ = -1;
    std::uint64_t spillNextOffset_ = 0;
    bool rebuilding_ = false;
    bool isExporting_ = false;
    int exportTotalFrames_ = 0;
    int exportFramesDone_ = 0;
    std::optional<double> exportStart_;
};

} // namespace ferno
