#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "base/Uuid.h"
#endif

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferno {

class BottomWarningPulse;
class CanvasDropOverlay;
class CardHost;
class InlineAlertCard;
class InlineModalManager;
class NotificationCenter;
class Scheduler;
class SavingOverlay;
class SessionCanvas;
class SplitPaneHeader;

// One document's place in the split canvas area: its canvas, the header
// while the tab is split, a faint veil over the canvas while another pane
// has the focus, the document's dialog cards over the pane, the window's
// inline alert cards hanging from the pane's top and the warning band at
// its bottom. Keeps no state of its own beyond what the area gives it.
class CanvasPane : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        NotificationCenter* center = nullptr;
        Scheduler* scheduler = nullptr;
        InlineModalManager* inlineModal = nullptr;
        // Tells the window's panes apart as panel drop targets.
        int paneKey = 0;
    };
    CanvasPane(Environment environment, QWidget* parent);
    ~CanvasPane() override;

    // Shows the session's canvas and its dialog cards; nullptr shows nothing.
    // A canvas handed back is left hidden, parented to the pane's parent.
    void showCanvas(SessionCanvas* canvas);
    SessionCanvas* shownCanvas() const { return canvas_; }
    QWidget* canvasView() const { return view_; }

    // Split: the header with the title, focus, ids and close action; the
    // veil while not focused. Not split: neither.
    void setSplit(bool split, bool focused, const QString& title, std::optional<Uuid> tabID,
        std::optional<Uuid> stateID, std::function<void()> onClose);
    bool isSplit() const { return split_; }
    bool isVeiled() const;
    SplitPaneHeader* header() const { return header_; }
    CardHost* cardHost() const { return cardHost_; }
    // Covers the pane while the shown document is being saved.
    SavingOverlay* savingOverlay() const { return savingOverlay_; }
    // The drop target of panel drags over the canvas.
    CanvasDropOverlay* dropOverlay() const { return dropOverlay_; }

    // A card host was made for a shown session (builders go in here).
    std::function<void(CardHost&, SessionCanvas&)> onCardHostMade;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Veil;
    void layoutChildren();

    Environment env_;
    SessionCanvas* canvas_ = nullptr;
    QPointer<QWidget> view_;
    SplitPaneHeader* header_ = nullptr;
    QWidget* canvasSlot_ = nullptr;
    Veil* veil_ = nullptr;
    CanvasDropOverlay* dropOverlay_ = nullptr;
    CardHost* cardHost_ = nullptr;
    SavingOverlay* savingOverlay_ = nullptr;
    InlineAlertCard* message_ = nullptr;
    InlineAlertCard* confirmation_ = nullptr;
    BottomWarningPulse* pulse_ = nullptr;
    bool split_ = false;
    bool focused_ = true;
};

} // namespace ferno
