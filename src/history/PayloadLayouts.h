#pragma once

// How this version lays out the payloads that the plain layouts have no
// field for, and how it reads what earlier versions of this editor put
// after a plain layout's last field. Only the history stream's own code and
// its tests need it.

#include "base/Json.h"
#include "history/HistoryFileFormat.h"

#include <cstdint>

namespace ferno::HistoryFileFormat {

// An offset that names its frame: the plain offset's 34 bytes, then the
// frame (UInt16). A whole cel that names its frame is a placed whole cel.
inline constexpr std::uint8_t framedOffsetType = 0x0C;

// The header key this version's writer adds, with the payload layouts it
// uses: every step that names a frame or grows a cel has an entry type of
// its own, so that bytes after a plain layout's last field are ignored.
inline constexpr const char* payloadVersionKey = "payloadVersion";
inline constexpr std::int64_t currentPayloadVersion = 2;

// What a reader makes of bytes after the last field of the plain layouts
// (0x01, 0x02, 0x03, 0x06): nothing, as the format has it, or what this
// editor's earlier versions wrote there (a cel's growth after a pixel
// step's deltas, a whole cel's frame and then its geometry, an offset's
// frame).
enum class Tails { ignored, earlierVersions };

// A history this editor wrote before the payload version names the steps
// it left out (every version whose steps may replay does) and no version.
Tails tailsOf(const Json& header);

HistoryPayload decodePayload(std::uint8_t entryType, ByteView bytes, const ReadLimits& limits,
    artworkdiff::Outline* outline, Bytes* owned, Tails tails);

} // namespace ferno::HistoryFileFormat
