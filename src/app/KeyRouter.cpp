#include "app/KeyRouter.h"

#include "shell/ShortcutManager.h"
#include "ui/kit/KeyboardOwner.h"
#include "ui/kit/QtKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ferno {

KeyRouter::KeyRouter(ShortcutManager& shortcuts, QObject* parent) : QObject(parent), shortcuts_(shortcuts)
{
    qApp->installEventFilter(this);
}

KeyRouter::~KeyRouter()
{
    if (qApp) qApp->removeEventFilter(this);
}

bool KeyRouter::textInputFocused()
{
    QWidget* w = QApplication::focusWidget();
    if (!w) return false;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return true;
    if (auto* text = qobject_cast<QTextEdit*>(w)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->isEditable();
    return false;
}

namespace {

bool typesIntoText(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers m = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (m == Qt::NoModifier || m == Qt::AltModifier) return true;
    if (m != Qt::ControlModifier) return false;
    switch (key.key()) {
    case Qt::Key_A:
    case Qt::Key_Z:
    case Qt::Key_X:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    default: return false;
    }
}

} // namespace

bool KeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    // Qt shows a key event to the filter again at each parent it climbs to:
    // only its first receiver, the focus object, counts.
    QObject* focus = QGuiApplication::focusObject();
    if (focus ? watched != focus : !watched->isWidgetType()) return QObject::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        swallowKey_ = 0;
        if (keyboardOwner::ownsTypedKeys()) {
            // An open dialog, sheet or popover has the keyboard: its widgets
            // and its own shortcuts get the key, no menu command and no key
            // of the shortcut manager reaches the document behind it.
            if (menuKey_ && menuKey_(QKeySequence(key->keyCombination()))) key->accept();
            return false;
        }
        // Accepted but not filtered: the press goes to the canvas as typing.
        if (typing_ && !textInputFocused() && typesIntoText(*key) && typing_()) {
            key->accept();
            return false;
        }
        if (!route(*key)) return false;
        key->accept(); // keeps the menu shortcuts from firing
        swallowKey_ = key->key();
        return true;
    }
    // The press that follows a consumed override goes nowhere.
    if (swallowKey_ != 0 && key->key() == swallowKey_) {
        swallowKey_ = 0;
        return true;
    }
    swallowKey_ = 0;
    return QObject::eventFilter(watched, event);
}

bool KeyRouter::route(QKeyEvent& event)
{
    if (event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier && paneEscape_ && paneEscape_())
        return true;

    const KeyCombo combo = keyComboFromQt(event);
    if (combo == KeyCombo("w", KeyModifiers::command) && QApplication::activeWindow()) {
        if (closeKey_) closeKey_();
        else QApplication::activeWindow()->close();
        return true;
    }
    return shortcuts_.handleKeyDown(combo, textInputFocused());
}

} // namespace ferno
