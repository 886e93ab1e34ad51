// The artwork file's reader: chunks into collections, then the assembly of
// one Artwork with the defaults that make a sparse file usable.

#include "formats/ArtworkFileFormat.h"

#include "base/JsonStop.h"
#include "base/JsonTextWalk.h"
#include "formats/ArtworkCelReader.h"
#include "formats/ArtworkJsonKeys.h"
#include "formats/BigEndian.h"
#include "formats/FileBoundError.h"
#include "formats/ReadingCancelled.h"
#include "model/DocumentLimits.h"
#include "model/Palette.h"
#include "platform/Digest.h"
#include "platform/compression/Lzfse.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace ferno::artworkFileFormat {

namespace {

constexpr std::size_t headerMinimum = 25;
constexpr std::size_t headerWithSymmetry = 39;
constexpr std::size_t headerWithCounters = 45;
constexpr std::size_t traceHead = 20;

// Members the record does not read are passed over unbuilt (ArtworkJsonKeys.h).
Json parsePayload(std::span<const std::uint8_t> bytes, const JsonKeyFilter& keys, const JsonLimits& limits)
{
    return parseJsonKeeping(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), keys, limits);
}

template <class T> T decodeRecord(std::span<const std::uint8_t> payload, OwnRecord record, const JsonLimits& limits)
{
    return readJson<T>(parsePayload(payload, recordJsonKeys(record), limits));
}

// The tighter of two sets of limits, limit by limit.
JsonLimits tighter(const JsonLimits& a, const JsonLimits& b)
{
    return {std::min(a.maxValues, b.maxValues), std::min(a.maxBytes, b.maxBytes),
        std::min(a.maxObjectKeys, b.maxObjectKeys)};
}

constexpr std::size_t mebibyte = std::size_t(1) << 20;

// Values and bytes of a record, capped so that sums of them cannot overflow.
std::size_t capped(std::uint64_t n)
{
    return std::size_t(std::min<std::uint64_t>(n, std::uint64_t(1) << 48));
}

// The JSON limits of a record of the bounds given, within the reader's own.
JsonLimits limitsOf(const JsonLimits& limits, std::size_t bytes, std::size_t values)
{
    // A value built takes 16 bytes or more, a key 32 more, besides its text.
    return tighter(limits, {values, capped(bytes + values * 64), limits.maxObjectKeys});
}

// What one record of a kind can hold, far above anything the editor writes:
// a longer chunk is refused as soon as its head is seen, before the rest of
// the stream is decoded, and a record's JSON may build no more values than
// this. Records that hold pictures are bounded by their pictures (a cel, a
// text layer's) or by the pixel budgets (a tileset's tiles, counted as they
// are read). The writer holds every record it writes to the same bounds.
struct RecordBounds {
    std::string_view name;
    std::size_t bytes = 0;
    std::size_t values = 0;
};

// What one slice of the metadata chunk can hold: an object, its id, name,
// colour (an object of four numbers), bounds and centre (two pairs each)
// and pivot (a pair).
constexpr std::size_t sliceValues = 25;

RecordBounds named(std::string_view name, fileLimits::RecordBound bound)
{
    return {name, bound.bytes, bound.values};
}

std::optional<RecordBounds> recordBounds(ChunkKind kind, const std::optional<HeaderData>& header)
{
    const std::uint64_t w = header ? std::uint64_t(header->width) : std::uint64_t(maxDocumentSide);
    const std::uint64_t h = header ? std::uint64_t(header->height) : std::uint64_t(maxDocumentSide);
    switch (kind) {
    case ChunkKind::head:
        return RecordBounds {"header chunk", mebibyte, 0};
    case ChunkKind::fram:
        return RecordBounds {"frame record", mebibyte, 64};
    case ChunkKind::layr:
        return named("layer record", fileLimits::layerRecordBound(std::int64_t(w), std::int64_t(h)));
    case ChunkKind::trac:
        // A cel may be larger than the canvas: until its picture is seen it
        // is held to what the largest picture's cel can hold.
        return named("cel record", fileLimits::anyCelRecordBound());
    case ChunkKind::pale:
        return RecordBounds {"palette record", Palette::jsonLimits.maxBytes, Palette::jsonLimits.maxValues};
    case ChunkKind::cycl:
        return RecordBounds {"tag record", mebibyte, 1024};
    // Free-form metadata.
    case ChunkKind::cuto:
        return RecordBounds {"cutout record", 16 * mebibyte, std::size_t(1) << 17};
    // Tiles in the Base64 form take four or five values each: a million
    // tiles, whose pixels the budgets hold in check as they are read.
    case ChunkKind::tils:
        return RecordBounds {"tileset record", std::size_t(1) << 30, std::size_t(1) << 22};
    // The file's bookmark is one string.
    case ChunkKind::audt:
        return RecordBounds {"audio track record", 16 * mebibyte, 1024};
    case ChunkKind::meta:
        return RecordBounds {
            "metadata record", fileLimits::maxSliceChunkBytes, fileLimits::maxSliceCount * sliceValues + 2};
    case ChunkKind::unknown:
        break;
    }
    return std::nullopt;
}

void checkRecordBytes(ChunkKind kind, std::size_t length, const std::optional<HeaderData>& header)
{
    // The metadata chunk too: one that holds slices may not be passed over
    // unread, or the next save would write the document without them.
    const auto bounds = recordBounds(kind, header);
    if (bounds && length > bounds->bytes)
        throw FileFormatError::invalidChunkData(std::string(bounds->name) + " of " + std::to_string(length)
            + " bytes is longer than such a record can be (" + std::to_string(bounds->bytes) + " bytes)");
}

// The JSON limits of one record: the reader's own, tightened by the kind's bounds.
JsonLimits recordLimits(ChunkKind kind, const JsonLimits& limits, const std::optional<HeaderData>& header = {})
{
    const auto bounds = recordBounds(kind, header);
    if (!bounds || bounds->values == 0) return limits;
    return limitsOf(limits, bounds->bytes, bounds->values);
}

// What one cel may hold as its text is walked: before its picture is seen,
// what may precede a picture on this canvas; once the picture's sides are
// known, what a cel of that picture can hold, whatever the canvas (a cel may
// lie past it and be larger). Throws invalidChunkData for a cel past either.
void checkCelWalk(const CelPictureScan& scan, std::size_t textBytes, const std::optional<HeaderData>& header)
{
    if (const auto sides = scan.sides()) {
        if (sides->first > fileLimits::maxPictureSide || sides->second > fileLimits::maxPictureSide)
            throw FileFormatError::invalidChunkData("cel record holds a picture of " + std::to_string(sides->first)
                + " x " + std::to_string(sides->second) + " pixels, larger than "
                + std::to_string(fileLimits::maxPictureSide) + " on a side");
        const std::size_t bound = fileLimits::celRecordBound(sides->first, sides->second).bytes;
        if (textBytes > bound)
            throw FileFormatError::invalidChunkData("cel record of " + std::to_string(textBytes)
                + " bytes is longer than a cel of its " + std::to_string(sides->first) + " x "
                + std::to_string(sides->second) + " picture can be (" + std::to_string(bound) + " bytes)");
        return;
    }
    const std::uint64_t w = header ? std::uint64_t(header->width) : std::uint64_t(maxDocumentSide);
    const std::uint64_t h = header ? std::uint64_t(header->height) : std::uint64_t(maxDocumentSide);
    const std::size_t before = fileLimits::celBytesBeforePicture(std::int64_t(w), std::int64_t(h));
    if (!scan.done() && scan.walked() > before)
        throw FileFormatError::invalidChunkData("cel record holds more than " + std::to_string(before)
            + " bytes before its picture, more than a cel of the canvas can");
}

