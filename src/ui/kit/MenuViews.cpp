#include "ui/kit/MenuViews.h"

#include "ui/kit/KitStyle.h"

#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ferno {

namespace {

constexpr int padding = 4;
constexpr int checkColumn = 14;
constexpr int iconSide = 12;
constexpr int gap = 6;

QFont rowFont() { return kitSystemFont(10); }
QFont titleFont() { return kitSystemFont(8, QFont::DemiBold); }

void paintCheckmark(QPainter& painter, const QRectF& slot, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = slot.center();
    const QPointF points[] = {c + QPointF(-4, 0), c + QPointF(-1.5, 3), c + QPointF(4, -3.5)};
    painter.drawPolyline(points, 3);
    painter.restore();
}

std::vector<MenuEntry> rowsOf(const std::vector<QString>& labels, const std::vector<QString>& icons, int selection)
{
    std::vector<MenuEntry> entries;
    for (std::size_t i = 0; i < labels.size(); ++i)
        entries.push_back({MenuEntry::Kind::row, labels[i], i < icons.size() ? icons[i] : QString(),
            static_cast<int>(i) == selection});
    return entries;
}

} // namespace

MenuView::MenuView(std::vector<MenuEntry> entries, bool checkSlot, std::function<void(int)> onChoose,
    Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , entries_(std::move(entries))
    , checkSlot_(checkSlot)
    , onChoose_(std::move(onChoose))
    , flash_(scheduler)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    hasIcons_ = std::any_of(entries_.begin(), entries_.end(), [](const MenuEntry& e) { return !e.icon.isEmpty(); });
    flash_.onChange = [this] { update(); };
    layoutLines();
}

MenuView* MenuView::valueMenu(const std::vector<QString>& labels, int selection, std::function<void(int)> onChange,
    Scheduler& scheduler, const std::vector<QString>& icons)
{
    return new MenuView(rowsOf(labels, icons, selection), true, std::move(onChange), scheduler);
}

MenuView* MenuView::groupedMenu(const std::vector<std::pair<QString, std::vector<QString>>>& groups, int selection,
    std::function<void(int)> onChange, Scheduler& scheduler)
{
    std::vector<MenuEntry> entries;
    int row = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) entries.push_back({MenuEntry::Kind::separator});
        entries.push_back({MenuEntry::Kind::groupTitle, groups[g].first.toUpper()});
        for (const QString& label : groups[g].second)
            entries.push_back({MenuEntry::Kind::row, label, QString(), row++ == selection});
    }
    return new MenuView(std::move(entries), true, std::move(onChange), scheduler);
}

MenuView* MenuView::actionMenu(
    const std::vector<QString>& labels, std::function<void(int)> onSelect, Scheduler& scheduler, const std::vector<QString>& icons)
{
    return new MenuView(rowsOf(labels, icons, -1), false, std::move(onSelect), scheduler);
}

void MenuView::layoutLines()
{
    const QFontMetrics rowMetrics(rowFont()), titleMetrics(titleFont());
    int y = padding, row = 0, width = 0;
    const int lead = 6 + (checkSlot_ ? checkColumn + gap : 0) + (hasIcons_ ? iconSide + gap : 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const MenuEntry& entry = entries_[i];
        int height = 0;
        switch (entry.kind) {
        case MenuEntry::Kind::row:
            height = rowMetrics.height() + 8;
            width = std::max(width, lead + rowMetrics.horizontalAdvance(entry.text) + 6);
            break;
        case MenuEntry::Kind::groupTitle:
            height = titleMetrics.height() + (y == padding ? 2 : 0) + 1;
            width = std::max(width, titleMetrics.horizontalAdvance(entry.text) + 16);
            break;
        case MenuEntry::Kind::separator:
            height = 7;
            break;
        }
        lines_.push_back({static_cast<int>(i), entry.kind == MenuEntry::Kind::row ? row++ : -1, QRect(padding, y, 0, height)});
        y += height;
    }
    contentWidth_ = width;
}

QSize MenuView::sizeHint() const
{
    const int height = lines_.empty() ? 2 * padding : lines_.back().rect.bottom() + 1 + padding;
    return {contentWidth_ + 2 * padding, height};
}

QRect MenuView::rowRect(int row) const
{
    for (const Line& line : lines_)
        if (line.row == row) return QRect(padding, line.rect.y(), width() - 2 * padding, line.rect.height());
    return {};
}

int MenuView::rowAt(QPoint at) const
{
    for (const Line& line : lines_)
        if (line.row >= 0 && rowRect(line.row).contains(at)) return line.row;
    return -1;
}

void MenuView::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    flash_.hover(row >= 0 ? std::optional<int>(row) : std::nullopt);
}

void MenuView::leaveEvent(QEvent*) { flash_.hover(std::nullopt); }

void MenuView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const int row = rowAt(event->position().toPoint());
    if (row < 0) return;
    flash_.click(row, [this, row] {
        if (onChoose_) onChoose_(row);
    });
}

void MenuView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    paintMenuSurface(painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Line& line : lines_) {
        const MenuEntry& entry = entries_[static_cast<std::size_t>(line.entry)];
        const QRect full(padding, line.rect.y(), width() - 2 * padding, line.rect.height());
        if (entry.kind == MenuEntry::Kind::separator) {
            painter.fillRect(QRect(full.x(), full.center().y(), full.width(), 1), kitColor(this, theme.separator));
            continue;
        }
        if (entry.kind == MenuEntry::Kind::groupTitle) {
            painter.setFont(titleFont());
            painter.setPen(kitColor(this, theme.secondaryText));
            painter.drawText(full.adjusted(8, 0, -8, -1), Qt::AlignLeft | Qt::AlignBottom, entry.text);
            continue;
        }
        const bool lit = flash_.isHighlighted(line.row);
        if (lit) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kitColor(this, theme.accent));
            painter.drawRoundedRect(QRectF(full), 3, 3);
        }
        const QColor foreground = kitColor(this, lit ? theme.onAccent : theme.primaryText);
        int x = full.x() + 6;
        if (checkSlot_) {
            if (entry.checked) paintCheckmark(painter, QRectF(x, full.y(), checkColumn, full.height()), foreground);
            x += checkColumn + gap;
        }
        if (!entry.icon.isEmpty()) {
            QIcon(entry.icon).paint(&painter, QRect(x, full.center().y() - iconSide / 2, iconSide, iconSide));
            x += iconSide + gap;
        }
        painter.setFont(rowFont());
        painter.setPen(foreground);
        painter.drawText(QRect(x, full.y(), full.right() - x, full.height()), Qt::AlignLeft | Qt::AlignVCenter, entry.text);
    }
}

} // namespace ferno
