/*
 * Three widgets that paint themselves in theme colours: a tab, a search field and a button with an
 * icon and a caption. The tab and the button emit clicked() when the left button is released
 * inside them. The search field keeps the typed text apart from the searched text and passes one
 * to the other on each edit or on Return, depending on its mode. Sizes, layout margins and
 * painting use the same fixed offsets, so a change to one has to be carried to the others.
 */
#include "ui/kit/BrowserChrome.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

namespace ferno {

// Outlines a tab whose feet curve outwards by r on both sides of its body. With w = 100 and r = 4
// the path runs from -4 to 104 at the bottom, so the caller must leave that room. The top corners
// are rounded inwards, and closing the path draws the bottom edge.
QPainterPath browserTabShape(double w, double h, double r)
{
    QPainterPath path;
    path.moveTo(-r, h);
    path.cubicTo(-r, h - 0.2 * r, 0, h, 0, h - r);
    path.lineTo(0, r);
    path.cubicTo(0, 0, 0, 0, r, 0);
    path.lineTo(w - r, 0);
    path.cubicTo(w, 0, w, 0, w, r);
    path.lineTo(w, h - r);
    path.cubicTo(w, h, w + r, h - 0.2 * r, w + r, h);
    path.closeSubpath();
    return path;
}

namespace {
QFont tabFont(bool active)
{
    return kitSystemFont(10, active ? QFont::DemiBold : QFont::Normal);
}
// Room for one foot of the tab; it has to match the radius given to browserTabShape() in
// paintEvent(), or the feet are cut off or stand away from the edge.
constexpr int flare = 4;
} // namespace

BrowserTab::BrowserTab(const QString& title, bool active, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , active_(active)
{
    setAttribute(Qt::WA_Hover);
}

void BrowserTab::setActive(bool active)
{
    active_ = active;
    // The active font is bolder, so the same title needs another width and the layout must ask
    // again.
    updateGeometry();
    update();
}

QSize BrowserTab::sizeHint() const
{
    const QFontMetrics metrics(tabFont(active_));
    // A title 50 wide gives 50 + 24 + 8 = 82. Less the two feet, 74 is left for the body, so the
    // centred title has 12 on either side.
    return {metrics.horizontalAdvance(title_) + 24 + 2 * flare, metrics.height() + 12};
}

void BrowserTab::enterEvent(QEnterEvent*)
{
    hovering_ = true;
    update();
}

void BrowserTab::leaveEvent(QEvent*)
{
    hovering_ = false;
    update();
}

void BrowserTab::mouseReleaseEvent(QMouseEvent* event)
{
    // Moving off the tab before letting go gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void BrowserTab::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shifts the origin so that the left foot, drawn at -4, begins at the widget's edge.
    painter.translate(flare, 0);
    const QPainterPath shape = browserTabShape(width() - 2 * flare, height(), 4);
    // Active wins over hover; a tab that is neither shows only its title.
    if (active_)
        painter.fillPath(shape, kitColor(this, theme.tabActiveFill));
    else if (hovering_)
        painter.fillPath(shape, kitColor(this, theme.tabHoverFill));
    if (active_) painter.strokePath(shape, QPen(kitColor(this, theme.border), 0.5));
    painter.setFont(tabFont(active_));
    painter.setPen(kitColor(this, active_ ? theme.tabActiveText : theme.tabInactiveText));
    painter.drawText(QRect(0, 0, width() - 2 * flare, height()), Qt::AlignCenter, title_);
}

BrowserSearchField::BrowserSearchField(const QString& placeholder, bool liveSearch, QWidget* parent)
    : QWidget(parent)
    , live_(liveSearch)
    , edit_(new QLineEdit(this))
    , clear_(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    // Matches the box drawn in paintEvent(): 12 outside it, 8 inside and 16 for the glass put the
    // text at 36. The top, right and bottom margins likewise add inner padding to the box's
    // insets.
    row->setContentsMargins(12 + 8 + 16, 10 + 6, 12 + 8, 8 + 6); // room for the glass on the left
    row->setSpacing(6);
    edit_->setFrame(false);
    edit_->setPlaceholderText(placeholder);
    QPalette palette = edit_->palette();
    // The edit would otherwise cover the painted box with its own background.
    palette.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(palette);
    row->addWidget(edit_, 1);
    clear_->setAutoRaise(true);
    clear_->setText(QStringLiteral("\u2715"));
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->hide();
    row->addWidget(clear_);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        if (live_) setSearchText(text);
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (!live_) setSearchText(edit_->text());
    });
    connect(clear_, &QToolButton::clicked, this, &BrowserSearchField::clearField);
}

