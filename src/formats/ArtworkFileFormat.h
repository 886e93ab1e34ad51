#pragma once

// The editor's artwork file (".frn"): one Artwork in typed, length-prefixed
// chunks behind a 6-byte head ("IDXT", version 2), the whole LZFSE-compressed.
//
//   inner stream:  "IDXT" u16 version, then chunks back to back to the end
//   chunk:         4-byte tag, u32 payload length, payload
//   "HEAD"  canvas, colour mode, active indices, symmetry, layer counters
//   "FRAM"  u32 frame index + frame JSON (id, duration, name)
//   "LAYR"  layer JSON                 "TRAC"  u32 frame index, 16-byte layer id, cel JSON
//   "PALE" "CYCL" "CUTO" "TILS" "AUDT"  one record's JSON each
//   "META"  {"slices": [...]} when the artwork has slices; any other
//           content, or a damaged one, is skipped
//
// Integers are big-endian; JSON payloads are the records' compact keyed forms.
// Both operations keep no state and may run on any thread.

#include "formats/FileFormatError.h"
#include "formats/FileLimits.h"
#include "model/Artwork.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ferno::artworkFileFormat {

inline constexpr std::array<std::uint8_t, 4> magic = {'I', 'D', 'X', 'T'};
inline constexpr std::uint16_t version = 2;

// The key of the slice list in a "META" chunk's object.
inline constexpr const char* metadataSlicesKey = "slices";

// Position of a tag in the table of known tags; `unknown` for any other.
enum class ChunkKind : std::uint8_t { head, fram, layr, trac, pale, cycl, cuto, tils, audt, meta, unknown };

ChunkKind chunkType(std::uint32_t tag);
// The four tag bytes of a known kind as one big-endian value.
std::uint32_t tag(ChunkKind kind);

// What a reader holds to. Tests and fuzzers lower them.
struct Limits {
    std::size_t maxStreamBytes = fileLimits::maxArtworkStreamBytes();
    std::int64_t maxFrameCount = fileLimits::maxFrameCount;
    std::int64_t maxTotalPixelCount = fileLimits::maxTotalPixelCount;
    // Memory the pictures may take once built (see fileLimits::pixelMemoryBudget).
    std::uint64_t maxPixelMemoryBytes = fileLimits::pixelMemoryBudget();
    // What the JSON of one chunk may build.
    JsonLimits json;
};

// The fields of "HEAD" as read.
struct HeaderData {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> backgroundColor {0, 0, 0, 0};
    ColorMode colorMode = ColorMode::rgba;
    std::optional<int> activePaletteIndex;
    std::uint32_t activeFrameIndex = 0;
    std::optional<int> activeLayerIndex;
    SymmetryState symmetry;
    std::uint32_t nextLayerNumber = 0;
    std::uint32_t nextGroupNumber = 0;
};

struct Chunk {
    ChunkKind kind = ChunkKind::unknown;
    std::span<const std::uint8_t> payload;
};

struct DecodedTrace {
    std::uint32_t frameIndex = 0;
    Uuid layerId;
    Trace trace;
};

// Pictures of at least this many bytes in memory (ArtworkCelWriter.h's
// count) that read the same are read once and shared by their cels.
inline constexpr std::uint64_t smallestSharedPicture = std::uint64_t(1) << 16;

// ---- Whole files ---------------------------------------------------------------

// The complete file content. Throws FileEncodingError for a value the format
// cannot hold (a negative active frame index, a layer counter beyond 32
// bits, a canvas side beyond maxDocumentSide, more frames or pixels than a
// reader accepts), JsonError for a number JSON cannot hold.
std::vector<std::uint8_t> encode(const Artwork& artwork);

// Takes the file's bytes in order, a piece at a time; may throw to stop.
using ByteSink = std::function<void(std::span<const std::uint8_t>)>;
// The same bytes handed to `write` as they are compressed, some hundred
// kilobytes to a few megabytes at a time: the file is never held whole,
// nor is the stream. Nothing is handed over before the artwork is checked.
void encodeTo(const Artwork& artwork, const ByteSink& write);

// The first bound of the file format (and of what its reader takes) that
// writing this artwork would pass, in words for people; none when it fits.
// The writer refuses such an artwork with these words, and the commands
// that add layers, frames or cels refuse a step that would make one.
std::optional<std::string> fileBoundBreak(const Artwork& artwork);

