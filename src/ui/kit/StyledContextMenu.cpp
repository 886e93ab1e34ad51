/*
 * Builds context menus from plain widgets: a frame with a column of rows that paint themselves,
 * and an event filter that opens a new frame on a right press. A row holds no link to its menu;
 * after its command has run it climbs its parents to the frame and calls dismissMenu(), which runs
 * the closure the frame was given. A command may delete its own row, so the clickable rows check a
 * guarded pointer before they touch themselves again. addStyledMenuRows() fills a frame from a
 * menu model instead of by hand.
 */
#include "ui/kit/StyledContextMenu.h"

#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferno {

StyledMenuFrame::StyledMenuFrame(std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , dismiss_(std::move(dismiss))
{
    auto* column = new QVBoxLayout(this);
    // Only top and bottom have margins: rows span the full width and inset their own content,
    // which lets the hover fill run nearly from side to side.
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    setMinimumWidth(180);
}

// The cast holds because the constructor installs a QVBoxLayout. Adding the row also makes the
// frame its parent, which gives it an owner and lets of() find the frame.
void StyledMenuFrame::addRow(QWidget* row) { static_cast<QVBoxLayout*>(layout())->addWidget(row); }

void StyledMenuFrame::dismissMenu() const
{
    if (dismiss_) dismiss_();
}

const StyledMenuFrame* StyledMenuFrame::of(const QWidget* row)
{
    // The search starts at the parent, so a frame passed in is not its own result. A null row
    // gives null.
    for (const QWidget* w = row ? row->parentWidget() : nullptr; w; w = w->parentWidget())
        if (const auto* frame = qobject_cast<const StyledMenuFrame*>(w)) return frame;
    return nullptr;
}

void StyledMenuFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintMenuSurface(painter, this, 0.96);
}

StyledMenuItem::StyledMenuItem(const QString& title, std::function<void()> action, Options options, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , action_(std::move(action))
    , options_(std::move(options))
{
    setAttribute(Qt::WA_Hover);
}

// Size 12 gives 14 and is raised to 16; size 18 gives 20. The floor keeps titles aligned between
// rows with small icons of different sizes.
int StyledMenuItem::iconColumn() const
{
    return static_cast<int>(std::max(std::ceil(options_.iconSize) + 2, 16.0));
}

QSize StyledMenuItem::sizeHint() const
{
    // Must agree with the offsets in paintEvent(). A title 60 wide with a 12-point icon and a
    // check needs 8 + 22 + 60 + 22 + 8 = 120.
    const QFontMetrics metrics(kitSystemFont(10));
    const int icon = options_.icon.isEmpty() ? 0 : iconColumn() + 6;
    return {8 + icon + metrics.horizontalAdvance(title_) + (options_.isChecked ? 22 : 0) + 8, metrics.height() + 8};
}

QColor StyledMenuItem::foreground() const
{
    const AppTheme theme = kitTheme();
    // The order of these tests matters: a disabled destructive row is dimmed, not red, and a
    // hovered one takes the colour meant for the accent fill behind it.
    if (options_.disabled) return kitColor(this, theme.secondaryText, 0.4);
    if (hovered_) return kitColor(this, theme.onAccent);
    if (options_.isDestructive) return QColor(255, 0, 0);
    return kitColor(this, theme.primaryText);
}

void StyledMenuItem::enterEvent(QEnterEvent*)
{
    // A row that cannot be chosen never lights.
    hovered_ = !options_.disabled;
    update();
}

void StyledMenuItem::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void StyledMenuItem::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that got the press, even when the pointer has left it.
    // The bounds test lets the user back out by dragging off the row before letting go.
    if (options_.disabled || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // The command first; the menu starts to close after it, unless the
    // command took the row away.
    QPointer<StyledMenuItem> self(this);
    if (action_) action_();
    if (!self) return;
    if (const auto* frame = StyledMenuFrame::of(this)) frame->dismissMenu();
}

void StyledMenuItem::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kitColor(this, theme.accent));
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 4, 4);
    }
    int x = 8;
    const QString iconPath = panelIconResourcePath(options_.icon.toStdString());
    if (!options_.icon.isEmpty()) {
        if (!iconPath.isEmpty()) {
            const int side = static_cast<int>(options_.iconSize);
            // Centres the icon in its column: at size 12 in a row 24 high, the box starts at 8 + 2
            // = 10 across and 6 down.
            const QRect box(x + (iconColumn() - side) / 2, (height() - side) / 2, side, side);
            // Saved so that the rotation does not carry over to the title and the check.
            painter.save();
            if (options_.iconRotationDegrees != 0) {
                // Turned about its own centre.
                painter.translate(QRectF(box).center());
                painter.rotate(options_.iconRotationDegrees);
                painter.translate(-QRectF(box).center());
            }
            QIcon(iconPath).paint(&painter, box);
            painter.restore();
        }
        // The column is skipped even if the icon has no resource, matching the width sizeHint()
        // reserves for any icon name.
        x += iconColumn() + 6;
    }
    painter.setFont(kitSystemFont(10));
    painter.setPen(foreground());
    painter.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
    if (options_.isChecked) painter.drawText(QRect(0, 0, width() - 8, height()), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("\u2713"));
}

