/*
 * Passes typing, Return and sideways drags on one small box to a TunedIntModel and shows the text
 * the model holds. The line edit, the optional unit label and the box itself share one event
 * filter, so a press on any of them can become a drag. The model keeps a focus flag of its own,
 * set from the line edit's focus, and that flag decides whether a change made elsewhere may
 * replace the text shown.
 */
#include "ui/settings/TextTunedIntField.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

TextTunedIntField::TextTunedIntField(std::int64_t lower, std::int64_t upper, QString suffix, std::int64_t step,
    TunedIntModel::Binding value, QWidget* parent)
    : QWidget(parent), model_(lower, upper, step, std::move(value))
{
    setObjectName(QStringLiteral("textTunedIntField"));
    setFixedHeight(24);
    setCursor(Qt::SizeHorCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The left gap, the number and the gap after it add up to 54 either way: 7 + 44 + 3 with a
    // unit, 7 + 40 + 7 without. Change the spacings below together with this width.
    edit_->setFixedWidth(54 - 7 - (suffix.isEmpty() ? 7 : 3));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Plain style: no frame or background of its own.
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    row->addSpacing(7);
    row->addWidget(edit_);
    row->addSpacing(suffix.isEmpty() ? 7 : 3);
    if (!suffix.isEmpty()) {
        suffix_ = new QLabel(suffix, this);
        suffix_->setTextFormat(Qt::PlainText);
        row->addWidget(suffix_);
        row->addSpacing(7);
    }
    ThemeService::follow(this, [this] {
        const AppTheme theme = kitTheme();
        edit_->setFont(kitFont(theme.valueFont));
        QPalette pal = edit_->palette();
        pal.setColor(QPalette::Text, kitColor(edit_, theme.primaryText));
        edit_->setPalette(pal);
        if (suffix_) {
            suffix_->setFont(kitFont(theme.valueFont));
            QPalette sp = suffix_->palette();
            sp.setColor(QPalette::WindowText, kitColor(suffix_, theme.secondaryText));
            suffix_->setPalette(sp);
        }
    });
    edit_->installEventFilter(this);
    installEventFilter(this);
    if (suffix_) suffix_->installEventFilter(this);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (syncing_) return;
        model_.setFocused(edit_->hasFocus());
        model_.setText(text.toStdString());
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        // The model confirms first, so the text shown is its result. Clearing the focus then
        // reaches the model through the FocusOut case of eventFilter.
        model_.returnPressed();
        showModelText();
        edit_->clearFocus();
    });
    model_.appear();
    showModelText();
}

QString TextTunedIntField::text() const
{
    return edit_->text();
}

void TextTunedIntField::valueChangedOutside()
{
    // While the box is typed in, the model still hears of the change but the text stays, so a
    // half-typed number is not replaced.
    model_.setFocused(edit_->hasFocus());
    model_.valueChangedOutside();
    if (!model_.isFocused()) showModelText();
}

QSize TextTunedIntField::sizeHint() const
{
    return {QWidget::sizeHint().width(), 24};
}

void TextTunedIntField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!edit_->hasFocus()) {
        model_.appear();
        showModelText();
    }
}

void TextTunedIntField::showModelText()
{
    const QString wanted = QString::fromStdString(model_.text());
    // setText moves the cursor to the end and drops the selection, so equal text is left
    // untouched.
    if (edit_->text() == wanted) return;
    syncing_ = true;
    edit_->setText(wanted);
    syncing_ = false;
}

void TextTunedIntField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = kitTheme();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, theme.controlCornerRadius, theme.controlCornerRadius);
    painter.fillPath(shape, kitColor(this, theme.controlFill));
    paintBevelStroke(painter, this, box, theme.controlCornerRadius, edit_->hasFocus());
}

bool TextTunedIntField::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Only the line edit's focus counts; the repaint is needed because paintEvent draws the
        // border according to it.
        if (watched == edit_) {
            model_.setFocused(event->type() == QEvent::FocusIn);
            update();
        }
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) pressed(mouse->globalPosition());
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (pressAt_ && (mouse->buttons() & Qt::LeftButton)) {
            moved(mouse->globalPosition());
            if (dragging_) return true; // no text selection while dragging
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (pressAt_) {
            // Read before released() clears the flag. The release after a drag is swallowed, that
            // of a plain click goes on to the widget.
            const bool wasDragging = dragging_;
            released();
            if (wasDragging) return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TextTunedIntField::pressed(const QPointF& global)
{
    pressAt_ = global;
    dragging_ = false;
}

void TextTunedIntField::moved(const QPointF& global)
{
    // Measured from the press point, not the last move, and in global coordinates because the
    // events come from different widgets. Vertical movement can start a drag but does not change
    // the value: (0, 2) gives 4 and starts one with dx 0, while (0.6, 0.6) gives 0.72 and stays a
    // click.
    const double dx = global.x() - pressAt_->x();
    const double dy = global.y() - pressAt_->y();
    // A drag starts after 1 point of movement.
    if (!dragging_ && dx * dx + dy * dy < 1.0) return;
    dragging_ = true;
    model_.dragChanged(dx);
    showModelText();
}

void TextTunedIntField::released()
{
    pressAt_.reset();
    if (dragging_) model_.dragEnded();
    dragging_ = false;
}

} // namespace ferno
