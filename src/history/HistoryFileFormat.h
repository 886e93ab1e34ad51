#pragma once

// The history stream ("IXHS", version 1): a compressed JSON header that ties
// it to a document, then one record per storable step, oldest first. Each
// record's payload is compressed by itself. Integers are big-endian.
//
// Reading treats the bytes as outside input: every length and count is
// checked against what remains before anything is read or reserved, and
// the first problem fails the whole read. Writing refuses a value that its
// field cannot hold.

#include "base/Date.h"
#include "base/Json.h"
#include "base/Uuid.h"
#include "history/HistoryFileError.h"
#include "history/SerializableHistoryEntry.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ferno::artworkdiff {
class Outline;
class Outlines;
} // namespace ferno::artworkdiff

namespace ferno::HistoryFileFormat {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline constexpr std::uint16_t currentVersion = 1;
// Type byte, id, three empty counted strings, category, priority, timestamp, length.
inline constexpr std::size_t minimumRecordSize = 37;

struct Header {
    Uuid documentID;
    std::int64_t canvasWidth = 0;
    std::int64_t canvasHeight = 0;
    std::int64_t layerCount = 0;
    std::vector<Uuid> layerIDs;
    std::int64_t frameCount = 0;
    Date createdAt;
    std::int64_t entryCount = 0;
    bool baseSnapshotIncluded = false;
    std::optional<std::int64_t> currentIndex;
    // SHA-256 (hex) of the artwork file the history was recorded against, so
    // it goes back only onto that exact content. Older files have none.
    std::optional<std::string> documentDigest;
    // SHA-256 (hex) of the document's pictures where the history stands
    // (SavedHistory::contentDigest), and of its records beside them
    // (SavedHistory::recordsDigest), so a history, saved beside its document
    // or exported, goes back only into a document that holds what its steps
    // were recorded on. Each is held to the document when the file has it:
    // earlier versions wrote the pictures' alone, or neither, and still read
    // the pictures' in files written now.
    std::optional<std::string> contentDigest;
    std::optional<std::string> recordsDigest;
    // The names of the steps the history leaves out, for the History panel
    // after reopening (its records are the steps that replay onto the
    // document as saved). Every writer names them, none or more; a file
    // without them (an earlier version's) cannot show that its steps replay.
    std::optional<std::vector<std::string>> notKept;
    // How many steps pruning took from the history (the History panel marks
    // the start): those before the first one and those folded into their
    // neighbours; none when it took none.
    std::optional<std::int64_t> prunedCount;

    friend bool operator==(const Header&, const Header&) = default;
};

// How much of the note of steps not kept a file holds: names past the
// count are dropped and longer names cut, by the writer and the reader alike.
inline constexpr std::size_t maxNotKeptNames = 32;
inline constexpr std::size_t maxNotKeptNameBytes = 200;
// The header bytes the note can take at most (every byte escaped).
inline constexpr std::size_t maxNotKeptHeaderBytes = maxNotKeptNames * (6 * maxNotKeptNameBytes + 3) + 16;
std::vector<std::string> boundedNotKept(std::vector<std::string> names);

// Every writer checks what it writes: the header key "check" holds a short
// SHA-256 of each record's bytes ("records") and one of the header's JSON
// text without its own "header" member ("header"), so a damaged header
// fails the read and a damaged record is told apart from a whole one. A
// file without the key (an earlier version's) is read as it always was.
inline constexpr const char* checkKey = "check";
// The header bytes one record's check takes: 16 hex digits, quoted, a comma.
inline constexpr std::uint64_t recordCheckHeaderBytes = 19;

struct DecodedHistoryFile {
    Header header;
    std::vector<SerializableHistoryEntry> entries;
    // Records (ascending) whose payload could not be read; such an entry
    // holds no payload. Only a history that holds a base snapshot keeps
    // them, or one whose records are checked: there a record that fails
    // its check, that does not read, or whose step names a layer or frame
    // its document does not have is damaged, and so is every record the
    // check names that the file no longer holds. A record whose framing
    // does not read fails the read, checked or not.
    std::vector<std::size_t> damaged;
    // Whether the records were checked (the header carries the check).
    bool checked = false;
    // The structural steps' texts as read, so the restore need not read
    // them again.
    std::shared_ptr<const artworkdiff::Outlines> outlines;
    // What the read let the records' payloads hold together: a base
    // snapshot unpacked to rebuild from is held to it as well.
    std::uint64_t maxTotalPayloadBytes = UINT64_MAX;
};

// Caps on what one decompression may produce, and on what a whole stream
// may make the reader hold: the file's bytes, its records and the payload
// bytes of all records together (as a history charges them).
struct ReadLimits {
    std::size_t maxHeaderBytes = std::size_t(64) << 20;
    std::size_t maxPayloadBytes = (std::size_t(1) << 31) + (std::size_t(1) << 20);
    std::uint64_t maxFileBytes = UINT64_MAX;
    std::uint64_t maxEntries = UINT64_MAX;
    std::uint64_t maxTotalPayloadBytes = UINT64_MAX;
    // Pixels of the tiles of one side of a tilemap step (its whole tileset),
    // counted as declared before any tile is built: empty tiles take next to
    // no bytes of a payload. By default what an artwork file may hold in all.
    std::uint64_t maxTilePixels = std::uint64_t(1) << 35;
    // How far a stream's header may raise the caps on one payload and on
    // all of them, by the largest payload it says its records hold: steps
    // may hold pictures of states larger than the document they end on.
    // None by default.
    std::uint64_t maxStatedPayloadBytes = 0;
};

// Throw HistoryFileError, or the JSON coder's or the LZFSE codec's error.
Bytes encode(const Header& header, const std::vector<SerializableHistoryEntry>& entries);
void encodeEntry(const SerializableHistoryEntry& entry, Bytes& out);
DecodedHistoryFile decode(ByteView bytes, const ReadLimits& limits = {});
SerializableHistoryEntry decodeEntry(ByteView bytes, std::size_t& offset, const ReadLimits& limits = {});
std::string readString(ByteView bytes, std::size_t& offset);
// A history file read and decoded within the limits: its magic and version
// are judged from its first bytes and its size from the file system before
// the rest is read, so a file that is no history or is larger than
// maxFileBytes costs a few bytes of reading. Throws HistoryFileError, the
// codec's errors, or std::runtime_error when the file cannot be read.
DecodedHistoryFile decodeFile(const std::filesystem::path& file, const ReadLimits& limits = {});

Json encodeHeader(const Header& header);
Header decodeHeader(const Json& json);

// Payload bytes (before compression) by case.
Bytes encodePayload(const HistoryPayload& payload);
// A tilemap step whose tiles are not of their tileset's size is invalidFormat;
// one whose tiles hold more than limits.maxTilePixels is tooLarge.
HistoryPayload decodePayload(std::uint8_t entryType, ByteView bytes, const ReadLimits& limits = {});
// The same, with a structural step's text read into `outline` as well;
// a payload kept as its bytes takes them from `owned` (the bytes `bytes`
// views) rather than copying them.
HistoryPayload decodePayload(std::uint8_t entryType, ByteView bytes, const ReadLimits& limits,
    artworkdiff::Outline* outline, Bytes* owned = nullptr);
void writeBoundingBoxDelta(const BoundingBoxDelta& delta, Bytes& out);
BoundingBoxDelta readBoundingBoxDelta(ByteView bytes, std::size_t& offset);

} // namespace ferno::HistoryFileFormat
