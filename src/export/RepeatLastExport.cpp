/*
 * Keeps the settings of an export as JSON text in the defaults store and turns them back into a
 * request that can be run again. On the way out a request becomes a Record and then text; on the
 * way back load and replayRequest check each stage and give none for whatever does not hold up.
 * The destination travels as a tagged run of path bytes. Apart from that, a set that lives as long
 * as the process remembers which files were written.
 */
#include "export/RepeatLastExport.h"

#include "base/Json.h"
#include "model/AudioTrackFile.h"
#include "settings/DefaultsStore.h"

#include <algorithm>

#include <set>

namespace ferno {

RepeatLastExport::Record RepeatLastExport::recordOf(const ExportRequest& request)
{
    Record r;
    r.mode = std::string(rawValue(request.mode));
    r.format = std::string(rawValue(request.format));
    r.scale = request.scale;
    r.quality = request.quality;
    r.lossless = request.lossless;
    r.loop = request.loop;
    r.playCount = request.playCount;
    r.speedMultiplier = request.speedMultiplier;
    r.lastFrameHoldMs = request.lastFrameHoldMs;
    r.includeAudio = request.includeAudio;
    r.destinationBookmark = bookmark(request.destination);
    return r;
}

std::string RepeatLastExport::encode(const Record& r)
{
    JsonObjectWriter w;
    // decode looks these keys up by name and requires all but playCount, so renaming one makes
    // records already stored unreadable.
    w.set("mode", r.mode)
        .set("format", r.format)
        .set("scale", r.scale)
        .set("quality", r.quality)
        .set("lossless", r.lossless)
        .set("loop", r.loop)
        .setOptional("playCount", r.playCount)
        .set("speedMultiplier", r.speedMultiplier)
        .set("lastFrameHoldMs", r.lastFrameHoldMs)
        .set("includeAudio", r.includeAudio)
        .set("destinationBookmark", JsonBytes {r.destinationBookmark});
    return dumpJson(w.take());
}

std::optional<RepeatLastExport::Record> RepeatLastExport::decode(std::string_view text)
{
    // One JsonError, wherever it arises, discards the whole record, so a half-filled one never
    // reaches the caller.
    try {
        const Json json = parseJson(text);
        const JsonObjectReader o(json);
        Record r;
        r.mode = o.required<std::string>("mode");
        r.format = o.required<std::string>("format");
        r.scale = o.required<int>("scale");
        r.quality = o.required<double>("quality");
        r.lossless = o.required<bool>("lossless");
        r.loop = o.required<bool>("loop");
        r.playCount = o.optional<int>("playCount");
        r.speedMultiplier = o.required<double>("speedMultiplier");
        r.lastFrameHoldMs = o.required<int>("lastFrameHoldMs");
        r.includeAudio = o.required<bool>("includeAudio");
        r.destinationBookmark = o.required<JsonBytes>("destinationBookmark").bytes;
        return r;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

void RepeatLastExport::store(DefaultsStore& defaults, const Record& record)
{
    defaults.set(recordKey, encode(record));
}

std::optional<RepeatLastExport::Record> RepeatLastExport::load(const DefaultsStore& defaults)
{
    const auto value = defaults.object(recordKey);
    if (!value) return std::nullopt;
    // The store can hold other kinds of value under the key; anything but a string counts as no
    // record.
    const std::string* text = std::get_if<std::string>(&*value);
    if (!text) return std::nullopt;
    return decode(*text);
}

std::vector<std::uint8_t> RepeatLastExport::bookmark(const std::filesystem::path& destination)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(destination, ec);
    // If the path cannot be made absolute it is stored as given, and resolveBookmark later refuses
    // it unless it starts with a slash.
    if (ec) absolute = destination;
    // Folds dots away by text alone, so /tmp/x/../a.gif is stored as /tmp/a.gif and passes the
    // check for ".." on the way back.
    const std::string text = absolute.lexically_normal().string();
    std::vector<std::uint8_t> out(audioTrackBookmarkTag.begin(), audioTrackBookmarkTag.end());
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::optional<std::filesystem::path> RepeatLastExport::resolveBookmark(const std::vector<std::uint8_t>& b)
{
    const std::size_t tag = audioTrackBookmarkTag.size();
    // The size test comes first so that the comparison stays within b. It also refuses a tag with
    // nothing after it, which is why text.front() below has a character to read.
    if (b.size() <= tag || !std::equal(audioTrackBookmarkTag.begin(), audioTrackBookmarkTag.end(), b.begin()))
        return std::nullopt;
    const std::string text(b.begin() + std::ptrdiff_t(tag), b.end());
    // A zero byte would end the path early in system calls that take C strings, naming a different
    // file from the one checked here.
    if (text.find('\0') != std::string::npos || text.front() != '/') return std::nullopt;
    const std::filesystem::path path(text);
    // The record is outside input: it names one file, never a walk upwards.
    for (const auto& part : path)
        if (part == "..") return std::nullopt;
    // Refuses a path that ends in a slash, such as /tmp/, which names a directory.
    if (!path.has_filename()) return std::nullopt;
    return path;
}

namespace {

std::set<std::filesystem::path>& writtenThisRun()
{
    static std::set<std::filesystem::path> files;
    return files;
}

// Both noting and asking go through this form, so /tmp/./a.png and /tmp/a.png are one entry.
// Symbolic links are not followed, so two links to one file stay apart.
std::filesystem::path normalFormOf(const std::filesystem::path& file)
{
    std::error_code error;
    const auto absolute = std::filesystem::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}

} // namespace

void RepeatLastExport::noteWritten(const std::filesystem::path& file) { writtenThisRun().insert(normalFormOf(file)); }

// Says that the path was noted during this run, not that the file still exists.
bool RepeatLastExport::wroteThisRun(const std::filesystem::path& file)
{
    return writtenThisRun().contains(normalFormOf(file));
}

std::optional<ExportRequest> RepeatLastExport::replayRequest(const Record& record)
{
    const auto mode = exportModeFromRawValue(record.mode);
    const auto format = exportFormatFromRawValue(record.format);
    if (!mode || !format) return std::nullopt;
    const auto destination = resolveBookmark(record.destinationBookmark);
    if (!destination) return std::nullopt;
    // Stays false unless the format is one listed for its mode: GIF replays as an animation but
    // not as a current frame, while WebP does as both. Sequences and sheets can be recorded but
    // are never replayed.
    bool replayed = false;
    switch (*mode) {
    case ExportMode::currentFrame:
        replayed = *format == ExportFormat::png || *format == ExportFormat::bmp || *format == ExportFormat::jpeg
            || *format == ExportFormat::webp;
        break;
    case ExportMode::animation:
        replayed = *format == ExportFormat::apng || *format == ExportFormat::gif || *format == ExportFormat::webp
            || *format == ExportFormat::mp4;
        break;
    case ExportMode::frameSequence:
    case ExportMode::spriteSheet:
        break;
    }
    if (!replayed) return std::nullopt;
    // Fields that a Record does not carry keep the values a new ExportRequest starts with.
    ExportRequest request;
    request.mode = *mode;
    request.format = *format;
    request.scale = record.scale;
    request.quality = record.quality;
    request.lossless = record.lossless;
    request.loop = record.loop;
    request.playCount = record.playCount;
    request.speedMultiplier = record.speedMultiplier;
    request.lastFrameHoldMs = record.lastFrameHoldMs;
    request.includeAudio = record.includeAudio;
    request.destination = *destination;
    return request;
}

} // namespace ferno
