/*
 * Collects flattened pictures of an artwork as its history moves and keeps the newest in memory.
 * Live moves and rebuilt ones both end in appendFrame, which counts the pixels held and then
 * spills the oldest pictures as PNG data to one file until the window holds; spillCursor_ marks
 * how far that has gone. Readers get pixels through framePixels, either on the recorder or on a
 * snapshot with its own descriptor for the same file. A rebuild replays the history's own undo and
 * redo actions through TimelapseHistoryWalk.
 */
#include "export/TimelapseRecorder.h"

#include "base/Uuid.h"
#include "history/HistoryManager.h"
#include "model/Artwork.h"
#include "platform/Folders.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ferno {

TimelapseCaption timelapseCaption(const std::vector<HistoryEntry>& entries, std::int64_t from, std::int64_t to)
{
    // The larger of the two positions names the step: redoing from 2 to 3 and undoing from 3 to 2
    // both give k = 2, the third entry. An empty history or a move at position 0 gives -1.
    const std::int64_t k = std::min(std::int64_t(entries.size()) - 1, (to < from ? from : to) - 1);
    if (k < 0) return {"Original", "doc"};
    const HistoryEntry& entry = entries[std::size_t(k)];
    if (to < from) return {"Undo " + entry.actionName, "arrow.uturn.backward"};
    return {entry.actionName, entry.iconName};
}

TimelapseRecorder::TimelapseRecorder() = default;

TimelapseRecorder::~TimelapseRecorder() { removeSpillFile(); }

std::optional<TimelapseFrame> timelapsePicture(
    std::int64_t historyIndex, const Artwork& artwork, std::string actionName, std::string iconName)
{
    if (artwork.frames.empty()) return std::nullopt;
    const int frame = std::clamp(artwork.activeFrameIndex, 0, int(artwork.frames.size()) - 1);
    TimelapseFrame picture;
    picture.historyIndex = historyIndex;
    picture.width = artwork.width;
    picture.height = artwork.height;
    picture.pixels = flattenFrame(frame, artwork);
    picture.actionName = std::move(actionName);
    picture.iconName = std::move(iconName);
    return picture;
}

// Neither looks at isEnabled nor touches the move count; recordAction does both before it calls
// here.
void TimelapseRecorder::captureFrame(
    std::int64_t historyIndex, const Artwork& artwork, std::string actionName, std::string iconName)
{
    if (auto picture = timelapsePicture(historyIndex, artwork, std::move(actionName), std::move(iconName)))
        appendFrame(std::move(*picture));
}

void TimelapseRecorder::appendFrame(TimelapseFrame frame)
{
    // The size is read before the frame is moved from. The counters must include the new picture
    // before keepWithinWindow runs, and observers are told last, once spilling is done.
    inlineBytes_ += frame.pixels.size();
    ++inlineCount_;
    frames_.push_back(std::move(frame));
    keepWithinWindow();
    framesChanged();
}

void TimelapseRecorder::keepWithinWindow()
{
    // Oldest first; the newest picture always stays. A picture whose spill
    // failed stays in memory and is not tried again.
    const auto over = [this] {
        // Either limit alone forces a spill. With ramFrameWindow = 3, the fourth picture makes the
        // count 4, so picture 0 is spilled and the cursor moves to 1.
        return inlineBytes_ > ramWindowBytes || (ramFrameWindow > 0 && inlineCount_ > std::size_t(ramFrameWindow));
    };
    while (over() && spillCursor_ + 1 < frames_.size()) spillFrame(spillCursor_++);
}

void TimelapseRecorder::recordAction(
    std::int64_t historyIndex, const Artwork& artwork, std::string actionName, std::string iconName)
{
    if (!isEnabled()) return;
    ++actionCount_;
    // With an interval of 3, the 3rd, 6th and 9th moves made while enabled are captured.
    if (actionCount_ % std::max(1, captureInterval) != 0) return;
    captureFrame(historyIndex, artwork, std::move(actionName), std::move(iconName));
}

void TimelapseRecorder::reset()
{
    const bool had = !frames_.empty();
    frames_.clear();
    actionCount_ = 0;
    spillCursor_ = 0;
    inlineBytes_ = 0;
    inlineCount_ = 0;
    estimatedDiskBytes_ = 0;
    // The file goes before observers are told, so they find an empty recorder. The next spill
    // creates a new file and starts at offset 0.
    removeSpillFile();
    if (had) framesChanged();
}

