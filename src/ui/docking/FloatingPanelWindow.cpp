/*
 * Builds and runs the floating panel windows of a docking layout. The host turns an open request
 * into a window, fills it with a view from the content registry and keeps it in a map by panel id.
 * Header buttons call straight into the layout engine, while grip events go back to the host,
 * which hit-tests the pointer and moves the window. The grip stores its press point before it asks
 * for a drag, because the host measures its drag offset from that point. Windows are retired
 * through one path that clears their callbacks and gives up their content at once, but deletes
 * them later.
 */
#include "ui/docking/FloatingPanelWindow.h"

#include "docking/DockingLayoutEngine.h"
#include "docking/FloatingPanelGeometry.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/window/PanelContentRegistry.h"
#include "ui/kit/RectConversions.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace ferno {

namespace {

// A window opened near a screen edge is moved fully onto that screen, its
// header first, so it can always be dragged.
QRect onScreen(QRect frame)
{
    // The frame's centre picks the screen; a centre that lies on no screen falls back to the
    // primary one, and without a screen the frame is returned as it came.
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return frame;
    const QRect area = screen->availableGeometry();
    // Right and bottom are corrected before left and top, so a frame larger than the screen ends
    // with its top left corner visible. With an area from 0 to 799, a frame 1000 wide at x 100
    // first moves to -200, then back to 0.
    if (frame.right() > area.right()) frame.moveRight(area.right());
    if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
    if (frame.left() < area.left()) frame.moveLeft(area.left());
    if (frame.top() < area.top()) frame.moveTop(area.top());
    return frame;
}

// One of the header's six buttons: a symbol in the secondary colour, turned
// by its angle, in a 20-point square that takes the whole click.
class HeaderButton : public QWidget {
public:
    HeaderButton(
        const QString& icon, double degrees, const QString& toolTip, std::function<void()> action, QWidget* parent)
        : QWidget(parent)
        , icon_(panelIconResourcePath(icon.toStdString()))
        , degrees_(degrees)
        , action_(std::move(action))
    {
        setToolTip(toolTip);
        setAccessibleName(toolTip);
        setFixedSize(FloatingPanelWindow::buttonSide, FloatingPanelWindow::buttonSide);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The symbol is drawn around the origin after the origin has moved to the centre, so
        // turning it by 180 degrees keeps it in place.
        const double side = 12;
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(degrees_);
        paintTintedIconResource(painter, icon_, QRectF(-side / 2, -side / 2, side, side),
            kitColor(this, kitTheme().secondaryText, underMouse() ? 1.0 : 0.85));
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    // Accepting the press keeps it from reaching the header, which would start moving the window,
    // and makes this button receive the matching release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release arrives here even when the pointer has left the button, so letting go
        // outside it cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) {
            // The action may close this window: run it after the event.
            auto action = action_;
            // The button is the context of the queued call: if it is destroyed first, the call is
            // dropped. The lambda carries its own copy of the action, so it does not read the
            // member when it runs.
            QMetaObject::invokeMethod(
                this, [action] { action(); }, Qt::QueuedConnection);
        }
    }

private:
    QString icon_;
    double degrees_;
    std::function<void()> action_;
};

// The panel's icon and title at the start of the header.
class HeaderTitle : public QWidget {
public:
    HeaderTitle(const DockablePanel& panel, QWidget* parent)
        : QWidget(parent)
        , icon_(panelIconResourcePath(panel.icon))
        , title_(toQString(panel.title))
    {
        // Presses on the title fall through to the header, so the window can be dragged by its
        // name too.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(int(floatingHeaderHeight));
    }
    // Must match the steps of paintEvent: 2 points of margin, 14 for the icon and its gap, then
    // the text plus one spare point against rounding. A 60-point title with an icon asks for 2 +
    // 14 + 61 = 77.
    QSize sizeHint() const override
    {
        const int text = QFontMetrics(font()).horizontalAdvance(title_) + 1;
        return {2 + (icon_.isEmpty() ? 0 : 14) + text, int(floatingHeaderHeight)};
    }
    // Hides QWidget::font, so that measuring and painting use the same font whatever the widget
    // inherits.
    QFont font() const { return kitSystemFont(10, QFont::Medium); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double x = 2;
        if (!icon_.isEmpty()) {
            paintTintedIconResource(
                painter, icon_, QRectF(x, (height() - 10) / 2.0, 10, 10), kitColor(this, kitTheme().primaryText));
            x += 14;
        }
        painter.setFont(font());
        painter.setPen(kitColor(this, kitTheme().primaryText));
        // The row may give the title less than its size hint, as in a narrow window; the text is
        // then cut with an ellipsis to the width left after the icon.
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(font()).elidedText(title_, Qt::ElideRight, int(width() - x)));
    }

