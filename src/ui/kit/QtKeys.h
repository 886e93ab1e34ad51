#pragma once

#include "shell/KeyCombo.h"

#include <QKeySequence>

class QKeyEvent;

namespace ferno {

// A Qt key press in the shell's vocabulary: Ctrl is Command, Alt is Option,
// Meta is Control; Backspace is "delete", Delete is "forwarddelete"; the
// bracket keys stay brackets with Shift.
KeyEvent keyEventFromQt(const QKeyEvent& event);
KeyCombo keyComboFromQt(const QKeyEvent& event);

// The menu key of a combination, in Linux form.
QKeySequence keySequenceFor(const KeyCombo& combo);

} // namespace ferno
