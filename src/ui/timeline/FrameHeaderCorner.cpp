/*
 * Paints the header corner's readouts and the dotted grip, and turns left-button drags on them
 * into calls on the FrameRetiming that each widget holds. Both widgets run the same small state
 * machine: a press records where it landed, a move past 1 point starts the drag and reports the
 * change so far, and the release ends it. A press released without that movement reports nothing.
 * The readout measures its texts again before painting, hit testing or tooltips, because their
 * widths change with the document.
 */
#include "ui/timeline/FrameHeaderCorner.h"

#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "timeline/TimelinePlayback.h"
#include "ui/kit/KitStyle.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace ferno {

namespace {

constexpr double cornerPadding = 6;
constexpr double cornerSpacing = 6;

// The family set here replaces the system one, and the style hint steers Qt to another fixed-width
// font if that family is missing. Layout and painting both take their fonts from here, so measured
// and drawn widths agree.
QFont readoutFont(bool medium)
{
    QFont font = kitSystemFont(9, medium ? QFont::Medium : QFont::Normal);
    font.setFamily(kitMonospacedFamily());
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

// ---- The readout corner ---------------------------------------------------------------

FrameHeaderInfoCorner::FrameHeaderInfoCorner(
    EditorSession& session, std::function<void(const FrameDurationMap&)> onCommit, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , retiming_(session, std::move(onCommit))
{
    setObjectName(QStringLiteral("frameHeaderInfoCorner"));
    setMouseTracking(true);
    DocumentState& state = session_.document();
    connections_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) update();
    }));
}

FrameHeaderInfoCorner::~FrameHeaderInfoCorner()
{
    // Disconnects before the members are torn down, so a late document change cannot reach the
    // captured this.
    connections_.clear();
}

double FrameHeaderInfoCorner::fps() const
{
    // Read afresh on each call, so during a rate drag the value follows what the drag has already
    // written.
    std::vector<std::int64_t> durations;
    for (const Frame& f : CommandFrame::read(session_).frames) durations.push_back(f.duration);
    return averageFPS(durations);
}

QString FrameHeaderInfoCorner::frameText() const
{
    return QString::fromStdString(retiming_.frameText());
}

QString FrameHeaderInfoCorner::rateText() const
{
    return QString::fromStdString(frameRateText(fps()));
}

QString FrameHeaderInfoCorner::durationText() const
{
    return QString::fromStdString(retiming_.durationText());
}

// Places the readouts left to right, with a 1 point rule and 6 points on either side of it between
// neighbours. A frame text 20 wide spans 6 to 26, its rule sits at 32 and the rate starts at 39.
// Each text must be measured in the weight paintEvent draws it in: medium for frame and duration,
// normal for the rate.
void FrameHeaderInfoCorner::layoutTexts()
{
    const QFontMetricsF medium(readoutFont(true));
    const QFontMetricsF plain(readoutFont(false));
    double x = cornerPadding;
    const double h = height();
    frameRect_ = QRectF(x, 0, medium.horizontalAdvance(frameText()), h);
    x = frameRect_.right() + cornerSpacing + 1 + cornerSpacing;
    rateRect_ = QRectF(x, 0, plain.horizontalAdvance(rateText()), h);
    x = rateRect_.right() + cornerSpacing + 1 + cornerSpacing;
    durationRect_ = QRectF(x, 0, medium.horizontalAdvance(durationText()), h);
}

QRectF FrameHeaderInfoCorner::rateRect() const
{
    // The rectangles are a cache of the current texts, so they are refreshed even from this const
    // getter; a caller may ask before the first paint.
    const_cast<FrameHeaderInfoCorner*>(this)->layoutTexts();
    return rateRect_;
}

QRectF FrameHeaderInfoCorner::durationRect() const
{
    const_cast<FrameHeaderInfoCorner*>(this)->layoutTexts();
    return durationRect_;
}

