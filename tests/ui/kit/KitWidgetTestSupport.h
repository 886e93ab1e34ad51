#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <initializer_list>
#include <optional>

namespace ferno::test {

inline void sendKey(QObject* target, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// A mouse event at a point given in the target's coordinates; `global`
// overrides the screen position (a widget that moves under the pointer).
inline void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
    std::optional<QPointF> global = std::nullopt)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, global.value_or(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A press, moves through the given points and a release, with the screen
// positions fixed at the press (as a real pointer's are).
inline void drag(QWidget* target, QPointF from, std::initializer_list<QPointF> through)
{
    const QPointF origin = target->mapToGlobal(QPointF(0, 0));
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, origin + from);
    QPointF last = from;
    for (const QPointF& at : through) {
        sendMouse(target, QEvent::MouseMove, at, Qt::NoButton, origin + at);
        last = at;
    }
    sendMouse(target, QEvent::MouseButtonRelease, last, Qt::LeftButton, origin + last);
}

} // namespace ferno::test
