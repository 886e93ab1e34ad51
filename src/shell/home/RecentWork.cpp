#include "shell/home/RecentWork.h"

#include "base/Scheduler.h"
#include "canvas/LayerThumbnails.h"
#include "formats/ArtworkFileFormat.h"
#include "history/BackgroundWorker.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageFormat.h"
#include "platform/image/TiffCodec.h"
#include "render/FlattenFrame.h"
#include "shell/RecentFiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string_view>

namespace ferno {

bool LocalRecentFileSystem::exists(const std::filesystem::path& path) const
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::optional<std::vector<std::uint8_t>> LocalRecentFileSystem::read(
    const std::filesystem::path& path, std::uint64_t maxBytes) const
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > maxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank while read is read as far as it goes.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

std::optional<std::vector<std::uint8_t>> RecentFileSystem::readFront(
    const std::filesystem::path& path, std::size_t count) const
{
    auto bytes = read(path, std::numeric_limits<std::uint64_t>::max());
    if (bytes && bytes->size() > count) bytes->resize(count);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> LocalRecentFileSystem::readFront(
    const std::filesystem::path& path, std::size_t count) const
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

namespace {

// As the first pass made it, but a new entry all the same.
RecentFile plainEntry(const RecentFile& entry)
{
    RecentFile plain;
    plain.url = entry.url;
    plain.name = entry.name;
    plain.relativePath = entry.relativePath;
    return plain;
}

} // namespace

namespace recentWork {

std::string relativePath(const std::filesystem::path& path, const std::filesystem::path& home)
{
    const std::string text = path.string();
    std::string prefix = home.string();
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (prefix.empty() || prefix == "/") return text;
    // Only a whole leading folder: /home/ann does not shorten /home/anna.
    if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 && text[prefix.size()] == '/')
        return "~" + text.substr(prefix.size());
    return text;
}

std::string entrySymbol(const std::filesystem::path& path)
{
    return path.extension() == ".idxt" ? "paintbrush.pointed" : "doc";
}

std::string dimensionsText(int width, int height)
{
    return std::to_string(width) + "×" + std::to_string(height);
}

std::vector<RecentFile> firstPass(
    const std::vector<std::string>& paths, const RecentFileSystem& files, const std::filesystem::path& home)
{
    std::vector<RecentFile> entries;
    const std::size_t count = std::min(paths.size(), examinedCount);
    for (std::size_t i = 0; i < count; ++i) {
        const std::filesystem::path url(paths[i]);
        if (paths[i].empty() || !files.exists(url)) continue;
        RecentFile entry;
        entry.url = url;
        entry.name = url.stem().string();
        entry.relativePath = relativePath(url, home);
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

// Fitted into the box, never enlarged: drawing scales it up without
// smoothing anyway.
RgbaImage fitted(int width, int height, std::span<const std::uint8_t> rgba, const DetailLimits& limits)
{
    const double scale = std::min({1.0, double(std::max(1, limits.thumbnailWidth)) / width,
        double(std::max(1, limits.thumbnailHeight)) / height});
    const int w = std::max(1, int(std::lround(width * scale)));
    const int h = std::max(1, int(std::lround(height * scale)));
    return RgbaImage(w, h, nearestNeighborResize(rgba, width, height, w, h));
}

} // namespace

RecentFile detailed(const RecentFile& entry, const RecentFileSystem& files, const DetailLimits& limits,
    const std::function<bool()>& givenUp)
{
    RecentFile result = plainEntry(entry);
    const auto wanted = [&] { return !givenUp || !givenUp(); };
    // The front first: a file that is neither kind, or too large to read
    // whole, costs no more than that.
    const auto front = files.readFront(entry.url, limits.frontBytes);
    if (!front) return result;
    const bool artworkFile = artworkFileFormat::beginsAsArtworkFile(*front);
    // TIFF is told by its header, as the picture reader tells it.
    if (!artworkFile && sniffImageFormat(*front) == ImageFormat::other && !looksLikeTiff(*front)) return result;
    const auto bytes = files.read(entry.url, limits.maxFileBytes);
    if (!wanted()) return plainEntry(entry);
    if (!bytes) {
        if (!artworkFile) return result;
        if (const auto header = artworkFileFormat::headerOfFront(*front))
            result.dimensions = dimensionsText(header->width, header->height);
        return result;
    }
    if (artworkFile) {
        try {
            artworkFileFormat::Limits artworkLimits;
            artworkLimits.maxPixelMemoryBytes = std::min(artworkLimits.maxPixelMemoryBytes, limits.maxPixelMemoryBytes);
            const Artwork artwork = artworkFileFormat::decode(*bytes, artworkLimits, givenUp);
            result.dimensions = dimensionsText(artwork.width, artwork.height);
            if (artwork.width > 0 && artwork.height > 0 && wanted()) {
                const std::vector<std::uint8_t> flat = flattenFrame(artwork.activeFrameIndex, artwork);
                if (flat.size() >= std::size_t(artwork.width) * std::size_t(artwork.height) * 4)
                    result.thumbnail = fitted(artwork.width, artwork.height, flat, limits);
            }
        } catch (const std::exception&) {
            // Damaged, given up or beyond the memory there is: the entry
            // keeps its name and path (and a size read before the picture failed).
            if (!wanted()) return plainEntry(entry);
        }
        return result;
    }
    try {
        ImageDecodeLimits imageLimits;
        imageLimits.maxTotalBytes = std::min<std::uint64_t>(imageLimits.maxTotalBytes, limits.maxPixelMemoryBytes);
        // Heard as the picture is decoded, not only once it is.
        imageLimits.cancelled = givenUp;
        const RgbaImage image = decodeImage(*bytes, imageLimits);
        if (image.width > 0 && image.height > 0 && wanted())
            result.thumbnail = fitted(image.width, image.height, image.pixels, limits);
    } catch (const std::exception&) {
        // Not a picture after all, or given up: the entry keeps its name
        // and path.
        if (!wanted()) return plainEntry(entry);
    }
    return result;
}

std::vector<RecentFile> detailPass(const std::vector<RecentFile>& entries, const RecentFileSystem& files,
    const DetailLimits& limits, const std::atomic<bool>* stop)
{
    return detailPass(
        entries,
        [&](const RecentFile& entry, const std::function<bool()>& givenUp) {
            return detailed(entry, files, limits, givenUp);
        },
        stop, nullptr, 0);
}

std::vector<RecentFile> detailPass(const std::vector<RecentFile>& entries, const EntryDetailer& detail,
    const std::atomic<bool>* stop, const Clock* clock, double givingUpSeconds)
{
    std::vector<RecentFile> result;
    result.reserve(entries.size());
    for (const RecentFile& entry : entries) {
        if (stop && *stop) {
            result.push_back(plainEntry(entry));
            continue;
        }
        const double start = clock ? clock->now() : 0;
        const auto givenUp = [&] { return (stop && *stop) || (clock && clock->now() - start >= givingUpSeconds); };
        result.push_back(detail(entry, givenUp));
    }
    return result;
}

} // namespace recentWork

RecentWorkLoader::RecentWorkLoader(RecentDocuments& recents, std::shared_ptr<const RecentFileSystem> files,
    BackgroundWorker& worker, Scheduler& scheduler, std::filesystem::path home, recentWork::DetailLimits limits)
    : recents_(recents)
    , fileSystem_(std::move(files))
    , worker_(worker)
    , scheduler_(scheduler)
    , home_(std::move(home))
    , limits_(limits)
{
}

RecentWorkLoader::~RecentWorkLoader()
{
    *alive_ = false;
    *stop_ = true;
}

void RecentWorkLoader::load()
{
    const std::uint64_t generation = ++generation_;
    files_ = recentWork::firstPass(recents_.paths(), *fileSystem_, home_);
    changed();
    if (files_.empty()) return;
    // The alive flag is only read on the main thread, where it is written.
    // Each pass has its own stop flag: stopping one never stops a later one.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    Detailer detail = detailer_;
    if (!detail)
        detail
            = [files = fileSystem_, limits = limits_](const RecentFile& entry, const std::function<bool()>& givenUp) {
                  return recentWork::detailed(entry, *files, limits, givenUp);
              };
    // The clock is read on the worker: a file is given up however busy the
    // main thread is.
    worker_.submit([entries = files_, detail = std::move(detail), alive = alive_, generation, this,
                       scheduler = &scheduler_, stop = stop_]() mutable {
        auto detailed = std::make_shared<std::vector<RecentFile>>(
            recentWork::detailPass(entries, detail, stop.get(), &scheduler->clock(), givingUpSeconds));
        scheduler->post([detailed, alive, generation, this] {
            if (!*alive || generation != generation_) return;
            files_ = std::move(*detailed);
            changed();
        });
    });
}

void RecentWorkLoader::stop()
{
    *stop_ = true;
}

void RecentWorkLoader::clear()
{
    *stop_ = true;
    // A pass still under way is dropped when it lands.
    ++generation_;
    recents_.clear();
    files_.clear();
    changed();
}

} // namespace ferno
