#pragma once

#include "base/Signal.h"
#include "model/PixelColor.h"
#include "ui/panels/color/CompactColorPicker.h"

#include <QWidget>

#include <functional>

class QLineEdit;

namespace ferno {

// The foreground and background colours as two overlapping squares (the
// edited one with the white border), swap and reset buttons, and
// optionally a six-digit hex field for each.
class CompactColorSwatches : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // Absent: the foreground counts as edited and clicks change nothing.
        std::function<bool()> isEditingBackground;
        std::function<void(bool)> setEditingBackground;
        std::function<void()> onSwap;
        std::function<void()> onReset;
        std::function<void()> onDoubleClick;
        // Tooltips of the two buttons (they name the keys bound to them).
        QString swapTip = QStringLiteral("Swap Colors");
        QString resetTip = QStringLiteral("Reset Colors");
    };
    CompactColorSwatches(PickerColorBinding foreground, PickerColorBinding background, Actions actions, bool showHex,
        QWidget* parent = nullptr);

    bool editsBackground() const;
    QWidget* squares() const { return squares_; }
    QRect foregroundSquare() const;
    QRect backgroundSquare() const;
    QWidget* swapButton() const { return swap_; }
    QWidget* resetButton() const { return reset_; }
    QLineEdit* foregroundField() const { return fgField_; }
    QLineEdit* backgroundField() const { return bgField_; }

    void squaresPressed(QPoint at, bool doubleClick);

private:
    void refreshTexts(bool foreground, bool background);

    PickerColorBinding fg_, bg_;
    Actions actions_;
    QWidget* squares_ = nullptr;
    QWidget* swap_ = nullptr;
    QWidget* reset_ = nullptr;
    QLineEdit* fgField_ = nullptr;
    QLineEdit* bgField_ = nullptr;
    ScopedConnection fgWatch_, bgWatch_;
};

} // namespace ferno
