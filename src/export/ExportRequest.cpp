/*
 * Turns an export request into encoded bytes and either writes them or counts them. runExport and
 * exportedBytes both go through encodeSingleFile, encodeSequence and encodeSheet, so a change to
 * an encoding step alters the written files and the measured size together; movies bypass these
 * helpers because they are encoded straight to a file. The option builders copy the request's
 * settings into the form each encoder takes. The small lookups above them translate modes and
 * formats to and from text, file extensions and numbered file names, and several must agree with
 * one another.
 */
#include "export/ExportRequest.h"

#include "base/AtomicFile.h"
#include "export/AnimationExport.h"
#include "export/ExportError.h"
#include "export/MeasuredFile.h"
#include "export/SpriteSheetMetadata.h"
#include "export/VideoExport.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/PngCodec.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ferno {

namespace {

struct ModeName {
    ExportMode mode;
    std::string_view raw;
};
// Searched in both directions by the lookups below. A mode without a row here would be written as
// "Frame" and could not be read back.
constexpr ModeName modeNames[] = {
    {ExportMode::currentFrame, "Frame"},
    {ExportMode::animation, "Animation"},
    {ExportMode::frameSequence, "Frames"},
    {ExportMode::spriteSheet, "Sheet"},
};

struct FormatName {
    ExportFormat format;
    std::string_view raw;
};
constexpr FormatName formatNames[] = {
    {ExportFormat::png, "PNG"},
    {ExportFormat::jpeg, "JPEG"},
    {ExportFormat::bmp, "BMP"},
    {ExportFormat::apng, "APNG"},
    {ExportFormat::gif, "GIF"},
    {ExportFormat::webp, "WebP"},
    {ExportFormat::mp4, "MP4"},
};

// The last extension without its dot, in lower case: "Hero.PNG" gives "png". A file named just
// ".png" has no extension by the rules of std::filesystem and gives an empty string, which matches
// no format.
std::string lowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    writeFileAtomically(path, std::span<const std::uint8_t>(bytes));
}

// Formats without a still form of their own (GIF, APNG, MP4) fall to PNG. Keep this in step with
// sequenceExtension, or numbered files would carry an extension that differs from their contents.
StillFormat stillFormat(ExportFormat format)
{
    switch (format) {
    case ExportFormat::jpeg: return StillFormat::jpeg;
    case ExportFormat::bmp: return StillFormat::bmp;
    case ExportFormat::webp: return StillFormat::webp;
    default: return StillFormat::png;
    }
}

AnimationExportOptions optionsOf(const ExportRequest& r)
{
    AnimationExportOptions o;
    o.loop = r.loop;
    // A count matters only for a looped animation and from 2 up; otherwise the options keep their
    // own default for plays. Large counts are capped, so 70000 becomes 65535.
    if (r.loop && r.playCount && *r.playCount >= 2) o.plays = std::min(*r.playCount, 65535);
    o.scale = r.scale;
    o.lastFrameHoldMs = r.lastFrameHoldMs;
    o.speedMultiplier = r.speedMultiplier;
    o.quality = r.quality;
    o.lossless = r.lossless;
    return o;
}

} // namespace

std::string_view rawValue(ExportMode mode)
{
    for (const ModeName& m : modeNames)
        if (m.mode == mode) return m.raw;
    return "Frame";
}

std::optional<ExportMode> exportModeFromRawValue(std::string_view text)
{
    // The match is exact, including case: "Sheet" is found, "sheet" is not.
    for (const ModeName& m : modeNames)
        if (m.raw == text) return m.mode;
    return std::nullopt;
}

std::string_view rawValue(ExportFormat format)
{
    for (const FormatName& f : formatNames)
        if (f.format == format) return f.raw;
    return "PNG";
}

std::optional<ExportFormat> exportFormatFromRawValue(std::string_view text)
{
    for (const FormatName& f : formatNames)
        if (f.raw == text) return f.format;
    return std::nullopt;
}

