#include "ui/kit/QtKeys.h"

#include <QKeyEvent>

namespace ferno {

namespace {

int namedKeyCode(int key)
{
    switch (key) {
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 30;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 33;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 36;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 48;
    case Qt::Key_Space: return 49;
    case Qt::Key_Backspace: return 51;
    case Qt::Key_Escape: return 53;
    case Qt::Key_Delete: return 117;
    case Qt::Key_Left: return 123;
    case Qt::Key_Right: return 124;
    case Qt::Key_Down: return 125;
    case Qt::Key_Up: return 126;
    default: return KeyEvent::noKeyCode;
    }
}

} // namespace

KeyEvent keyEventFromQt(const QKeyEvent& event)
{
    KeyEvent out;
    const Qt::KeyboardModifiers m = event.modifiers();
    if (m & Qt::ControlModifier) out.modifiers.rawValue |= KeyModifiers::command;
    if (m & Qt::ShiftModifier) out.modifiers.rawValue |= KeyModifiers::shift;
    if (m & Qt::AltModifier) out.modifiers.rawValue |= KeyModifiers::option;
    if (m & Qt::MetaModifier) out.modifiers.rawValue |= KeyModifiers::control;

    const QString typed = event.text();
    if (!typed.isEmpty() && typed.at(0).isPrint()) out.characters = typed.toStdString();
    const int key = event.key();
    out.keyCode = namedKeyCode(key);
    // The space bar is named for shortcuts and still types its character,
    // whatever the modifiers, as a letter key does.
    if (key == Qt::Key_Space) out.charactersIgnoringModifiers = " ";
    if (out.keyCode != KeyEvent::noKeyCode) return out;
    // Qt's key values of printable Latin-1 keys are their (upper-case)
    // characters: they do not depend on Ctrl or Alt, unlike the event text.
    if (key >= 0x21 && key <= 0xFF) {
        out.charactersIgnoringModifiers = QString(QChar(key)).toLower().toStdString();
        return out;
    }
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).isPrint()) out.charactersIgnoringModifiers = text.toLower().toStdString();
    return out;
}

KeyCombo keyComboFromQt(const QKeyEvent& event) { return KeyCombo::fromEvent(keyEventFromQt(event)); }

QKeySequence keySequenceFor(const KeyCombo& combo)
{
    return QKeySequence::fromString(QString::fromStdString(combo.keyEquivalentText()), QKeySequence::PortableText);
}

} // namespace ferno
