/*
 * Paints the strip over a split pane and places its two children: a drag handle made in the
 * constructor and a close button made the first time a close action is given. The setters store
 * state and then repaint or place the children again. Title and ids are passed on to the handle,
 * so it stays in step with the strip. The handle shows only while both ids are known.
 */
#include "ui/window/SplitPaneHeader.h"

#include "editor/SplitPanes.h"
#include "ui/kit/KitStyle.h"
#include "ui/window/SplitPaneDragSource.h"

#include <QAbstractButton>
#include <QPainter>

namespace ferno {

namespace {

// The "x" of the close button, 18 points square.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(18, 18);
        setCursor(Qt::ArrowCursor);
        setToolTip(QStringLiteral("Close this split pane"));
        setAccessibleName(QStringLiteral("Close this split pane"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = kitTheme();
        const double side = theme.minorIconSize;
        const QRectF glyph((width() - side) / 2, (height() - side) / 2, side, side);
        paintCloseGlyph(painter, glyph, kitColor(this, theme.secondaryText));
    }
};

} // namespace

SplitPaneHeader::SplitPaneHeader(NotificationCenter& center, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(stripHeight);
    drag_ = new SplitPaneDragSource(center, this);
    drag_->hide();
}

QSize SplitPaneHeader::sizeHint() const { return {200, stripHeight}; }

void SplitPaneHeader::setTitle(const QString& title)
{
    if (title == title_) return;
    title_ = title;
    // The handle takes ids and title together, so the ids it already holds are passed back
    // unchanged.
    drag_->setIds(drag_->tabID(), drag_->stateID(), title_);
    update();
}

void SplitPaneHeader::setFocused(bool focused)
{
    if (focused == focused_) return;
    focused_ = focused;
    update();
}

// Both ids or nothing: with one missing, the handle keeps its old ids but is hidden, and
// dragSource() returns null.
void SplitPaneHeader::setIds(std::optional<Uuid> tabID, std::optional<Uuid> stateID)
{
    hasIds_ = tabID && stateID;
    if (hasIds_) drag_->setIds(*tabID, *stateID, title_);
    drag_->setVisible(hasIds_);
}

void SplitPaneHeader::setOnClose(std::function<void()> onClose)
{
    onClose_ = std::move(onClose);
    // Built once and then kept. A later call only swaps the stored action, which is read at click
    // time, so the signal is connected a single time.
    if (onClose_ && !close_) {
        close_ = new CloseButton(this);
        connect(close_, &QAbstractButton::clicked, this, [this] {
            // The action may rebuild the panes and delete this header.
            if (auto action = onClose_) action();
        });
    }
    // An empty action hides the button instead of deleting it. A new button needs the call too, as
    // a child added to a parent already on screen starts hidden.
    if (close_) close_->setVisible(bool(onClose_));
    placeChildren();
}

// isVisibleTo asks whether the button would show if the header did, so the answer holds even
// before the window is on screen.
QAbstractButton* SplitPaneHeader::closeButton() const { return close_ && close_->isVisibleTo(this) ? close_ : nullptr; }

SplitPaneDragSource* SplitPaneHeader::dragSource() const { return hasIds_ ? drag_ : nullptr; }

void SplitPaneHeader::resizeEvent(QResizeEvent*) { placeChildren(); }

void SplitPaneHeader::placeChildren()
{
    // The right end stays with the close button and what lies below.
    drag_->setGeometry(0, 0, std::max(0, width() - int(splitPane::headerCloseZone)), stripHeight);
    if (close_) {
        const int padding = int(kitTheme().iconPadding);
        close_->move(width() - padding - close_->width(), (stripHeight - close_->height()) / 2);
        // Keeps the button above the handle, which would take its clicks wherever the two overlap.
        close_->raise();
    }
}

void SplitPaneHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme theme = kitTheme();
    painter.fillRect(rect(), kitColor(this, theme.windowBackground, focused_ ? 0.6 : 0.8));
    const QColor ink = kitColor(this, focused_ ? theme.primaryText : theme.secondaryText);

    // Grip: three short lines, 10 points in, in a 14-point column.
    QColor grip = kitColor(this, theme.secondaryText, 0.6);
    painter.setPen(QPen(grip, 1));
    // With i from -1 to 1 the lines fall at heights 7.5, 11 and 14.5, centred on the 22-point
    // strip.
    for (int i = -1; i <= 1; ++i) painter.drawLine(QPointF(12, 11 + i * 3.5), QPointF(22, 11 + i * 3.5));

    // The pane symbol: two overlapping rectangles.
    const double icon = theme.minorIconSize;
    const double left = 10 + 14 + 8;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(left + 2.5, (stripHeight - icon) / 2 - 0.5, icon - 3, icon - 3));
    painter.drawRect(QRectF(left + 0.5, (stripHeight - icon) / 2 + 2.5, icon - 3, icon - 3));

    QFont font = kitFont(theme.captionFont);
    font.setWeight(focused_ ? QFont::Medium : QFont::Normal);
    painter.setFont(font);
    const double textLeft = left + icon + 4;
    // Leaves 8 points free at the right, plus the button's 18 and its padding while it shows. In a
    // 300-point strip without a button the text ends at 292; a strip that is too narrow gives a
    // zero width, not a negative one.
    const double right = width() - (close_ && close_->isVisible() ? 18 + theme.iconPadding : 0) - 8;
    const QRectF textRect(textLeft, 0, std::max(0.0, right - textLeft), stripHeight);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(title_, Qt::ElideRight, int(textRect.width())));
}

} // namespace ferno
