#pragma once

#include "base/Signal.h"
#include "canvas/LayerRowsModel.h"
#include "canvas/LayerThumbnails.h"
#include "ui/panels/layers/LayerPropertiesBar.h"
#include "ui/panels/layers/LayersToolbar.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QMimeData;
class QVBoxLayout;

namespace ferno {

class DropdownPresenter;
class EditorSession;
class EffectRowView;
class FocusHolder;
class LayersController;

// The painted list of one document's layer rows, topmost layer first. Rows
// are rebuilt from the document after each of its changes (one rebuild per
// turn of the event loop however many changes came) and only rows that
// changed are repainted. Clicks go to the LayersController.
class LayerRowList : public QAbstractScrollArea {
    Q_OBJECT
public:
    LayerRowList(std::shared_ptr<EditorSession> session, LayersController& controller, QWidget* parent = nullptr);
    ~LayerRowList() override;

    // The row height (22 when compact, else the thumbnail plus 8, at least 32).
    double rowHeight() const;
    void setCompact(bool compact);
    void setThumbnailSize(double points);

    const std::vector<LayerRowModel>& rows() const { return rows_; }
    // Rectangles of row p (0 at the top) in viewport coordinates.
    QRectF rowRect(int position) const;
    QRectF handleRect(int position) const;
    QRectF eyeRect(int position) const;
    QRectF thumbnailRect(int position) const;
    QRectF nameRect(int position) const;
    int rowAt(QPointF point) const; // -1 outside the rows
    // The row under the point and, over one of its effect sub-rows, that
    // effect's index (else -1); position -1 outside the rows.
    struct Hit {
        int position = -1;
        int effectIndex = -1;
    };
    Hit hitAt(QPointF point) const;
    // The open effect sub-rows, top to bottom.
    const std::vector<QPointer<EffectRowView>>& effectRows() const { return effectRows_; }

    // ---- Drags (LayerRowListDrag.cpp) ----
    // Starts the drag of the row at the position pressed at the point
    // (viewport coordinates): the data the drag carries, or none for a
    // locked row.
    std::unique_ptr<QMimeData> beginLayerDrag(int position, QPointF pressPoint);
    // A drag over the point, in viewport coordinates (the panel forwards the
    // drags over its other parts): whether it could drop there.
    bool dragMovedTo(const QMimeData& mime, QPointF point);
    // A drop at the point: whether it was taken.
    bool dropAt(const QMimeData& mime, QPointF point);
    void dragLeft();

    // The inline rename field of a row (the name's double click).
    void beginRename(int position);
    QLineEdit* renameField() const { return renameField_.data(); }

    // Shows the right-click menus of the rows.
    DropdownPresenter* rowMenuPresenter() const;

    // Rebuilds the rows now (the list otherwise waits for the event loop).
    void rebuildRows();
    int rebuildCount() const { return rebuilds_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRebuild();
    void relayout();
    void paintRow(QPainter& painter, int position);
    void paintDropMarks(QPainter& painter, int position);
    void layoutRows();
    void rebuildEffectRows();
    void placeEffectRows();
    void startLayerDrag(int position, QPointF pressPoint);
    void startEffectDrag(int layerIndex, int effectIndex);
    void finishDrag();
    const LayerThumbnail* thumbnailOf(const LayerRowModel& row);
    void commitRename();
    void cancelRename();

    std::shared_ptr<EditorSession> session_;
    LayersController& controller_;
    std::vector<LayerRowModel> rows_;
    std::map<Uuid, LayerThumbnail> thumbnails_; // of the rows last painted
    std::vector<double> rowTops_; // each row's top in content coordinates
    double contentHeight_ = 0;
    std::vector<QPointer<EffectRowView>> effectRows_;
    std::optional<std::pair<int, QPointF>> pressed_; // row position and viewport point of a press
    QPointF dragOrigin_; // content coordinates
    bool dragging_ = false; // a drag of ours runs: rebuilds wait for its end
    bool rebuildAfterDrag_ = false;
    bool compact_ = false;
    double thumbnailSize_ = 24;
    bool rebuildPending_ = false;
    int rebuilds_ = 0;
    QPointer<QLineEdit> renameField_;
    std::optional<Uuid> renaming_;
    QPointer<DropdownPresenter> rowMenus_; // the rows' right-click menus
    std::vector<ScopedConnection> connections_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The layers panel of a window: the focused document's properties bar, its
// rows, the status line under them and the toolbar at the foot. Follows the window's focus.
// Whether the panel's drop line (`LayersPanel::dropLine`) shows the accent.
bool layerDropLineShowsAccent(const QWidget* line);

class LayersPanel : public QWidget {
    Q_OBJECT
public:
    explicit LayersPanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~LayersPanel() override;

    LayerRowList* list() const { return list_.data(); }
    QWidget* dropLine() const { return dropLine_.data(); }
    LayerPropertiesBar* propertiesBar() const { return bar_.data(); }
    LayersController* controller() const { return controller_.get(); }
    QLabel* statusLine() const { return status_; }
    LayersToolbar* toolbar() const { return toolbar_.data(); }

protected:
    // Row drags over the bar, the status line and the toolbar: the list
    // works them out as if they were below or above its rows.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void follow(const std::shared_ptr<EditorSession>& session);
    void showStatus();
    // Tells the effect panel where this panel lies in its window and on which side.
    void reportEffectPanelFrame();

    FocusHolder& focus_;
    QVBoxLayout* column_;
    QLabel* status_;
    std::unique_ptr<LayersController> controller_;
    QPointer<LayerRowList> list_;
    QPointer<QWidget> dropLine_; // the 1-point line over the list
    QPointer<LayerPropertiesBar> bar_;
    QPointer<LayersToolbar> toolbar_;
    EditorSession* shown_ = nullptr;
    ScopedConnection focusWatch_;
    ScopedConnection statusWatch_;
};

} // namespace ferno
