/*
 * Ties a draggable caption, a line edit and an optional suffix label to one numeric model, which
 * writes through the caller's get and set functions. A drag, Return, Escape or loss of focus goes
 * to the model first, and the box is then rewritten from the model's own text; typing feeds the
 * model but leaves the box alone. showingText_ tells those rewrites from typing. The model's write
 * callback has to be bound again whenever the model is replaced.
 */
#include "ui/kit/ScrubNumberField.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/ThemeService.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

constexpr int boxPadding = 3;

QFont numberFont()
{
    QFont font = kitMonospacedFont();
    font.setPointSizeF(9);
    return font;
}

} // namespace

// Counts the whole digits of both limits and takes the longer count, then adds room for a minus
// sign if the range goes below zero. For -50 to 1000 that is max(2, 4) = 4 digits, one sign and 5
// points.
int ScrubNumberField::widestValueWidth() const
{
    const ScrubNumberRules& rules = model_.rules();
    const auto digits = [](double v) { return int(QString::number(std::trunc(std::abs(v)), 'f', 0).size()); };
    const QFontMetrics metrics(numberFont());
    const int sign = rules.lower < 0 ? metrics.horizontalAdvance(QLatin1Char('-')) : 0;
    // The box keeps 2 a side inside its text margins, and 1 for the cursor.
    return kitWidestRunWidth(metrics, u"0123456789", std::max(digits(rules.lower), digits(rules.upper))) + sign + 5;
}

// binding_ is declared before model_, so the initializer can already read the starting value
// through it. `binding.get` must be callable, since it is called here unconditionally.
ScrubNumberField::ScrubNumberField(
    const QString& label, NumberBinding binding, ScrubNumberRules rules, int width, QWidget* parent)
    : QWidget(parent)
    , binding_(std::move(binding))
    , model_(std::move(rules), binding_.get())
    , edit_(new QLineEdit(this))
{
    bindModel();
    const AppTheme theme = kitTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (!label.isEmpty()) {
        caption_ = new ScrubCaption(label, this);
        row->addWidget(caption_);
        connect(caption_, &ScrubCaption::dragChanged, this, [this](double translation) {
            if (!isEnabled()) return;
            model_.drag(translation);
            showModelText();
        });
        // Not guarded by isEnabled(), so a drag under way when the field is disabled still ends in
        // the model.
        connect(caption_, &ScrubCaption::dragEnded, this, [this] { model_.endDrag(); });
    }
    edit_->setFrame(false);
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit_->setFont(numberFont());
    edit_->setTextMargins(boxPadding, 0, boxPadding, 0);
    // `width` is a lower limit: with 30 asked for and 41 needed, the box becomes 41 + 6 = 47 wide.
    edit_->setFixedWidth(std::max(width, widestValueWidth()) + 2 * boxPadding);
    // A click gives the box the focus; tool keys stay with the canvas.
    edit_->setFocusPolicy(Qt::ClickFocus);
    followFieldText(edit_);
    row->addWidget(edit_);
    if (!model_.rules().suffix.empty()) {
        suffix_ = kitCaptionLabel(QString::fromStdString(model_.rules().suffix), this);
        row->addWidget(suffix_);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The field's own rewrites are not typing. What is typed stays as
        // typed until Return, Escape or loss of focus.
        if (!showingText_) model_.edit(text.toStdString());
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        // Commit has to come before the focus is given up, because the FocusOut handler cancels
        // whatever is still only typed.
        model_.commit();
        showModelText();
        giveUpFocus();
    });
    showModelText();
}

ScrubNumberField::~ScrubNumberField()
{
    // The line edit is a child, destroyed by the QWidget base after model_ and binding_ are gone.
    // Cutting the filter and the connections here keeps its last events and signals from reaching
    // them.
    edit_->removeEventFilter(this);
    disconnect(edit_, nullptr, this, nullptr);
}

QString ScrubNumberField::text() const
{
    return edit_->text();
}

void ScrubNumberField::bindModel()
{
    // Reads the setting back after the write, so the model learns what was really stored: if a
    // setting rounds 2.7 to 3, the model gets 3.
    model_.bind([this](double v) {
        binding_.set(v);
        return binding_.get();
    });
}

void ScrubNumberField::setRules(ScrubNumberRules rules)
{
    // Copied first, since `rules` is moved from on the next line.
    const std::string suffix = rules.suffix;
    model_ = ScrubNumberModel(std::move(rules), binding_.get());
    bindModel();
    if (suffix_) suffix_->setText(QString::fromStdString(suffix));
    showModelText();
}

void ScrubNumberField::refresh()
{
    // The box is rewritten only when the model reports a change, so a refresh with the same value
    // leaves half-typed text in place.
    if (model_.setValue(binding_.get())) showModelText();
}

void ScrubNumberField::showModelText()
{
    const QString text = QString::fromStdString(model_.editText());
    // setText() would move the cursor and drop the undo history even for equal text.
    if (edit_->text() == text) return;
    // setText() emits textChanged before it returns, so the flag needs to cover just this call.
    showingText_ = true;
    edit_->setText(text);
    showingText_ = false;
}

void ScrubNumberField::giveUpFocus()
{
    if (edit_->hasFocus()) edit_->clearFocus();
}

bool ScrubNumberField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        if (event->type() == QEvent::FocusOut) {
            model_.cancel();
            showModelText();
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            model_.cancel();
            showModelText();
            giveUpFocus();
            // Consumes the key, so Escape does not travel on to the line edit or its parents.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScrubNumberField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(this, kitTheme().controlFill));
    painter.drawRoundedRect(QRectF(edit_->geometry()), 3, 3);
}

} // namespace ferno
