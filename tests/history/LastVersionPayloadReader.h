#pragma once

// The payload reader of the version before this one, kept as it was, so
// that tests can tell what that version makes of the histories this one
// writes: what it cannot replay as written must be refused by it, never
// read into another picture. Only the layouts of pixel and whole-cel steps
// are copied; the other types it knows read as no-ops.

#include "history/HistoryPayload.h"

#include <cstdint>
#include <span>

namespace ferno::lastversion {

// Throws HistoryFileError as that version did (unknownEntryType for a type
// it does not know, invalidFormat for bytes it cannot read).
HistoryPayload decodePayload(std::uint8_t entryType, std::span<const std::uint8_t> bytes);

} // namespace ferno::lastversion
