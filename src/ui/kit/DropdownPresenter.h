#pragma once

#include "kit/DropdownToggle.h"
#include "kit/PanePlacement.h"
#include "kit/Tween.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ferno {

// The floating pane a dropdown, menu or context menu shows in: frameless,
// never taking the keyboard from the document window (a tool-tip type
// window, which X11 shows without focus and Wayland places relative to its
// parent), fading in over 0.1 s and out over 0.2 s.
class DropdownWindow : public QWidget {
    Q_OBJECT
public:
    DropdownWindow(QWidget* parentWindow, QWidget* content, const PanePlacement& placement);
    QWidget* content() const { return content_; }
    bool scrolls() const { return scrolls_; }

private:
    QWidget* content_;
    bool scrolls_;
};

// Shows any content in a DropdownWindow under an anchor or at the pointer,
// and closes it on Escape (swallowed), on a press outside it (passed on),
// when the application loses focus, when asked, or when the presenter goes.
// Showing while a pane is open closes the old one first.
class DropdownPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr double fadeInSeconds = 0.1;
    static constexpr double fadeOutSeconds = 0.2;

    explicit DropdownPresenter(Scheduler& scheduler, QObject* parent = nullptr);
    ~DropdownPresenter() override;

    // Under (or over) the anchor, at least as wide as it.
    void show(QWidget* anchor, QWidget* content);
    // Top-left corner at the pointer (given in global coordinates).
    void showAtPointer(QPoint globalPointer, QWidget* content, QWidget* parentWindow = nullptr);
    void dismiss();

    bool isOpen() const { return toggle_.isOpen(); }
    // The toggle rule of controls: a click may open only when nothing is
    // open and more than 0.2 s have passed since the last close.
    bool mayOpen() const { return toggle_.mayOpen(); }
    DropdownWindow* pane() const { return pane_; }
    double paneOpacity() const { return opacity_; }

    // A choice wrapper: runs `choice`, then closes the pane (if this
    // presenter still exists).
    std::function<void()> thenDismiss(std::function<void()> choice);

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(DropdownWindow* pane);
    void watch(bool on);

    Scheduler& scheduler_;
    DropdownToggle toggle_;
    QPointer<DropdownWindow> pane_;
    Tween fadeIn_;
    double opacity_ = 0;
    bool watching_ = false;
    QMetaObject::Connection appState_;
    std::shared_ptr<DropdownPresenter*> self_ = std::make_shared<DropdownPresenter*>(this);
};

// Fades a window's opacity on the scheduler; the fade lives and dies with the
// window. `done` runs at the end if the window still exists.
void fadeWindowOpacity(QWidget* window, Scheduler& scheduler, double to, double seconds, std::function<void()> done = {});

// The visible area of the screen holding a point (the primary screen's when
// none does; empty without screens).
PaneRect visibleAreaAt(QPoint globalPoint);
PaneRect toPaneRect(const QRect& rect);
// Whole pixels, each value rounded to the nearest.
QRect toQRect(const PaneRect& rect);

} // namespace ferno