private:
    QString icon_;
    QString title_;
};

} // namespace

// ---------------------------------------------------------------- grip

FloatingGripHandle::FloatingGripHandle(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(14, 22);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QString());
}

void FloatingGripHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(kitColor(this, kitTheme().secondaryText, 0.6));
    pen.setWidthF(1);
    painter.setPen(pen);
    // The extra 0.5 puts each one-point line on the middle of a pixel row, so antialiasing does
    // not smear it over two. In the 14 by 22 grip the lines run from x 3 to 11 at y 8.5, 11.5 and
    // 14.5.
    const double cx = width() / 2.0, cy = height() / 2.0;
    QPainterPath lines;
    for (double dy : {-3.0, 0.0, 3.0}) {
        lines.moveTo(cx - 4, cy + dy + 0.5);
        lines.lineTo(cx + 4, cy + dy + 0.5);
    }
    painter.drawPath(lines);
}

// The event stays accepted for other buttons as well, so a press on the grip does not reach the
// header and start its plain move.
void FloatingGripHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    setCursor(Qt::ClosedHandCursor);
    if (onPressed) onPressed(event->globalPosition().toPoint());
}

void FloatingGripHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ && onMoved) onMoved(event->globalPosition().toPoint());
}

void FloatingGripHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) return;
    // The state is cleared before the callback runs, since the release may dock the panel and
    // retire this window.
    pressed_ = false;
    setCursor(Qt::OpenHandCursor);
    if (onReleased) onReleased(event->globalPosition().toPoint());
}

// ---------------------------------------------------------------- window

// The header row: the window colour at 0.95 behind it, and a press outside
// the grip and the buttons moves the window (by the compositor where it can,
// else by hand) without any docking.
class FloatingPanelWindow::Header : public QWidget {
public:
    explicit Header(FloatingPanelWindow& window)
        : QWidget(&window)
        , window_(window)
    {
        setFixedHeight(int(floatingHeaderHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), kitColor(this, kitTheme().windowBackground, 0.95));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        // Drops an offset left from an earlier press, so that a move taken over by the compositor
        // is not also followed by hand.
        moveFrom_.reset();
        if (QWindow* handle = window_.windowHandle(); handle && handle->startSystemMove()) return;
        // Keeps the distance from the window's corner to the pointer. A press at (510, 305) on a
        // window at (500, 300) stores (10, 5); a pointer at (600, 400) then puts the window at
        // (590, 395).
        moveFrom_ = event->globalPosition().toPoint() - window_.pos();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (moveFrom_) window_.move(event->globalPosition().toPoint() - *moveFrom_);
    }
    void mouseReleaseEvent(QMouseEvent*) override { moveFrom_.reset(); }

private:
    FloatingPanelWindow& window_;
    std::optional<QPoint> moveFrom_;
};