void FrameHeaderInfoCorner::paintEvent(QPaintEvent*)
{
    layoutTexts();
    QPainter painter(this);
    const AppTheme theme = kitTheme();
    painter.fillRect(rect(), kitColor(this, theme.panelBackground));
    painter.fillRect(rect(), kitColor(this, theme.windowBackground, 0.3));
    painter.setPen(kitColor(this, theme.secondaryText));
    painter.setFont(readoutFont(true));
    painter.drawText(frameRect_, Qt::AlignLeft | Qt::AlignVCenter, frameText());
    painter.setFont(readoutFont(false));
    painter.drawText(rateRect_, Qt::AlignLeft | Qt::AlignVCenter, rateText());
    painter.setFont(readoutFont(true));
    painter.drawText(durationRect_, Qt::AlignLeft | Qt::AlignVCenter, durationText());
    const QColor separator = kitColor(this, theme.separator);
    const double cy = height() / 2.0;
    // The rules stand in the gaps layoutTexts left for them, 10 points high and centred.
    painter.fillRect(QRectF(frameRect_.right() + cornerSpacing, cy - 5, 1, 10), separator);
    painter.fillRect(QRectF(rateRect_.right() + cornerSpacing, cy - 5, 1, 10), separator);
}

void FrameHeaderInfoCorner::mousePressEvent(QMouseEvent* event)
{
    layoutTexts();
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    // The frame text and the gaps around the rules give none, so a press there starts no drag.
    press_ = rateRect_.contains(p) ? Drag::rate : durationRect_.contains(p) ? Drag::duration : Drag::none;
    pressAt_ = p;
    dragging_ = false;
}

void FrameHeaderInfoCorner::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    if (press_ == Drag::none) {
        // Without a press on a readout the move only picks the cursor, which marks the two texts
        // that can be dragged.
        layoutTexts();
        const bool over = rateRect_.contains(p) || durationRect_.contains(p);
        setCursor(over ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    const QPointF d = p - pressAt_;
    // The distance is tested until the drag has begun. After that, a move back to the starting
    // point still counts and can take the change back to zero.
    if (!dragging_ && std::hypot(d.x(), d.y()) < 1) return;
    dragging_ = true;
    // d.x() is the whole distance since the press, not the step since the last move.
    if (press_ == Drag::rate)
        retiming_.rateChanged(fps(), d.x());
    else
        retiming_.durationChanged(d.x());
    update();
}

void FrameHeaderInfoCorner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // The press is copied and cleared before the retiming ends, so anything the commit sets off
    // finds no drag under way.
    const Drag press = press_;
    press_ = Drag::none;
    if (!dragging_) return;
    dragging_ = false;
    if (press == Drag::rate)
        retiming_.rateEnded();
    else if (press == Drag::duration)
        retiming_.durationEnded();
    update();
}

void FrameHeaderInfoCorner::leaveEvent(QEvent* event)
{
    // During a drag the pointer may leave the widget, and the resize cursor stays until the drag
    // is over.
    if (press_ == Drag::none) unsetCursor();
    QWidget::leaveEvent(event);
}

bool FrameHeaderInfoCorner::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        layoutTexts();
        if (durationRect_.contains(help->pos()))
            QToolTip::showText(help->globalPos(), QString::fromStdString(retiming_.durationHelp()), this);
        else
            QToolTip::hideText();
        // Handled here in both cases, so the base class shows no tip of its own over the other
        // readouts.
        return true;
    }
    return QWidget::event(event);
}

// ---- The grip ----------------------------------------------------------------------------

AllFramesDurationHandle::AllFramesDurationHandle(
    EditorSession& session, std::function<void(const FrameDurationMap&)> onCommit, QWidget* parent)
    : QWidget(parent)
    , retiming_(session, std::move(onCommit))
{
    setObjectName(QStringLiteral("allFramesDurationHandle"));
    setToolTip(QStringLiteral("Adjust time for all frames"));
    setCursor(Qt::SizeHorCursor);
}

void AllFramesDurationHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme theme = kitTheme();
    painter.fillRect(rect(), kitColor(this, theme.separator));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(this, theme.secondaryText, 0.5));
    const double cx = width() / 2.0;
    const double cy = height() / 2.0;
    // Three dots of radius 1, at 4 above the centre, on it and 4 below.
    for (int i = -1; i <= 1; ++i) painter.drawEllipse(QPointF(cx, cy + i * 4), 1, 1);
}

void AllFramesDurationHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event->position();
}

void AllFramesDurationHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) return;
    const QPointF d = event->position() - pressAt_;
    if (!dragging_ && std::hypot(d.x(), d.y()) < 1) return;
    dragging_ = true;
    // The grip reports two positions, start and current, where the readouts report a distance.
    retiming_.gripChanged(pressAt_.x(), event->position().x());
}

void AllFramesDurationHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (!dragging_) return;
    dragging_ = false;
    retiming_.gripEnded();
}

} // namespace ferno