// Five points put the one-point line at y = 2, with two points free above and below it.
StyledMenuDivider::StyledMenuDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(5); }

void StyledMenuDivider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(QRect(4, 2, width() - 8, 1), kitColor(this, kitTheme().separator));
}

StyledMenuLabel::StyledMenuLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

QSize StyledMenuLabel::sizeHint() const
{
    const QFontMetrics metrics(kitSystemFont(9, QFont::DemiBold));
    // The 16 and 4 are the insets paintEvent() takes off: 8 on each side, 2 above and below.
    return {16 + metrics.horizontalAdvance(text_), metrics.height() + 4};
}

void StyledMenuLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(kitSystemFont(9, QFont::DemiBold));
    painter.setPen(kitColor(this, kitTheme().secondaryText));
    painter.drawText(rect().adjusted(8, 2, -8, -2), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

StyledMenuColorRow::StyledMenuColorRow(std::vector<std::optional<TagColor>> presets, std::optional<TagColor> selected,
    std::function<void(std::optional<TagColor>)> onPick, QWidget* parent)
    : QWidget(parent)
    , presets_(std::move(presets))
    , selected_(selected)
    , onPick_(std::move(onPick))
{
}

bool StyledMenuColorRow::isMarked(std::size_t swatch) const
{
    // An index past the presets counts as unmarked instead of reading outside the vector.
    return swatch < presets_.size() && colorSwatchSelected(selected_, presets_[swatch]);
}

// Swatches are 16 wide with gaps of 4, so they start 20 apart: swatch 2 begins at 8 + 40 = 48.
QRect StyledMenuColorRow::swatchRect(std::size_t swatch) const { return QRect(8 + int(swatch) * 20, 4, 16, 16); }

// The 4 taken off is the gap after the last swatch: three swatches need 16 + 60 - 4 = 72, which is
// where swatch 2 ends, at 64, plus the right inset of 8.
QSize StyledMenuColorRow::sizeHint() const { return {16 + int(presets_.size()) * 20 - 4, 24}; }

void StyledMenuColorRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        const QPointF centre = QRectF(swatchRect(i)).center();
        const QPointF d = event->position() - centre;
        // Centres are 20 apart and the radius is 8, so a point can hit at most one swatch. A click
        // near a corner of the square, 7 across and 7 down from the centre, is about 9.9 away and
        // misses.
        if (std::hypot(d.x(), d.y()) > 8) continue; // the click target is the circle
        // Set before the callback, which may rebuild the menu and delete this row; the loop and
        // the presets must not be touched after that.
        QPointer<StyledMenuColorRow> self(this);
        if (onPick_) onPick_(presets_[i]);
        if (!self) return;
        if (const auto* frame = StyledMenuFrame::of(this)) frame->dismissMenu();
        return;
    }
}

