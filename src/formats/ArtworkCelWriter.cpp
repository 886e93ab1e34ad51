#include "formats/ArtworkCelWriter.h"

#include "base/Base64Text.h"
#include "base/RunOnThreads.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/BigEndian.h"
#include "formats/FileEncodingError.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace ferno::artworkFileFormat {

namespace {

// Tag, length, frame index and layer id.
constexpr std::size_t chunkHeadBytes = 4 + 4 + 4 + 16;

// Source bytes of one piece of base64 text: a multiple of 3, so that only a
// string's last piece carries padding and each piece's text has a known place.
constexpr std::size_t pieceBytes = 3 * 65536;

// What an empty picture writes in a cel's keyed form; the cel writer puts
// the real picture's text in its place.
constexpr std::string_view imageKey = "\"image\":";
constexpr std::string_view emptyImage = "{\"width\":0,\"height\":0,\"pixelsData\":\"\"}";

// A quarter or fewer empty tiles: the flat layout (as the keyed form chooses).
bool prefersFlatLayout(std::size_t tileCount, std::size_t nonEmpty)
{
    if (tileCount == 0) return true;
    return 1.0 - double(nonEmpty) / double(tileCount) <= 0.25;
}

} // namespace

std::uint64_t pictureMemoryWhenRead(const PixelBuffer& image)
{
    const std::uint64_t flat = std::uint64_t(image.width()) * std::uint64_t(image.height()) * 4;
    std::uint64_t plane = 0;
    if (const auto* wide = image.pixelIndicesWide())
        plane = std::uint64_t(wide->size()) * 2;
    else if (const auto* narrow = image.pixelIndices())
        plane = narrow->size();
    const std::uint64_t tiles = image.tiles().size();
    const std::uint64_t nonEmpty = image.paintedTileCount();
    // As the reader bounds it: every tile of the grid for the flat form, the
    // largest tile of the picture for each stored one.
    if (prefersFlatLayout(tiles, nonEmpty)) return PixelBuffer::fullPictureBytes(image.width(), image.height()) + plane;
    return (nonEmpty ? flat + nonEmpty * PixelBuffer::maxTileBytes(image.width(), image.height()) : 0) + plane;
}

// Where the bytes of one base64 string come from.
struct Source {
    enum class Kind : std::uint8_t {
        bytes, // contiguous bytes (an 8-bit index plane)
        tile, // a tile's bytes, written whole: zeros outside the picture
        flatPixels, // the picture's row-major RGBA bytes, gathered from its tiles
        wideIndices, // a 16-bit index plane as little-endian bytes
    };
    Kind kind = Kind::bytes;
    const std::uint8_t* bytes = nullptr;
    const PixelBuffer* image = nullptr;
    const std::uint16_t* wide = nullptr;
    std::size_t size = 0;
    const PixelTile* tile = nullptr;
};

struct TraceChunkWriter::Cel {
    const Trace* trace = nullptr;
    const Uuid* layerId = nullptr;
    std::uint32_t frameIndex = 0;
    std::string head; // the cel's keyed form up to the picture
    std::string tail; // and after it
    std::size_t offset = 0; // of the chunk in the output
    std::size_t size = 0; // of the chunk
    std::size_t firstPiece = 0; // the piece of its text around the pictures
    std::size_t values = 0; // of its keyed form, as a reader counts them
};

// One unit of work: a cel's text around its base64 strings (`cel` set), or
// the base64 text of source bytes [begin, end) at `at`.
struct TraceChunkWriter::Piece {
    Source source;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t at = 0;
    const Cel* cel = nullptr;
};