// Every extension offered here must also be accepted by exportFormatForPath for the same mode, or
// defaultExportRequest would return none for a file type the panel itself proposed.
std::vector<std::string> exportExtensions(ExportMode mode)
{
    switch (mode) {
    case ExportMode::currentFrame: return {"png", "jpg", "jpeg", "bmp", "webp"};
    case ExportMode::animation: return {"gif", "png", "apng", "webp", "mp4"};
    case ExportMode::spriteSheet: return {"png"};
    case ExportMode::frameSequence: break;
    }
    return {};
}

std::optional<ExportFormat> exportFormatForPath(ExportMode mode, const std::filesystem::path& path)
{
    const std::string ext = lowerExtension(path);
    switch (mode) {
    case ExportMode::currentFrame:
        if (ext == "png") return ExportFormat::png;
        if (ext == "jpg" || ext == "jpeg") return ExportFormat::jpeg;
        if (ext == "bmp") return ExportFormat::bmp;
        if (ext == "webp") return ExportFormat::webp;
        break;
    case ExportMode::animation:
        if (ext == "gif") return ExportFormat::gif;
        if (ext == "png" || ext == "apng") return ExportFormat::apng;
        if (ext == "webp") return ExportFormat::webp;
        if (ext == "mp4") return ExportFormat::mp4;
        break;
    case ExportMode::spriteSheet:
        if (ext == "png") return ExportFormat::png;
        break;
    // The destination is a folder here, so its name is not examined and any path gives PNG.
    case ExportMode::frameSequence: return ExportFormat::png;
    }
    return std::nullopt;
}

std::optional<ExportRequest> defaultExportRequest(ExportMode mode, std::filesystem::path destination)
{
    // The format is taken from the path before the path is moved into the request below.
    const auto format = exportFormatForPath(mode, destination);
    if (!format) return std::nullopt;
    ExportRequest r;
    r.mode = mode;
    r.format = *format;
    r.destination = std::move(destination);
    return r;
}

std::string exportedSequenceName(std::size_t index)
{
    // Start 1 and pad 4 turn index 0 into "frame_0001.png"; index 9999 simply grows to
    // "frame_10000.png".
    return sequenceFileName("frame_", 1, 4, std::int64_t(index), "png");
}

std::string safeExportName(const std::string& typed)
{
    std::string name;
    name.reserve(typed.size());
    // Separators go before the dots are searched, since removing one can bring two dots together:
    // "./." becomes "..", which the next step then takes out.
    for (char c : typed)
        if (c != '/' && c != '\\' && c != '\0') name += c;
    for (auto at = name.find(".."); at != std::string::npos; at = name.find("..")) name.erase(at, 2);
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return "export";
    // A last character that is no blank surely exists, as the search from the front has just found
    // one. Blanks inside the name stay.
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    return name.empty() ? "export" : name;
}

std::string sequenceFileName(
    const std::string& baseName, std::int64_t start, int pad, std::int64_t offset, std::string_view extension)
{
    // Holds any 64-bit number, which needs at most 20 characters with its sign. std::to_chars adds
    // no terminating zero, so the string is built up to the returned pointer.
    char buffer[24];
    std::string digits(buffer, std::to_chars(buffer, buffer + sizeof buffer, start + offset).ptr);
    const bool negative = !digits.empty() && digits.front() == '-';
    const std::size_t body = digits.size() - (negative ? 1 : 0);
    // The sign does not count towards the padding and the zeros go behind it: -3 with pad 3 gives
    // "-003". Testing pad first keeps a negative value from turning into a huge unsigned one.
    if (pad >= 1 && body < std::size_t(pad)) digits.insert(negative ? 1 : 0, std::size_t(pad) - body, '0');
    return baseName + digits + "." + std::string(extension);
}

std::string_view sequenceExtension(ExportFormat format)
{
    return format == ExportFormat::jpeg ? "jpg"
        : format == ExportFormat::bmp   ? "bmp"
        : format == ExportFormat::webp  ? "webp"
                                        : "png";
}

