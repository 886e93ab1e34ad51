#pragma once

#include "kit/DragTracker.h"
#include "kit/ScrubField.h"

#include <QWidget>

#include <optional>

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
// box takes only expression characters (others are dropped with a beep),
// the value follows every well-formed expression while it is typed, and
// Return, Escape (which also gives up the focus) and loss of focus commit.
class ScrubFieldBase : public QWidget {
    Q_OBJECT
public:
    ~ScrubFieldBase() override;

    QLineEdit* lineEdit() const { return edit_; }
    ScrubCaption* caption() const { return caption_; }

signals:
    // Characters outside the expression alphabet were dropped (with a beep).
    void inputRejected();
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
    virtual void announceValue() = 0;

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void commit();

private:
    void textEdited(const QString& text);

    ScrubCaption* caption_ = nullptr;
    QLineEdit* edit_;
};

// The model forwarding both fields share.
template <class Rules>
class ScrubFieldWith : public ScrubFieldBase {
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
        return true;
    }

    bool modelDrag(double translationWidth) override { return model_.drag(translationWidth); }
    bool modelEndDrag() override { return model_.endDrag(); }
    bool modelEdit(std::string text) override { return model_.edit(std::move(text)); }
    bool modelCommit() override { return model_.commit(); }
    std::string modelText() const override { return model_.editText(); }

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
