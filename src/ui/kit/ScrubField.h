#pragma once

#include "kit/DragTracker.h"
#include "kit/ScrubField.h"

#include <QLabel>
#include <QWidget>

#include <optional>
#include <vector>

class QLineEdit;

namespace ferno {

// A caption that changes a value when dragged sideways (1 point of movement
// starts the drag; only the horizontal part counts).
class ScrubCaption : public QWidget {
    Q_OBJECT
public:
    explicit ScrubCaption(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The whole horizontal translation since the press.
    void dragChanged(double translationWidth);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    DragTracker drag_ {1};
};

// A bare caption that changes an integer by dragging.
class ScrubLabel : public QWidget {
    Q_OBJECT
public:
    ScrubLabel(const QString& text, int value, int lower, int upper, double sensitivity, QWidget* parent = nullptr);

    int value() const { return model_.value(); }
    void setValue(int value);
    ScrubCaption* caption() const { return caption_; }

signals:
    void valueChanged(int value);

private:
    IntegerScrubField model_;
    ScrubCaption* caption_;
};

// The common look and behaviour of the integer and decimal scrub fields: an
// optional caption and a text box on a rounded, bevelled box 22 high. The
// value follows every well-formed expression while it is typed, clamped to
// the range; Return, Escape (which also gives up the focus) and loss of
// focus commit, and the box then shows the value used. A text with a
// character no expression holds ("1e9") is not read as another number: it
// beeps, and the commit keeps the value. What was clamped or refused is the
// field's note (a FieldNote shows it beside the field; its tool tip too).
class ScrubFieldBase : public QWidget {
    Q_OBJECT
public:
    ~ScrubFieldBase() override;

    QLineEdit* lineEdit() const { return edit_; }
    ScrubCaption* caption() const { return caption_; }
    // "At most 4096", "Not a number", or empty.
    QString note() const { return note_; }
    // Fixes the width to what the caption and `widestValue` need side by
    // side in the value font, and at least `atLeast`: the widths follow the
    // font the field paints with, whatever face the machine has.
    void fitWidth(const QString& widestValue, int atLeast = 0);
    // A drag on `handle` (a caption of the field's row, beside it) changes
    // the value as a drag on the field's own caption does.
    void scrubsFrom(QWidget* handle);

signals:
    // A character outside the expression alphabet was typed (with a beep).
    void inputRejected();
    void noteChanged(const QString& note);
    // A commit ran, or a drag ended.
    void committed();

protected:
    ScrubFieldBase(const QString& label, QWidget* parent);
    // Call at the end of the subclass constructor, once the model exists.
    void showModelText();

    virtual bool modelDrag(double translationWidth) = 0;
    virtual bool modelEndDrag() = 0;
    virtual bool modelEdit(std::string text) = 0;
    virtual bool modelCommit() = 0;
    virtual std::string modelText() const = 0;
    virtual std::string modelNote() const = 0;
    virtual void announceValue() = 0;
    // The model's note, told when it changed.
    void showNote();

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void commit();

private:
    class HandleScrub;
    void textEdited(const QString& text);
    void captionDragged(double translationWidth);
    void captionReleased();

    ScrubCaption* caption_ = nullptr;
    QLineEdit* edit_;
    QString note_;
};

// The notes of one or more scrub fields, in the caption font beside them:
// "At most 4096"; with several fields each note carries its field's
// caption ("W: At most 4096"). Empty while no field has a note.
class FieldNote : public QLabel {
    Q_OBJECT
public:
    FieldNote(std::vector<ScrubFieldBase*> fields, QWidget* parent = nullptr);

private:
    void refresh();

    std::vector<ScrubFieldBase*> fields_;
};

// The model forwarding both fields share.
template <class Rules> class ScrubFieldWith : public ScrubFieldBase {
public:
    using Value = typename Rules::Value;
    Value value() const { return model_.value(); }

protected:
    ScrubFieldWith(const QString& label, Rules rules, Value value, QWidget* parent)
        : ScrubFieldBase(label, parent)
        , model_(rules, value)
    {
        showModelText();
    }
    // The owner's value; returns whether it changed (the text then follows).
    bool assignValue(Value value)
    {
        if (!model_.setValue(value)) return false;
        showModelText();
        showNote();
        return true;
    }

    bool modelDrag(double translationWidth) override { return model_.drag(translationWidth); }
    bool modelEndDrag() override { return model_.endDrag(); }
    bool modelEdit(std::string text) override { return model_.edit(std::move(text)); }
    bool modelCommit() override { return model_.commit(); }
    std::string modelText() const override { return model_.editText(); }
    std::string modelNote() const override { return model_.note(); }

    ScrubFieldModel<Rules> model_;
};

// An integer field: drag steps of one unit per `sensitivity` points; typed
// results are rounded half away from zero; non-integers (1/0, 0/0, 9^99)
// are no value.
class ScrubField : public ScrubFieldWith<IntegerScrubRules> {
    Q_OBJECT
public:
    ScrubField(const QString& label, int value, int lower, int upper, double sensitivity, QWidget* parent = nullptr);

    void setValue(int value)
    {
        if (assignValue(value)) announceValue();
    }

signals:
    void valueChanged(int value);

protected:
    void announceValue() override { emit valueChanged(model_.value()); }
};

// A decimal field with `digits` decimals; a drag adds `sensitivity` per
// point.
class ScrubFieldDouble : public ScrubFieldWith<DecimalScrubRules> {
    Q_OBJECT
public:
    ScrubFieldDouble(const QString& label, double value, double lower, double upper, double sensitivity, int digits,
        QWidget* parent = nullptr);

    void setValue(double value)
    {
        if (assignValue(value)) announceValue();
    }

signals:
    void valueChanged(double value);

protected:
    void announceValue() override { emit valueChanged(model_.value()); }
};

} // namespace ferno