std::optional<std::pair<int, int>> sequenceFrames(const ExportRequest::Sequence& sequence, int frameCount)
{
    if (frameCount < 1) return std::nullopt;
    // The ends may come in either order. For 7 to 3 in an artwork of 5 frames, lo is 3 and hi is
    // 7, which is held to 5, so the result is the 0-based pair 2 and 4.
    const int lo = std::min(sequence.from, sequence.to), hi = std::max(sequence.from, sequence.to);
    if (lo > frameCount) return std::nullopt;
    return std::pair(std::clamp(lo, 1, frameCount) - 1, std::clamp(hi, 1, frameCount) - 1);
}

namespace {

// Looping, play count and the lossless choice are not passed on for a movie.
VideoExportOptions videoOptionsOf(const ExportRequest& r)
{
    VideoExportOptions video;
    video.scale = r.scale;
    video.lastFrameHoldMs = r.lastFrameHoldMs;
    video.includeAudio = r.includeAudio;
    video.speedMultiplier = r.speedMultiplier;
    video.quality = r.quality;
    return video;
}

// The one file of a frame or an animation export (not a movie), as bytes.
std::optional<std::vector<std::uint8_t>> encodeSingleFile(
    const Artwork& artwork, int frameIndex, const ExportRequest& request, const ExportControl& control)
{
    const AnimationExportOptions options = optionsOf(request);
    // Only a still uses frameIndex; the animation encoders below receive the whole artwork.
    if (request.mode == ExportMode::currentFrame)
        return encodeStill(artwork, frameIndex, stillFormat(request.format), options);
    switch (request.format) {
    case ExportFormat::gif:
        return encodeGIF(artwork, options, control);
    case ExportFormat::webp:
        return encodeWebP(artwork, options, control);
    case ExportFormat::apng:
    case ExportFormat::png:
        return encodeAPNG(artwork, options, control);
    // JPEG and BMP end here. MP4 would too, but both callers divert it to encodeMP4 first.
    default:
        throw ExportError("An animation cannot be written as " + std::string(rawValue(request.format)) + ".");
    }
}

// Each file of a frames export in turn: its name and its bytes. False when
// a frame gave nothing or the export was cancelled.
template <class Each>
bool encodeSequence(const Artwork& artwork, const ExportRequest& request, const ExportControl& control, Each&& each)
{
    if (artwork.frames.empty() || artwork.width < 1 || artwork.height < 1) return false;
    const AnimationExportOptions options = optionsOf(request);
    int first = 0, count = int(artwork.frames.size());
    StillFormat format = StillFormat::png;
    std::string_view extension = "png";
    // Without a sequence the request's format is ignored: every frame is written as PNG under its
    // default name.
    if (request.sequence) {
        const auto range = sequenceFrames(*request.sequence, int(artwork.frames.size()));
        if (!range) return false;
        first = range->first;
        count = range->second - range->first + 1;
        format = stillFormat(request.format);
        extension = sequenceExtension(request.format);
    }
    for (int offset = 0; offset < count; ++offset) {
        // Cancelling is noticed between frames. Files already handed to `each` are not taken back,
        // so runExport leaves those on disk.
        if (control.cancelled()) return false;
        const auto bytes = encodeStill(artwork, first + offset, format, options);
        if (!bytes) return false;
        // Numbering counts from the sequence's start, not from the frame's place in the artwork:
        // frames 3 to 5 with start 1 are numbered 1, 2 and 3.
        const std::string name = request.sequence ? sequenceFileName(request.sequence->baseName,
                                     request.sequence->start, request.sequence->pad, offset, extension)
                                                  : exportedSequenceName(std::size_t(offset));
        each(name, *bytes);
        control.report(double(offset + 1) / double(count));
    }
    return true;
}

// A sprite sheet's picture and, when asked for, its metadata.
struct EncodedSheet {
    std::vector<std::uint8_t> png;
    std::optional<SpriteSheetMetadata> metadata;
};
std::optional<EncodedSheet> encodeSheet(
    const Artwork& artwork, const ExportRequest& request, const ExportControl& control)
{
    // The frames are named after the file the sheet is saved as (less
    // the "_sheet" the proposed name adds), so a sheet saved under
    // another name than the dialog's describes itself.
    std::string base = request.destination.stem().string();
    constexpr std::string_view sheetSuffix = "_sheet";
    // The strict comparison keeps a file called just "_sheet" from losing its whole name;
    // "hero_sheet" becomes "hero".
    if (base.size() > sheetSuffix.size() && base.ends_with(sheetSuffix)) base.resize(base.size() - sheetSuffix.size());
    // A destination without a file name leaves the stem empty, and the request's own base name
    // steps in.
    if (base.empty()) base = request.sheetBaseName;
    auto result = ExportEngine::exportSpriteSheet(artwork, request.sheet, base, control);
    if (!result || control.cancelled()) return std::nullopt;
    EncodedSheet sheet;
    try {
        sheet.png = encodePng(result->sheetPixels, result->sheetWidth, result->sheetHeight);
    } catch (const ImageCodingError& e) {
        // Rethrown as ExportError, the kind that runExport's callers are told to expect.
        throw ExportError(e.what());
    }
    if (request.sheet.exportJSON && result->metadata) sheet.metadata = std::move(result->metadata);
    return sheet;
}

} // namespace

