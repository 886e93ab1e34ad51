/*
 * Paints the closed box of a dropdown, measures it from its texts, and on a left click opens a
 * flat or grouped menu through the presenter. One index, displayed_, drives the painting, the size
 * hints and the choice marked in the menu; an index outside the options switches both text and
 * icon to the unlisted pair. The menu hangs from the view that the source view reader stored in
 * anchor_. A choice in the menu updates the box first, then emits selectionChosen, and only then
 * runs the presenter's dismissal.
 */
#include "ui/kit/StyledDropdown.h"

#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/MenuViews.h"
#include "ui/kit/SourceViewReader.h"

#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ferno {

namespace {
// Painting and both size hints use this one font; measuring with another would cut the text or
// leave a gap.
QFont controlFont()
{
    return kitSystemFont(10);
}
constexpr int chevronWidth = 8;
constexpr int iconSide = 12;
} // namespace

StyledDropdown::StyledDropdown(
    std::vector<QString> options, int selection, Scheduler& scheduler, QString minWidthAnchor, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , displayed_(selection)
    , minWidthAnchor_(std::move(minWidthAnchor))
    , scheduler_(scheduler)
    , presenter_(new DropdownPresenter(scheduler, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    reader_ = new SourceViewReader(this, scheduler, [this](QWidget* view) { anchor_.store(view); });
}

// Emits no selectionChosen, so an owner may call it from its handler of that signal without a
// loop.
void StyledDropdown::setSelection(int selection)
{
    displayed_ = selection;
    updateGeometry();
    update();
    reader_->refresh();
}

void StyledDropdown::setIcons(std::vector<QString> icons)
{
    icons_ = std::move(icons);
    updateGeometry();
    update();
}

void StyledDropdown::setUnlistedChoice(QString text, QString icon)
{
    unlistedText_ = std::move(text);
    unlistedIcon_ = std::move(icon);
    updateGeometry();
    update();
}

void StyledDropdown::setGroups(std::vector<std::pair<QString, int>> groups)
{
    // Read only when toggle() builds the next menu, so neither a repaint nor a new size is due.
    groups_ = std::move(groups);
}

QString StyledDropdown::displayedText() const
{
    // Every index out of range shows the unlisted text, not just -1: with three options, 3 does
    // too.
    return displayed_ >= 0 && displayed_ < int(options_.size()) ? options_[std::size_t(displayed_)] : unlistedText_;
}

QString StyledDropdown::displayedIcon() const
{
    // The icon list may be shorter than the options: with four options and two icons, option 3
    // shows none. It does not borrow the unlisted icon, which belongs to unlistedText_.
    if (displayed_ >= 0 && displayed_ < int(options_.size()))
        return std::size_t(displayed_) < icons_.size() ? icons_[std::size_t(displayed_)] : QString();
    return unlistedIcon_;
}

void StyledDropdown::fitWidestChoice()
{
    const QFont font = controlFont();
    for (const QString& option : options_)
        if (kitTextWidth(font, option) > kitTextWidth(font, minWidthAnchor_)) minWidthAnchor_ = option;
    updateGeometry();
}

QSize StyledDropdown::sizeHint() const
{
    const QFont font = controlFont();
    const int icon = displayedIcon().isEmpty() ? 0 : iconSide + 4;
    // The anchor is a floor for the label. A text 50 wide with an icon (12 + 4) needs 66; an
    // anchor of 80 wins, and the box is 6 + 80 + 3 + 8 + 6 = 103 wide.
    const int label = std::max(kitTextWidth(font, displayedText()) + icon, kitTextWidth(font, minWidthAnchor_));
    return {6 + label + 3 + chevronWidth + 6, QFontMetrics(font).height() + 6};
}

QSize StyledDropdown::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    const QFont font = controlFont();
    const int icon = displayedIcon().isEmpty() ? 0 : iconSide + 4;
    const int label = kitTextWidth(font, displayedText().left(3) + QChar(0x2026)) + icon;
    // Capped at the whole size, since a short choice such as "Off" is narrower than its own
    // letters with "…" added.
    return {std::min(whole.width(), 6 + label + 3 + chevronWidth + 6), whole.height()};
}

void StyledDropdown::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void StyledDropdown::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the box does nothing, so dragging off cancels the click.
    if (pressed_ && rect().contains(event->position().toPoint())) toggle();
    pressed_ = false;
}

void StyledDropdown::toggle()
{
    if (presenter_->isOpen()) {
        presenter_->dismiss();
        return;
    }
    // Until the reader has reported where the control stands, there is
    // nothing to open under.
    if (!anchor_.view() || !presenter_->mayOpen()) return;
    std::vector<QString> labels = options_;
    auto chosen = [this](int option) {
        displayed_ = option;
        updateGeometry();
        update();
        emit selectionChosen(option);
    };
    // The choice is stored and announced before choose() runs, so a handler of selectionChosen
    // already reads the new selection().
    auto onChange = [choose = presenter_->thenDismiss({}), chosen](int option) {
        chosen(option);
        choose();
    };
    MenuView* menu = nullptr;
    if (groups_.empty()) {
        menu = MenuView::valueMenu(labels, displayed_, onChange, scheduler_, icons_);
    } else {
        std::vector<std::pair<QString, std::vector<QString>>> groups;
        std::size_t next = 0;
        // Deals the options out in order, `next` running on from group to group. Counts of 2 and 3
        // over four options give rows 0-1 and 2-3. Options beyond the sum of the counts enter no
        // group, so the counts have to cover the list.
        for (const auto& [title, count] : groups_) {
            std::vector<QString> rows;
            for (int i = 0; i < count && next < labels.size(); ++i) rows.push_back(labels[next++]);
            groups.emplace_back(title, std::move(rows));
        }
        menu = MenuView::groupedMenu(groups, displayed_, onChange, scheduler_);
    }
    presenter_->show(anchor_.view(), menu);
}

void StyledDropdown::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kitColor(this, theme.controlFill));
    painter.setPen(QPen(kitColor(this, theme.border), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setFont(controlFont());
    painter.setPen(kitColor(this, isEnabled() ? theme.primaryText : theme.secondaryText));
    int x = 6;
    if (const QString icon = displayedIcon(); !icon.isEmpty()) {
        QIcon(icon).paint(&painter, QRect(x, (height() - iconSide) / 2, iconSide, iconSide));
        x += iconSide + 4;
    }
    // A choice too long for the box ends in "…"; the tooltip holds it whole.
    const QRect textArea = rect().adjusted(x, 0, -(6 + 3 + chevronWidth), 0);
    const QString full = displayedText();
    const QString shown = kitElidedText(painter.font(), full, textArea.width());
    // Replaces only an empty tooltip or the one set here before; a tooltip from the owner differs
    // from elidedTip_ and stays.
    if (toolTip().isEmpty() || toolTip() == elidedTip_) {
        elidedTip_ = shown == full ? QString() : full;
        setToolTip(elidedTip_);
    }
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, shown);
    // The up-and-down chevron.
    painter.setPen(QPen(kitColor(this, theme.secondaryText), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // In a box 100 wide and 20 high the centre is (90, 10), with the tips at y 5.5 and 14.5.
    const QPointF c(width() - 6 - chevronWidth / 2.0, height() / 2.0);
    const QPointF up[] = {c + QPointF(-3, -1.5), c + QPointF(0, -4.5), c + QPointF(3, -1.5)};
    const QPointF down[] = {c + QPointF(-3, 1.5), c + QPointF(0, 4.5), c + QPointF(3, 1.5)};
    painter.drawPolyline(up, 3);
    painter.drawPolyline(down, 3);
}

} // namespace ferno
