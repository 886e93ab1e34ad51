#pragma once

// A document tab dragged out of its strip: the drag itself (the program's
// two private types, an image of the tab with a thumbnail of the artwork),
// the drop target every document window lays over itself, and the table of
// the windows' drop-zone overlay frames.
//
// The window under the pointer receives the toolkit's drag events, so it is
// the one that works out the zone (it is always the front-most there): its
// own window splits or keeps the tab, any other document window takes the
// document in. A drag that no window took ends as a tear-off. The drag posts
// the zone after every movement and one request at its end; the windows carry
// the requests out.

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "base/Uuid.h"
#include "docking/TabDragRules.h"
#endif

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

class QDropEvent;
class QFont;

namespace ferno {

class NotificationCenter;
struct TabThumbnail;

// Each document window's drop-zone overlay frame in screen coordinates. The
// windows are held weakly: a closed window's entry goes.
class TabDropZoneFrames {
public:
    static void report(QWidget* window, QRect screenFrame);
    static std::optional<QRect> frameOf(const QWidget* window);
    // The windows with an entry (closed ones dropped).
    static std::size_t count();
};

struct TabDragValues {
    Uuid tabID;
    Uuid stateID;
    QString title;
    // A drop inside its own window may split: not the active tab nor the
    // tab shown beside it.
    bool canSplit = true;
    // Tabs shown in the strip when the drag starts; a tear-off needs two.
    int tabCount = 2;
};

// One drag of a tab, from its start to the request it ends with. The drag
// events name it as their source.
class TabDragSession : public QObject {
    Q_OBJECT
public:
    TabDragSession(TabDragValues values, NotificationCenter& center, QObject* parent = nullptr);

    const TabDragValues& values() const { return values_; }
    // The window the tab was dragged out of; none before begin and after end.
    QWidget* sourceWindow() const { return sourceWindow_; }
    bool isRunning() const { return running_; }

    // Runs the toolkit's drag from the widget (returns when it ends) and then
    // ends the session.
    void run(QWidget& from, const QPixmap& image);

    // The pieces of a drag, in order (tests drive them directly).
    void begin(QWidget* sourceWindow);
    void moved(TabDropZone zone);
    // A window took the drop over this zone.
    void dropped(TabDropZone zone, QWidget* targetWindow);
    // Escape ended the drag: no window took it, and it is not a tear-off.
    void cancelled() { cancelled_ = true; }
    // Posts the request of the zone dropped on (a tear-off when no window
    // took the drop and it was not cancelled), then "Ferno.tabDragEnded". The pointer is passed on
    // with a tear-off, so the new window can open there.
    void end(std::optional<QPoint> pointer);

    // The tab drag of this program that a drag event carries: its source,
    // with the same ids in the private types. None for any other drag.
    static TabDragSession* of(const QDropEvent& event);
    // The drag running now, if any.
    static TabDragSession* running();

protected:
    // Watches for Escape while the toolkit's drag runs.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TabDragValues values_;
    NotificationCenter& center_;
    QPointer<QWidget> sourceWindow_;
    std::optional<TabDropZone> droppedZone_;
    QPointer<QWidget> target_;
    bool running_ = false;
    bool cancelled_ = false;
};

// Takes tab drags over a document window.
class TabDropTarget : public QObject {
    Q_OBJECT
public:
    // Installs the target on the window, which then accepts drops.
    static TabDropTarget* install(QWidget& window);

    // The zone under a point of the window (window coordinates).
    TabDropZone zoneAt(const TabDragSession& session, QPoint windowPoint) const;
    void moveOver(TabDragSession& session, QPoint windowPoint);
    void dropOn(TabDragSession& session, QPoint windowPoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TabDropTarget(QWidget& window);
    QWidget& window_;
};

// The title shortened to the width by whole characters with "…".
QString fitTabDragTitle(const QString& title, double width, const QFont& font);
// The image a dragged tab shows, 200 × 38: a rounded card, the thumbnail
// (when there is one) and the fitted title.
QPixmap tabDragImage(const QString& title, const TabThumbnail* thumbnail, qreal devicePixelRatio);

} // namespace ferno
