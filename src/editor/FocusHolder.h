#pragma once

// The focused document of one window: the one its menus and panels act on
// when the window shows more than one (split panes). Without one, readers
// get a fresh default document, whose edits are not kept, and fallback
// managers made once and kept for the window's life. Main thread only.

#include "base/Signal.h"
#include "formats/FernoFileDocument.h"

#include <memory>

namespace ferno {

class AppSettings;
class CanvasViewModel;
class EditorSession;
class HistoryManager;
class NotificationCenter;
class PaletteLibrary;
class Scheduler;
class ZoomGestureState;

class FocusHolder {
public:
    FocusHolder(AppSettings& settings, Scheduler& scheduler, NotificationCenter& notifications);
    ~FocusHolder();
    FocusHolder(const FocusHolder&) = delete;
    FocusHolder& operator=(const FocusHolder&) = delete;

    const std::shared_ptr<EditorSession>& state() const { return state_; }
    // Every assignment tells the watchers, even of the session held already.
    void setState(std::shared_ptr<EditorSession> session);

    FernoFileDocument document() const;
    // Discarded without a focused document.
    void setDocument(FernoFileDocument document) const;
    HistoryManager& historyManager();
    PaletteLibrary& paletteManager();
    CanvasViewModel& canvasViewModel();

    Signal<> changed;

private:
    AppSettings& settings_;
    Scheduler& scheduler_;
    NotificationCenter& notifications_;
    std::shared_ptr<EditorSession> state_;
    std::unique_ptr<HistoryManager> fallbackHistory_;
    std::unique_ptr<PaletteLibrary> fallbackPalette_;
    std::unique_ptr<ZoomGestureState> fallbackGesture_;
    std::unique_ptr<CanvasViewModel> fallbackCanvas_;
};

} // namespace ferno