// A cel's members as walked, before anything is built: a member of one
// small value (an id, a position, a side) holds no long text, and a tilemap
// grid no more cells than the canvas has pixels (no grid has more).
void checkCelMembers(const CelText& text, const std::optional<HeaderData>& header)
{
    constexpr std::size_t smallMemberBytes = 64 << 10;
    if (text.longestSmallMember.bytes > smallMemberBytes)
        throw FileFormatError::invalidChunkData("the member \"" + std::string(text.longestSmallMember.key)
            + "\" of a cel record holds " + std::to_string(text.longestSmallMember.bytes)
            + " bytes, more than such a member can (" + std::to_string(smallMemberBytes) + " bytes)");
    const std::uint64_t w = header ? std::uint64_t(header->width) : std::uint64_t(maxDocumentSide);
    const std::uint64_t h = header ? std::uint64_t(header->height) : std::uint64_t(maxDocumentSide);
    if (text.tilemapGrid && text.tilemapGrid->count > w * h)
        throw FileFormatError::invalidChunkData("the tilemap grid of a cel record holds "
            + std::to_string(text.tilemapGrid->count) + " cells, more than the " + std::to_string(w) + " x "
            + std::to_string(h) + " canvas has pixels");
}

// The JSON limits of one cel: those of a cel of its own picture when the
// picture's sides are known (larger than the canvas or not), else those of
// a cel of the canvas.
JsonLimits celJsonLimits(const CelPictureScan& scan, const JsonLimits& limits, const std::optional<HeaderData>& header)
{
    const std::int64_t w = header ? header->width : maxDocumentSide;
    const std::int64_t h = header ? header->height : maxDocumentSide;
    const auto sides = scan.sides();
    const fileLimits::RecordBound own
        = sides ? fileLimits::celRecordBound(sides->first, sides->second) : fileLimits::celRecordBound(w, h);
    return limitsOf(limits, own.bytes, own.values);
}

std::string_view celText(std::span<const std::uint8_t> payload);

// The JSON limits of a whole cel's payload, its picture's sides looked for first.
JsonLimits ownCelLimits(
    std::span<const std::uint8_t> payload, const JsonLimits& limits, const std::optional<HeaderData>& header)
{
    CelPictureScan scan;
    scan.feed(celText(payload));
    return celJsonLimits(scan, limits, header);
}

std::optional<int> optionalIndex(std::uint32_t bits)
{
    // Any negative value stands for "none".
    if (bits & 0x80000000u) return std::nullopt;
    return static_cast<int>(bits);
}

double axis(std::uint32_t bits)
{
    const double value = std::bit_cast<float>(bits);
    // Not-a-number or infinity would poison every later JSON coding of the
    // document; take the canvas centre instead.
    return std::isfinite(value) ? value : -1.0;
}

// The sides a picture's keyed form declares, read before the picture is
// built: its "width" and "height" when they are non-negative integers, else
// 0 (the picture's own reader then rejects it).
std::pair<std::int64_t, std::int64_t> declaredSides(const Json& image)
{
    if (!image.is_object()) return {0, 0};
    const auto side = [&](const char* key) -> std::int64_t {
        const auto it = image.find(key);
        if (it == image.end()) return 0;
        // Clamped so the product cannot overflow; such sides fail later anyway.
        constexpr std::int64_t cap = std::int64_t(1) << 31;
        if (it->is_number_unsigned()) return std::int64_t(std::min<std::uint64_t>(it->get<std::uint64_t>(), cap));
        if (it->is_number_integer()) return std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, cap);
        // Another writer may put 3.0 for 3, which the picture's reader takes.
        if (it->is_number_float()) {
            const double d = it->get<double>();
            return d >= 1 ? std::int64_t(std::min(d, double(cap))) : 0;
        }
        return 0;
    };
    return {side("width"), side("height")};
}

std::int64_t declaredArea(const Json& image)
{
    const auto [width, height] = declaredSides(image);
    return width * height;
}