void StyledMenuColorRow::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        const QRectF circle = QRectF(swatchRect(i)).adjusted(1, 1, -1, -1);
        if (const auto& color = presets_[i]) {
            QColor fill;
            // setRgbF() takes components from 0 to 1.
            fill.setRgbF(float((*color)[0]), float((*color)[1]), float((*color)[2]));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(circle);
        } else {
            painter.setPen(QPen(kitColor(this, theme.secondaryText), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle);
            // The slash marks the no-colour swatch. Pulling both ends in by 2.5 leaves them about
            // 6.4 from the centre, just within the circle's radius of 7.
            painter.drawLine(circle.topRight() + QPointF(-2.5, 2.5), circle.bottomLeft() + QPointF(2.5, -2.5));
        }
        painter.setBrush(Qt::NoBrush);
        // Drawn last, over the fill, for every swatch: a thick ring on the chosen one and a faint
        // white outline on the others.
        painter.setPen(isMarked(i) ? QPen(kitColor(this, theme.primaryText), 2) : QPen(QColor(255, 255, 255, 64), 0.5));
        painter.drawEllipse(circle);
    }
}

namespace {

// Opens the menu on a right press over the target; lets everything else by.
class RightClickFilter : public QObject {
public:
    // Being a child of the target, the filter lives as long as the target does, so the plain
    // target pointer holds. The presenter must last as long too.
    RightClickFilter(QWidget* target, DropdownPresenter* presenter, std::function<void(StyledMenuFrame&)> build)
        : QObject(target)
        , target_(target)
        , presenter_(presenter)
        , build_(std::move(build))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != target_ || event->type() != QEvent::MouseButtonPress) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton) return false;
        // A new frame is built for each press, so `build` can reflect the state at that moment.
        // Its rows go in before it is shown, so the presenter receives a filled frame.
        auto* frame = new StyledMenuFrame(presenter_->thenDismiss({}));
        if (build_) build_(*frame);
        presenter_->showAtPointer(mouse->globalPosition().toPoint(), frame, target_);
        // Consumes the right press, so the target itself does not see it.
        return true;
    }

private:
    QWidget* target_;
    DropdownPresenter* presenter_;
    std::function<void(StyledMenuFrame&)> build_;
};

} // namespace

void addStyledMenuRows(StyledMenuFrame& frame, const std::vector<StyledMenuRow>& rows)
{
    for (const StyledMenuRow& row : rows) {
        switch (row.kind) {
        case StyledMenuRow::Kind::caption: frame.addRow(new StyledMenuLabel(QString::fromStdString(row.title))); break;
        case StyledMenuRow::Kind::divider: frame.addRow(new StyledMenuDivider); break;
        case StyledMenuRow::Kind::item: {
            StyledMenuItem::Options options;
            // An unknown icon name is dropped here, because the item would reserve a column for
            // it: the title then starts at 8 instead of 8 + 16 + 6 = 30.
            if (row.icon && !panelIconResourcePath(*row.icon).isEmpty()) options.icon = QString::fromStdString(*row.icon);
            options.iconSize = row.iconSize;
            options.iconRotationDegrees = row.iconRotationDegrees;
            options.isDestructive = row.isDestructive;
            options.disabled = row.disabled;
            options.isChecked = row.isChecked;
            // Title, action and options are copied into the item, so it does not depend on `rows`
            // once built.
            auto* item = new StyledMenuItem(QString::fromStdString(row.title), row.action, options);
            item->setObjectName(QString::fromStdString(row.title));
            if (!row.toolTip.empty()) item->setToolTip(QString::fromStdString(row.toolTip));
            frame.addRow(item);
            break;
        }
        }
    }
}

DropdownPresenter* installStyledContextMenu(QWidget* target, Scheduler& scheduler, std::function<void(StyledMenuFrame&)> build)
{
    auto* presenter = new DropdownPresenter(scheduler, target);
    // installEventFilter() takes no ownership; the filter is kept alive by its parent, the target.
    target->installEventFilter(new RightClickFilter(target, presenter, std::move(build)));
    return presenter;
}

} // namespace ferno
