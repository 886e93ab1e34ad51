#pragma once

// The whole document at one position of the history, as a base-snapshot
// payload: the records of the artwork as the artwork diff writes them
// against an empty artwork (every picture once, by its content digest),
// compressed, behind a short mark of its own so that a base snapshot some
// other writer made is told apart and left as the inert step it is.

#include "history/HistoryPayload.h"
#include "model/Artwork.h"

#include <cstddef>
#include <optional>

namespace ferno::basesnapshot {

HistoryPayload make(const Artwork& artwork);

// Whether the payload is a base snapshot in the form make writes (only its
// mark is looked at).
bool isOurs(const HistoryPayload& payload);

// The artwork a snapshot holds; none when it is not ours or does not read
// (damaged, or larger than `limit` bytes once decompressed).
std::optional<Artwork> read(const HistoryPayload& payload, std::size_t limit = std::size_t(1) << 31);

} // namespace ferno::basesnapshot