namespace {

using Piece = TraceChunkWriter::Piece;
using Cel = TraceChunkWriter::Cel;

// Walks the picture's keyed form as JsonCodec<PixelBuffer>::write builds it:
// literal text goes to sink.text, base64 strings (without their quotes) to
// sink.base64. Measuring and writing share this one walk, so the places
// measured are the places written.
template <class Sink> void walkImage(const PixelBuffer& image, Sink& sink)
{
    const auto number = [&](std::size_t value) {
        char digits[24];
        const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
        sink.text(std::string_view(digits, std::size_t(result.ptr - digits)));
    };
    sink.text("{\"width\":");
    number(std::size_t(image.width()));
    sink.text(",\"height\":");
    number(std::size_t(image.height()));

    if (const auto* wide = image.pixelIndicesWide()) {
        sink.text(",\"pixelIndicesWideData\":\"");
        sink.base64(Source {Source::Kind::wideIndices, nullptr, nullptr, wide->data(), wide->size() * 2});
        sink.text("\"");
    } else if (const auto* narrow = image.pixelIndices()) {
        sink.text(",\"pixelIndicesData\":\"");
        sink.base64(Source {Source::Kind::bytes, narrow->data(), nullptr, nullptr, narrow->size()});
        sink.text("\"");
    }

    const auto& tiles = image.tiles();
    if (prefersFlatLayout(tiles.size(), image.paintedTileCount())) {
        sink.text(",\"pixelsData\":\"");
        sink.base64(Source {
            Source::Kind::flatPixels, nullptr, &image, nullptr, PixelBuffer::byteCount(image.width(), image.height())});
        sink.text("\"");
    } else {
        sink.text(",\"tilesV2Indices\":[");
        bool first = true;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i].readsAsBlank()) continue;
            if (!first) sink.text(",");
            first = false;
            number(i);
        }
        sink.text("],\"tilesV2Data\":[");
        first = true;
        for (const auto& tile : tiles) {
            if (tile.readsAsBlank()) continue;
            sink.text(first ? "\"" : ",\"");
            first = false;
            sink.base64(Source {Source::Kind::tile, nullptr, nullptr, nullptr, PixelTile::byteCount, &tile});
            sink.text("\"");
        }
        sink.text("]");
    }
    sink.text("}");
}

// The values of a picture's keyed form as walkImage writes it: the object,
// its sides, an index plane, and the flat text or the tiles' indices and texts.
std::size_t pictureValueCount(const PixelBuffer& image)
{
    const std::size_t plane = image.pixelIndicesWide() || image.pixelIndices() ? 1 : 0;
    const auto& tiles = image.tiles();
    const std::size_t nonEmpty = image.paintedTileCount();
    return 3 + plane + (prefersFlatLayout(tiles.size(), nonEmpty) ? 1 : 2 + 2 * nonEmpty);
}

// Measures a cel's chunk and lists its base64 pieces with their places.
struct Measurer {
    std::size_t at = 0;
    std::vector<Piece>* pieces; // none: measures only

    void text(std::string_view t) { at += t.size(); }
    void base64(const Source& source)
    {
        for (std::size_t begin = 0; pieces && begin < source.size; begin += pieceBytes) {
            const std::size_t end = std::min(source.size, begin + pieceBytes);
            pieces->push_back(Piece {source, begin, end, at + begin / 3 * 4, nullptr});
        }
        at += base64::encodedSize(source.size);
    }
};

// Writes the text around a cel's base64 strings, stepping over the strings.
struct FrameWriter {
    std::uint8_t* at;

    void text(std::string_view t)
    {
        std::memcpy(at, t.data(), t.size());
        at += t.size();
    }
    void base64(const Source& source) { at += base64::encodedSize(source.size); }
};

// Bytes [begin, end) of the picture's flat row-major RGBA array, read from
// its tiles: row segments of at most one tile row each, zeros for empty tiles.
void gatherFlatPixels(const PixelBuffer& image, std::size_t begin, std::size_t end, std::uint8_t* out)
{
    const std::size_t rowBytes = std::size_t(image.width()) * 4;
    const std::size_t across = std::size_t(image.tilesAcross());
    constexpr std::size_t tileRowBytes = PixelTile::fullRowBytes; // of the grid, not of a tile held
    while (begin < end) {
        const std::size_t y = begin / rowBytes;
        const std::size_t x = begin % rowBytes;
        const std::size_t inTile = x % tileRowBytes;
        const std::size_t n = std::min({end - begin, rowBytes - x, tileRowBytes - inTile});
        const PixelTile& tile = image.tile(y / PixelTile::size * across + x / tileRowBytes);
        if (tile.hasPixels())
            std::memcpy(out, tile.row(int(y % PixelTile::size)) + inTile, n);
        else
            std::memset(out, 0, n);
        out += n;
        begin += n;
    }
}

