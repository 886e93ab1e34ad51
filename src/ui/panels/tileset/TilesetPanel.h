#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "ui/panels/DeferredRefresh.h"
#include "panels/tileset/TilesetController.h"
#endif

#include "ui/kit/ElidedLabel.h"

#include <QImage>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace ferno {

class EditorSession;
class FocusHolder;
class PanelIconButton;
class TilesetPanel;
struct Artwork;
struct Tileset;

// The tiles of the shown tileset as 28-point cells on a 30-point pitch:
// a click picks the stamp (Shift adds to the selection, Alt takes out), a
// drag of one tile onto another swaps them, the right button opens the
// tile's menu. Only the rows in view (and one either side) are painted.
class TileGridView : public QWidget {
    Q_OBJECT
public:
    explicit TileGridView(TilesetPanel& panel, QWidget* parent = nullptr);

    void setTiles(std::vector<std::int64_t> tiles);
    const std::vector<std::int64_t>& tiles() const { return tiles_; }
    int columns() const;
    // The cell of the tile at the list position, in widget coordinates.
    QRect cellRect(std::size_t position) const;
    std::optional<std::int64_t> tileAt(QPoint at) const;
    // The thumbnail of a tile, kept while its buffer and generation stay.
    QImage thumbnail(std::int64_t index);
    std::size_t thumbnailBuilds() const { return builds_; }
    void clearThumbnails() { thumbnails_.clear(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Thumb {
        std::uint64_t bufferId;
        std::uint64_t generation;
        QImage image;
    };
    TilesetPanel& panel_;
    std::vector<std::int64_t> tiles_;
    std::map<std::int64_t, Thumb> thumbnails_;
    std::size_t builds_ = 0;
    std::optional<std::int64_t> pressed_;
    QPoint pressAt_;
    bool dragging_ = false;
};

// The Tilemap panel: the tiles of the chosen tilemap layer's tileset, the
// stamp and its flips, tile swaps, cutting and deleting tiles, mirroring the
// active cel's grid and tile zones, for the window's focused document.
class TilesetPanel : public QWidget {
    Q_OBJECT
public:
    explicit TilesetPanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~TilesetPanel() override;

    EditorSession* session() const { return session_.get(); }
    tilesetPanel::GridState& gridState() { return state_; }
    // The artwork shown and its shown tileset (none: the empty state).
    const Artwork* artwork() const;
    const Tileset* shownTileset() const;
    bool editsAllowed() const;

    TileGridView* grid() const { return grid_; }
    QLabel* countLabel() const { return count_; }
    ElidedLabel* sizeLabel() const { return size_; }
    QLabel* emptyLabel() const { return emptyText_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* zoneRow() const { return zoneRow_; }
    QWidget* layerRow() const { return layerRow_; }
    QWidget* newZoneForm() const { return newZone_; }
    QLineEdit* newZoneField() const { return newZoneName_; }
    QAbstractButton* flipStampXButton() const;
    QAbstractButton* flipStampYButton() const;
    QAbstractButton* rotateStampButton() const;
    QAbstractButton* addTileButton() const;
    QAbstractButton* deleteTileButton() const;
    QAbstractButton* flipGridHButton() const;

    // Re-reads the document now (the panel otherwise waits a turn).
    void refreshNow();

    // The grid's gestures.
    void clickTile(std::int64_t index, bool shift, bool alt);
    void swap(std::int64_t a, std::int64_t b);
    std::vector<StyledMenuRow> tileMenu(std::int64_t index);
    void beginNewZone(const std::set<std::int64_t>& tiles);
    void commitNewZone();
    void cancelNewZone();

private:
    void follow(const std::shared_ptr<EditorSession>& session);
    void scheduleRefresh();
    void rebuildRows();
    void refreshToolbar();

    FocusHolder& focus_;
    std::shared_ptr<EditorSession> session_;
    DeferredRefresh refresh_ {[this] { refreshNow(); }};
    bool menuInstalled_ = false;
    tilesetPanel::GridState state_;
    std::set<std::int64_t> pendingZoneTiles_;
    QWidget* content_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QWidget* modeHolder_ = nullptr;
    QLabel* count_ = nullptr;
    ElidedLabel* size_ = nullptr;
    QWidget* zoneRow_ = nullptr;
    QWidget* layerRow_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    QWidget* newZone_ = nullptr;
    QLabel* newZoneCount_ = nullptr;
    QLineEdit* newZoneName_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    TileGridView* grid_ = nullptr;
    std::vector<PanelIconButton*> tools_;
    std::vector<ScopedConnection> watches_;
    ScopedConnection focusWatch_;
};

} // namespace ferno
