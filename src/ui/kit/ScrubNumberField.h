#pragma once

#include "kit/ScrubField.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace ferno {

class ScrubCaption;

// The number of a settings row, read from and written to its owner's
// setting: `get` gives what the setting holds, `set` stores a value (the
// setting may convert it further).
struct NumberBinding {
    std::function<double()> get;
    std::function<void(double)> set;
};

// The number field of the tool settings rows: an optional caption that
// scrubs the value when dragged sideways (one step per two points), a text
// box of a fixed width that applies plain numbers while they are typed and
// arithmetic at Return, and an optional unit suffix, which may also be
// typed. Escape and loss of focus give up the typed text without writing.
// Every value it writes is clamped to the range; a value set from outside
// is shown as it is. The owner calls refresh() when the setting changes.
class ScrubNumberField : public QWidget {
    Q_OBJECT
public:
    // `rules` carries the range, the step and the suffix; `width` is the text
    // box's width in points.
    ScrubNumberField(
        const QString& label, NumberBinding binding, ScrubNumberRules rules, int width, QWidget* parent = nullptr);
    ~ScrubNumberField() override;

    // Reads the setting again; the text follows a changed value.
    void refresh();
    // New range, step or suffix (a row whose step follows another setting);
    // the typed text is given up.
    void setRules(ScrubNumberRules rules);

    double value() const { return model_.value(); }
    QString text() const;
    QLineEdit* lineEdit() const { return edit_; }
    // Null for an empty label.
    ScrubCaption* caption() const { return caption_; }
    const ScrubNumberRules& rules() const { return model_.rules(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindModel();
    void showModelText();
    // The text area the range's widest whole number needs in the box's font.
    int widestValueWidth() const;
    void giveUpFocus();

    NumberBinding binding_;
    ScrubNumberModel model_;
    ScrubCaption* caption_ = nullptr;
    QLineEdit* edit_;
    QLabel* suffix_ = nullptr;
    bool showingText_ = false;
};

} // namespace ferno