// A record's "name" for a message, empty when it has none.
std::string nameOf(const Json& record)
{
    const auto it = record.find("name");
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Memory a picture's keyed form will take once built: nothing for a picture
// whose tiles are all empty; else its flat array and its stored tiles (every
// tile of the grid for the flat forms, a safe bound; a tile holds only the
// part of the picture at its place), and its index plane.
std::uint64_t declaredMemory(const Json& image, const PixelBufferTexts& texts = {})
{
    if (!image.is_object()) return 0;
    const auto [width, height] = declaredSides(image);
    const std::uint64_t flat = std::uint64_t(width) * std::uint64_t(height) * 4;
    const std::uint64_t gridTiles = std::uint64_t((width + PixelTile::size - 1) / PixelTile::size)
        * std::uint64_t((height + PixelTile::size - 1) / PixelTile::size);
    std::uint64_t plane = 0;
    for (const char* key : {"pixelIndicesWideData", "pixelIndicesData"})
        if (const auto it = image.find(key); it != image.end() && it->is_string()) {
            plane = it->get_ref<const std::string&>().size() / 4 * 3;
            break;
        }
    if (plane == 0)
        if (const auto it = image.find("pixelIndices"); it != image.end() && it->is_array())
            plane = texts.pixelIndices ? texts.pixelIndices->count : it->size();

    const auto indices = image.find("tilesV2Indices");
    const auto data = image.find("tilesV2Data");
    if (indices != image.end() && data != image.end() && data->is_array() && indices->is_array()
        && indices->size() == data->size()) {
        const std::uint64_t tiles = std::min<std::uint64_t>(data->size(), gridTiles);
        return (tiles ? flat + tiles * PixelBuffer::maxTileBytes(width, height) : 0) + plane;
    }
    if (image.contains("pixelsData") || image.contains("pixels"))
        return PixelBuffer::fullPictureBytes(width, height) + plane;
    return plane;
}

// The digest of a cel's picture as written (its keyed form with the texts
// set aside, then each text), for cels whose pictures read the same to share
// one: a duplicated frame's cels, linked cels, a picture held still over an
// animation. None for what is not worth it or not compared: a small
// picture, one in the number forms of older writers, a tilemap cel's.
std::optional<std::string> pictureDigest(const CelJson& cel)
{
    if (!cel.json.is_object() || cel.tilemapGrid || cel.json.contains("tilemapGrid")) return std::nullopt;
    const auto image = cel.json.find("image");
    if (image == cel.json.end() || !image->is_object()) return std::nullopt;
    const PixelBufferTexts& texts = cel.imageTexts;
    if (texts.pixels || texts.pixelIndices || declaredMemory(*image, texts) < smallestSharedPicture)
        return std::nullopt;
    digest::Sha256 hash;
    const auto feed = [&](std::optional<std::string_view> text) {
        // Each text behind its length (with one more for an absent one), so
        // no two lists of texts feed the same bytes.
        const std::uint64_t length = text ? text->size() + 1 : 0;
        std::uint8_t head[8];
        for (int i = 0; i < 8; ++i) head[i] = std::uint8_t(length >> (8 * i));
        hash.update(head);
        if (text) hash.update({reinterpret_cast<const std::uint8_t*>(text->data()), text->size()});
    };
    feed(dumpJson(*image));
    feed(texts.pixelsData);
    for (const auto& tile : texts.tilesV2Data) feed(tile);
    return hash.hex();
}

// The lists of a cel parsed, before they are built: its picture's index
// plane (when that is the plane read) holds no more than an entry a pixel,
// its tilemap grid no more than a value a cell of its sides.
void checkCelLists(const CelJson& cel)
{
    if (!cel.json.is_object()) return;
    const auto member = [](const Json& object, const char* key) -> const Json* {
        const auto it = object.find(key);
        return it == object.end() || it->is_null() ? nullptr : &*it;
    };
    const auto entries = [](const Json* value, const std::optional<jsonText::NumberList>& list) -> std::uint64_t {
        if (list) return list->count;
        return value && value->is_array() ? value->size() : 0;
    };
    if (const Json* image = member(cel.json, "image");
        image && image->is_object() && !member(*image, "pixelIndicesWideData") && !member(*image, "pixelIndicesData")) {
        const auto [w, h] = declaredSides(*image);
        const std::uint64_t plane = entries(member(*image, "pixelIndices"), cel.imageTexts.pixelIndices);
        if (w * h > 0 && plane > std::uint64_t(w * h))
            throw FileFormatError::invalidChunkData("the index plane of a cel record holds " + std::to_string(plane)
                + " entries, more than its " + std::to_string(w) + " x " + std::to_string(h) + " picture has pixels");
    }
    const Json* across = member(cel.json, "tilemapGridWidth");
    const Json* down = member(cel.json, "tilemapGridHeight");
    if (!across || !down) return;
    const auto [gw, gh] = declaredSides(Json {{"width", *across}, {"height", *down}});
    const std::uint64_t cells = entries(member(cel.json, "tilemapGrid"), cel.tilemapGrid);
    if (gw * gh > 0 && cells > std::uint64_t(gw * gh))
        throw FileFormatError::invalidChunkData("the tilemap grid of a cel record holds " + std::to_string(cells)
            + " cells, more than its " + std::to_string(gw) + " x " + std::to_string(gh) + " grid");
}

std::string_view celText(std::span<const std::uint8_t> payload)
{
    return std::string_view(reinterpret_cast<const char*>(payload.data()) + traceHead, payload.size() - traceHead);
}

CelJson parseCelPayload(std::span<const std::uint8_t> payload, const JsonLimits& limits)
{
    return parseCelJson(celText(payload), limits);
}

std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Thrown inside a cel's worker once the read is stopped (failed elsewhere,
// or cancelled): the cel is left unread.
struct CelsStopped { };

// Memory that the JSON of the cels parsed at once may take together. Each
// worker holds, before it parses a cel, what that cel's text can build at
// most; a cel that needs more than is free waits for the others, and one
// alone always goes, so the peak is that of the largest cel or the budget,
// not of the largest cel times the workers.
class SharedBudget {
public:
    explicit SharedBudget(std::uint64_t bytes)
        : total_(bytes)
    {
    }

    class Hold {
    public:
        Hold(SharedBudget& budget, std::uint64_t bytes)
            : budget_(budget)
            , bytes_(bytes)
        {
            std::unique_lock lock(budget_.mutex_);
            budget_.changed_.wait(lock,
                [&] { return budget_.stopped_ || budget_.held_ == 0 || budget_.held_ + bytes_ <= budget_.total_; });
            if (budget_.stopped_) throw CelsStopped();
            budget_.held_ += bytes_;
        }
        ~Hold()
        {
            {
                const std::lock_guard lock(budget_.mutex_);
                budget_.held_ -= bytes_;
            }
            budget_.changed_.notify_all();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        SharedBudget& budget_;
        std::uint64_t bytes_;
    };

    // Ends every wait for the budget, and every later one, with CelsStopped.
    void stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    const std::uint64_t total_;
    std::uint64_t held_ = 0;
    bool stopped_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// What parsing a text can take at most within the limits: each value needs
// two characters or more ("0,"), and takes some 64 bytes built with the
// room its container grows into; the text itself is held once more.
std::uint64_t parsingNeed(std::size_t textBytes, const JsonLimits& limits)
{
    const std::uint64_t values = std::min<std::uint64_t>(textBytes / 2 + 1, limits.maxValues);
    return values * 64 + 2 * std::uint64_t(textBytes);
}

constexpr std::uint64_t celJsonBudget = std::uint64_t(256) << 20;

DecodedTrace traceFromJson(std::span<const std::uint8_t> payload, const CelJson& cel)
{
    DecodedTrace d;
    d.frameIndex = bigEndian::readU32(payload, 0);
    Uuid::Bytes id {};
    std::copy_n(payload.begin() + 4, id.size(), id.begin());
    d.layerId = Uuid(id);
    d.trace = readCel(cel);
    return d;
}

// The cel with an empty picture, for one that shares another's.
DecodedTrace traceWithoutPicture(std::span<const std::uint8_t> payload, const CelJson& cel)
{
    CelJson bare;
    bare.json = cel.json;
    bare.json["image"] = Json {{"width", 0}, {"height", 0}, {"pixelsData", ""}};
    return traceFromJson(payload, bare);
}

class Reader {
public:
    // `cancelled` is looked at as the stream comes and while its cels are
    // decoded (on the thread that feeds the reader), and stops the reading
    // with ReadingCancelled. `used` hears, now and then, where the bytes
    // still needed begin: everything before it has been read (it is called
    // from the thread that feeds the reader, never from two at once).
    Reader(
        const Limits& limits, std::function<bool()> cancelled = {}, std::function<void(const std::uint8_t*)> used = {})
        : limits_(limits)
        , cancelled_(std::move(cancelled))
        , used_(std::move(used))
        , budget_(celJsonBudget)
    {
    }
    ~Reader() { stopWorkers(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Takes the chunks that are whole in `stream`: the bytes of the inner
    // stream decoded so far, of which earlier calls saw the front (and may
    // have given back what they used). `complete` once no more will come.
    // Cels go to workers as they come, so they are decoded while the rest of
    // the stream is; a chunk still coming is held to its kind's bounds, and
    // a cel to what its own picture declares, as far as it is out.
    void take(std::span<const std::uint8_t> stream, bool complete)
    {
        // Records parsed here stop for a cancel, or a cel's failure.
        const JsonStopWhen stopWhen(feedingStop_);
        pollStop();
        throwIfFailed();
        if (offset_ == 0) {
            if (stream.size() < 6) {
                if (complete) throw FileFormatError::invalidFormat();
                return;
            }
            if (!std::equal(magic.begin(), magic.end(), stream.begin())) throw FileFormatError::invalidMagic();
            const std::uint16_t v = bigEndian::readU16(stream, 4);
            if (v != version) throw FileFormatError::unsupportedVersion(v);
            offset_ = 6;
        }
        while (offset_ < stream.size()) {
            if (stream.size() - offset_ < 8) {
                if (complete) throw FileFormatError::truncatedFile();
                break;
            }
            const std::uint32_t type = bigEndian::readU32(stream, offset_);
            const ChunkKind kind = chunkType(type);
            if (kind == ChunkKind::unknown) throw FileFormatError::unknownChunkType(type);
            const std::uint32_t length = bigEndian::readU32(stream, offset_ + 4);
            const bool whole = length <= stream.size() - offset_ - 8;
            if (!whole && complete) throw FileFormatError::truncatedFile();
            checkRecordBytes(kind, length, header_);
            if (!whole) {
                if (kind == ChunkKind::trac && length > traceHead) walkComingCel(stream, length);
                break;
            }
            // A cel walked while it came goes on from there.
            if (coming_ && coming_->begin == offset_ + 8 + traceHead) walkedCel_ = std::move(coming_);
            coming_.reset();
            const Chunk chunk = readChunk(stream, offset_);
            takeChunk(chunk);
            pollStop();
            throwIfFailed();
        }
        if (used_ && !stream.empty()) used_(neededFrom(stream.data() + offset_));
        if (!complete) waitForCels(stream.data() + offset_);
    }

    // The stream comes faster than its cels are decoded: the decoding waits
    // while the text of cels not yet done passes a window, so that the text
    // held stays a few cels' worth, not the whole stream.
    void waitForCels(const std::uint8_t* taking)
    {
        if (workers_.empty()) return;
        constexpr std::ptrdiff_t window = std::ptrdiff_t(16) << 20;
        for (;;) {
            const std::uint8_t* needed = neededFrom(taking);
            if (!needed || taking - needed <= window) return;
            {
                std::unique_lock lock(mutex_);
                if (failure_ || unfinished_ == 0) break;
                celDone_.wait_for(lock, std::chrono::milliseconds(20));
            }
            pollStop();
            if (used_) used_(neededFrom(taking));
        }
        throwIfFailed();
    }

    // After the last take: waits for the cels still being decoded, giving
    // back the text of those done, and files them. Throws the first failure.
    void finishCels()
    {
        if (workers_.empty() && cels_.empty()) return;
        closeQueue();
        {
            std::unique_lock lock(mutex_);
            while (unfinished_ > 0 && !failure_) {
                celDone_.wait_for(lock, std::chrono::milliseconds(20));
                lock.unlock();
                pollStop();
                if (used_) used_(neededFrom(nullptr));
                lock.lock();
            }
        }
        throwIfFailed();
        stopWorkers();
        if (budgetBroken_ != BudgetBreak::none) throwBudgetBreak();
        // Shared first: a picture's first cel may come after those sharing it.
        for (Slot& slot : cels_)
            if (slot.pictureSource) slot.decoded->trace.image = slot.pictureSource->decoded->trace.image;
        for (Slot& slot : cels_)
            filed_[slot.decoded->frameIndex].insert_or_assign(slot.decoded->layerId, std::move(slot.decoded->trace));
        cels_.clear();
    }

    // What assemble() leaves out for not reading, one line each.
    std::vector<std::string> unreadSlices() const { return unreadSlices_; }

    Artwork assemble()
    {
        if (!header_) throw FileFormatError::missingHeader();
        const HeaderData& h = *header_;

        // Cels reach only frames that exist; a frame index past the list drops them.
        for (auto& [index, cels] : filed_)
            if (index < frames_.size()) frames_[index].traces = std::move(cels);

        Artwork a;
        a.id = Uuid::random();
        a.width = h.width;
        a.height = h.height;
        a.backgroundColor = h.backgroundColor;
        a.colorMode = h.colorMode;
        a.symmetry = h.symmetry;
        a.palettes = std::move(palettes_);
        a.cycles = std::move(cycles_);
        a.audioTracks = std::move(audioTracks_);
        a.tilesets = std::move(tilesets_);
        a.cutouts = std::move(cutouts_);
        a.slices = std::move(slices_);
        a.frames = std::move(frames_);
        a.layers = std::move(layers_);
        if (!a.layers.empty()) a.activeLayerIndex = h.activeLayerIndex.value_or(0);

        if (a.frames.empty()) {
            Frame frame;
            frame.duration = 100;
            a.frames.push_back(std::move(frame));
        }
        if (a.layers.empty()) addDefaultLayer(a);

        // Active positions are kept within the lists read, so nothing that
        // opens the document indexes past them.
        a.activeFrameIndex = static_cast<int>(std::min<std::size_t>(h.activeFrameIndex, a.frames.size() - 1));
        a.activeLayerIndex = std::min(*a.activeLayerIndex, static_cast<int>(a.layers.size()) - 1);
        if (h.activePaletteIndex && !a.palettes.empty())
            a.activePaletteIndex = std::min(*h.activePaletteIndex, static_cast<int>(a.palettes.size()) - 1);

        a.nextLayerNumber
            = h.nextLayerNumber >= 1 ? std::int64_t(h.nextLayerNumber) : static_cast<std::int64_t>(a.layers.size()) + 1;
        a.nextGroupNumber = h.nextGroupNumber > 1 ? std::int64_t(h.nextGroupNumber) : 1;
        // A parent chain that loops would never end for whoever walks it.
        a.breakGroupCycles();
        if (const auto far = farCel(a)) throw FileBoundError(*far);
        if (const auto deep = tooDeeplyNestedLayer(a)) throw FileBoundError(*deep);
        return a;
    }

private:
    // Pictures beside the cels' (tiles, a default layer), on the feeding
    // thread; the cels' workers add theirs to the same sums.
    void countPixels(std::int64_t area)
    {
        otherPixels_ += std::uint64_t(area);
        const auto capped = std::int64_t(std::min<std::uint64_t>(area, limits_.maxTotalPixelCount + 1));
        const std::int64_t prior = total_.fetch_add(capped);
        if (prior + capped > limits_.maxTotalPixelCount)
            throw FileFormatError::tooManyPixels(
                saturatingSum(std::uint64_t(prior), std::uint64_t(area)), std::uint64_t(limits_.maxTotalPixelCount));
    }

    // Memory of pictures not yet built, checked before they are.
    void countMemory(std::uint64_t bytes)
    {
        otherMemory_ += bytes;
        const auto capped = std::min(bytes, limits_.maxPixelMemoryBytes + 1);
        const std::uint64_t prior = memory_.fetch_add(capped);
        if (prior + capped > limits_.maxPixelMemoryBytes)
            throw FileFormatError::tooLargeForMemory(saturatingSum(prior, bytes), limits_.maxPixelMemoryBytes);
    }

    // What a cel's picture declares for the budgets.
    struct Declared {
        std::uint64_t area = 0;
        std::uint64_t memory = 0;
    };

    static Declared declared(const CelJson& cel)
    {
        if (!cel.json.is_object()) return {};
        const auto it = cel.json.find("image");
        if (it == cel.json.end()) return {};
        return {std::uint64_t(declaredArea(*it)), declaredMemory(*it, cel.imageTexts)};
    }

    // Nothing for a cel that does not parse. On the feeding thread, once the
    // cels are stopped: only a cancel stops this parse.
    Declared declaredByCel(std::span<const std::uint8_t> payload)
    {
        try {
            const JsonStopWhen stopWhen(cancelStop_);
            return declared(parseCelPayload(payload, ownCelLimits(payload, limits_.json, header_)));
        } catch (const std::exception&) {
        }
        return {};
    }

    void addFrame(std::span<const std::uint8_t> payload)
    {
        auto [index, frame] = decodeFrame(payload, recordLimits(ChunkKind::fram, limits_.json));
        // Every position before the index gets a placeholder frame.
        if (std::int64_t(index) >= limits_.maxFrameCount)
            throw FileFormatError::invalidChunkData("frame index " + std::to_string(index) + " is beyond the limit of "
                + std::to_string(limits_.maxFrameCount) + " frames");
        while (frames_.size() <= index) {
            Frame placeholder;
            placeholder.duration = 100;
            frames_.push_back(std::move(placeholder));
        }
        frames_[index] = std::move(frame);
    }

    void takeChunk(const Chunk& chunk)
    {
        switch (chunk.kind) {
        case ChunkKind::head:
            header_ = decodeHeader(chunk.payload);
            break;
        case ChunkKind::fram:
            addFrame(chunk.payload);
            break;
        case ChunkKind::layr:
            layers_.push_back(readJson<ArtworkLayer>(parsePayload(
                chunk.payload, layerRecordJsonKeys(), recordLimits(ChunkKind::layr, limits_.json, header_))));
            break;
        case ChunkKind::trac:
            if (chunk.payload.size() < traceHead)
                throw FileFormatError::invalidChunkData("cel chunk shorter than 20 bytes");
            addCel(chunk.payload);
            break;
        case ChunkKind::pale:
            palettes_.push_back(
                decodeRecord<Palette>(chunk.payload, OwnRecord::palette, recordLimits(chunk.kind, limits_.json)));
            break;
        case ChunkKind::cycl:
            cycles_.push_back(
                decodeRecord<Cycle>(chunk.payload, OwnRecord::cycle, recordLimits(chunk.kind, limits_.json)));
            break;
        case ChunkKind::cuto:
            cutouts_.push_back(
                decodeRecord<Cutout>(chunk.payload, OwnRecord::cutout, recordLimits(chunk.kind, limits_.json)));
            break;
        case ChunkKind::tils:
            addTileset(chunk.payload);
            break;
        case ChunkKind::audt:
            audioTracks_.push_back(
                decodeRecord<AudioTrack>(chunk.payload, OwnRecord::audioTrack, recordLimits(chunk.kind, limits_.json)));
            break;
        case ChunkKind::meta:
            // A later chunk of slices replaces an earlier one, as a later "HEAD" does.
            // What an earlier one could not read goes with it.
            if (auto slices = decodeMetadata(chunk.payload, limits_.json, &unreadSlices_)) slices_ = std::move(*slices);
            break;
        case ChunkKind::unknown:
            break;
        }
    }

    // The cel whose chunk is still coming, walked as far as it is out, until
    // its picture is seen: a cel longer than its own picture allows is
    // refused before the rest of it is decoded.
    void walkComingCel(std::span<const std::uint8_t> stream, std::uint32_t length)
    {
        if (!coming_ || coming_->begin != offset_ + 8 + traceHead)
            coming_ = Coming {offset_ + 8 + traceHead, {}, offset_ + 8 + traceHead};
        const std::size_t end = std::min(stream.size(), offset_ + 8 + std::size_t(length));
        if (end > coming_->walked && !coming_->scan.done())
            coming_->scan.feed(std::string_view(
                reinterpret_cast<const char*>(stream.data()) + coming_->walked, end - coming_->walked));
        coming_->walked = end;
        checkCelWalk(coming_->scan, length - traceHead, header_);
    }

    // Cels hold nearly all of a file's bytes and decode independently, so
    // they go to several workers as they come, each worker taking the next
    // cel in file order. Each cel's declared area and memory are added to
    // the budgets before its picture is built; a budget that breaks refuses
    // the file, naming what all cels need, and any other failure fails the
    // read. The first failure stops everything still running (the parsers
    // look at it as they go). Cels are filed in file order, so a later one
    // for the same frame and layer wins.
    struct Slot {
        std::span<const std::uint8_t> payload;
        std::optional<DecodedTrace> decoded;
        // For the message when a budget breaks; unset for a cel not parsed.
        std::optional<Declared> declared;
        bool finished = false;
        // The cel whose picture this one's reads the same as, built once.
        Slot* pictureSource = nullptr;
        // How far the cel's picture was looked for while the cel came.
        CelPictureScan walked {};
        std::size_t walkedBytes = 0;
    };

    enum class BudgetBreak { none, memory, pixels };

    void addCel(std::span<const std::uint8_t> payload)
    {
        Slot* slot = nullptr;
        {
            const std::lock_guard lock(mutex_);
            slot = &cels_.emplace_back(Slot {payload, {}, {}, false});
            if (walkedCel_) {
                slot->walked = std::move(walkedCel_->scan);
                slot->walkedBytes = walkedCel_->walked - walkedCel_->begin;
                walkedCel_.reset();
            }
            ++unfinished_;
            queue_.push_back(slot);
        }
        if (!startedWorkers_) startWorkers();
        if (workers_.empty()) {
            // No thread to be had: the cel is decoded here and now.
            workOn(popJob());
            throwIfFailed();
            return;
        }
        queueChanged_.notify_one();
    }

    void startWorkers()
    {
        startedWorkers_ = true;
        // The workers' own copy: a later "HEAD" chunk does not move under them.
        celHeader_ = header_;
        celLimits_ = limits_.json;
        const std::size_t threads
            = std::min(std::size_t(std::max(1u, std::thread::hardware_concurrency())), std::size_t(8));
        for (std::size_t t = 0; t < threads; ++t) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    Slot* popJob()
    {
        const std::lock_guard lock(mutex_);
        if (queue_.empty()) return nullptr;
        Slot* slot = queue_.front();
        queue_.pop_front();
        return slot;
    }

    void work()
    {
        const JsonStopWhen stopWhen(workerStop_);
        for (;;) {
            Slot* slot = nullptr;
            {
                std::unique_lock lock(mutex_);
                // After a budget broke, cels still come and are only marked.
                const auto ended = [&] { return stopped_ && budgetBroken_ == BudgetBreak::none; };
                queueChanged_.wait(lock, [&] { return !queue_.empty() || closed_ || ended(); });
                if (queue_.empty() || ended()) return;
                slot = queue_.front();
                queue_.pop_front();
            }
            workOn(slot);
        }
    }

    void workOn(Slot* slot)
    {
        if (!slot) return;
        if (!stopped_) {
            try {
                decodeCel(*slot);
            } catch (const CelsStopped&) {
            } catch (...) {
                // Once stopped, a parse that ended for it is no failure of its own.
                if (!stopped_) fail(std::current_exception());
            }
        }
        {
            const std::lock_guard lock(mutex_);
            slot->finished = true;
            --unfinished_;
        }
        celDone_.notify_all();
    }

    void decodeCel(Slot& slot)
    {
        const auto payload = slot.payload;
        const std::string_view whole = celText(payload);
        // Held to what its own picture can hold before anything is copied or built.
        CelPictureScan scan = std::move(slot.walked);
        scan.feed(whole.substr(std::min(slot.walkedBytes, whole.size())));
        checkCelWalk(scan, whole.size(), celHeader_);
        const JsonLimits own = celJsonLimits(scan, celLimits_, celHeader_);
        CelText text = scanCelText(whole);
        checkCelMembers(text, celHeader_);
        // The copy of the text given to the parser is within the budget too.
        const SharedBudget::Hold hold(budget_, parsingNeed(text.parsedBytes, own));
        reduceCelText(text);
        const CelJson cel = parseCelJson(text, own);
        checkCelLists(cel);
        // A picture met before takes no memory again.
        Slot* const source = pictureSource(slot, cel);
        Declared d = declared(cel);
        if (source) d.memory = 0;
        slot.declared = d;
        // Capped so that concurrent sums cannot overflow; the whole need is
        // counted apart for the message.
        const auto area = std::int64_t(std::min<std::uint64_t>(d.area, limits_.maxTotalPixelCount + 1));
        if (total_.fetch_add(area) + area > limits_.maxTotalPixelCount) return breakBudget(BudgetBreak::pixels);
        const auto bytes = std::min(d.memory, limits_.maxPixelMemoryBytes + 1);
        if (memory_.fetch_add(bytes) + bytes > limits_.maxPixelMemoryBytes) return breakBudget(BudgetBreak::memory);
        slot.decoded = source ? traceWithoutPicture(payload, cel) : traceFromJson(payload, cel);
        slot.pictureSource = source;
    }

    // The cel that first held a picture reading as this cel's does; none
    // when this cel is the first (it is then the one later cels share).
    Slot* pictureSource(Slot& slot, const CelJson& cel)
    {
        const auto digest = pictureDigest(cel);
        if (!digest) return nullptr;
        const std::lock_guard lock(mutex_);
        const auto [met, first] = pictures_.try_emplace(*digest, &slot);
        return first ? nullptr : met->second;
    }

    // A budget that breaks stops the cels' parsing, but the rest of the
    // stream is still taken: the message names what every cel declares.
    void breakBudget(BudgetBreak kind)
    {
        {
            const std::lock_guard lock(mutex_);
            if (budgetBroken_ == BudgetBreak::none) budgetBroken_ = kind;
        }
        stopCels();
    }

    [[noreturn]] void throwBudgetBreak()
    {
        // What was counted before the cels, and what every cel declares (a
        // cel not parsed is parsed now for it: its text is still there).
        std::uint64_t neededBytes = otherMemory_;
        std::uint64_t neededPixels = otherPixels_;
        const auto add = [](std::uint64_t& sum, std::uint64_t n) { sum = saturatingSum(sum, n); };
        for (const Slot& slot : cels_) {
            pollStop();
            throwIfFailed();
            const Declared d = slot.declared ? *slot.declared : declaredByCel(slot.payload);
            add(neededBytes, d.memory);
            add(neededPixels, d.area);
        }
        if (budgetBroken_ == BudgetBreak::memory)
            throw FileFormatError::tooLargeForMemory(neededBytes, limits_.maxPixelMemoryBytes);
        throw FileFormatError::tooManyPixels(neededPixels, std::uint64_t(limits_.maxTotalPixelCount));
    }

    void fail(std::exception_ptr error)
    {
        {
            const std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::move(error);
        }
        stopCels();
        celDone_.notify_all();
    }

    void stopCels()
    {
        stopped_ = true;
        budget_.stop();
        queueChanged_.notify_all();
    }

    void throwIfFailed()
    {
        std::exception_ptr failure;
        {
            const std::lock_guard lock(mutex_);
            failure = failure_;
        }
        if (failure) std::rethrow_exception(failure);
    }

    // On the feeding thread: a cancel stops the reading.
    bool pollStop()
    {
        if (cancelled_ && !cancelSeen_ && cancelled_()) {
            cancelSeen_ = true;
            fail(std::make_exception_ptr(ReadingCancelled()));
        }
        return stopped_.load(std::memory_order_relaxed);
    }

    void closeQueue()
    {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        queueChanged_.notify_all();
    }

    // Ends the workers, stopping whatever they still do.
    void stopWorkers()
    {
        if (workers_.empty()) return;
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            queue_.clear();
        }
        stopCels();
        workers_.clear(); // joins them
    }

    // Where the bytes still needed begin: the first cel not finished, or
    // the chunk not yet taken (`taking`, when given).
    const std::uint8_t* neededFrom(const std::uint8_t* taking)
    {
        const std::lock_guard lock(mutex_);
        while (!cels_.empty() && firstUnfinished_ < cels_.size() && cels_[firstUnfinished_].finished
            && (cels_[firstUnfinished_].declared || budgetBroken_ == BudgetBreak::none))
            ++firstUnfinished_;
        if (firstUnfinished_ < cels_.size()) {
            const std::uint8_t* cel = cels_[firstUnfinished_].payload.data();
            return taking ? std::min(cel, taking) : cel;
        }
        return taking;
    }

    void addTileset(std::span<const std::uint8_t> payload)
    {
        const Json json = parsePayload(payload, tilesetRecordJsonKeys(), recordLimits(ChunkKind::tils, limits_.json));
        if (json.is_object())
            if (const auto it = json.find("tiles"); it != json.end() && it->is_array()) {
                // Every tile is as large as its tileset's tiles, so no tile
                // is larger than what the tileset declares (checked before
                // any is built).
                const auto tileSize = declaredSides(
                    Json {{"width", json.value("tileWidth", Json())}, {"height", json.value("tileHeight", Json())}});
                for (std::size_t i = 0; i < it->size(); ++i) {
                    const Json& tile = (*it)[i];
                    if (const auto sides = declaredSides(tile); tile.is_object() && sides != tileSize)
                        throw FileFormatError::invalidChunkData("tile " + std::to_string(i) + " of the tileset \""
                            + nameOf(json) + "\" is " + std::to_string(sides.first) + " x "
                            + std::to_string(sides.second) + " pixels, not " + std::to_string(tileSize.first) + " x "
                            + std::to_string(tileSize.second));
                    countPixels(declaredArea(tile));
                    countMemory(declaredMemory(tile));
                }
            }
        tilesets_.push_back(readJson<Tileset>(json));
    }

    void addDefaultLayer(Artwork& a)
    {
        const auto& bg = a.backgroundColor;
        const bool hasBackground = bg.size() >= 4 && bg[3] != 0;
        ArtworkLayer layer = ArtworkLayer::make(hasBackground ? "Background" : "Layer 1", a.width, a.height);
        if (hasBackground) {
            layer.isLocked = true;
            layer.isBackground = true;
            countPixels(std::int64_t(a.width) * a.height);
            // Every tile of the filled layer holds bytes, beside its flat array.
            countMemory(PixelBuffer::fullPictureBytes(a.width, a.height));
            Trace cel;
            cel.image = PixelBuffer::filled(a.width, a.height,
                std::uint32_t(bg[0]) | std::uint32_t(bg[1]) << 8 | std::uint32_t(bg[2]) << 16
                    | std::uint32_t(bg[3]) << 24);
            a.frames.front().traces.insert_or_assign(layer.id, std::move(cel));
        }
        a.layers.push_back(std::move(layer));
        a.activeLayerIndex = 0;
    }

    // A cel whose chunk is still coming: where its text begins, how far it is walked.
    struct Coming {
        std::size_t begin;
        CelPictureScan scan;
        std::size_t walked;
    };

    Limits limits_;
    std::function<bool()> cancelled_;
    // What the parsers look at: on the feeding thread a cancel or any
    // failure, there once the cels are stopped a cancel alone; on the
    // workers the stop only (a cancel reaches them through it).
    const std::function<bool()> feedingStop_ = [this] { return pollStop(); };
    const std::function<bool()> cancelStop_ = [this] {
        pollStop();
        return cancelSeen_;
    };
    const std::function<bool()> workerStop_ = [this] { return stopped_.load(std::memory_order_relaxed); };
    std::function<void(const std::uint8_t*)> used_;
    std::size_t offset_ = 0;
    std::optional<Coming> coming_;
    std::optional<Coming> walkedCel_; // the coming cel, once whole, until it is queued
    std::optional<HeaderData> header_;
    std::vector<Frame> frames_;
    std::vector<ArtworkLayer> layers_;
    std::vector<Palette> palettes_;
    std::vector<Cycle> cycles_;
    std::vector<Cutout> cutouts_;
    std::vector<Tileset> tilesets_;
    std::vector<AudioTrack> audioTracks_;
    std::vector<Slice> slices_;
    std::vector<std::string> unreadSlices_;
    std::map<std::uint32_t, std::map<Uuid, Trace>> filed_;
    // What the pictures beside the cels' declare, uncapped.
    std::uint64_t otherPixels_ = 0;
    std::uint64_t otherMemory_ = 0;

    // The cels' decoding, shared with the workers.
    SharedBudget budget_;
    std::optional<HeaderData> celHeader_;
    JsonLimits celLimits_;
    std::mutex mutex_;
    std::condition_variable queueChanged_;
    std::condition_variable celDone_;
    std::deque<Slot> cels_; // in file order; a slot never moves
    std::deque<Slot*> queue_;
    // Each picture's first cel, by the digest of its text.
    std::map<std::string, Slot*> pictures_;
    std::size_t unfinished_ = 0;
    std::size_t firstUnfinished_ = 0;
    bool closed_ = false;
    std::exception_ptr failure_;
    BudgetBreak budgetBroken_ = BudgetBreak::none;
    std::atomic<bool> stopped_ {false};
    bool cancelSeen_ = false;
    std::atomic<std::int64_t> total_ {0};
    std::atomic<std::uint64_t> memory_ {0};
    bool startedWorkers_ = false;
    std::vector<std::jthread> workers_; // last: joined before the rest goes
};

} // namespace

Chunk readChunk(std::span<const std::uint8_t> stream, std::size_t& offset)
{
    if (offset > stream.size() || stream.size() - offset < 8) throw FileFormatError::truncatedFile();
    const std::uint32_t type = bigEndian::readU32(stream, offset);
    const ChunkKind kind = chunkType(type);
    if (kind == ChunkKind::unknown) throw FileFormatError::unknownChunkType(type);
    const std::uint32_t length = bigEndian::readU32(stream, offset + 4);
    if (length > stream.size() - offset - 8) throw FileFormatError::truncatedFile();
    Chunk chunk {kind, stream.subspan(offset + 8, length)};
    offset += 8 + std::size_t(length);
    return chunk;
}

HeaderData decodeHeader(std::span<const std::uint8_t> p)
{
    if (p.size() < headerMinimum) throw FileFormatError::invalidChunkData("header chunk shorter than 25 bytes");
    const std::uint32_t width = bigEndian::readU32(p, 0);
    const std::uint32_t height = bigEndian::readU32(p, 4);
    // Larger canvases are refused by every part of the editor; a default
    // background layer of such a size could not even be allocated.
    if (width > std::uint32_t(maxDocumentSide) || height > std::uint32_t(maxDocumentSide))
        throw FileBoundError("a canvas of " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels is larger than " + std::to_string(maxDocumentSide) + " on a side");
    HeaderData h;
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);
    h.backgroundColor.assign(p.begin() + 8, p.begin() + 12);
    h.colorMode = p[12] == 0 ? ColorMode::rgba : p[12] == 2 ? ColorMode::grayscale : ColorMode::indexed;
    h.activePaletteIndex = optionalIndex(bigEndian::readU32(p, 13));
    h.activeFrameIndex = bigEndian::readU32(p, 17);
    h.activeLayerIndex = optionalIndex(bigEndian::readU32(p, 21));
    if (p.size() >= headerWithSymmetry) {
        h.symmetry.mode.rawValue = p[25];
        h.symmetry.enabled = p[26] != 0;
        h.symmetry.axisX = axis(bigEndian::readU32(p, 27));
        h.symmetry.axisY = axis(bigEndian::readU32(p, 31));
        h.symmetry.lastUsedMode.rawValue = p[35];
        h.symmetry.diagonalFlipped = p[36] != 0;
    }
    // Shorter headers keep the defaults: no axis, off, centred axes, last mode horizontal.
    if (p.size() >= headerWithCounters) {
        h.nextLayerNumber = bigEndian::readU32(p, 37);
        h.nextGroupNumber = bigEndian::readU32(p, 41);
    }
    return h;
}

std::pair<std::uint32_t, Frame> decodeFrame(std::span<const std::uint8_t> payload, const JsonLimits& limits)
{
    if (payload.size() < 4) throw FileFormatError::invalidChunkData("frame chunk shorter than 4 bytes");
    const std::uint32_t index = bigEndian::readU32(payload, 0);
    const Json json = parsePayload(payload.subspan(4), recordJsonKeys(OwnRecord::frame), limits);
    JsonObjectReader r(json);
    Frame frame;
    frame.id = r.required<Uuid>("id");
    frame.duration = r.required<std::int64_t>("duration");
    frame.name = r.optional<std::string>("name");
    return {index, std::move(frame)};
}

bool isStorableSlice(const Slice& slice)
{
    const auto near = [](double v) { return std::isfinite(v) && std::fabs(v) <= fileLimits::maxSliceCoordinate; };
    const auto rectNear = [&](const Rect& r) {
        return near(r.origin.x) && near(r.origin.y) && near(r.size.width) && near(r.size.height);
    };
    return rectNear(slice.bounds) && (!slice.center || rectNear(*slice.center))
        && (!slice.pivot || (near(slice.pivot->x) && near(slice.pivot->y)));
}

namespace {

// Named as the user knows it when its name reads, else by its place; a long
// name is cut, at a character's start.
std::string unreadSliceNote(const Json& element, std::size_t index)
{
    constexpr std::size_t longestShown = 60;
    if (element.is_object())
        if (const auto name = element.find("name"); name != element.end() && name->is_string()) {
            std::string shown = name->get<std::string>();
            if (shown.size() > longestShown) {
                std::size_t cut = longestShown;
                while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
                shown = shown.substr(0, cut) + "…";
            }
            if (!shown.empty()) return "The slice “" + shown + "” couldn’t be read and was left out.";
        }
    return "Slice " + std::to_string(index + 1) + " of the file couldn’t be read and was left out.";
}

// A walk of damaged JSON by its brackets, strings and commas alone, so that
// what stands around a fault (a bad byte, a word JSON does not know, a
// number no double holds, a cut) can still be told apart. It never decides
// what a value is: each piece it finds goes to the parser on its own.
class LooseJsonWalk {
public:
    explicit LooseJsonWalk(std::string_view text)
        : text_(text)
    {
    }

    // The values of every member named `key` of the outermost object, in
    // file order (the parser keeps the last); none when the text is no
    // object. A value the text ends in runs to its end.
    std::vector<std::string_view> members(std::string_view key)
    {
        std::vector<std::string_view> found;
        at_ = 0;
        skipSpace();
        if (!eat('{')) return found;
        for (;;) {
            skipSpace();
            if (peek() != '"') return found;
            const std::size_t start = at_ + 1;
            if (!string()) return found;
            const std::string_view name = text_.substr(start, at_ - 1 - start);
            skipSpace();
            if (!eat(':')) return found;
            skipSpace();
            const std::size_t valueStart = at_;
            const bool ended = value();
            if (name == key) found.push_back(text_.substr(valueStart, at_ - valueStart));
            if (!ended || !eat(',')) return found;
        }
    }

    // The elements of the array the text begins with ('['). `closed` tells
    // whether its ']' was found: when not, the last element is the text's
    // end (empty when the text ends after a comma).
    struct Elements {
        std::vector<std::string_view> items;
        bool closed = false;
    };
    Elements elements(std::size_t most)
    {
        Elements out;
        at_ = 0;
        skipSpace();
        if (!eat('[')) return out;
        skipSpace();
        if (eat(']')) {
            out.closed = true;
            return out;
        }
        for (;;) {
            skipSpace();
            const std::size_t start = at_;
            const bool ended = value();
            out.items.push_back(text_.substr(start, at_ - start));
            if (!ended || out.items.size() > most) return out;
            if (eat(']')) {
                out.closed = true;
                return out;
            }
            eat(',');
        }
    }

private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool eat(char c)
    {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    void skipSpace()
    {
        while (at_ < text_.size() && jsonText::isSpace(text_[at_])) ++at_;
    }
    // From a '"' past its closing quote; false at the text's end.
    bool string()
    {
        for (++at_; at_ < text_.size(); ++at_) {
            if (text_[at_] == '\\') {
                ++at_;
            } else if (text_[at_] == '"') {
                ++at_;
                return true;
            }
        }
        at_ = text_.size();
        return false;
    }
    // One value, up to the ',' or closing bracket after it (not taken);
    // false when the text ends first.
    bool value()
    {
        std::size_t depth = 0;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"') {
                if (!string()) return false;
                continue;
            }
            if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (depth == 0) break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
            ++at_;
        }
        return at_ < text_.size();
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

std::optional<std::vector<Slice>> decodeMetadata(
    std::span<const std::uint8_t> payload, const JsonLimits& limits, std::vector<std::string>* unread)
{
    // Whatever another writer keeps here, or a damaged chunk that holds no
    // list of slices, is passed over: the chunk is one that every reader may
    // skip. Only the list of slices is parsed; the rest is walked past,
    // neither built nor checked.
    // A slice that does not read is left out alone, told in `unread`: the
    // others open, and are saved again. So is a list damaged as a whole (a
    // byte JSON does not allow, a cut): the slices around the damage are
    // read one by one, and the note names what was lost.
    // Slices beyond what a document holds (too many, or one too far off the
    // canvas) are refused, not passed over: the document would open without
    // them and lose them at its next save.
    const auto bounds = recordBounds(ChunkKind::meta, std::nullopt);
    const auto refuse = [&](const std::string& why) {
        return FileBoundError("the slices of the metadata record " + why);
    };
    if (payload.size() > bounds->bytes)
        throw refuse("take " + std::to_string(payload.size()) + " bytes, more than such a record can be ("
            + std::to_string(bounds->bytes) + " bytes)");
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    const JsonLimits elementLimits = recordLimits(ChunkKind::meta, limits);
    const std::string path(metadataSlicesKey);
    std::vector<Slice> slices;
    std::vector<std::string> notes;
    const auto refusedForSize = [&](const JsonError& e) {
        // Refused for what it would build (the parser's limits), not for
        // its syntax: more than a document's slices can be.
        return std::string_view(e.what()).starts_with("JSON refused");
    };
    // One element of the list, parsed; a slice that does not read is noted.
    const auto take = [&](Json& element, std::size_t index) {
        if (index >= fileLimits::maxSliceCount)
            throw refuse("are more than a document holds (" + std::to_string(fileLimits::maxSliceCount) + ")");
        std::optional<Slice> slice;
        try {
            slice = readJson<Slice>(element, path + "[" + std::to_string(index) + "]");
        } catch (const JsonError&) {
            notes.push_back(unreadSliceNote(element, index));
            return;
        }
        // A slice of ours whose numbers no canvas can hold: passed
        // over, the file would lose every slice at its next save.
        if (!isStorableSlice(*slice))
            throw refuse("hold the slice \"" + slice->name + "\", which lies too far off the canvas (more than "
                + std::to_string(std::int64_t(fileLimits::maxSliceCoordinate)) + " from its origin)");
        slices.push_back(std::move(*slice));
    };

    // The list, as the parser would keep it: the last of the outermost
    // object's "slices". The walk finds it in a text the parser refuses too.
    LooseJsonWalk walk(text);
    const std::vector<std::string_view> lists = walk.members(metadataSlicesKey);
    const std::optional<std::string_view> listText
        = lists.empty() ? outermostMember(text, metadataSlicesKey) : std::optional(lists.back());
    if (!listText) return std::nullopt;
    std::size_t open = 0;
    while (open < listText->size() && jsonText::isSpace((*listText)[open])) ++open;
    // A "slices" that is no list is another writer's.
    if (open >= listText->size() || (*listText)[open] != '[') return std::nullopt;
    // A list given again as it was loses nothing; another one does.
    const bool listedAgain
        = std::any_of(lists.begin(), lists.end(), [&](std::string_view list) { return list != lists.back(); });
    if (listedAgain)
        notes.push_back("The file lists its slices " + std::to_string(lists.size())
            + " times; only the last list was read, and the slices of the others were left out.");

    try {
        // A slice at a time: the list is never held as JSON values, which
        // take many times the memory of the slices they make.
        parseJsonArrayKeeping(*listText, metadataJsonKeys(), elementLimits, take);
    } catch (const JsonError& e) {
        if (refusedForSize(e)) throw refuse(std::string("build more than a document's slices can: ") + e.what());
        // Damaged as a list: each element on its own, so that one fault
        // loses only the slice it lies in, and a cut those after it.
        slices.clear();
        notes.resize(listedAgain ? 1 : 0);
        const auto elements = LooseJsonWalk(listText->substr(open)).elements(fileLimits::maxSliceCount);
        for (std::size_t index = 0; index < elements.items.size(); ++index) {
            const std::string_view item = elements.items[index];
            const bool last = index + 1 == elements.items.size();
            if (last && !elements.closed && item.find_first_not_of(" \t\r\n") == std::string_view::npos) break;
            try {
                Json element = parseJsonKeeping(item, metadataJsonKeys(), elementLimits);
                take(element, index);
            } catch (const JsonError& fault) {
                if (refusedForSize(fault))
                    throw refuse(std::string("build more than a document's slices can: ") + fault.what());
                if (last && !elements.closed) break;
                notes.push_back("Slice " + std::to_string(index + 1) + " of the file is damaged and was left out.");
            }
        }
        if (!elements.closed) {
            const std::size_t kept = slices.size();
            notes.push_back(std::string("The file’s list of slices is cut short: ")
                + (kept == 0 ? std::string("no slice") : std::to_string(kept) + (kept == 1 ? " slice" : " slices"))
                + " could be read, and any after" + (kept == 0 ? " the cut" : " them") + " were left out.");
        }
    }
    if (unread) *unread = std::move(notes);
    return slices;
}

namespace {

// Memory that runs out while a file is read, the decompressor's included,
// is that file's failure.
template <class F> auto failingForMemory(F&& read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw FileFormatError::outOfMemory();
    } catch (const LzfseError& e) {
        if (e.kind() == LzfseError::Kind::outOfMemory) throw FileFormatError::outOfMemory();
        throw;
    }
}

} // namespace

DecodedTrace decodeTrace(std::span<const std::uint8_t> payload, const JsonLimits& limits)
{
    if (payload.size() < traceHead) throw FileFormatError::invalidChunkData("cel chunk shorter than 20 bytes");
    return failingForMemory([&] {
        const CelJson cel = parseCelPayload(payload, ownCelLimits(payload, limits, std::nullopt));
        checkCelLists(cel);
        return traceFromJson(payload, cel);
    });
}

Artwork decodeStream(std::span<const std::uint8_t> stream, const Limits& limits, std::vector<std::string>* unread)
{
    return failingForMemory([&] {
        Reader reader(limits);
        reader.take(stream, true);
        reader.finishCels();
        Artwork artwork = reader.assemble();
        if (unread) *unread = reader.unreadSlices();
        return artwork;
    });
}

namespace {

// The stream is taken block by block as it decompresses: the cels are
// decoded while the rest is, and the text of those done goes back, so the
// whole stream is never held beside the pictures made from it; a record
// longer than its kind can be is refused as soon as its head is out.
Artwork decodeWithin(std::span<const std::uint8_t> file, const Limits& limits, const std::function<bool()>& cancelled,
    std::vector<std::string>* unread)
{
    // Outlives the reader: the workers read their cels' text in it.
    lzfse::DecodedBytes stream;
    Reader reader(limits, cancelled, [&](const std::uint8_t* next) {
        if (next) stream.discardBefore(std::size_t(next - stream.data()));
    });
    lzfse::decodeBytes(
        file, limits.maxStreamBytes, stream, [&](lzfse::DecodedBytes& decoded) { reader.take(decoded.span(), false); });
    reader.take(stream.span(), true);
    reader.finishCels();
    Artwork artwork = reader.assemble();
    if (unread) *unread = reader.unreadSlices();
    return artwork;
}

} // namespace

Artwork decode(std::span<const std::uint8_t> file, const Limits& limits, const std::function<bool()>& cancelled,
    std::vector<std::string>* unread)
{
    return failingForMemory([&] { return decodeWithin(file, limits, cancelled, unread); });
}

bool beginsAsArtworkFile(std::span<const std::uint8_t> fileFront)
{
    return fileFront.size() >= 4 && fileFront[0] == 'b' && fileFront[1] == 'v' && fileFront[2] == 'x'
        && std::string_view("-n12").find(char(fileFront[3])) != std::string_view::npos;
}

std::optional<HeaderData> headerOfFront(std::span<const std::uint8_t> fileFront)
{
    try {
        // The header is written first; its chunk ends well within this.
        const std::vector<std::uint8_t> stream = lzfse::decodeFront(fileFront, std::size_t(64) << 10);
        if (stream.size() < 6 || !std::equal(magic.begin(), magic.end(), stream.begin())
            || bigEndian::readU16(stream, 4) != version)
            return std::nullopt;
        for (std::size_t offset = 6; offset < stream.size();) {
            const Chunk chunk = readChunk(stream, offset);
            if (chunk.kind == ChunkKind::head) return decodeHeader(chunk.payload);
        }
    } catch (const std::exception&) {
        // A chunk cut off by the front's end, or not an artwork file.
    }
    return std::nullopt;
}

} // namespace ferno::artworkFileFormat