// Builds the header, rule and body in one column. The panel is copied into the window; the buttons
// get copies of their actions, while the grip reads its action from the member at each press.
FloatingPanelWindow::FloatingPanelWindow(
    const DockablePanel& panel, bool collapsed, FloatingPanelActions actions, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , panel_(panel)
    , actions_(std::move(actions))
    , collapsed_(collapsed)
{
    setObjectName(QStringLiteral("floatingPanelWindow"));
    setAccessibleName(toQString(panel.title));
    setWindowTitle(toQString(panel.title));
    // It becomes the active window only when clicked.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing only hides the window. Its deletion is left to the host, which holds it by a guarded
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new Header(*this);
    header_->setObjectName(QStringLiteral("floatingPanelHeader"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(0);
    grip_ = new FloatingGripHandle(header_);
    grip_->onPressed = [this](QPoint global) {
        // Stored before dragStart runs, so that a beginDrag reached from it finds this press
        // instead of falling back to the cursor's present position.
        gripPress_ = global;
        // Without a readable pointer the compositor moves the window.
        if (!QtFloatingPanelHost::canTrackPointer()) {
            // Returning without dragStart leaves the host with no drag to track, so later moves
            // and releases of this grip are ignored there.
            if (QWindow* handle = windowHandle()) handle->startSystemMove();
            return;
        }
        if (actions_.dragStart) actions_.dragStart();
    };
    grip_->onMoved = [this](QPoint global) {
        if (onGripMoved) onGripMoved(global);
    };
    grip_->onReleased = [this](QPoint global) {
        if (onGripReleased) onGripReleased(global);
    };
    row->addWidget(grip_);
    row->addWidget(new HeaderTitle(panel_, header_));
    row->addStretch(1);
    // Each row pairs a button with the action member it runs. Top and bottom share one symbol,
    // turned by 180 degrees for the bottom. The tool tips are also the keys that button() searches
    // by, so changing one changes its lookup.
    const struct {
        const char* icon;
        double degrees;
        const char* toolTip;
        std::function<void()> FloatingPanelActions::*action;
    } items[] = {
        {"menubar.arrow.up.rectangle", 0, "Dock to top", &FloatingPanelActions::dockTop},
        {"menubar.arrow.up.rectangle", 180, "Dock to bottom", &FloatingPanelActions::dockBottom},
        {"sidebar.left", 0, "Dock to left sidebar", &FloatingPanelActions::dockLeft},
        {"sidebar.right", 0, "Dock to right sidebar", &FloatingPanelActions::dockRight},
        {"minus", 0, "Minimize", &FloatingPanelActions::minimize},
        {"xmark", 0, "Close panel", &FloatingPanelActions::close},
    };
    for (const auto& item : items) {
        auto* button = new HeaderButton(QString::fromLatin1(item.icon), item.degrees, QString::fromLatin1(item.toolTip),
            actions_.*item.action, header_);
        row->addWidget(button);
        buttons_.push_back(button);
    }
    column->addWidget(header_);

    rule_ = kitSeparatorLine(this);
    column->addWidget(rule_);
    body_ = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 4);
    bodyColumn->setSpacing(0);
    column->addWidget(body_, 1);
    // The size grip belongs to no layout; resizeEvent keeps it in the bottom right corner, over
    // the body.
    sizeGrip_ = new QSizeGrip(this);
    sizeGrip_->setFixedSize(10, 10);

    // Comes last because it shows or hides the rule, the body and the size grip, which must exist
    // by then.
    setCollapsed(collapsed);
}

// Content the window does not own must leave before the child widgets are destroyed, or it would
// be deleted along with the body. After a discard this finds nothing left to release.
FloatingPanelWindow::~FloatingPanelWindow()
{
    releaseContent();
}

QWidget* FloatingPanelWindow::header() const
{
    return header_;
}

// Gives the first button whose tool tip matches exactly, or null when there is none.
QWidget* FloatingPanelWindow::button(const QString& toolTip) const
{
    for (QWidget* b : buttons_)
        if (b->toolTip() == toolTip) return b;
    return nullptr;
}

void FloatingPanelWindow::setCollapsed(bool collapsed)
{
    // Set first, because applySizeLimits chooses its limits from it.
    collapsed_ = collapsed;
    rule_->setVisible(!collapsed);
    body_->setVisible(!collapsed);
    sizeGrip_->setVisible(!collapsed);
    applySizeLimits();
}

// Each branch orders its two calls so that the minimum height does not pass the maximum on the
// way. With a 24-point header and a minimum of 200, collapsing lowers the minimum to 24 before
// capping at 24; expanding lifts the cap before asking for 200. Collapsed, both heights are equal
// and only the width can change.
void FloatingPanelWindow::applySizeLimits()
{
    const Size minimum = floatingPanelMinimumSize(panel_);
    if (collapsed_) {
        setMinimumSize(int(std::lround(minimum.width)), int(floatingHeaderHeight));
        setMaximumHeight(int(floatingHeaderHeight));
    } else {
        setMaximumHeight(QWIDGETSIZE_MAX);
        setMinimumSize(int(std::lround(minimum.width)), int(std::lround(minimum.height)));
    }
}

void FloatingPanelWindow::setContent(QWidget* content, bool owned)
{
    // The previous content goes first, under its own ownership flag; a null content then simply
    // leaves the body empty.
    releaseContent();
    if (!content) return;
    content->setParent(body_);
    body_->layout()->addWidget(content);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    content->show();
    content_ = content;
    ownsContent_ = owned;
}

// May be called repeatedly: the pointer is cleared first, and content that is absent or already
// destroyed ends the call. Content that is not owned is touched only while it still sits in this
// body; if another window has taken it over since, it is left there.
void FloatingPanelWindow::releaseContent()
{
    QWidget* widget = content_.data();
    content_ = nullptr;
    if (!widget) return;
    if (ownsContent_) {
        delete widget;
    } else if (widget->parentWidget() == body_) {
        // The registry owns it: hand it back unparented, alive.
        body_->layout()->removeWidget(widget);
        // Hidden before it loses its parent, because a widget without one counts as a window of
        // its own.
        widget->hide();
        widget->setParent(nullptr);
    }
    ownsContent_ = false;
}

void FloatingPanelWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the corners too; the mask set in resizeEvent cuts them off. The border is inset by
    // half its width so that the whole line falls inside the window.
    painter.fillRect(rect(), kitColor(this, kitTheme().panelBackground));
    QPen border(kitColor(this, kitTheme().border));
    border.setWidthF(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void FloatingPanelWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rounded corners without relying on a compositor for transparency.
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
    // Two points in from both edges: in a window of 300 by 200 the 10-point grip lands at (288,
    // 188).
    sizeGrip_->move(width() - sizeGrip_->width() - 2, height() - sizeGrip_->height() - 2);
    sizeGrip_->raise();
}

void FloatingPanelWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClosedByOther) {
        // The callback is moved to a local because it leads to discard, which clears
        // onClosedByOther and would otherwise destroy the function while it runs. The host's own
        // closing hides the window without a close event, so it is not reported here.
        auto report = std::exchange(onClosedByOther, nullptr);
        report();
    }
}

