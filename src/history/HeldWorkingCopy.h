#pragma once

// What a canvas gesture holds of a history's document before it hands it
// over (the working copy a stroke or a drag writes into). A step a tool
// records meanwhile changed that copy, not yet the document: the history
// judges such a step, and settles after it, by the copy. Main thread only.

#include "model/Artwork.h"

#include <functional>
#include <optional>

namespace ferno {

class HistoryManager;

// `held` gives the copy while a gesture holds one and nothing otherwise,
// also once its owner is gone; it is asked for as long as the history lives.
using HeldArtwork = std::function<const Artwork*()>;
void followWorkingCopy(const HistoryManager& history, HeldArtwork held);
// The copy the first holder gives, or none.
std::optional<Artwork> heldWorkingCopy(const HistoryManager& history);

} // namespace ferno
