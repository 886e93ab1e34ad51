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
class QVBoxLayout;

namespace ferno {

class DropdownPresenter;
class EditorSession;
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
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRebuild();
    void relayout();
    void paintRow(QPainter& painter, int position);
    const LayerThumbnail* thumbnailOf(const LayerRowModel& row);
    void commitRename();
    void cancelRename();

    std::shared_ptr<EditorSession> session_;
    LayersController& controller_;
    std::vector<LayerRowModel> rows_;
    std::map<Uuid, LayerThumbnail> thumbnails_; // of the rows last painted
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
class LayersPanel : public QWidget {
    Q_OBJECT
public:
    explicit LayersPanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~LayersPanel() override;

    LayerRowList* list() const { return list_.data(); }
    LayerPropertiesBar* propertiesBar() const { return bar_.data(); }
    LayersController* controller() const { return controller_.get(); }
    QLabel* statusLine() const { return status_; }
    LayersToolbar* toolbar() const { return toolbar_.data(); }

private:
    void follow(const std::shared_ptr<EditorSession>& session);
    void showStatus();

    FocusHolder& focus_;
    QVBoxLayout* column_;
    QLabel* status_;
    std::unique_ptr<LayersController> controller_;
    QPointer<LayerRowList> list_;
    QPointer<LayerPropertiesBar> bar_;
    QPointer<LayersToolbar> toolbar_;
    EditorSession* shown_ = nullptr;
    ScopedConnection focusWatch_;
    ScopedConnection statusWatch_;
};

} // namespace ferno