bool TimelapseRecorder::openSpillFile()
{
    if (spillFd_ >= 0) return true;
    std::error_code error;
    const std::filesystem::path folder = spillFolder.empty() ? folders::caches() : spillFolder;
    // A failure here is not checked, because the open below then fails and reports it.
    std::filesystem::create_directories(folder, error);
    // A fresh name, created exclusively: never another file at that path.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::filesystem::path path
            = folder / ("Ferno-Timelapse-" + Uuid::random().toString().substr(0, 8) + ".bin");
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            spillFd_ = fd;
            spillPath_ = path;
            spillNextOffset_ = 0;
            return true;
        }
        // Only a name already taken is worth another random name; other errors would come back on
        // each attempt.
        if (errno != EEXIST) return false;
    }
    return false;
}

// Can be called with no file open. A snapshot keeps reading afterwards, since on POSIX systems a
// removed file lives on until its last descriptor is closed.
void TimelapseRecorder::removeSpillFile()
{
    if (spillFd_ >= 0) ::close(spillFd_);
    spillFd_ = -1;
    if (!spillPath_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(spillPath_, ignored);
    }
    spillPath_.clear();
    spillNextOffset_ = 0;
}

// On false the picture and the memory counters are unchanged, so the pixels are still there to
// read.
bool TimelapseRecorder::spillFrame(std::size_t index)
{
    if (index >= frames_.size()) return false;
    TimelapseFrame& frame = frames_[index];
    if (frame.pixels.empty() || frame.isSpilled()) return false;
    if (!openSpillFile()) return false;
    std::vector<std::uint8_t> png;
    try {
        png = encodePng(frame.pixels, frame.width, frame.height);
    } catch (...) {
        return false;
    }
    // Taken now because writeSpill empties the pixels when it succeeds.
    const std::size_t bytes = frame.pixels.size();
    if (!writeSpill(frame, png)) return false;
    inlineBytes_ -= bytes;
    --inlineCount_;
    return true;
}

