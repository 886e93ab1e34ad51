/*
 * Draws the inline alert cards and two overlays that react to "panelWarning" notifications. A card
 * rereads its text from the manager when the manager signals a change, and its buttons only call
 * the manager, so whether the card shows depends on that text alone. Each overlay passes the
 * notification's payload to a state object, which decides how long the warning lasts, and repaints
 * when the state's flag changes. Their paint code asks that state first and draws nothing while it
 * is off.
 */
#include "ui/kit/InlineAlerts.h"

#include "base/NotificationCenter.h"
#include "kit/MenuModels.h"
#include "kit/WarningSignals.h"
#include "ui/kit/KitStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>

namespace ferno {

QColor warningOrange() { return QColor(255, 149, 0); }

void setTooltipIfChanged(QWidget* widget, const QString& text)
{
    if (widget->toolTip() != text) widget->setToolTip(text);
}

QString plainToolTip(const QString& text)
{
    // Tool tips render anything that looks like markup as rich text.
    if (text.isEmpty()) return text;
    // The conversion escapes markup and lets a long text wrap. It also puts the result in a
    // paragraph, so an empty text must return earlier or it would become a non-empty, blank tool
    // tip.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

namespace {

// Makes a flat button, filled with the accent colour or with a faint tint of the text colour.
// HexArgb carries the tint's 0.12 opacity into the style sheet.
QPushButton* chip(const QString& text, bool accent, QWidget* parent)
{
    const AppTheme theme = kitTheme();
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(kitSystemFont(9, QFont::DemiBold));
    const QColor fill = accent ? kitColor(parent, theme.accent) : kitColor(parent, theme.primaryText, 0.12);
    const QColor ink = kitColor(parent, accent ? theme.onAccent : theme.primaryText);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; border: none; border-radius: 4px; background: %1; color: %2; }")
                              .arg(fill.name(QColor::HexArgb), ink.name(QColor::HexArgb)));
    return button;
}

} // namespace

// The manager is held by reference and used by the clicks and by refresh, so it must outlive the
// card. decline_ is created for a confirmation and stays null for a message.
InlineAlertCard::InlineAlertCard(InlineModalManager& manager, Kind kind, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , kind_(kind)
    , text_(new QLabel(this))
    , accept_(chip(kind == Kind::message ? QStringLiteral("OK") : QStringLiteral("Yes"), true, this))
{
    auto* row = new QHBoxLayout(this);
    // 10 for the inset, 16 for the icon and 8 for the gap make 34. paintEvent centres the mark at
    // 10 + 8 = 18, the middle of that icon space.
    row->setContentsMargins(10 + 16 + 8, 6, 10, 6); // the icon is painted in the left margin
    row->setSpacing(8);
    text_->setTextFormat(Qt::PlainText);
    text_->installEventFilter(this);
    text_->setFont(kitSystemFont(9, QFont::Medium));
    row->addWidget(text_, 1);
    row->addWidget(accept_);
    if (kind == Kind::confirmation) {
        decline_ = chip(QStringLiteral("No"), false, this);
        row->addWidget(decline_);
        connect(accept_, &QPushButton::clicked, this, [this] { manager_.confirm(); });
        connect(decline_, &QPushButton::clicked, this, [this] { manager_.decline(); });
    } else {
        connect(accept_, &QPushButton::clicked, this, [this] { manager_.acknowledge(); });
    }
    setMaximumWidth(340);
    connection_ = ScopedConnection(manager_.changed, manager_.changed.connect([this] { refresh(); }));
    // The connection reports later changes; this call picks up a text that was set before the card
    // existed.
    refresh();
}

// When the text goes away the card hides but keeps its last words, which are replaced when the
// next text arrives.
void InlineAlertCard::refresh()
{
    const auto& text = kind_ == Kind::message ? manager_.message() : manager_.confirmMessage();
    setVisible(text.has_value());
    if (text) {
        fullText_ = QString::fromStdString(*text);
        setTooltipIfChanged(text_, plainToolTip(fullText_));
        elide();
    }
}

void InlineAlertCard::elide()
{
    // The floor of 120 keeps a label that has not been laid out yet, or is very narrow, from being
    // reduced to a bare ellipsis, which would also shrink its size hint.
    text_->setText(QFontMetrics(text_->font()).elidedText(fullText_, Qt::ElideRight, std::max(text_->width(), 120)));
}

bool InlineAlertCard::eventFilter(QObject* watched, QEvent* event)
{
    // The label's width decides how much of the text fits.
    if (watched == text_ && event->type() == QEvent::Resize) elide();
    // The resize is only observed here; the label must still receive it.
    return QWidget::eventFilter(watched, event);
}

void InlineAlertCard::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kitColor(this, theme.elevatedSurface));
    painter.setPen(QPen(kitColor(this, theme.border), 1));
    painter.drawRoundedRect(card, 8, 8);
    // The warning mark: a circle (message) or a triangle (question) in orange.
    painter.setPen(Qt::NoPen);
    painter.setBrush(warningOrange());
    // Centre of the mark, at half the card's height so it stays beside the text.
    const QPointF c(10 + 8, height() / 2.0);
    if (kind_ == Kind::message) {
        painter.drawEllipse(c, 7, 7);
    } else {
        const QPointF triangle[] = {c + QPointF(0, -7), c + QPointF(7.5, 6), c + QPointF(-7.5, 6)};
        painter.drawPolygon(triangle, 3);
    }
    // The exclamation mark: a stroke from 3.5 above the centre to 1 below it, then a dot at 3.5
    // below, which the round cap makes round.
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(c + QPointF(0, -3.5), c + QPointF(0, 1));
    painter.drawPoint(c + QPointF(0, 3.5));
}

