/*
 * Draws a dock side's panel list as menu rows and turns a click on a row into a toggle of that
 * panel. rows_ is a snapshot of menu_, taken at construction and again after a click; painting,
 * sizing and hit testing read it. rowRect is the shared source of row positions, so what is drawn
 * and what is hit stay together.
 */
#include "ui/kit/PanelDropMenuView.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"

#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

namespace ferno {

namespace {
QFont rowFont() { return kitSystemFont(11); }
int rowHeight() { return QFontMetrics(rowFont()).height() + 8; }
} // namespace

// menu_ is declared before rows_ in the class, so it is ready when rows_ is filled from it.
PanelDropMenuView::PanelDropMenuView(
    PanelDockingHost& host, DockingSide side, std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent)
    , menu_(host, side)
    , onComplete_(std::move(onComplete))
    , rows_(menu_.rows())
{
    // Without tracking, moves arrive only while a button is held, and hovering would light up no
    // row.
    setMouseTracking(true);
}

QSize PanelDropMenuView::sizeHint() const
{
    const QFontMetrics metrics(rowFont());
    int width = 0;
    for (const auto& row : rows_) width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(row.title)));
    // The fixed parts add up to 64: 52 before the title, as paintEvent steps through them, and 12
    // after it. A title 100 wide gives 164.
    return {rows_.empty() ? 8 : 4 + 8 + 14 + 6 + 14 + 6 + width + 8 + 4, 8 + int(rows_.size()) * rowHeight()};
}

QRect PanelDropMenuView::rowRect(int row) const { return QRect(4, 4 + row * rowHeight(), width() - 8, rowHeight()); }

int PanelDropMenuView::rowAt(QPoint at) const
{
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rowRect(i).contains(at)) return i;
    return -1;
}

void PanelDropMenuView::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (row != hovered_) {
        hovered_ = row;
        update();
    }
}

void PanelDropMenuView::leaveEvent(QEvent*)
{
    hovered_ = -1;
    update();
}

void PanelDropMenuView::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || row < 0) return;
    menu_.choose(rows_[std::size_t(row)]);
    // The toggle changes which rows carry a check, so they are read again before onComplete_ runs
    // last.
    rows_ = menu_.rows();
    update();
    if (onComplete_) onComplete_();
}

void PanelDropMenuView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    paintMenuSurface(painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(rowFont());
    for (int i = 0; i < int(rows_.size()); ++i) {
        const auto& row = rows_[std::size_t(i)];
        const QRect box = rowRect(i);
        if (i == hovered_) painter.fillRect(box, kitColor(this, theme.accent, 0.15));
        painter.setPen(kitColor(this, theme.primaryText));
        int x = box.x() + 8;
        if (row.open) painter.drawText(QRect(x, box.y(), 14, box.height()), Qt::AlignCenter, QStringLiteral("\u2713"));
        x += 14 + 6;
        const QString icon = panelIconResourcePath(row.icon);
        if (!icon.isEmpty()) QIcon(icon).paint(&painter, QRect(x, box.center().y() - 6, 12, 12));
        x += 14 + 6;
        painter.drawText(QRect(x, box.y(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
            QString::fromStdString(row.title));
    }
}

} // namespace ferno
