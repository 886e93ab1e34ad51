#pragma once

#include "base/Signal.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLineEdit;

namespace ferno {

class ToolManager;

// The foreground and background colours at the foot of the tool sidebar:
// two overlapping 24-point squares (a double-click on the front one calls
// onDoubleClick), the swap and reset buttons, and both colours as six-digit
// hexadecimal fields (Return sets the colour, anything else but six digits
// keeps it). It follows the tool manager's colours however they change.
class SidebarColorPair : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onSwap;
        std::function<void()> onReset;
        std::function<void()> onDoubleClick;
    };

    SidebarColorPair(ToolManager& tools, Actions actions, QWidget* parent = nullptr);

    QAbstractButton* swapButton() const { return swap_; }
    QAbstractButton* resetButton() const { return reset_; }
    QLineEdit* foregroundField() const { return fgField_; }
    QLineEdit* backgroundField() const { return bgField_; }
    QWidget* squares() const { return squares_; }

    // Keeps at most six hexadecimal digits, in upper case.
    static QString filteredHex(const QString& typed);

private:
    void syncFields();

    ToolManager& tools_;
    Actions actions_;
    QWidget* squares_ = nullptr;
    QAbstractButton* swap_ = nullptr;
    QAbstractButton* reset_ = nullptr;
    QLineEdit* fgField_ = nullptr;
    QLineEdit* bgField_ = nullptr;
    ScopedConnection fgWatch_;
    ScopedConnection bgWatch_;
};

} // namespace ferno
