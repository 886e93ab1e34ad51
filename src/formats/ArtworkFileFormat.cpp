// The artwork file's chunk table and its writer.

#include "formats/ArtworkFileFormat.h"
#include "model/GroupChains.h"

#include "formats/ArtworkCelWriter.h"
#include "formats/BigEndian.h"
#include "formats/FileEncodingError.h"
#include "model/ColorModeConverter.h"
#include "model/DocumentLimits.h"
#include "platform/compression/Lzfse.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

namespace ferno::artworkFileFormat {

namespace {

constexpr std::uint32_t tagValue(const char (&text)[5])
{
    return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16
        | std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
}

// In kind order.
constexpr std::uint32_t tags[] = {tagValue("HEAD"), tagValue("FRAM"), tagValue("LAYR"), tagValue("TRAC"),
    tagValue("PALE"), tagValue("CYCL"), tagValue("CUTO"), tagValue("TILS"), tagValue("AUDT"), tagValue("META")};

std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A chunk whose payload is appended in place: the length is filled in at the end.
class ChunkWriter {
public:
    ChunkWriter(ChunkKind kind, std::vector<std::uint8_t>& out)
        : out_(out)
    {
        bigEndian::appendU32(out_, tag(kind));
        lengthAt_ = out_.size();
        bigEndian::appendU32(out_, 0);
    }
    void finish()
    {
        const std::size_t length = out_.size() - lengthAt_ - 4;
        if (length > std::numeric_limits<std::uint32_t>::max())
            throw FileEncodingError("A chunk of the artwork holds 4 GiB or more, more than the file format allows.");
        bigEndian::storeU32(out_, lengthAt_, static_cast<std::uint32_t>(length));
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t lengthAt_ = 0;
};

void appendJson(const Json& json, std::vector<std::uint8_t>& out)
{
    appendBytes(out, bytesOf(dumpJson(json)));
}

template <class T> void writeJsonChunk(ChunkKind kind, const T& record, std::vector<std::uint8_t>& out)
{
    ChunkWriter chunk(kind, out);
    appendJson(writeJson(record), out);
    chunk.finish();
}

std::uint32_t unsigned32(std::int64_t value, const char* what)
{
    if (value < 0 || value > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        throw FileEncodingError(std::string(what) + " " + std::to_string(value) + " does not fit the artwork file");
    return static_cast<std::uint32_t>(value);
}

std::uint32_t signed32(std::optional<int> value)
{
    // Absent is -1. An int always fits.
    return static_cast<std::uint32_t>(value.value_or(-1));
}

std::uint32_t singleBits(double value, const char* what)
{
    // Narrowing a value beyond the single-precision range is undefined, and
    // a non-finite axis would read back as one JSON cannot hold.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        throw FileEncodingError(std::string(what) + " cannot be stored in single precision");
    return std::bit_cast<std::uint32_t>(static_cast<float>(value));
}

std::int64_t pictureArea(const PixelBuffer& image)
{
    return std::int64_t(image.width()) * std::int64_t(image.height());
}

} // namespace

std::optional<std::string> farCel(const Artwork& artwork)
{
    const auto near = [](double v) { return std::isfinite(v) && std::fabs(v) <= double(maxCelPosition); };
    for (std::size_t f = 0; f < artwork.frames.size(); ++f)
        for (const auto& [layerId, cel] : artwork.frames[f].traces) {
            if (near(cel.position.x) && near(cel.position.y)) continue;
            const auto index = artwork.layerIndex(layerId);
            return "the cel of the layer \"" + (index ? artwork.layers[*index].name : layerId.toString())
                + "\" in frame " + std::to_string(f + 1) + " lies farther from the canvas than a cel may ("
                + std::to_string(maxCelPosition) + " pixels)";
        }
    return std::nullopt;
}

std::optional<std::string> tooDeeplyNestedLayer(const Artwork& artwork)
{
    const std::vector<int> depths = groupDepths(artwork);
    const auto deepest = std::max_element(depths.begin(), depths.end());
    if (deepest == depths.end() || *deepest <= fileLimits::maxGroupNesting) return std::nullopt;
    return "the layer \"" + artwork.layers[std::size_t(deepest - depths.begin())].name + "\" lies inside "
        + std::to_string(*deepest) + " groups, one inside another, more than an artwork file may hold ("
        + std::to_string(fileLimits::maxGroupNesting) + ")";
}

namespace {

// What a document too large to save can give up.
constexpr const char* reduceHint = ". Delete frames or layers, or make the canvas smaller.";

// Refuses what the reader would refuse, so every file written opens again.
void checkReadable(const Artwork& artwork)
{
    if (artwork.width < 0 || artwork.width > fileLimits::maxPictureSide || artwork.height < 0
        || artwork.height > fileLimits::maxPictureSide)
        throw FileEncodingError("The canvas of " + std::to_string(artwork.width) + " x "
            + std::to_string(artwork.height) + " pixels is larger than an artwork file may hold.");
    if (std::int64_t(artwork.frames.size()) > fileLimits::maxFrameCount)
        throw FileEncodingError("The artwork has " + std::to_string(artwork.frames.size())
            + " frames, more than an artwork file may hold (" + std::to_string(fileLimits::maxFrameCount) + ")"
            + reduceHint);
    // Sizes the reader bounds per layer and cel, named so the user can find them.
    const auto side = [](std::optional<int> v) { return !v || (*v >= 0 && *v <= fileLimits::maxPictureSide); };
    for (const auto& layer : artwork.layers) {
        const bool tilesFit = (!layer.tileWidth || *layer.tileWidth <= fileLimits::maxPictureSide)
            && (!layer.tileHeight || *layer.tileHeight <= fileLimits::maxPictureSide);
        if (!side(layer.width) || !side(layer.height) || !side(layer.gridWidth) || !side(layer.gridHeight) || !tilesFit)
            throw FileEncodingError("The layer \"" + layer.name + "\" of " + std::to_string(layer.width) + " x "
                + std::to_string(layer.height) + " pixels is larger than an artwork file may hold ("
                + std::to_string(fileLimits::maxPictureSide) + " on a side).");
    }
    if (const auto far = farCel(artwork)) throw FileEncodingError(*far);
    if (const auto deep = tooDeeplyNestedLayer(artwork)) throw FileEncodingError(*deep);
    for (std::size_t f = 0; f < artwork.frames.size(); ++f) {
        for (const auto& [layerId, cel] : artwork.frames[f].traces) {
            // The reader takes no grid of more cells than the canvas has pixels.
            const bool gridFits = !cel.tilemapGrid
                || cel.tilemapGrid->size() <= std::uint64_t(artwork.width) * std::uint64_t(artwork.height);
            if (side(cel.tilemapGridWidth) && side(cel.tilemapGridHeight) && gridFits) continue;
            const auto index = artwork.layerIndex(layerId);
            throw FileEncodingError("The tile grid of the layer \""
                + (index ? artwork.layers[*index].name : layerId.toString()) + "\" in frame " + std::to_string(f + 1)
                + " is larger than an artwork file may hold (" + std::to_string(fileLimits::maxPictureSide)
                + " on a side, no more cells than the canvas has pixels).");
        }
    }
    if (artwork.slices.size() > fileLimits::maxSliceCount)
        throw FileEncodingError("The artwork has " + std::to_string(artwork.slices.size())
            + " slices, more than an artwork file may hold (" + std::to_string(fileLimits::maxSliceCount) + ").");
    for (const Slice& slice : artwork.slices)
        if (!isStorableSlice(slice))
            throw FileEncodingError("The slice \"" + slice.name + "\" lies too far off the canvas to be stored.");
    // Pixels and memory as the reader counts them: a picture that cels
    // share in memory is written the same for each, and read once.
    std::int64_t pixels = artwork.layers.empty() ? std::int64_t(artwork.width) * artwork.height : 0;
    std::uint64_t memory = 0;
    std::set<std::tuple<const void*, const void*, const void*>> counted;
    for (const auto& frame : artwork.frames)
        for (const auto& [layerId, cel] : frame.traces) {
            pixels += pictureArea(cel.image);
            const std::uint64_t bytes = pictureMemoryWhenRead(cel.image);
            const PixelBuffer& image = cel.image;
            const bool shareable = !cel.tilemapGrid && bytes >= smallestSharedPicture;
            if (!shareable || counted.emplace(&image.tiles(), image.pixelIndices(), image.pixelIndicesWide()).second)
                memory += bytes;
        }
    for (const auto& tileset : artwork.tilesets)
        for (const auto& tile : tileset.tiles) {
            pixels += pictureArea(tile);
            memory += pictureMemoryWhenRead(tile);
        }
    if (pixels > fileLimits::maxTotalPixelCount) {
        const auto texts = fileLimits::pixelCountsApart(std::uint64_t(pixels), fileLimits::maxTotalPixelCount);
        throw FileEncodingError("The artwork's pictures hold " + texts.figure
            + " pixels, more than an artwork file may hold (" + texts.limit + ")" + reduceHint);
    }
    if (memory > fileLimits::pixelMemoryBudget()) {
        const auto texts = fileLimits::byteSizesApart(memory, fileLimits::pixelMemoryBudget());
        throw FileEncodingError("The artwork's pictures would need " + texts.figure
            + " of memory to open again, more than " + texts.limit + ", half of this computer's memory" + reduceHint);
    }
}

} // namespace

ChunkKind chunkType(std::uint32_t tagBytes)
{
    for (std::size_t i = 0; i < std::size(tags); ++i)
        if (tags[i] == tagBytes) return static_cast<ChunkKind>(i);
    return ChunkKind::unknown;
}

std::uint32_t tag(ChunkKind kind)
{
    const auto i = static_cast<std::size_t>(kind);
    if (i >= std::size(tags)) throw std::logic_error("no tag for an unknown chunk kind");
    return tags[i];
}

std::size_t jsonValueCount(const Json& value)
{
    // A walk of its own: effects nest, and a record may hold many values.
    std::size_t count = 0;
    std::vector<const Json*> open {&value};
    while (!open.empty()) {
        const Json* v = open.back();
        open.pop_back();
        ++count;
        if (v->is_structured())
            for (const Json& element : *v) open.push_back(&element);
    }
    return count;
}

void appendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void writeChunk(ChunkKind kind, std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out)
{
    ChunkWriter chunk(kind, out);
    appendBytes(out, payload);
    chunk.finish();
}

void encodeHeader(const Artwork& a, std::vector<std::uint8_t>& out)
{
    ChunkWriter chunk(ChunkKind::head, out);
    bigEndian::appendU32(out, unsigned32(a.width, "canvas width"));
    bigEndian::appendU32(out, unsigned32(a.height, "canvas height"));
    // Exactly four bytes: a shorter colour means no background (alpha 0),
    // and bytes past the fourth mean nothing.
    for (std::size_t i = 0; i < 4; ++i) out.push_back(i < a.backgroundColor.size() ? a.backgroundColor[i] : 0);
    out.push_back(static_cast<std::uint8_t>(a.colorMode));
    bigEndian::appendU32(out, signed32(a.activePaletteIndex));
    bigEndian::appendU32(out, unsigned32(a.activeFrameIndex, "active frame index"));
    bigEndian::appendU32(out, signed32(a.activeLayerIndex));
    out.push_back(a.symmetry.mode.rawValue);
    out.push_back(a.symmetry.enabled ? 1 : 0);
    bigEndian::appendU32(out, singleBits(a.symmetry.axisX, "symmetry axis x"));
    bigEndian::appendU32(out, singleBits(a.symmetry.axisY, "symmetry axis y"));
    out.push_back(a.symmetry.lastUsedMode.rawValue);
    out.push_back(a.symmetry.diagonalFlipped ? 1 : 0);
    bigEndian::appendU32(out, unsigned32(a.nextLayerNumber, "next layer number"));
    bigEndian::appendU32(out, unsigned32(a.nextGroupNumber, "next group number"));
    chunk.finish();
}

void encodeMetadata(const Artwork& artwork, std::vector<std::uint8_t>& out)
{
    if (artwork.slices.empty()) return;
    ChunkWriter chunk(ChunkKind::meta, out);
    const std::size_t start = out.size();
    JsonObjectWriter w;
    w.set(metadataSlicesKey, artwork.slices);
    appendJson(w.take(), out);
    // A longer chunk is refused by every reader, and the document would not open.
    if (const std::size_t bytes = out.size() - start; bytes > fileLimits::maxSliceChunkBytes)
        throw FileEncodingError("The artwork's slices take " + fileLimits::byteSizeText(bytes)
            + ", more than an artwork file may hold (" + fileLimits::byteSizeText(fileLimits::maxSliceChunkBytes)
            + "). Shorten their names or remove some.");
    chunk.finish();
}

void encodeFrame(const Frame& frame, std::uint32_t index, std::vector<std::uint8_t>& out)
{
    ChunkWriter chunk(ChunkKind::fram, out);
    bigEndian::appendU32(out, index);
    JsonObjectWriter w;
    w.set("id", frame.id).set("duration", frame.duration).setOptional("name", frame.name);
    appendJson(w.take(), out);
    chunk.finish();
}

namespace {

// The stream in three parts: the chunks before the cels', written at once
// (small), the cels' (measured only), and those after them.
struct StreamParts {
    std::vector<std::uint8_t> before;
    TraceChunkWriter cels;
    std::vector<std::uint8_t> after;