// Leaves inlineBytes_ and inlineCount_ alone: spillFrame lowers them itself, and a picture from
// addSpilledFrame was never counted. The size limit comes from spillLength, which holds 32 bits.
bool TimelapseRecorder::writeSpill(TimelapseFrame& frame, const std::vector<std::uint8_t>& png)
{
    if (png.empty() || png.size() > UINT32_MAX || !openSpillFile()) return false;
    std::size_t written = 0;
    while (written < png.size()) {
        // pwrite may store only part of the data, so the loop goes on from what was written.
        // spillNextOffset_ moves only after the last byte, so recorded offsets never point at a
        // partial picture.
        const ssize_t n = ::pwrite(
            spillFd_, png.data() + written, png.size() - written, off_t(spillNextOffset_ + written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false; // the frame stays in memory; later writes go over the rest
        written += std::size_t(n);
    }
    // Assigning {} would keep the block; the memory goes back with a swap.
    std::vector<std::uint8_t>().swap(frame.pixels);
    frame.spillOffset = spillNextOffset_;
    frame.spillLength = std::uint32_t(png.size());
    spillNextOffset_ += png.size();
    estimatedDiskBytes_ += png.size();
    return true;
}

std::size_t TimelapseRecorder::picturesInMemory(std::size_t pictureBytes) const
{
    // With the default 256 MiB, a 1920 x 1080 picture of 8,294,400 bytes gives 32. A size of 0
    // puts no byte limit on the count.
    std::size_t count = pictureBytes > 0 ? ramWindowBytes / pictureBytes : SIZE_MAX;
    if (ramFrameWindow > 0) count = std::min(count, std::size_t(ramFrameWindow));
    return std::max<std::size_t>(count, 1); // the newest always stays
}

void TimelapseRecorder::addSpilledFrame(TimelapseFrame frame, std::vector<std::uint8_t> png)
{
    // appendFrame always leaves the cursor short of the newest picture, so after one call to it
    // this direct path stays closed until a reset. The fallback goes through appendFrame, which
    // counts the pixels as held in memory.
    if (spillCursor_ != frames_.size() || frame.pixels.empty() || !writeSpill(frame, png))
        return appendFrame(std::move(frame));
    frames_.push_back(std::move(frame));
    spillCursor_ = frames_.size();
    framesChanged();
}

namespace {

// Reads a spilled picture back. The file is outside input: it may have been
// cut short or changed on disk, so sizes are checked against the file and
// the recorded frame.
std::vector<std::uint8_t> readSpilled(int fd, const TimelapseFrame& frame)
{
    if (!frame.isSpilled() || fd < 0) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {};
    const std::uint64_t offset = *frame.spillOffset;
    const std::uint64_t length = *frame.spillLength;
    // Subtracting keeps the test from overflowing, as offset + length could. In a 1000-byte file,
    // offset 900 with length 200 fails because only 100 bytes remain. Passing it also bounds the
    // buffer below by the file's size.
    if (length == 0 || offset > std::uint64_t(info.st_size) || length > std::uint64_t(info.st_size) - offset) return {};
    std::vector<std::uint8_t> png(length);
    std::size_t got = 0;
    while (got < png.size()) {
        // A duplicated descriptor shares its file position with the original. pread takes its own
        // offset, so a snapshot on another thread and the recorder do not disturb each other.
        const ssize_t n = ::pread(fd, png.data() + got, png.size() - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += std::size_t(n);
    }
    try {
        ImageDecodeLimits limits;
        limits.maxDimension = std::max({frame.width, frame.height, 1});
        RgbaImage image = decodePng(png, limits);
        if (image.width != frame.width || image.height != frame.height) return {};
        // Callers index the result by width and height, so a picture of another size counts as
        // unreadable.
        if (image.pixels.size() != std::size_t(frame.width) * std::size_t(frame.height) * 4) return {};
        // A member of a local is not moved by a plain return, so without std::move the pixels
        // would be copied.
        return std::move(image.pixels);
    } catch (...) {
        return {};
    }
}

} // namespace

std::vector<std::uint8_t> TimelapseRecorder::framePixels(int index) const
{
    if (index < 0 || std::size_t(index) >= frames_.size()) return {};
    const TimelapseFrame& frame = frames_[std::size_t(index)];
    // Pixels in memory are returned as a copy. A spilled picture is read and decoded again on
    // every call, as nothing is cached.
    if (!frame.pixels.empty()) return frame.pixels;
    return readSpilled(spillFd_, frame);
}

std::shared_ptr<const TimelapseSnapshot> TimelapseRecorder::snapshot() const
{
    // Stays -1 when nothing was spilled or the duplication fails; spilled pictures then read as
    // empty. Later spills write behind the offsets copied here, so they do not overwrite what the
    // snapshot reads. Copying frames_ also copies the pixels still in memory.
    const int fd = spillFd_ >= 0 ? ::fcntl(spillFd_, F_DUPFD_CLOEXEC, 0) : -1;
    return std::make_shared<TimelapseSnapshot>(frames_, fd);
}

// Takes ownership of the descriptor and closes it in the destructor.
TimelapseSnapshot::TimelapseSnapshot(std::vector<TimelapseFrame> frames, int spillFd)
    : frames_(std::move(frames))
    , spillFd_(spillFd)
{
}

TimelapseSnapshot::~TimelapseSnapshot()
{
    if (spillFd_ >= 0) ::close(spillFd_);
}

std::vector<std::uint8_t> TimelapseSnapshot::framePixels(int index) const
{
    if (index < 0 || std::size_t(index) >= frames_.size()) return {};
    const TimelapseFrame& frame = frames_[std::size_t(index)];
    if (!frame.pixels.empty()) return frame.pixels;
    return readSpilled(spillFd_, frame);
}

TimelapseHistoryWalk::TimelapseHistoryWalk(const HistoryManager& history)
    : end_(std::clamp<std::int64_t>(history.currentIndex(), 0, std::int64_t(history.entries().size())))
{
}

void TimelapseHistoryWalk::rewindOne(const HistoryManager& history)
{
    if (!rewinding()) return;
    // With three applied steps this gives 2, 1, 0. The count rises before the action runs, and a
    // step without an undo action still counts.
    const std::int64_t i = end_ - 1 - undone_++;
    if (const auto& undo = history.entries()[std::size_t(i)].undoAction) undo();
}

double TimelapseHistoryWalk::fractionDone() const
{
    if (end_ == 0) return at_ < 0 ? 0.0 : 1.0;
    // Both directions weigh the same. With four steps, two undone give 2/8, the full way back 4/8,
    // and position 2 after it 6/8.
    return double(undone_ + std::max<std::int64_t>(at_, 0)) / double(2 * end_);
}

TimelapseCaption TimelapseHistoryWalk::advance(const HistoryManager& history)
{
    if (at_ < 0) {
        while (rewinding()) rewindOne(history);
        at_ = 0;
        return {"Original", "circle"};
    }
    const auto& entries = history.entries();
    if (at_ >= end_) return {"Original", "circle"};
    const HistoryEntry& entry = entries[std::size_t(at_)];
    // The position moves only after the redo action has returned.
    if (entry.redoAction) entry.redoAction();
    ++at_;
    return {entry.actionName, entry.iconName};
}

namespace {

// Finishes a walk however the rebuild ends, so the document is back where
// the history says it is.
class WalkFinisher {
public:
    WalkFinisher(TimelapseHistoryWalk& walk, const HistoryManager& history, bool& flag)
        : walk_(walk)
        , history_(history)
        , flag_(flag)
    {
        flag_ = true;
    }
    ~WalkFinisher()
    {
        // An exception leaving a destructor during unwinding would end the program, so it is
        // swallowed. The flag drops last, so isRebuilding stays true while the remaining steps are
        // redone.
        try {
            while (walk_.position() >= 0 && !walk_.atEnd()) walk_.advance(history_);
        } catch (...) {
        }
        flag_ = false;
    }
    WalkFinisher(const WalkFinisher&) = delete;
    WalkFinisher& operator=(const WalkFinisher&) = delete;

private:
    TimelapseHistoryWalk& walk_;
    const HistoryManager& history_;
    bool& flag_;
};

} // namespace

void TimelapseRecorder::rebuildFromHistory(HistoryManager& history, std::function<Artwork()> currentArtwork)
{
    if (rebuilding_) return;
    // Must come before the walk, which reads the history's index once, in its constructor.
    history.flushPendingStrokes();
    TimelapseHistoryWalk walk(history);
    // Declared after the walk, so it is destroyed first and can still advance it.
    const WalkFinisher finisher(walk, history, rebuilding_);
    reset();
    const std::int64_t last = walk.positionCount() - 1;
    while (!walk.atEnd()) {
        TimelapseCaption caption = walk.advance(history);
        // One artwork at a time: its picture is made before the next step
        // writes, so no earlier position holds on to pixels.
        if (auto picture = timelapsePicture(
                walk.position(), currentArtwork(), std::move(caption.title), std::move(caption.iconName)))
            appendFrame(std::move(*picture));
        // Reported also for a position that gave no picture. A history at position 0 has one
        // position and goes straight to 1.
        if (rebuildProgress) rebuildProgress(last > 0 ? double(walk.position()) / double(last) : 1.0);
    }
}

void TimelapseRecorder::beginExport(int total, double nowSeconds)
{
    isExporting_ = true;
    exportTotalFrames_ = total;
    exportFramesDone_ = 0;
    exportStart_ = nowSeconds;
    exportChanged();
}

void TimelapseRecorder::exportProgressed(int done)
{
    // With a total of 10 and 4 done, a report of 3 stays at 4 and one of 12 becomes 10. The inner
    // max keeps the upper bound from falling below the lower, which std::clamp requires.
    const int next = std::clamp(done, exportFramesDone_, std::max(exportTotalFrames_, exportFramesDone_));
    if (next == exportFramesDone_) return;
    exportFramesDone_ = next;
    exportChanged();
}

void TimelapseRecorder::endExport()
{
    isExporting_ = false;
    exportFramesDone_ = 0;
    exportTotalFrames_ = 0;
    exportStart_.reset();
    exportChanged();
}

double TimelapseRecorder::exportProgress() const
{
    if (exportTotalFrames_ < 1) return 0.0;
    return std::min(double(exportFramesDone_) / double(exportTotalFrames_), 1.0);
}

double TimelapseRecorder::estimatedSecondsRemaining(double nowSeconds) const
{
    // 0 here means there is no estimate yet. Later, 5 of 20 pictures done after 10 seconds make 2
    // seconds each and 30 remaining.
    if (!exportStart_ || exportFramesDone_ < 4) return 0.0;
    const double perFrame = (nowSeconds - *exportStart_) / double(exportFramesDone_);
    return perFrame * double(std::max(exportTotalFrames_ - exportFramesDone_, 0));
}

double TimelapseRecorder::estimatedDuration(double frameRate, double holdSeconds) const
{
    if (frames_.empty()) return 0.0;
    // 24 pictures at 12 a second with a hold of 2 last 4 seconds. Rates below 0.1 count as 0.1,
    // which also avoids dividing by 0.
    return std::max(holdSeconds, 0.0) + double(frames_.size()) * (1.0 / std::max(frameRate, 0.1));
}

} // namespace ferno
