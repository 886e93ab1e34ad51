#pragma once

// One document tab of a window's tab strip: top-rounded outline, unsaved dot,
// title, close button on hover (always on the active tab), a styled context
// menu ("Split Screen", "Close Tab"), a drag that carries the tab to another
// place of the strip, and a drop target that reorders.
//
// The tab never changes the document or the tab list itself: every effect
// goes through the actions it is given.

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "base/Uuid.h"
#endif

#include <QPainterPath>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QMimeData;
#include <optional>

namespace ferno {

class NotificationCenter;
class Scheduler;
class StyledMenuFrame;
struct TabThumbnail;

// The outline every tab-like element of the strip shares, as a Qt path.
QPainterPath tabShapePath(QSizeF size);
// Strokes the outline without its bottom line (the tab joins what is below).
void strokeTabShapeOpenBottom(QPainter& painter, QSizeF size, const QColor& color, double lineWidth);

struct DocumentTabValues {
    Uuid id;
    Uuid stateID;
    QString title;
    bool isDirty = false;
    bool isActive = false;
    // The active tab shows a split and this tab is one of its two sides.
    bool isInActiveSplit = false;
    double width = 96;
    int tabCount = 1;
};

class DocumentTabView : public QWidget {
    Q_OBJECT
public:
    DocumentTabView(NotificationCenter& center, Scheduler& scheduler, QWidget* parent = nullptr);

    void setValues(const DocumentTabValues& values);
    const DocumentTabValues& values() const { return values_; }

    std::function<void()> onSelect;
    std::function<void()> onClose;
    // Moves the tab with the first id to the place of the tab with the second.
    std::function<void(const Uuid&, const Uuid&)> onReorder;
    // Whether a tab with the id is one of this strip's: only those reorder
    // here; a tab of another window dropped here moves in through the window.
    std::function<bool(const Uuid&)> holdsTab;
    // The artwork's picture for the drag image, this many pixels square.
    std::function<std::shared_ptr<const TabThumbnail>(int side)> thumbnail;

    bool isHovering() const { return hovering_; }
    // Whether the close mark shows: on the active tab, and on any tab under the pointer.
    bool showsCloseMark() const { return hovering_ || values_.isActive; }
    QWidget* closeButton() const;
    // The centre of the close button, in the tab's coordinates; a press
    // released within 10 points of it closes the tab.
    double closeCenterX() const;
    bool isOnCloseSpot(QPointF point) const;
    // A drop inside its own window may split this tab: not the active tab
    // nor the one beside it.
    bool canSplit() const { return !values_.isActive && !values_.isInActiveSplit; }
    // The title as drawn: the whole title, or shortened in the middle.
    QString shownTitle() const;
    // The tab a drop carries: only from a drag of this program, with the
    // program's private tab types (plain text holding an id is no tab).
    static std::optional<Uuid> tabOfDrop(const QMimeData* data, bool fromThisProgram);
    // The rows of the tab's context menu.
    void fillContextMenu(StyledMenuFrame& menu);

    // The tab's outline is values().width wide; the widget adds one point on
    // each side, and an inactive tab stands one point above the strip's bottom.
    static constexpr int tabHeight = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class CloseButton;
    QRectF shapeRect() const;
    void placeCloseButton();
    void startDrag();

    NotificationCenter& center_;
    DocumentTabValues values_;
    bool hovering_ = false;
    CloseButton* closeButton_ = nullptr;
    std::optional<QPoint> pressedAt_;
    bool pressedOnClose_ = false;
};

} // namespace ferno
