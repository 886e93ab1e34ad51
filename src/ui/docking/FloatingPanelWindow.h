#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "docking/FloatingPanelHost.h"
#endif

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QSizeGrip;

namespace ferno {

class DockingLayoutEngine;
class PanelContentRegistry;

// What a floating window's header asks of its layout.
struct FloatingPanelActions {
    std::function<void()> dragStart;
    std::function<void()> dockTop;
    std::function<void()> dockBottom;
    std::function<void()> dockLeft;
    std::function<void()> dockRight;
    std::function<void()> minimize;
    std::function<void()> close;
};

// The three-line grip at the start of a floating window's header: a press
// starts the docking drag, which follows the mouse until the release.
class FloatingGripHandle : public QWidget {
public:
    explicit FloatingGripHandle(QWidget* parent);
    std::function<void(QPoint global)> onPressed;
    std::function<void(QPoint global)> onMoved;
    std::function<void(QPoint global)> onReleased;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// A floating panel's window: a card with rounded corners, a 24-point header
// (grip, icon and title, then dock to top, bottom, left and right, collapse
// and close) over the panel's content. A press on the header outside the
// grip and the buttons moves the window without docking it.
class FloatingPanelWindow : public QWidget {
public:
    static constexpr int buttonSide = 20;
    static constexpr int cornerRadius = 8;

    FloatingPanelWindow(const DockablePanel& panel, bool collapsed, FloatingPanelActions actions, QWidget* parent);
    ~FloatingPanelWindow() override;

    const DockablePanel& panel() const { return panel_; }
    bool isCollapsed() const { return collapsed_; }
    // Only the header shows while collapsed.
    void setCollapsed(bool collapsed);

    // Shows the content under the header; an owned one is deleted with the
    // window, any other is handed back (unparented) by releaseContent.
    void setContent(QWidget* content, bool owned);
    void releaseContent();
    QWidget* content() const { return content_; }

    QWidget* header() const;
    FloatingGripHandle* grip() const { return grip_; }
    // The header's buttons in order, found by their tool tips.
    const std::vector<QWidget*>& buttons() const { return buttons_; }
    QWidget* button(const QString& toolTip) const;
    // Where the grip was last pressed (desktop coordinates).
    std::optional<QPoint> gripPressPoint() const { return gripPress_; }

    // Closed by something other than its layout (the window manager).
    std::function<void()> onClosedByOther;
    // The grip's drag after its start, for the host that tracks it.
    std::function<void(QPoint global)> onGripMoved;
    std::function<void(QPoint global)> onGripReleased;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Header;
    void applySizeLimits();

    DockablePanel panel_;
    FloatingPanelActions actions_;
    bool collapsed_ = false;
    Header* header_ = nullptr;
    FloatingGripHandle* grip_ = nullptr;
    std::vector<QWidget*> buttons_;
    QWidget* rule_ = nullptr;
    QWidget* body_ = nullptr;
    QSizeGrip* sizeGrip_ = nullptr;
    QPointer<QWidget> content_;
    bool ownsContent_ = false;
    std::optional<QPoint> gripPress_;
};

// The floating windows of one document's layout, over the document window
// that shows it: a window per floating panel, parented to that window so it
// stays above it, hides with it and belongs to it for the keyboard focus.
// The panels' views come from the window's content registry and go back to
// it when a window closes.
//
// A docking drag runs on the grip's own mouse events: each move asks the
// layout what lies under the mouse and then moves the window; the release
// docks where the last answer says, or leaves the window where it is. Where
// the platform cannot place windows or read the pointer (Wayland), the grip
// hands the move to the compositor and docking goes through the buttons.
class QtFloatingPanelHost final : public FloatingPanelHost {
public:
    QtFloatingPanelHost(DockingLayoutEngine& engine, PanelContentRegistry& contents, QWidget* documentWindow);
    ~QtFloatingPanelHost() override;
    QtFloatingPanelHost(const QtFloatingPanelHost&) = delete;
    QtFloatingPanelHost& operator=(const QtFloatingPanelHost&) = delete;

    void open(const DockablePanel& panel, bool collapsed, Point screenPoint) override;
    void resize(const Uuid& panelId, bool collapsed) override;
    void close(const Uuid& panelId) override;
    void closeAll() override;
    bool hasWindow(const Uuid& panelId) const override;
    void orderFront(const Uuid& panelId) override;
    void beginDrag(const Uuid& panelId) override;
    void endDrag() override;

    // The windows show only while their document's layout is the one its
    // window shows (another tab may be in front); hidden, they keep their
    // places.
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    FloatingPanelWindow* window(const Uuid& panelId) const;
    std::optional<Uuid> draggingPanelId() const { return dragging_; }

    // Whether windows can be placed and the pointer read (not on Wayland).
    static bool canTrackPointer();

private:
    void step(QPoint global, bool released);
    void discard(FloatingPanelWindow* window);

    DockingLayoutEngine& engine_;
    PanelContentRegistry& contents_;
    QPointer<QWidget> documentWindow_;
    std::map<Uuid, QPointer<FloatingPanelWindow>> windows_;
    bool shown_ = true;
    std::optional<Uuid> dragging_;
    QPoint dragOffset_;
};

} // namespace ferno