void BrowserSearchField::setSearchText(const QString& text)
{
    // Pressing Return twice on the same text announces it once.
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged(text);
}

void BrowserSearchField::clearField()
{
    // Emptying the edit fires textChanged, which hides the clear button and, with live search,
    // empties the search as well.
    edit_->clear();
}

bool BrowserSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        clearField();
        edit_->clearFocus();
        // Escape stops here, so a surrounding dialog does not close on it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BrowserSearchField::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In a widget of 200 x 50 the box runs from (12, 10) to (188, 42).
    const QRectF box = QRectF(rect()).adjusted(12, 10, -12, -8);
    painter.setBrush(kitColor(this, theme.controlFill));
    painter.setPen(QPen(kitColor(this, theme.border), 1));
    // The half-point inset centres the 1-wide outline inside the box instead of across its edge.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    // The magnifying glass.
    painter.setPen(QPen(kitColor(this, theme.secondaryText), 1.3));
    painter.setBrush(Qt::NoBrush);
    // The centre lies 13 from the box's left, at 25. The handle ends at 30, short of the text at
    // 36.
    const QPointF c(box.left() + 8 + 5, box.center().y() - 1);
    painter.drawEllipse(c, 3.5, 3.5);
    painter.drawLine(c + QPointF(2.6, 2.6), c + QPointF(5, 5));
}

BrowserFooterButton::BrowserFooterButton(
    const QString& icon, const QString& label, const QString& helpText, QWidget* parent)
    : QWidget(parent)
    , icon_(icon)
    , label_(label)
{
    setToolTip(helpText.isEmpty() ? label : helpText);
    setCursor(Qt::PointingHandCursor);
    // The footer row gives each button its whole caption.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

QString BrowserFooterButton::shownLabel() const
{
    // Squeezed after all, the caption is elided; the tooltip says it in full.
    return QFontMetrics(kitSystemFont(10, QFont::Medium)).elidedText(label_, Qt::ElideRight, std::max(width() - 18, 0));
}

QSize BrowserFooterButton::sizeHint() const
{
    const QFontMetrics metrics(kitSystemFont(10, QFont::Medium));
    // A caption 40 wide gives 60, which leaves 42 for the text after the icon and gap, so it is
    // not elided at this size.
    return {14 + 4 + metrics.horizontalAdvance(label_) + 2, metrics.height() + 4};
}

void BrowserFooterButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// An invalid colour returns the button to its untinted look. The new caption may need another
// width, hence updateGeometry() besides the repaint.
void BrowserFooterButton::setFace(const QString& icon, const QString& label, const QColor& color)
{
    icon_ = icon;
    label_ = label;
    color_ = color;
    updateGeometry();
    update();
}

void BrowserFooterButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect iconBox(0, (height() - 14) / 2, 14, 14);
    // A valid colour tints the icon and the caption alike. Without one the icon is painted as its
    // resource has it, and the caption takes the primary text colour.
    if (color_.isValid()) {
        paintTintedIcon(painter, icon_.toStdString(), iconBox, color_);
    } else {
        const QString path = panelIconResourcePath(icon_.toStdString());
        // An icon with no resource path is left out; the caption keeps its place at 18.
        if (!path.isEmpty()) QIcon(path).paint(&painter, iconBox);
    }
    painter.setFont(kitSystemFont(10, QFont::Medium));
    painter.setPen(color_.isValid() ? color_ : kitColor(this, kitTheme().primaryText));
    painter.drawText(rect().adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shownLabel());
}

} // namespace ferno
