/*
 * Turns drags and typed text into changes of a number held by a model. A caption's DragTracker
 * yields the translation since the press, which goes to the model; typed text goes there through
 * textEdited(). ScrubFieldBase owns the widgets and reaches the model through virtual methods, so
 * integer and decimal fields share one flow: change the model, write its text back where needed,
 * announce the value, then update the note. FieldNote listens to those notes and shows them
 * together.
 */
#include "ui/kit/ScrubField.h"

#include "kit/NumberEntry.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ferno {

namespace {

QFont captionFont()
{
    return kitSystemFont(9);
}

} // namespace

ScrubCaption::ScrubCaption(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    setCursor(Qt::SizeHorCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize ScrubCaption::sizeHint() const
{
    const QFontMetrics metrics(captionFont());
    // The 8 extra are the insets paintEvent() uses, 5 on the left and 3 on the right; change them
    // together.
    return {metrics.horizontalAdvance(text_) + 8, metrics.height()};
}

void ScrubCaption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(captionFont());
    painter.setPen(kitColor(this, kitTheme().secondaryText));
    painter.drawText(rect().adjusted(5, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

void ScrubCaption::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) drag_.press(event->position().x(), event->position().y());
}

// A click without movement changes nothing.
void ScrubCaption::mouseMoveEvent(QMouseEvent* event)
{
    if (const auto t = drag_.move(event->position().x(), event->position().y())) emit dragChanged(t->x);
}

void ScrubCaption::mouseReleaseEvent(QMouseEvent* event)
{
    if (drag_.release(event->position().x(), event->position().y())) emit dragEnded();
}

ScrubLabel::ScrubLabel(const QString& text, int value, int lower, int upper, double sensitivity, QWidget* parent)
    : QWidget(parent)
    , model_(IntegerScrubRules(lower, upper, sensitivity), value)
    , caption_(new ScrubCaption(text, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption_);
    // The translation counts from the press, not from the last move, so the model must not be
    // given differences. A move that leaves the value as it was emits nothing.
    connect(caption_, &ScrubCaption::dragChanged, this, [this](double translation) {
        if (model_.drag(translation)) emit valueChanged(model_.value());
    });
    connect(caption_, &ScrubCaption::dragEnded, this, [this] { model_.endDrag(); });
}

void ScrubLabel::setValue(int value)
{
    if (model_.setValue(value)) emit valueChanged(model_.value());
}

// The box stays empty here, since modelText() is pure virtual until the subclass is constructed;
// the subclass fills it with showModelText().
ScrubFieldBase::ScrubFieldBase(const QString& label, QWidget* parent)
    : QWidget(parent)
    , edit_(new QLineEdit(this))
{
    const AppTheme theme = kitTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 5, 3);
    row->setSpacing(0);
    if (!label.isEmpty()) {
        caption_ = new ScrubCaption(label, this);
        row->addWidget(caption_);
        connect(caption_, &ScrubCaption::dragChanged, this, &ScrubFieldBase::captionDragged);
        connect(caption_, &ScrubCaption::dragEnded, this, &ScrubFieldBase::captionReleased);
    } else {
        // A caption paints its text 5 in from its left edge; without one the row supplies that
        // inset itself.
        row->setContentsMargins(5, 3, 5, 3);
    }
    edit_->setFrame(false);
    edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_->setFont(kitFont(theme.valueFont));
    followFieldText(edit_);
    row->addWidget(edit_, 1);
    setFixedHeight(22);
    edit_->installEventFilter(this);
    // QLineEdit emits textEdited for the user's changes but not for setText(), so writing the
    // model's text back does not come round as new input.
    connect(edit_, &QLineEdit::textEdited, this, &ScrubFieldBase::textEdited);
    connect(edit_, &QLineEdit::returnPressed, this, &ScrubFieldBase::commit);
}

void ScrubFieldBase::captionDragged(double translationWidth)
{
    // The enabled check is needed for handles outside the field, which can still receive the mouse
    // while the field is disabled.
    if (isEnabled() && modelDrag(translationWidth)) {
        edit_->setText(QString::fromStdString(modelText()));
        announceValue();
    }
    showNote();
}

void ScrubFieldBase::captionReleased()
{
    if (modelEndDrag()) emit committed();
}

// The mouse on a handle beside the field, told to the field as its own
// caption tells it (1 point of movement starts the drag; only the
// horizontal part counts).
class ScrubFieldBase::HandleScrub : public QObject {
public:
    // Parented to the field, so it goes when the field does and field_ stays valid for its
    // lifetime. Qt drops the filter from the handle at that point.
    HandleScrub(ScrubFieldBase& field, QWidget* handle)
        : QObject(&field)
        , field_(field)
    {
        handle->setCursor(Qt::SizeHorCursor);
        handle->installEventFilter(this);
    }

protected:
    // Left presses and releases are consumed, so the handle's own mouse handlers don't see them.
    // Moves are consumed only during a drag; before that they still reach the handle.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            drag_.press(mouse->position().x(), mouse->position().y());
            return true;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (const auto t = drag_.move(mouse->position().x(), mouse->position().y())) field_.captionDragged(t->x);
            return drag_.isDragging();
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            if (drag_.release(mouse->position().x(), mouse->position().y())) field_.captionReleased();
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    ScrubFieldBase& field_;
    DragTracker drag_ {1};
};

void ScrubFieldBase::scrubsFrom(QWidget* handle)
{
    // The new object isn't leaked: the field owns it as a QObject child. A null handle is ignored.
    if (handle) new HandleScrub(*this, handle);
}

ScrubFieldBase::~ScrubFieldBase()
{
    // The box loses its focus while it is destroyed, after this object's
    // own parts are gone: it must not call back into them.
    edit_->removeEventFilter(this);
    disconnect(edit_, nullptr, this, nullptr);
}

void ScrubFieldBase::fitWidth(const QString& widestValue, int atLeast)
{
    // The box's own minimum follows the face's widest glyph, far more than
    // a few digits need; it would squeeze the caption.
    const QMargins text = edit_->textMargins();
    // If the widest value measures 30 and there are no text margins, the box needs 36. With a
    // caption 20 wide and the row's right margin of 5, the field needs 61; an atLeast of 70 would
    // make it 70.
    edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(widestValue) + text.left() + text.right() + 6);
    // Recomputes the layout at once, so that the minimum size read next includes the box's new
    // minimum.
    layout()->activate();
    setFixedWidth(std::max(atLeast, layout()->minimumSize().width()));
}