// ---------------------------------------------------------------- host

QtFloatingPanelHost::QtFloatingPanelHost(
    DockingLayoutEngine& engine, PanelContentRegistry& contents, QWidget* documentWindow)
    : engine_(engine)
    , contents_(contents)
    , documentWindow_(documentWindow)
{
}

// Windows are deleted later and can outlive the host for a moment; discard removes the callbacks
// that point back to it. An entry is null when its window has already been destroyed, for instance
// along with the document window.
QtFloatingPanelHost::~QtFloatingPanelHost()
{
    dragging_.reset();
    for (auto& [id, window] : windows_)
        if (window) discard(window);
    windows_.clear();
}

// Compares the start of the name, so that variants such as wayland-egl count as well.
bool QtFloatingPanelHost::canTrackPointer()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Null means either an unknown id or a window that was destroyed while its entry stayed in the
// map.
FloatingPanelWindow* QtFloatingPanelHost::window(const Uuid& panelId) const
{
    const auto it = windows_.find(panelId);
    return it == windows_.end() ? nullptr : it->second.data();
}

bool QtFloatingPanelHost::hasWindow(const Uuid& panelId) const
{
    return window(panelId) != nullptr;
}

void QtFloatingPanelHost::discard(FloatingPanelWindow* window)
{
    window->onClosedByOther = nullptr;
    window->onGripMoved = nullptr;
    window->onGripReleased = nullptr;
    // Released now rather than at the deferred deletion, so the content can go into a new window
    // for the same panel straight away.
    window->releaseContent();
    window->hide();
    // The window may be the one whose button or grip is running this.
    window->deleteLater();
}

// Opening a panel that already has a window replaces that window, and a drag of the old one is
// dropped. The new window is registered even while the host is hidden, and setShown brings it up
// later.
void QtFloatingPanelHost::open(const DockablePanel& panel, bool collapsed, Point screenPoint)
{
    if (const auto it = windows_.find(panel.id); it != windows_.end()) {
        if (dragging_ == panel.id) dragging_.reset();
        if (it->second) discard(it->second);
        windows_.erase(it);
    }
    // The header's actions hold the engine and copies of the panel's data, not the host, so they
    // depend on the engine outliving the window.
    DockingLayoutEngine* engine = &engine_;
    const Uuid id = panel.id;
    FloatingPanelActions actions;
    actions.dragStart = [engine, panel] { engine->beginFloatingDrag(panel); };
    const std::pair<DockingSide, std::function<void()> FloatingPanelActions::*> docks[] = {
        {DockingSide::top, &FloatingPanelActions::dockTop}, {DockingSide::bottom, &FloatingPanelActions::dockBottom},
        {DockingSide::left, &FloatingPanelActions::dockLeft}, {DockingSide::right, &FloatingPanelActions::dockRight}};
    for (const auto& [side, action] : docks)
        actions.*action = [engine, panel, side] { engine->dockPanelAsNewGroup(panel, std::nullopt, side); };
    actions.minimize = [engine, id] { engine->toggleFloatingCollapsed(id); };
    // As the panel menu's Close Panel: the panel's flag goes off with it.
    actions.close = [engine, id, title = panel.title] {
        engine->closeFloatingPanel(id);
        engine->panelRemoved(title);
    };

    auto* window = new FloatingPanelWindow(panel, collapsed, std::move(actions), documentWindow_.data());
    QWidget* content = contents_.content(panel.id);
    // Content that the registry does not cache belongs to the window and is deleted with it;
    // cached content is only lent and goes back on release.
    window->setContent(content, !contents_.isCached(panel.id));
    window->setGeometry(onScreen(toQRect(floatingPanelFrame(panel, collapsed, screenPoint))));
    // The entry is erased and the drag ended before onPanelClosed runs, so its receiver finds no
    // window for this panel and can open one again.
    window->onClosedByOther = [this, id] {
        const auto it = windows_.find(id);
        if (it == windows_.end()) return;
        if (it->second) discard(it->second);
        windows_.erase(it);
        if (dragging_ == id) endDrag();
        if (onPanelClosed) onPanelClosed(id);
    };
    // The id check ignores grip events that arrive after the drag was dropped, such as when the
    // windows were hidden with the button still down.
    window->onGripMoved = [this, id](QPoint global) {
        if (dragging_ == id) step(global, false);
    };
    window->onGripReleased = [this, id](QPoint global) {
        if (dragging_ == id) step(global, true);
    };
    windows_[panel.id] = window;
    if (shown_) {
        window->show();
        window->raise();
    }
}

