#pragma once

// The home screen's Recent Work: the newest recent documents with their
// names and paths at once, then their canvas sizes and pictures from a pass
// on a worker. Recent files are outside input: every file is size-checked
// before it is read, decoded within the readers' limits, and its picture is
// made at the size it is shown at.

#include "base/Signal.h"
#include "base/Uuid.h"
#include "platform/image/RgbaImage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class BackgroundWorker;
class Clock;
class RecentDocuments;
class Scheduler;

struct RecentFile {
    // New for every entry built, so a detailed entry is a new one.
    Uuid id = Uuid::random();
    std::filesystem::path url;
    std::string name;
    std::string relativePath;
    // "160×144", artwork files only.
    std::optional<std::string> dimensions;
    // The active frame of an artwork file, or another picture, fitted into
    // the size it is shown at (never larger than the file's own picture).
    std::optional<RgbaImage> thumbnail;
};

// What Recent Work reads of the disk; tests give a fake.
class RecentFileSystem {
public:
    virtual ~RecentFileSystem() = default;
    virtual bool exists(const std::filesystem::path& path) const = 0;
    // The file's bytes; none when it cannot be read or holds more than
    // maxBytes. Called on the worker.
    virtual std::optional<std::vector<std::uint8_t>> read(
        const std::filesystem::path& path, std::uint64_t maxBytes) const = 0;
    // The file's first `count` bytes (all of a shorter one); none when it
    // cannot be read. Called on the worker.
    virtual std::optional<std::vector<std::uint8_t>> readFront(
        const std::filesystem::path& path, std::size_t count) const;
};

// The local disk.
class LocalRecentFileSystem final : public RecentFileSystem {
public:
    bool exists(const std::filesystem::path& path) const override;
    std::optional<std::vector<std::uint8_t>> read(
        const std::filesystem::path& path, std::uint64_t maxBytes) const override;
    std::optional<std::vector<std::uint8_t>> readFront(
        const std::filesystem::path& path, std::size_t count) const override;
};

namespace recentWork {

// Only the newest entries are examined; a missing file still counts.
inline constexpr std::size_t examinedCount = 18;

struct DetailLimits {
    // What is read of every file first: its kind tells whether more is
    // read, and an artwork file's front holds its canvas size.
    std::size_t frontBytes = std::size_t(256) << 10;
    // Files up to this size are read whole for their picture; larger ones
    // show an artwork file's size alone.
    std::uint64_t maxFileBytes = std::uint64_t(32) << 20;
    // Pixels the pictures of one decoded artwork file may take.
    std::uint64_t maxPixelMemoryBytes = std::uint64_t(1) << 30;
    // The box a thumbnail is fitted into, in pixels.
    int thumbnailWidth = 400;
    int thumbnailHeight = 320;
};

// The path with a leading home folder written "~"; others unchanged.
std::string relativePath(const std::filesystem::path& path, const std::filesystem::path& home);
// "paintbrush.pointed" for ".idxt" (exactly), else "doc".
std::string entrySymbol(const std::filesystem::path& path);
// "64×32".
std::string dimensionsText(int width, int height);

// Entries with names and paths for the existing files among the first
// examinedCount paths, in order.
std::vector<RecentFile> firstPass(
    const std::vector<std::string>& paths, const RecentFileSystem& files, const std::filesystem::path& home);
// The entry rebuilt with its size and picture where the file gives them.
// Once `givenUp` says so, reading stops and the entry keeps its name and
// path alone.
RecentFile detailed(const RecentFile& entry, const RecentFileSystem& files, const DetailLimits& limits,
    const std::function<bool()>& givenUp = {});
// Every entry detailed, in order; with `stop`, once it is set the entries
// left keep their names and paths alone and no file is read any more.
std::vector<RecentFile> detailPass(const std::vector<RecentFile>& entries, const RecentFileSystem& files,
    const DetailLimits& limits, const std::atomic<bool>* stop = nullptr);
// Reads one entry's size and picture; `givenUp` turns true once the result
// is no longer wanted.
using EntryDetailer = std::function<RecentFile(const RecentFile& entry, const std::function<bool()>& givenUp)>;
// The same with each entry read by `detail`; with a clock, an entry is
// given up once it has taken `givingUpSeconds`.
std::vector<RecentFile> detailPass(const std::vector<RecentFile>& entries, const EntryDetailer& detail,
    const std::atomic<bool>* stop, const Clock* clock, double givingUpSeconds);

} // namespace recentWork

// The list one home screen shows. Main thread only; the detail pass runs
// on the worker and lands in one assignment, unless the list was cleared
// or reloaded since (then it is dropped).
class RecentWorkLoader {
public:
    using Detailer = recentWork::EntryDetailer;
    // A file whose size and picture take longer than this is given up: it
    // keeps its name and path, and the pass goes on with the next file.
    static constexpr double givingUpSeconds = 5.0;

    RecentWorkLoader(RecentDocuments& recents, std::shared_ptr<const RecentFileSystem> files, BackgroundWorker& worker,
        Scheduler& scheduler, std::filesystem::path home, recentWork::DetailLimits limits = {});
    ~RecentWorkLoader();
    RecentWorkLoader(const RecentWorkLoader&) = delete;
    RecentWorkLoader& operator=(const RecentWorkLoader&) = delete;

    const std::vector<RecentFile>& files() const { return files_; }
    // The first pass now, the detail pass later.
    void load();
    // Empties the list and the recent documents (the Open Recent menu too).
    void clear();
    // A person opens a file: a detail pass under way reads no further file,
    // and what it found lands all the same.
    void stop();
    // In place of the files' own reading (tests).
    void setDetailer(Detailer detailer) { detailer_ = std::move(detailer); }

    // The list changed.
    Signal<> changed;

private:
    RecentDocuments& recents_;
    std::shared_ptr<const RecentFileSystem> fileSystem_;
    BackgroundWorker& worker_;
    Scheduler& scheduler_;
    std::filesystem::path home_;
    recentWork::DetailLimits limits_;
    Detailer detailer_;
    std::vector<RecentFile> files_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