void ScrubFieldBase::showModelText()
{
    edit_->setText(QString::fromStdString(modelText()));
}

// The text stays as typed: dropping the foreign character would read
// "1e9" as 19. The first such character beeps.
void ScrubFieldBase::textEdited(const QString& text)
{
    // Read before modelEdit() replaces the text, so it describes the state before this keystroke.
    // Going from "1" to "1e" beeps; going on to "1e9" does not, as the text was foreign already.
    const bool wasForeign = holdsNonExpressionCharacter(modelText());
    std::string typed = text.toStdString();
    const bool foreign = holdsNonExpressionCharacter(typed);
    if (foreign && !wasForeign) {
        QApplication::beep();
        emit inputRejected();
    }
    // Moves typed away, so the check for foreign characters has to come first.
    if (modelEdit(std::move(typed))) announceValue();
    showNote();
}

// The text is rewritten even when the value did not change, so a refused entry gives way to the
// value in use. Listeners of committed must expect it without a valueChanged, and find the box up
// to date in both signals.
void ScrubFieldBase::commit()
{
    const bool changed = modelCommit();
    edit_->setText(QString::fromStdString(modelText()));
    if (changed) announceValue();
    showNote();
    emit committed();
}

void ScrubFieldBase::showNote()
{
    const QString note = QString::fromStdString(modelNote());
    // Called after every edit, drag and commit, so this test is what limits noteChanged to real
    // changes.
    if (note == note_) return;
    note_ = note;
    edit_->setToolTip(note_);
    emit noteChanged(note_);
}

// The fields are not owned. Since refresh() reads them all whenever one reports a change, they
// must all be alive then.
FieldNote::FieldNote(std::vector<ScrubFieldBase*> fields, QWidget* parent)
    : QLabel(parent)
    , fields_(std::move(fields))
{
    setFont(captionFont());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, kitColor(this, kitTheme().secondaryText));
    setPalette(p);
    setObjectName(QStringLiteral("fieldNote"));
    for (ScrubFieldBase* field : fields_) connect(field, &ScrubFieldBase::noteChanged, this, &FieldNote::refresh);
    refresh();
}

void FieldNote::refresh()
{
    QStringList notes;
    for (ScrubFieldBase* field : fields_) {
        if (field->note().isEmpty()) continue;
        // Captions are needed only to tell several fields apart. Two fields may give "W: At most
        // 4096  H: Not a number", a single one just "At most 4096".
        const bool named = fields_.size() > 1 && field->caption();
        notes << (named ? field->caption()->text() + QStringLiteral(": ") + field->note() : field->note());
    }
    setText(notes.join(QStringLiteral("  ")));
    // No room is kept while there is nothing to say.
    setVisible(!notes.isEmpty());
}

bool ScrubFieldBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        // The bevel is drawn according to the box's focus, so the field around it must repaint
        // when that changes.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        if (event->type() == QEvent::FocusOut) commit();
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // The event is consumed, so Escape does not travel on to a surrounding window.
            // clearFocus() then causes a FocusOut, which runs commit() once more on the settled
            // text.
            commit();
            edit_->clearFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScrubFieldBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(this, kitTheme().controlFill));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    // The focus belongs to the inner box, so hasFocus() of this widget would not show it.
    paintBevelStroke(painter, this, QRectF(rect()), 4, edit_->hasFocus());
}

// The base class builds the model and shows its text; no valueChanged is emitted for the starting
// value.
ScrubField::ScrubField(const QString& label, int value, int lower, int upper, double sensitivity, QWidget* parent)
    : ScrubFieldWith(label, IntegerScrubRules(lower, upper, sensitivity), value, parent)
{
}

// Differs from the integer field in its rules, which also take the number of decimals.
ScrubFieldDouble::ScrubFieldDouble(
    const QString& label, double value, double lower, double upper, double sensitivity, int digits, QWidget* parent)
    : ScrubFieldWith(label, DecimalScrubRules(lower, upper, sensitivity, digits), value, parent)
{
}

} // namespace ferno
