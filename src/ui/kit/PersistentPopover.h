#pragma once

#include "kit/PopoverPlacement.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferno {

class Scheduler;

// The owner's Boolean that says whether a pane should be shown.
struct PresentedBinding {
    std::function<bool()> get;
    std::function<void(bool)> set;
};

// A pane beside its control that stays open while the user works
// elsewhere (clicks on the canvas, other panels): only the owner closes it,
// by clearing its binding and calling update(). Any other closing of the
// pane (its window going away) clears the binding. Showing and closing
// happen on the next turn of the event loop, never inside the owner's
// update. Lives as long as its control (its parent).
class PersistentPopover : public QObject {
    Q_OBJECT
public:
    static constexpr double fadeInSeconds = 0.1;
    static constexpr double fadeOutSeconds = 0.15;

    PersistentPopover(QWidget* anchor, Scheduler& scheduler, PresentedBinding isPresented, PopoverEdge arrowEdge,
        PopoverAttachmentStrategy attachment, std::function<QWidget*()> content);
    ~PersistentPopover() override;

    // Reconciles the binding with the pane: schedules showing or closing,
    // and rebuilds an open pane's content so it follows the owner's state.
    void update();

    bool isShown() const { return pane_ != nullptr; }
    QWidget* pane() const { return pane_.data(); }
    QWidget* content() const { return content_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present();
    void closePane();
    void paneClosed();
    QRect targetOnScreen() const;

    QPointer<QWidget> anchor_;
    Scheduler& scheduler_;
    PresentedBinding isPresented_;
    PopoverEdge edge_;
    PopoverAttachmentStrategy attachment_;
    std::function<QWidget*()> build_;
    QPointer<QWidget> pane_;
    QPointer<QWidget> content_;
    bool presentPending_ = false;
    unsigned openRequests_ = 0; // updates that found the owner wanting the pane
};

} // namespace ferno