void QtFloatingPanelHost::resize(const Uuid& panelId, bool collapsed)
{
    FloatingPanelWindow* w = window(panelId);
    if (!w) return;
    // The new frame is worked out before setCollapsed, because the new size limits can resize the
    // window at once and lose the old height. The frame is applied after it, since the old limits
    // would hold an expanding window at header height.
    const Rect frame = resizedFloatingFrame(toRect(w->geometry()), w->panel(), collapsed);
    w->setCollapsed(collapsed);
    w->setGeometry(toQRect(frame));
}

void QtFloatingPanelHost::close(const Uuid& panelId)
{
    const auto it = windows_.find(panelId);
    if (it == windows_.end()) return;
    if (dragging_ == panelId) dragging_.reset();
    if (it->second) discard(it->second);
    windows_.erase(it);
}

// The ids are copied first, because close erases from the map that would otherwise be walked.
void QtFloatingPanelHost::closeAll()
{
    std::vector<Uuid> ids;
    for (const auto& [id, window] : windows_) ids.push_back(id);
    for (const Uuid& id : ids) close(id);
}

// While the host is hidden this does nothing, so a window cannot appear over another tab's
// document.
void QtFloatingPanelHost::orderFront(const Uuid& panelId)
{
    if (FloatingPanelWindow* w = window(panelId); w && shown_) {
        w->show();
        w->raise();
    }
}

void QtFloatingPanelHost::setShown(bool shown)
{
    if (shown_ == shown) return;
    shown_ = shown;
    // Hiding cuts a running drag short without docking. The drag is cleared before the report, so
    // that later grip events find nothing to step.
    if (!shown && dragging_) {
        dragging_.reset();
        if (onDragTrackingEnded) onDragTrackingEnded();
    }
    for (auto& [id, window] : windows_) {
        if (!window) continue;
        window->setVisible(shown);
        if (shown) window->raise();
    }
}

void QtFloatingPanelHost::beginDrag(const Uuid& panelId)
{
    // Any earlier drag ends first, so an id without a window leaves no drag running.
    endDrag();
    FloatingPanelWindow* w = window(panelId);
    if (!w) return;
    const QPoint at = w->gripPressPoint().value_or(QCursor::pos());
    // The offset keeps the grabbed point under the pointer: a press at (410, 212) on a window at
    // (400, 200) gives (10, 12), and a pointer at (600, 500) later moves the window to (590, 488).
    dragOffset_ = at - w->pos();
    dragging_ = panelId;
    // The targets under the pointer show from the press on.
    if (dragHitTest) dragHitTest({double(at.x()), double(at.y())});
}

void QtFloatingPanelHost::endDrag()
{
    dragging_.reset();
}

// Handles one grip event of the running drag. A move hit-tests the pointer and then places the
// window; a release hit-tests once more and ends the drag without moving it. If the window has
// vanished, the drag is dropped with no report.
void QtFloatingPanelHost::step(QPoint global, bool released)
{
    if (!dragging_) return;
    const Uuid id = *dragging_;
    FloatingPanelWindow* w = window(id);
    if (!w) {
        endDrag();
        return;
    }
    // The hit at the release point is the one that docks.
    const std::optional<FloatingDragHit> hit
        = dragHitTest ? dragHitTest({double(global.x()), double(global.y())}) : std::nullopt;
    if (released) {
        // The drag ends before either callback, because docking may close this very window.
        // Exactly one outcome is chosen: a hit goes to onDragEndedAtTarget, a miss to
        // onDragTrackingEnded.
        endDrag();
        if (hit) {
            if (onDragEndedAtTarget) onDragEndedAtTarget(*hit);
        } else if (onDragTrackingEnded) {
            onDragTrackingEnded();
        }
        return;
    }
    const QPoint origin = global - dragOffset_;
    if (w->pos() != origin) w->move(origin);
}

} // namespace ferno