    std::size_t size() const { return before.size() + cels.size() + after.size(); }
    void write(std::uint8_t* out) const
    {
        std::memcpy(out, before.data(), before.size());
        cels.write(out + before.size());
        if (!after.empty()) std::memcpy(out + before.size() + cels.size(), after.data(), after.size());
    }
};

std::vector<std::uint8_t> chunksBeforeCels(const Artwork& a)
{
    std::vector<std::uint8_t> out(magic.begin(), magic.end());
    bigEndian::appendU16(out, version);
    encodeHeader(a, out);
    const fileLimits::RecordBound bound = fileLimits::layerRecordBound(a.width, a.height);
    for (const auto& layer : a.layers) {
        const Json json = writeJson(layer);
        ChunkWriter chunk(ChunkKind::layr, out);
        const std::size_t start = out.size();
        appendJson(json, out);
        chunk.finish();
        // A longer record is refused by every reader, and the document would not open.
        const std::size_t bytes = out.size() - start;
        if (bytes > bound.bytes || jsonValueCount(json) > bound.values)
            throw FileEncodingError("The layer \"" + layer.name + "\" takes " + fileLimits::byteSizeText(bytes) + " in "
                + std::to_string(jsonValueCount(json)) + " values, more than an artwork file may hold for a layer ("
                + fileLimits::byteSizeText(bound.bytes) + ", " + std::to_string(bound.values) + " values).");
    }
    for (std::size_t i = 0; i < a.frames.size(); ++i) encodeFrame(a.frames[i], static_cast<std::uint32_t>(i), out);
    return out;
}

std::vector<std::uint8_t> chunksAfterCels(const Artwork& a)
{
    std::vector<std::uint8_t> out;
    for (const auto& palette : a.palettes) writeJsonChunk(ChunkKind::pale, palette, out);
    for (const auto& cycle : a.cycles) writeJsonChunk(ChunkKind::cycl, cycle, out);
    for (const auto& track : a.audioTracks) writeJsonChunk(ChunkKind::audt, track, out);
    for (const auto& tileset : a.tilesets) writeJsonChunk(ChunkKind::tils, tileset, out);
    for (const auto& cutout : a.cutouts) writeJsonChunk(ChunkKind::cuto, cutout, out);
    encodeMetadata(a, out);
    return out;
}

void checkStreamSize(std::size_t bytes)
{
    if (bytes <= fileLimits::maxArtworkStreamBytes()) return;
    const auto texts = fileLimits::byteSizesApart(bytes, fileLimits::maxArtworkStreamBytes());
    throw FileEncodingError("The artwork's content of " + texts.figure + " is larger than an artwork file may hold ("
        + texts.limit + ")" + reduceHint);
}

// Checked and measured in full before any memory is taken for the stream.
StreamParts planStream(const Artwork& a)
{
    checkReadable(a);
    auto before = chunksBeforeCels(a);
    TraceChunkWriter cels(a);
    StreamParts parts {std::move(before), std::move(cels), chunksAfterCels(a)};
    checkStreamSize(parts.size());
    return parts;
}

} // namespace

std::optional<std::string> fileBoundBreak(const Artwork& a)
{
    // The writer's own checks and measures, without the text of the pictures.
    try {
        checkReadable(a);
        const std::size_t records = chunksBeforeCels(a).size() + chunksAfterCels(a).size();
        checkStreamSize(records + TraceChunkWriter(a, false).size());
    } catch (const FileEncodingError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

namespace {

} // namespace

namespace {

// The artwork as it is written: index planes that lag behind their pixels
// would bring old colours back when the file is opened and repainted from
// its palette, so every plane is checked against its pixels first. An
// entry that names its pixel in any of the artwork's palettes is kept: a cel
// nobody drew on is written with the plane it was read with, whichever
// palette that was made for.
Artwork withPlanesInStep(const Artwork& a)
{
    Artwork written = a;
    ColorModeConverter::syncStoredIndexPlanes(written);
    return written;
}

} // namespace

std::vector<std::uint8_t> encodeStream(const Artwork& artwork)
{
    const Artwork a = withPlanesInStep(artwork);
    const StreamParts parts = planStream(a);
    std::vector<std::uint8_t> out(parts.size());
    parts.write(out.data());
    return out;
}

namespace {

// The stream compressed some megabytes at a time, whole cels to a part, one
// part after another into one stream (a decoder reads them as one stream,
// one end marker at the close): only one part of the stream and its
// compressed blocks are held at once, each buffer taken once and reused.
void compressInParts(const StreamParts& parts, const ByteSink& write)
{
    constexpr std::size_t partBytes = std::size_t(8) << 20;
    const TraceChunkWriter& cels = parts.cels;
    const std::size_t count = cels.celCount();
    // The parts: cels [first, end) each, with the chunks before the cels in
    // the first and those after them in the last.
    struct Part {
        std::size_t first, end, begin, size;
    };
    std::vector<Part> cuts;
    std::size_t largest = 0;
    for (std::size_t first = 0, begin = 0;;) {
        std::size_t end = first;
        while (end < count && (end == first || cels.celEnd(end) - begin <= partBytes)) ++end;
        const std::size_t celBytes = end > first ? cels.celEnd(end - 1) - begin : 0;
        const std::size_t size
            = (first == 0 ? parts.before.size() : 0) + celBytes + (end == count ? parts.after.size() : 0);
        cuts.push_back({first, end, begin, size});
        largest = std::max(largest, size);
        begin += celBytes;
        first = end;
        if (first >= count) break;
    }

    // Taken once for the largest part (a block that does not get smaller is
    // stored raw, a few bytes over its input).
    lzfse::StreamEncoder encoder;
    std::vector<std::uint8_t> part;
    part.reserve(largest);
    std::vector<std::uint8_t> blocks;
    blocks.reserve(largest + largest / 64 + 4096);
    for (const Part& cut : cuts) {
        part.resize(cut.size);
        std::uint8_t* at = part.data();
        if (cut.first == 0) at = std::copy(parts.before.begin(), parts.before.end(), at);
        const std::size_t celBytes = cut.end > cut.first ? cels.celEnd(cut.end - 1) - cut.begin : 0;
        cels.write(at, cut.first, cut.end);
        at += celBytes;
        if (cut.end == count) std::copy(parts.after.begin(), parts.after.end(), at);
        blocks.clear();
        encoder.encodeBlocks(part, blocks);
        write(blocks);
    }
    write(lzfse::StreamEncoder::endMarker);
}

} // namespace

void encodeTo(const Artwork& artwork, const ByteSink& write)
{
    const Artwork a = withPlanesInStep(artwork);
    compressInParts(planStream(a), write);
}

std::vector<std::uint8_t> encode(const Artwork& artwork)
{
    std::vector<std::uint8_t> out;
    encodeTo(artwork, [&](std::span<const std::uint8_t> bytes) { appendBytes(out, bytes); });
    return out;
}

} // namespace ferno::artworkFileFormat