// Writes a piece at `out`, which stands for the place `base` of the chunks.
void writePiece(const Piece& piece, std::uint8_t* out, std::size_t base, std::vector<std::uint8_t>& scratch)
{
    if (piece.cel) {
        const Cel& cel = *piece.cel;
        std::uint8_t* at = out + (cel.offset - base);
        const std::uint32_t tagBytes = tag(ChunkKind::trac);
        const std::uint32_t fields[] = {tagBytes, std::uint32_t(cel.size - 8), cel.frameIndex};
        for (const std::uint32_t field : fields) {
            bigEndian::storeU32(std::span<std::uint8_t>(at, 4), 0, field);
            at += 4;
        }
        const auto id = cel.layerId->bytes();
        std::memcpy(at, id.data(), id.size());
        FrameWriter writer {at + id.size()};
        writer.text(cel.head);
        walkImage(cel.trace->image, writer);
        writer.text(cel.tail);
        return;
    }
    const Source& s = piece.source;
    const std::size_t n = piece.end - piece.begin;
    const std::uint8_t* bytes = nullptr;
    switch (s.kind) {
    case Source::Kind::bytes:
        bytes = s.bytes + piece.begin;
        break;
    case Source::Kind::tile:
        if (s.tile->rows() == PixelTile::size && s.tile->cols() == PixelTile::size) {
            bytes = s.tile->data() + piece.begin; // a full tile is stored as it is held
        } else {
            s.tile->copyStored(piece.begin, piece.end, scratch.data());
            bytes = scratch.data();
        }
        break;
    case Source::Kind::flatPixels:
        gatherFlatPixels(*s.image, piece.begin, piece.end, scratch.data());
        bytes = scratch.data();
        break;
    case Source::Kind::wideIndices:
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = piece.begin + i;
            scratch[i] = std::uint8_t(s.wide[k / 2] >> (k % 2 * 8));
        }
        bytes = scratch.data();
        break;
    }
    base64::encodeTo(bytes, n, reinterpret_cast<char*>(out + (piece.at - base)));
}

} // namespace

namespace {

// The cel's record within what the reader takes of one (its bounds in
// FileLimits.h), so that every file written opens again.
void checkCelRecord(const Artwork& a, std::size_t frameIndex, const Uuid& layerId, const PixelBuffer& image,
    std::size_t headBytes, std::size_t textBytes, std::size_t values)
{
    // The reader knows the picture's sides once past them: `{"width":16384,"height":16384,` at most.
    constexpr std::size_t sidesBytes = 32;
    const std::size_t before = fileLimits::celBytesBeforePicture(a.width, a.height);
    const fileLimits::RecordBound bound = fileLimits::celRecordBound(image.width(), image.height());
    if (headBytes + sidesBytes <= before && textBytes <= bound.bytes && values <= bound.values
        && textBytes <= fileLimits::anyCelRecordBound().bytes)
        return;
    const auto index = a.layerIndex(layerId);
    throw FileEncodingError("The cel of the layer \"" + (index ? a.layers[*index].name : layerId.toString())
        + "\" in frame " + std::to_string(frameIndex + 1) + " takes " + fileLimits::byteSizeText(textBytes) + " in "
        + std::to_string(values) + " values, more than an artwork file may hold for a cel of "
        + std::to_string(image.width()) + " x " + std::to_string(image.height()) + " pixels.");
}

} // namespace

