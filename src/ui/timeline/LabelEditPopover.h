#pragma once

// The small form that edits one band: name, first and last frame (counted
// from 1) and loop mode, inside a titled panel with a close button. The
// fields edit only the strip's edit state; "Apply" writes them as one step.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ferno {

class LabelBandsController;
class Scheduler;
class StyledDropdown;

// A whole number typed in the field, whatever the locale; none for
// anything else.
std::optional<std::int64_t> parseFrameNumber(const QString& text);

class LabelEditPopover : public QWidget {
    Q_OBJECT
public:
    // `isCycle` picks the title; `close` runs on the close button and after
    // Apply.
    LabelEditPopover(LabelBandsController& bands, bool isCycle, Scheduler& scheduler, std::function<void()> close,
        QWidget* parent = nullptr);

    QString title() const;
    QLineEdit* nameField() const { return name_; }
    QLineEdit* fromField() const { return from_; }
    QLineEdit* toField() const { return to_; }
    StyledDropdown* loopField() const { return loop_; }
    QPushButton* applyButton() const { return apply_; }
    // "Apply".
    void apply();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LabelBandsController& bands_;
    std::function<void()> close_;
    QLabel* title_;
    QLineEdit* name_;
    QLineEdit* from_;
    QLineEdit* to_;
    StyledDropdown* loop_;
    QPushButton* apply_;
};

} // namespace ferno