bool runExport(const Artwork& artwork, int frameIndex, const ExportRequest& request, const ExportControl& control)
{
    switch (request.mode) {
    case ExportMode::currentFrame:
    case ExportMode::animation: {
        // The movie goes to its file through a temporary file of its own.
        if (request.mode == ExportMode::animation && request.format == ExportFormat::mp4)
            return encodeMP4(artwork, videoOptionsOf(request), request.destination, control);
        const auto bytes = encodeSingleFile(artwork, frameIndex, request, control);
        // An animation cancelled after its last frame still has complete bytes, so the control is
        // asked once more before the file is touched.
        if (!bytes || (request.mode == ExportMode::animation && control.cancelled())) return false;
        write(request.destination, *bytes);
        // encodeStill is given no control, so the progress of a still is reported here.
        if (request.mode == ExportMode::currentFrame) control.report(1.0);
        return true;
    }
    case ExportMode::frameSequence:
        return encodeSequence(
            artwork, request, control, [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
                // Each file is written as soon as it is encoded, so only one frame's bytes are
                // held at a time.
                write(request.destination / name, bytes);
            });
    case ExportMode::spriteSheet: {
        auto sheet = encodeSheet(artwork, request, control);
        if (!sheet) return false;
        // The picture goes first: if writing it throws, no JSON is left describing a sheet that
        // was not written.
        write(request.destination, sheet->png);
        if (sheet->metadata) {
            // The metadata names its picture by file name alone, without the folder. The JSON
            // lands beside the picture, "hero.png" giving "hero.json", which is where
            // sheetDescriptionBeside looks for it.
            sheet->metadata->meta.image = request.destination.filename().string();
            std::filesystem::path json = request.destination;
            json.replace_extension("json");
            writeFileAtomically(json, spriteSheetMetadataText(*sheet->metadata));
        }
        return true;
    }
    }
    return false;
}

std::optional<std::uint64_t> exportedBytes(
    const Artwork& artwork, int frameIndex, const ExportRequest& request, const ExportControl& control)
{
    switch (request.mode) {
    case ExportMode::currentFrame:
    case ExportMode::animation: {
        if (request.mode == ExportMode::animation && request.format == ExportFormat::mp4) {
            // The encoder writes only to a file.
            return bytesWrittenThrough("mp4", [&](const std::filesystem::path& file) {
                return encodeMP4(artwork, videoOptionsOf(request), file, control);
            });
        }
        const auto bytes = encodeSingleFile(artwork, frameIndex, request, control);
        if (!bytes || control.cancelled()) return std::nullopt;
        return bytes->size();
    }
    case ExportMode::frameSequence: {
        std::uint64_t total = 0;
        // Only the sizes are added up; each frame's bytes are dropped before the next is encoded.
        if (!encodeSequence(artwork, request, control,
                [&](const std::string&, const std::vector<std::uint8_t>& bytes) { total += bytes.size(); }))
            return std::nullopt;
        return total;
    }
    case ExportMode::spriteSheet: {
        const auto sheet = encodeSheet(artwork, request, control);
        if (!sheet) return std::nullopt;
        return sheet->png.size();
    }
    }
    return std::nullopt;
}

} // namespace ferno