TraceChunkWriter::TraceChunkWriter(const Artwork& a, bool writes)
{
    std::size_t count = 0;
    for (const auto& frame : a.frames) count += frame.traces.size();
    cels_.reserve(count);
    for (std::size_t f = 0; f < a.frames.size(); ++f)
        for (const auto& [layerId, trace] : a.frames[f].traces) {
            // The fields around the picture as the keyed form writes them:
            // with an empty picture, whose text is then cut out.
            Trace fields = trace;
            fields.image = PixelBuffer();
            const Json json = writeJson(fields);
            const std::string text = dumpJson(json);
            const std::size_t at = text.find(std::string(imageKey).append(emptyImage));
            if (at == std::string::npos) throw std::logic_error("a cel's keyed form holds no picture");
            Cel& cel = cels_.emplace_back();
            cel.trace = &trace;
            cel.layerId = &layerId;
            cel.frameIndex = static_cast<std::uint32_t>(f);
            cel.head = text.substr(0, at + imageKey.size());
            // The empty picture's four values give way to the real one's.
            cel.values = jsonValueCount(json) - 4 + pictureValueCount(trace.image);
            cel.tail = text.substr(at + imageKey.size() + emptyImage.size());
        }
    // Pieces point at their cel, so cels_ no longer moves from here on.
    for (Cel& cel : cels_) {
        cel.offset = size_;
        cel.firstPiece = pieces_.size();
        if (writes) pieces_.push_back(Piece {{}, 0, 0, 0, &cel});
        Measurer m {size_ + chunkHeadBytes + cel.head.size(), writes ? &pieces_ : nullptr};
        walkImage(cel.trace->image, m);
        cel.size = m.at + cel.tail.size() - cel.offset;
        if (cel.size - 8 > std::numeric_limits<std::uint32_t>::max())
            throw FileEncodingError("A chunk of the artwork holds 4 GiB or more, more than the file format allows.");
        checkCelRecord(
            a, cel.frameIndex, *cel.layerId, cel.trace->image, cel.head.size(), cel.size - chunkHeadBytes, cel.values);
        size_ += cel.size;
    }
}

TraceChunkWriter::~TraceChunkWriter() = default;
TraceChunkWriter::TraceChunkWriter(TraceChunkWriter&&) noexcept = default;
TraceChunkWriter& TraceChunkWriter::operator=(TraceChunkWriter&&) noexcept = default;

void TraceChunkWriter::write(std::uint8_t* out) const
{
    write(out, 0, cels_.size());
}

std::size_t TraceChunkWriter::celCount() const
{
    return cels_.size();
}

std::size_t TraceChunkWriter::celEnd(std::size_t i) const
{
    return cels_[i].offset + cels_[i].size;
}

void TraceChunkWriter::write(std::uint8_t* out, std::size_t first, std::size_t end) const
{
    if (first >= end) return;
    const std::size_t base = cels_[first].offset;
    const std::size_t firstPiece = cels_[first].firstPiece;
    const std::size_t endPiece = end < cels_.size() ? cels_[end].firstPiece : pieces_.size();
    // Threads take pieces in stream order; a few megabytes each at least,
    // so a small artwork is written on the calling thread alone.
    const std::size_t threads = std::min<std::size_t>(
        {std::max(1u, std::thread::hardware_concurrency()), 8, 1 + (celEnd(end - 1) - base) / (std::size_t(4) << 20)});
    std::atomic<std::size_t> next {firstPiece};
    std::vector<std::exception_ptr> errors(threads);
    const auto work = [&](std::size_t worker) {
        try {
            std::vector<std::uint8_t> scratch(pieceBytes);
            for (std::size_t i = next++; i < endPiece; i = next++) writePiece(pieces_[i], out, base, scratch);
        } catch (...) {
            errors[worker] = std::current_exception();
            next = endPiece; // the others stop too
        }
    };
    runOnThreads(threads, work);
    for (const auto& error : errors)
        if (error) std::rethrow_exception(error);
}

} // namespace ferno::artworkFileFormat
