#include "ui/kit/ModalCard.h"

#include "ui/kit/KeyboardOwner.h"
#include "ui/kit/KitStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

namespace {

// The card paints its own rounded body; its rows lie on it.
class CardSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintModalCard(painter, this, QRectF(rect()));
    }
};

class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kitColor(this, kitTheme().separator)); }
};

bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

bool commitFocusedLineEdit(QWidget* area)
{
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!area || !field || !area->isAncestorOf(field)) return false;
    // As the field's own Return: a text its validator refuses is not taken.
    if (field->hasAcceptableInput()) emit field->returnPressed();
    return true;
}

ModalCloseButton::ModalCloseButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(18, 18);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void ModalCloseButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(this, theme.controlFill));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    paintBevelStroke(painter, this, QRectF(rect()), 4, false);
    paintCloseGlyph(painter, QRectF(rect()), kitColor(this, theme.secondaryText));
}

ModalCardHeader::ModalCardHeader(const QPixmap& icon, const QString& title, QWidget* parent)
    : QWidget(parent)
    , close_(new ModalCloseButton(this))
{
    const AppTheme theme = kitTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(7);
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setPixmap(icon);
        row->addWidget(iconLabel);
    }
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(kitSystemFont(11, QFont::DemiBold));
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, kitColor(this, theme.primaryText));
    titleLabel->setPalette(palette);
    row->addWidget(titleLabel);
    row->addStretch(1);
    row->addWidget(close_);
}

// Measured on the screen: the header moves with the card under the pointer.
void ModalCardHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) drag_.press(event->globalPosition().x(), event->globalPosition().y());
}

void ModalCardHeader::mouseMoveEvent(QMouseEvent* event)
{
    if (const auto t = drag_.move(event->globalPosition().x(), event->globalPosition().y()))
        emit dragChanged(QPointF(t->x, t->y));
}

void ModalCardHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (const auto t = drag_.release(event->globalPosition().x(), event->globalPosition().y()))
        emit dragEnded(QPointF(t->x, t->y));
}

namespace {

bool holdsNestedList(QWidget* card)
{
    for (auto* area : card->findChildren<QAbstractScrollArea*>())
        for (QWidget* w = area->parentWidget(); w && w != card; w = w->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(w)) return true;
    return false;
}

} // namespace

ModalCardOverlay::ModalCardOverlay(QWidget* host, Scheduler& scheduler, ThemeColor AppTheme::*backdrop)
    : QWidget(host ? host->window() : nullptr)
    , scheduler_(scheduler)
    , host_(host ? host->window() : nullptr)
    , backdrop_(backdrop)
    , card_(new CardSurface(this))
    , entrance_(scheduler)
{
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    auto* effect = new QGraphicsOpacityEffect(card_);
    effect->setOpacity(0);
    card_->setGraphicsEffect(effect);
    card_->installEventFilter(this);
    if (host_) host_->installEventFilter(this);
    hide();
}

ModalCardOverlay::~ModalCardOverlay()
{
    if (filtering_) qApp->removeEventFilter(this);
    if (host_) host_->removeEventFilter(this);
}

QVBoxLayout* ModalCardOverlay::buildCard(const QPixmap& icon, const QString& title)
{
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ModalCardHeader(icon, title, card_);
    column->addWidget(header_);
    column->addWidget(new Rule(card_));
    connect(header_->closeButton(), &QAbstractButton::clicked, this, [this] { cancelRequested(); });
    connect(header_, &ModalCardHeader::dragChanged, this, [this](QPointF translation) {
        draggingCard_ = true;
        dragOffset_ = dragStartOffset_ + translation;
        relayout();
        update();
    });
    connect(header_, &ModalCardHeader::dragEnded, this, [this](QPointF translation) {
        dragOffset_ = dragStartOffset_ + translation;
        dragStartOffset_ = dragOffset_;
        draggingCard_ = false;
        relayout();
        update();
    });
    return column;
}