// The parent must not be null. Its size is taken at once because the filter sees later resizes
// only. raise() puts the overlay above the children that exist now; ones added afterwards stack
// above it.
ParentOverlay::ParentOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    raise();
}

bool ParentOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Members are destroyed in reverse order, so the observation goes before the highlight its
// callback uses. Keep it declared last.
struct PanelWarningHighlight::State {
    State(Scheduler& scheduler, std::string title) : highlight(scheduler, std::move(title)) {}
    PanelWarningHighlightState highlight;
    ScopedConnection observation;
};

PanelWarningHighlight::PanelWarningHighlight(
    const QString& panelTitle, QWidget* panel, NotificationCenter& center, Scheduler& scheduler)
    : ParentOverlay(panel)
    , state_(std::make_unique<State>(scheduler, panelTitle.toStdString()))
{
    state_->highlight.flag().onChange = [this] { update(); };
    // A value object travels in the user info under "object": here the
    // title (a std::string) of the panel that refused the input.
    state_->observation = center.observe("panelWarning", [this](const Notification& n) {
        state_->highlight.warning(n.info<std::string>("object"));
    });
}

PanelWarningHighlight::~PanelWarningHighlight() = default;

bool PanelWarningHighlight::isHighlighted() const { return state_->highlight.isHighlighted(); }

void PanelWarningHighlight::paintEvent(QPaintEvent*)
{
    if (!isHighlighted()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(warningOrange(), 2));
    // Half of the 2-pixel pen falls outside the rectangle, so an inset of 1 keeps the outline
    // whole inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

// The observation is last here too, so it is destroyed before the pulse.
struct BottomWarningPulse::State {
    explicit State(Scheduler& scheduler) : pulse(scheduler) {}
    WarningPulseState pulse;
    ScopedConnection observation;
};

BottomWarningPulse::BottomWarningPulse(QWidget* area, NotificationCenter& center, Scheduler& scheduler)
    : ParentOverlay(area)
    , state_(std::make_unique<State>(scheduler))
{
    state_->pulse.flag().onChange = [this] { update(); };
    state_->observation = center.observe("panelWarning", [this](const Notification& n) {
        state_->pulse.warning(n.info<std::string>("message"));
        // The message is separate from the flag, so a new text that arrives while the band is
        // showing needs its own repaint.
        update();
    });
}

BottomWarningPulse::~BottomWarningPulse() = default;

bool BottomWarningPulse::isShowing() const { return state_->pulse.isShowing(); }

QString BottomWarningPulse::message() const { return QString::fromStdString(state_->pulse.message()); }

void BottomWarningPulse::paintEvent(QPaintEvent*)
{
    if (!isShowing()) return;
    QPainter painter(this);
    const QRect glow(0, height() - 30, width(), 30);
    QLinearGradient gradient(glow.bottomLeft(), glow.topLeft());
    QColor orange = warningOrange();
    orange.setAlphaF(0.25f);
    gradient.setColorAt(0, orange);
    // The same orange at zero alpha, so the glow fades without shifting to another hue.
    orange.setAlphaF(0);
    gradient.setColorAt(1, orange);
    painter.fillRect(glow, gradient);
    painter.setFont(kitSystemFont(11, QFont::DemiBold));
    painter.setPen(warningOrange());
    // The text sits 6 above the glow: in an area 200 high the glow starts at 170 and the text's
    // box ends at 164.
    painter.drawText(QRect(0, 0, width(), height() - 30 - 6), Qt::AlignHCenter | Qt::AlignBottom, message());
}

} // namespace ferno
