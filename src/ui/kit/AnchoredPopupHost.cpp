/*
 * Keeps the open popups in a map by id and watches the whole application for the input that closes
 * them. showPopup() places a frameless window, fades it in and records it; Escape, outside
 * presses, closePopup() and a destroyed anchor all end in close(). That takes the entry out of the
 * map before the window has faded, so an id is free again while its old window is still on screen.
 * The event filter is installed only while the map has entries.
 */
#include "ui/kit/AnchoredPopupHost.h"

#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KeyboardOwner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

AnchoredPopupHost::AnchoredPopupHost(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

// Panels are deleted at once, without a fade and without onClose. A panel already gone reads as
// null through its QPointer, and deleting null does nothing.
AnchoredPopupHost::~AnchoredPopupHost()
{
    if (watching_) qApp->removeEventFilter(this);
    for (auto& [id, entry] : entries_) {
        disconnect(entry.anchorGone);
        delete entry.panel.data();
    }
}

bool AnchoredPopupHost::isPopupOpen(const std::string& id) const
{
    const auto it = entries_.find(id);
    // An entry can outlast its panel: the panel is a child of the anchor's window and goes with
    // it, which leaves the pointer null.
    return it != entries_.end() && it->second.panel;
}

QWidget* AnchoredPopupHost::popup(const std::string& id) const
{
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.panel.data();
}

void AnchoredPopupHost::showPopup(
    const std::string& id, QWidget* anchor, QWidget* content, std::function<void()> onClose, int width, int height,
    Placement placement)
{
    closePopup(id);
    // The content is owned from the call on, so it is deleted even when nothing can be shown.
    // onClose does not run in that case, though an earlier popup under this id has already been
    // closed.
    if (!anchor || !anchor->window()->isVisible()) {
        delete content;
        return;
    }
    // Kept in global coordinates, to place the popup now and to recognise a press on the anchor
    // later.
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    std::vector<PaneRect> others;
    for (const auto& [otherId, entry] : entries_)
        if (entry.panel) others.push_back(toPaneRect(entry.panel->frameGeometry()));
    const PaneRect visible = visibleAreaAt(anchorRect.center());
    const PaneRect frame = placement == Placement::beside
        ? placeBesideAnchor(toPaneRect(anchorRect), width, height, visible)
        : placeAnchoredPopup(toPaneRect(anchorRect), width, height, visible, others);

    auto* panel = new QWidget(anchor->window(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    panel->setGeometry(int(std::lround(frame.x)), int(std::lround(frame.y)), width, height);
    // Set before show(), so the window does not flash at full opacity ahead of the fade.
    panel->setWindowOpacity(0);
    panel->show();
    fadeWindowOpacity(panel, scheduler_, 1, fadeInSeconds);

    Entry entry {panel, anchorRect, std::move(onClose), {}};
    // The owner's anchor going away takes its popup, without calling back.
    entry.anchorGone = connect(anchor, &QObject::destroyed, this, [this, id] { close(id, false); });
    entries_[id] = std::move(entry);
    updateWatching();
}

void AnchoredPopupHost::closePopup(const std::string& id) { close(id, true); }

void AnchoredPopupHost::takeKeyboard(const std::string& id)
{
    QWidget* panel = popup(id);
    if (!panel) return;
    panel->setWindowFlag(Qt::WindowDoesNotAcceptFocus, false); // hides the window
    panel->setAttribute(Qt::WA_ShowWithoutActivating, false);
    panel->show();
    keyboardOwner::claim(panel);
    panel->activateWindow();
}

void AnchoredPopupHost::close(const std::string& id, bool callBack, bool giveKeyboardBack)
{
    const auto it = entries_.find(id);
    if (it == entries_.end()) return;
    // The entry leaves the map before anything else happens. A second close of this id then finds
    // nothing, so onClose cannot run twice.
    Entry entry = std::move(it->second);
    entries_.erase(it);
    disconnect(entry.anchorGone);
    if (QPointer<QWidget> panel = entry.panel) {
        // While it fades out the keyboard is back where it was.
        keyboardOwner::release(panel, giveKeyboardBack);
        fadeWindowOpacity(panel, scheduler_, 0, fadeOutSeconds, [panel] { panel->deleteLater(); });
    }
    updateWatching();
    // Runs last, when the map and the filter are up to date, so the callback may open a popup
    // again, even under the same id.
    if (callBack && entry.onClose) entry.onClose();
}

void AnchoredPopupHost::updateWatching()
{
    const bool want = !entries_.empty();
    if (want == watching_) return;
    watching_ = want;
    if (want)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool AnchoredPopupHost::eventFilter(QObject*, QEvent* event)
{
    if (entries_.empty()) return false;
    // A modal dialog opened from a popup (a name prompt) has the input to
    // itself: its Escape and its clicks leave the popup alone.
    if (QApplication::activeModalWidget()) return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        // Accepting the ShortcutOverride claims Escape before a shortcut can take it, and it then
        // arrives as a KeyPress. Only that second event closes the popups.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            // The ids are copied first, because each close erases from the map and its callback
            // may change it further.
            std::vector<std::string> ids;
            for (const auto& [id, entry] : entries_) ids.push_back(id);
            for (const auto& id : ids) closePopup(id);
        }
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
    const QPoint at = mouse->globalPosition().toPoint();
    bool insideAPopup = false;
    for (const auto& [id, entry] : entries_)
        if (entry.panel && entry.panel->frameGeometry().contains(at)) insideAPopup = true;
    if (insideAPopup) return false;
    std::vector<std::string> closing;
    for (const auto& [id, entry] : entries_)
        if (!entry.anchorRect.contains(at)) closing.push_back(id);
    // The press puts the keyboard where it lands.
    for (const auto& id : closing) close(id, true, false);
    // The press is not swallowed; it still reaches the widget under it.
    return false;
}

} // namespace ferno
