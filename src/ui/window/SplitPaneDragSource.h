#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "base/Uuid.h"
#endif

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class QMimeData;

namespace ferno {

class NotificationCenter;

// The ids a pane drag carries, read back from its data: both private types
// present, each a short, well-formed id. None otherwise.
struct PaneDragIds {
    Uuid tabID;
    Uuid stateID;
};
std::optional<PaneDragIds> readPaneDragIds(const QMimeData& data);
// The data of a pane drag: the two private types only, no plain text, so no
// other program is handed a tab id.
QMimeData* makePaneDragData(const Uuid& tabID, const Uuid& stateID);

// Turns a split pane's header into a handle. A click focuses the pane's
// document; a drag of 4 points or more carries the pane away: released over
// another of the program's windows, its document moves there; over the top
// of its own window (where the tab bar goes), the split ends and the pane's
// tab becomes the active one. Lies over the header but its close button.
class SplitPaneDragSource : public QWidget {
    Q_OBJECT
public:
    SplitPaneDragSource(NotificationCenter& center, QWidget* parent);

    void setIds(const Uuid& tabID, const Uuid& stateID, const QString& title);
    const Uuid& tabID() const { return tabID_; }
    const Uuid& stateID() const { return stateID_; }

    // The end of a drag released at this screen point: the notices that
    // decide where the pane goes. Public for the drags tests cannot run.
    void finishDrag(QPoint globalPosition);
    bool isDragging() const { return sourceWindow_ != nullptr; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startDrag();
    void postMoved(QPoint globalPosition);

    NotificationCenter& center_;
    Uuid tabID_ = Uuid::random();
    Uuid stateID_ = Uuid::random();
    QString title_;
    std::optional<QPoint> pressedAt_; // in window coordinates
    bool didStartDrag_ = false;
    QPointer<QWidget> sourceWindow_;
};

} // namespace ferno
