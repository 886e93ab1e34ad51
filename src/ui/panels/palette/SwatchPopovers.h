#pragma once

#include "model/ColorMode.h"
#include "model/PixelColor.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ferno {

// What the edit popover's colour picker edits: the swatch's colour as it
// is now, and a write that reaches the palette at once.
struct SwatchPickerBinding {
    std::function<PixelColor()> color;
    std::function<void(PixelColor)> setColor;
    std::function<ColorMode()> colorMode;
    std::function<void(ColorMode)> setColorMode;
};
// Makes the compact colour picker of the edit popover; none: the popover
// shows its title only.
using SwatchPickerFactory = std::function<QWidget*(SwatchPickerBinding binding)>;

// "Edit Swatch" and a colour picker bound to the swatch.
class SwatchEditPopover : public QWidget {
    Q_OBJECT
public:
    SwatchEditPopover(const SwatchPickerFactory& factory, SwatchPickerBinding binding, QWidget* parent = nullptr);
    QWidget* picker() const { return picker_; }

private:
    QWidget* picker_ = nullptr;
};

// "Rename Swatch": the hex, a name field, "Cancel" (Escape) and "OK"
// (Ctrl+Return or Return in the field), which commits the text as typed.
class SwatchRenamePopover : public QWidget {
    Q_OBJECT
public:
    SwatchRenamePopover(PixelColor color, const QString& text, std::function<void(const QString&)> onCommit,
        std::function<void()> onCancel, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    void commit();

private:
    QLineEdit* field_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::function<void(const QString&)> onCommit_;
    std::function<void()> onCancel_;
};

// "Insert Empty Slots": a stepper of 1...64 and "Insert" (Ctrl+Return),
// disabled without an insert action.
class SwatchBulkInsertPopover : public QWidget {
    Q_OBJECT
public:
    SwatchBulkInsertPopover(int count, std::function<void(int)> onCountChanged, std::function<void(int)> onInsert,
        std::function<void()> onCancel, QWidget* parent = nullptr);
    int count() const { return count_; }
    QLabel* countLabel() const { return label_; }
    QToolButton* decrementButton() const { return minus_; }
    QToolButton* incrementButton() const { return plus_; }
    QPushButton* insertButton() const { return insert_; }
    void step(int by);

private:
    int count_;
    QLabel* label_;
    QToolButton* minus_;
    QToolButton* plus_;
    QPushButton* insert_;
    std::function<void(int)> onCountChanged_;
    std::function<void(int)> onInsert_;
};

} // namespace ferno
