#pragma once

// Asking for a timelapse export, and naming a move through the undo history
// for the recorder's captions.

#include "export/TimelapseRecorder.h"
#include "history/HistoryEntry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;
class TimelapseExport;

// A modal informational alert: message and informative text.
using InformAlert = std::function<void(const std::string& message, const std::string& informative)>;

// Opens the timelapse export card. A recorder without pictures is first
// given one picture per history position from the start to where the
// history is (undone steps are left out): the steps are replayed on a copy
// of the document, one position at a time, each position composited on the
// session's worker (and encoded there for the spill file when its picture
// will leave the recorder's memory window) under a cancellable progress
// operation, and the card
// opens when they are done. The document, its unsaved mark and its history
// position are never changed; a cancel, or an edit meanwhile, leaves the
// recorder empty. With no history step at all
// the user is told "No History" instead and nothing opens. Without a
// recorder the card opens on a history that has steps. With `present`, it
// is called in place of opening the card.
void exportTimelapse(EditorSession& session, TimelapseExport* recorder, const InformAlert& inform,
    const std::function<void(EditorSession&)>& present = {});

using HistoryMoveCaption = TimelapseCaption;

// The caption of a move from one history index to another: the recorder's
// caption, and "History" for no move.
HistoryMoveCaption historyMoveCaption(const std::vector<HistoryEntry>& entries, std::int64_t from, std::int64_t to);

} // namespace ferno
