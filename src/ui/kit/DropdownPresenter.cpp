/*
 * Opens, watches and closes one floating pane at a time. Both show methods dismiss the open pane,
 * measure the content, have it placed within the visible screen area and hand a new DropdownWindow
 * to present(), which fades it in and starts watching application events. dismiss() detaches the
 * pane from the presenter before fading it out, so an old pane can fade while a new one opens.
 * pane_ is the pane still in charge, and toggle_ keeps the open state and the time rule for
 * reopening.
 */
#include "ui/kit/DropdownPresenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

PaneRect toPaneRect(const QRect& rect)
{
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

PaneRect visibleAreaAt(QPoint globalPoint)
{
    QScreen* screen = QGuiApplication::screenAt(globalPoint);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // The available geometry leaves out what the desktop reserves, such as a taskbar.
    return screen ? toPaneRect(screen->availableGeometry()) : PaneRect {};
}

QRect toQRect(const PaneRect& r)
{
    // Halves round away from zero, and position and size round separately: x 10.5 and width 20.5
    // become 11 and 21.
    return QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
        static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

namespace {

QSize contentSize(QWidget* content)
{
    // adjustSize() polishes the widget first, so the hints below are measured with its final font
    // and style.
    content->adjustSize();
    // A content's own least size counts too: a menu frame at least 180 wide
    // whose rows ask for less is still placed as 180 wide.
    return content->sizeHint().expandedTo(content->minimumSizeHint()).expandedTo(content->minimumSize());
}

} // namespace

void fadeWindowOpacity(QWidget* window, Scheduler& scheduler, double to, double seconds, std::function<void()> done)
{
    // The tween has no parent: the window's destruction frees it, which also ends a fade cut
    // short.
    auto* fade = new Tween(scheduler);
    QObject::connect(window, &QObject::destroyed, window, [fade] { delete fade; });
    QPointer<QWidget> target = window;
    fade->start(
        window->windowOpacity(), to, seconds, TweenCurve::linear,
        [target](double value) {
            if (target) target->setWindowOpacity(value);
        },
        [target, done = std::move(done)] {
            if (target && done) done();
        });
}

DropdownWindow::DropdownWindow(QWidget* parentWindow, QWidget* content, const PanePlacement& placement)
    : QWidget(parentWindow, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , content_(content)
    , scrolls_(placement.scrolls)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // close() at the end of the fade-out deletes the pane, and the content with it, since the
    // layout or scroll area takes the content as a child. Each showing therefore needs its own
    // content widget.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (scrolls_) {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(content);
        layout->addWidget(scroll);
    } else {
        layout->addWidget(content);
    }
    setGeometry(toQRect(placement.frame));
}

DropdownPresenter::DropdownPresenter(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , toggle_(scheduler.clock())
    , fadeIn_(scheduler)
{
}

DropdownPresenter::~DropdownPresenter()
{
    // An open pane closes with its owner; nothing of it calls back later.
    // It may be the pane whose row is running the command that took its
    // owner away (a panel moved off the side that showed its tab): it hides
    // now and goes once that event is over.
    watch(false);
    if (DropdownWindow* pane = pane_.data()) {
        pane->hide();
        pane->deleteLater();
    }
}

void DropdownPresenter::show(QWidget* anchor, QWidget* content)
{
    dismiss();
    const QSize size = contentSize(content);
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const PaneRect visible = visibleAreaAt(anchorRect.center());
    present(new DropdownWindow(
        anchor->window(), content, placeDropdown(toPaneRect(anchorRect), size.width(), size.height(), visible)));
}

void DropdownPresenter::showAtPointer(QPoint globalPointer, QWidget* content, QWidget* parentWindow)
{
    dismiss();
    const QSize size = contentSize(content);
    const PaneRect visible = visibleAreaAt(globalPointer);
    // Any widget of the parent window will do, as window() finds the top level.
    present(new DropdownWindow(parentWindow ? parentWindow->window() : nullptr, content,
        placeAtPointer(globalPointer.x(), globalPointer.y(), size.width(), size.height(), visible)));
}

void DropdownPresenter::present(DropdownWindow* pane)
{
    pane_ = pane;
    // Transparent before it is shown, or the pane would appear at full strength for a moment ahead
    // of the fade.
    pane->setWindowOpacity(0);
    pane->show();
    toggle_.opened();
    QPointer<DropdownWindow> target = pane;
    fadeIn_.start(0, 1, fadeInSeconds, TweenCurve::linear, [this, target](double value) {
        opacity_ = value;
        if (target) target->setWindowOpacity(value);
    });
    watch(true);
}

void DropdownPresenter::dismiss()
{
    if (!pane_) return;
    watch(false);
    // A fade-in left running would keep raising the opacity against the fade-out.
    fadeIn_.stop();
    QPointer<DropdownWindow> pane = pane_;
    // With pane_ cleared here, a nested dismiss() returns at once.
    pane_.clear();
    toggle_.closed();
    // The old pane fades out on its own while a new one may fade in.
    fadeWindowOpacity(pane, scheduler_, 0, fadeOutSeconds, [pane] { pane->close(); }); // closing deletes it
    // Sent as the fade-out begins, with the state already closed, so a listener may show another
    // pane straight away.
    emit dismissed();
}

std::function<void()> DropdownPresenter::thenDismiss(std::function<void()> choice)
{
    // The choice may destroy the presenter; self_ goes with it, and the weak pointer then no
    // longer locks.
    std::weak_ptr<DropdownPresenter*> self = self_;
    return [self, choice = std::move(choice)] {
        if (choice) choice();
        if (const auto presenter = self.lock()) (*presenter)->dismiss();
    };
}

void DropdownPresenter::watch(bool on)
{
    // Without this check, watching twice would add a second connection, and appState_ could
    // disconnect only the last.
    if (on == watching_) return;
    watching_ = on;
    if (on) {
        // The pane never has the keyboard focus, so its keys go to other widgets; a filter on the
        // application sees them first.
        qApp->installEventFilter(this);
        appState_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) dismiss();
        });
    } else {
        qApp->removeEventFilter(this);
        disconnect(appState_);
    }
}

bool DropdownPresenter::eventFilter(QObject*, QEvent* event)
{
    if (!pane_) return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            // Accepting the ShortcutOverride makes Escape arrive as a key press instead of firing
            // a shortcut. Closing waits for that press: with the pane already gone, it would pass
            // through to the document.
            if (event->type() == QEvent::KeyPress) dismiss();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool button = mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton;
        // A press on the anchor closes the pane here and then reaches the anchor, where mayOpen()
        // is false for 0.2 s, so a control that asks it does not reopen the pane with the same
        // click.
        if (button && !pane_->frameGeometry().contains(mouse->globalPosition().toPoint())) dismiss();
        return false; // the press still reaches what it hit
    }
    default:
        return false;
    }
}

} // namespace ferno