// A new Artwork (with a new id) from the complete file content. Throws
// LzfseError when the content is not one LZFSE stream (or decompresses to
// more than maxStreamBytes), FileFormatError (its outOfMemory when memory
// runs out, the stream's included), or JsonError from a record's JSON.
// Nothing partial is returned. `cancelled`, looked at every moment
// or so while the file is read (on the calling thread), stops the reading
// with ReadingCancelled. A slice that does not read is left out alone: what
// was left out, a line each for the user naming it, goes to `unread`.
Artwork decode(std::span<const std::uint8_t> file, const Limits& limits = {},
    const std::function<bool()>& cancelled = {}, std::vector<std::string>* unread = nullptr);

// Whether a file's first bytes are those of an artwork file: the magic of
// an LZFSE block (the stream of an empty file ends at once, holding nothing).
bool beginsAsArtworkFile(std::span<const std::uint8_t> fileFront);

// The header of an artwork file of which only the front is at hand (the
// first blocks of its stream), for what shows a file without opening it;
// none when the front holds no whole "HEAD" chunk ahead of the first chunk
// cut off, or is not the front of an artwork file. Never throws.
std::optional<HeaderData> headerOfFront(std::span<const std::uint8_t> fileFront);

// The same two steps without the compression.
std::vector<std::uint8_t> encodeStream(const Artwork& artwork);
Artwork decodeStream(
    std::span<const std::uint8_t> stream, const Limits& limits = {}, std::vector<std::string>* unread = nullptr);

// ---- Chunks and fields ----------------------------------------------------------

// The chunk at `offset`, which moves past it. Throws truncatedFile or unknownChunkType.
Chunk readChunk(std::span<const std::uint8_t> stream, std::size_t& offset);
// Throws invalidChunkData for a payload under 25 bytes or a canvas side
// beyond maxDocumentSide.
HeaderData decodeHeader(std::span<const std::uint8_t> payload);
// Frame index and frame (without cels). Throws invalidChunkData for a
// payload under 4 bytes, JsonError for its JSON.
std::pair<std::uint32_t, Frame> decodeFrame(std::span<const std::uint8_t> payload, const JsonLimits& limits = {});
// Throws invalidChunkData for a payload under 20 bytes, JsonError for its JSON.
DecodedTrace decodeTrace(std::span<const std::uint8_t> payload, const JsonLimits& limits = {});

void appendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes);
// The values a parse of the value's text builds, as a reader's JSON limits
// count them: every number, string, literal, array and object.
std::size_t jsonValueCount(const Json& value);
// Appends tag, length and payload; a payload of 4 GiB or more throws FileEncodingError.
void writeChunk(ChunkKind kind, std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);
// The "HEAD" chunk (45-byte payload).
void encodeHeader(const Artwork& artwork, std::vector<std::uint8_t>& out);
// The "FRAM" chunk of the frame at `index`.
void encodeFrame(const Frame& frame, std::uint32_t index, std::vector<std::uint8_t>& out);
// The "META" chunk: an object holding the slices in their keyed form;
// nothing for an artwork without slices. Throws FileEncodingError when it
// would be longer than a reader takes (fileLimits::maxSliceChunkBytes).
void encodeMetadata(const Artwork& artwork, std::vector<std::uint8_t>& out);
// The slices of a "META" payload. Other readers skip the chunk whatever it
// holds, and so does this one for any other content: not a JSON object with
// a "slices" list. A slice of the list that does not read is left out alone,
// and `unread` gets a line for the user naming each one (by its name when
// that reads, else by its place in the list). A list the JSON parser refuses
// as a whole (a byte or word JSON does not allow in one slice, a cut) keeps
// every slice that reads on its own, those before a cut included, and
// `unread` names the damaged ones and the cut; of a key given more than
// once, the last list is read, as the parser keeps it, and `unread` says so.
// Slices beyond a document's bounds (a chunk longer than maxSliceChunkBytes, more than maxSliceCount
// slices, more JSON than they can build, a slice too far off the canvas for
// isStorableSlice) throw FileFormatError naming what is wrong: a document
// opened without them would lose them at its next save.
std::optional<std::vector<Slice>> decodeMetadata(
    std::span<const std::uint8_t> payload, const JsonLimits& limits = {}, std::vector<std::string>* unread = nullptr);
// The first cel placed farther from the canvas origin than maxCelPosition on
// either axis, named by its layer and frame, for the reader and the writer
// to refuse: no step could draw on it. None when every cel lies within.
std::optional<std::string> farCel(const Artwork& artwork);
// The layer inside the most groups, when they are more than
// fileLimits::maxGroupNesting, named with their number, for the reader and
// the writer to refuse. None when every layer lies within.
std::optional<std::string> tooDeeplyNestedLayer(const Artwork& artwork);
// Whether every number of the slice is finite and within
// fileLimits::maxSliceCoordinate of the origin, so that whoever turns it
// into pixels cannot overflow.
bool isStorableSlice(const Slice& slice);

} // namespace ferno::artworkFileFormat