QWidget* makeModalRule(QWidget* parent) { return new Rule(parent); }

void ModalCardOverlay::present()
{
    followHost();
    // The card holds the keyboard until it hides, then gives it back.
    keyboardOwner::claim(this);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    // The card grows into place while fading in; here it fades (a widget
    // tree cannot be scaled), eased like the settling of a spring.
    auto* effect = static_cast<QGraphicsOpacityEffect*>(card_->graphicsEffect());
    // A card holding a scrolling list inside its scrolling body shows at
    // once: drawn through the fading effect, such a list over the OpenGL
    // canvas let the canvas show through it.
    const bool fades = !holdsNestedList(card_);
    entrance_.start(0, 1, 0.22, TweenCurve::easeOut, [this, effect, fades](double value) {
        cardOpacity_ = value;
        effect->setOpacity(value);
        effect->setEnabled(fades && value < 1);
        update();
        // Faded in, every part is drawn once more at full strength: a part
        // last drawn early in the fade (a one-pixel rule in a scrolling
        // body) otherwise stayed pale on screen.
        if (value >= 1 && fades)
            for (QWidget* part : card_->findChildren<QWidget*>()) part->update();
    });
}

void ModalCardOverlay::followHost()
{
    if (host_) setGeometry(host_->rect());
}

void ModalCardOverlay::relayout()
{
    int cardHeight = card_->layout() ? card_->layout()->totalHeightForWidth(cardWidth_) : -1;
    if (cardHeight < 0) cardHeight = card_->sizeHint().height();
    if (idealCardHeight_) cardHeight = *idealCardHeight_;
    cardHeight = std::min(cardHeight, maxCardHeight_);
    const QPointF centre = QPointF(width(), height()) / 2 + dragOffset_;
    const QRect placed
        = QRectF(centre.x() - cardWidth_ / 2.0, centre.y() - cardHeight / 2.0, cardWidth_, cardHeight).toRect();
    if (placed == card_->geometry()) return;
    card_->setGeometry(placed);
    // The shadow around the card is the overlay's: a card that grows or
    // shrinks with its options needs it drawn anew.
    update();
}

void ModalCardOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    areaResized();
    relayout();
}

bool ModalCardOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize) {
        followHost();
    } else if (watched == card_ && event->type() == QEvent::LayoutRequest) {
        relayout();
    } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Escape belongs to the card wherever the keyboard focus is.
            event->accept();
            const bool control = key->modifiers().testFlag(Qt::ControlModifier);
            if (event->type() == QEvent::KeyPress && (control || !escapeNeedsControl_)) cancelRequested();
            return true;
        }
        auto* target = qobject_cast<QWidget*>(watched);
        // A field that submits itself on Return (a property set by its body)
        // keeps the key; elsewhere Return belongs to the card.
        // (The key reaches the field's parents too once the field has used it.)
        auto submits = [](const QWidget* w) { return w && w->property(returnSubmitsFieldProperty).toBool(); };
        const bool submitsItself = submits(target) || submits(QApplication::focusWidget());
        if (isReturn(key->key()) && key->modifiers() == Qt::NoModifier && target && target->window() == window()
            && !submitsItself) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                // What was typed last counts: the field takes it before the card confirms.
                const QPointer<ModalCardOverlay> alive(this);
                commitFocusedLineEdit(card_);
                if (alive && isVisible()) returnPressed();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ModalCardOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme theme = kitTheme();
    painter.fillRect(rect(), kitColor(this, theme.*backdrop_, 0.68));
    paintSoftShadow(painter, QRectF(card_->geometry()), 10, draggingCard_ ? 16 : 34,
        (draggingCard_ ? 0.18 : 0.45) * cardOpacity_);
}

void ModalCardOverlay::mousePressEvent(QMouseEvent* event)
{
    // Clicks on the card never reach here; a click on the dimmed window
    // cancels and goes no further.
    if (!card_->geometry().contains(event->position().toPoint())) cancelRequested();
    event->accept();
}

} // namespace ferno
