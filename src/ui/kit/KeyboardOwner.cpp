#include "ui/kit/KeyboardOwner.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ferno::keyboardOwner {

namespace {

struct Claim {
    QPointer<QWidget> surface;
    // Who had the keyboard: the widget, else at least its window.
    QPointer<QWidget> previous;
    QPointer<QWidget> previousWindow;
};

// Watches the claimed surfaces: hiding one gives the keyboard back.
class Registry : public QObject {
public:
    std::vector<Claim> claims;

    void drop(QWidget* surface)
    {
        std::erase_if(claims, [surface](const Claim& c) { return !c.surface || c.surface == surface; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) release(static_cast<QWidget*>(watched));
        return false;
    }
};

Registry& registry()
{
    // Made once and kept: surfaces of every window share it.
    static Registry* shared = new Registry;
    return *shared;
}

bool inside(const QWidget* surface, const QWidget* widget)
{
    return widget && (widget == surface || surface->isAncestorOf(widget));
}

} // namespace

void claim(QWidget* surface)
{
    if (!surface) return;
    Registry& r = registry();
    for (const Claim& c : r.claims)
        if (c.surface == surface) return; // shown again while still open
    QWidget* focus = QApplication::focusWidget();
    if (inside(surface, focus)) focus = nullptr;
    QWidget* window = focus ? focus->window() : QApplication::activeWindow();
    if (inside(surface, window)) window = surface->parentWidget() ? surface->parentWidget()->window() : nullptr;
    r.claims.push_back({surface, focus, window});
    surface->installEventFilter(&r);
    QObject::connect(surface, &QObject::destroyed, &r, [&r] { r.drop(nullptr); });
}

void release(QWidget* surface, bool giveBack)
{
    Registry& r = registry();
    const auto it = std::ranges::find_if(r.claims, [surface](const Claim& c) { return c.surface == surface; });
    if (it == r.claims.end()) return;
    const Claim claim = *it;
    r.claims.erase(it);
    surface->removeEventFilter(&r);
    if (!giveBack) return;
    // The keyboard went to a widget outside the surface meanwhile (a click
    // into another window or field): it stays there.
    QWidget* focus = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    if (focus && !inside(surface, focus) && active && !inside(surface, active)) return;
    QWidget* previous = claim.previous;
    if (previous && (!previous->isVisible() || !previous->isEnabled())) previous = nullptr;
    QWidget* window = previous ? previous->window() : claim.previousWindow.data();
    if (!window || !window->isVisible()) return;
    if (QApplication::activeWindow() != window) window->activateWindow();
    if (previous) previous->setFocus(Qt::PopupFocusReason);
}

bool ownsTypedKeys()
{
    if (QApplication::activeModalWidget()) return true;
    QWidget* focus = QApplication::focusWidget();
    QWidget* window = focus ? focus->window() : QApplication::activeWindow();
    // The window the keys go to, then the windows it floats over.
    for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        for (const Claim& c : registry().claims)
            if (c.surface && c.surface->isVisible() && c.surface->window() == w) return true;
    return false;
}

} // namespace ferno::keyboardOwner
