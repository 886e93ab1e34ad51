/*
 * Hands callers the focused session's document and managers, or substitutes when no session is
 * focused. Each accessor tests state_ when called, so a reference fetched before setState may
 * belong to the previous session and is to be fetched again after changed.
 */
#include "editor/FocusHolder.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/ZoomGestureState.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "history/HistoryManager.h"
#include "shell/PaletteLibrary.h"

namespace ferno {

FocusHolder::FocusHolder(AppSettings& settings, Scheduler& scheduler, NotificationCenter& notifications)
    : settings_(settings), scheduler_(scheduler), notifications_(notifications)
{
}

// Defined here because the unique_ptr members need complete types, which the header only
// forward-declares.
FocusHolder::~FocusHolder() = default;

void FocusHolder::setState(std::shared_ptr<EditorSession> session)
{
    // Stored before the signal, so a watcher that calls state() from its handler already gets the
    // new session.
    state_ = std::move(session);
    changed();
}

FernoFileDocument FocusHolder::document() const
{
    if (state_) return state_->document().document();
    FernoFileDocument fresh;
    fresh.artwork = Artwork::make(64, 64);
    return fresh;
}

void FocusHolder::setDocument(FernoFileDocument document) const
{
    if (state_) state_->document().setDocument(std::move(document));
}

HistoryManager& FocusHolder::historyManager()
{
    if (state_) return state_->history();
    if (!fallbackHistory_) fallbackHistory_ = std::make_unique<HistoryManager>(settings_);
    return *fallbackHistory_;
}

PaletteLibrary& FocusHolder::paletteManager()
{
    if (state_) return state_->palettes();
    if (!fallbackPalette_) fallbackPalette_ = std::make_unique<PaletteLibrary>();
    return *fallbackPalette_;
}

CanvasViewModel& FocusHolder::canvasViewModel()
{
    if (state_) return state_->canvasViewModel();
    if (!fallbackCanvas_) {
        // Made first because the canvas model takes a reference to it; declared before
        // fallbackCanvas_, it is also destroyed after it.
        fallbackGesture_ = std::make_unique<ZoomGestureState>(scheduler_, notifications_);
        fallbackCanvas_ = std::make_unique<CanvasViewModel>(settings_, scheduler_, *fallbackGesture_);
    }
    return *fallbackCanvas_;
}

} // namespace ferno
