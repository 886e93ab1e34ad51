#pragma once

#include "kit/MenuModels.h"
#include "model/Artwork.h"
#include "timeline/TimelineController.h"
#include "timeline/TimelineGridGeometry.h"
#include "timeline/TraceCellState.h"
#include "tools/ModifierFlags.h"
#include "ui/kit/KitStyle.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/Signal.h"
#include "canvas/LayerThumbnails.h"

class QPainter;

namespace ferno {

class DropdownPresenter;
class EditorSession;
class FernoDialog;
class TimelineController;

// What one grid cell is painted from.
struct TimelineCellPaint {
    int layerIndex = 0;
    int frameIndex = 0;
    bool isActiveFrame = false;
    bool isActiveLayer = false;
    bool isMultiSelected = false;
    bool isTraceSelected = false;
    TraceCellState state;
};

// The playback clock's readout that the grid draws (the playhead and the
// played cel); not playing until a clock reports.
struct TimelinePlayState {
    bool isPlaying = false;
    bool continuous = true;
    int currentFrame = 0;
    double progress = 0;
    int visualDirection = 1;
};

// The painted timeline of one document: a layer column (220 points until
// its edge is dragged, then as wide as the user left it, in every timeline
// from then on) and its divider, a 26-point frame header and the grid of layer rows by
// frame columns, all drawn in one viewport. One horizontal scroll value
// moves the header and the grid together; one vertical value moves the
// layer column and the grid. Only the rows and columns in view (and 8
// beyond each edge) are painted, so a long animation costs what is shown.
//
// Everything it does goes through the document's TimelineController:
// presses, drags and releases with the keys held, the menus of the header,
// the rows and the cels, and the custom duration alert.
class TimelineWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TimelineWidget(std::shared_ptr<EditorSession> session, QWidget* parent = nullptr);
    ~TimelineWidget() override;

    TimelineController& controller() const { return *controller_; }
    EditorSession& session() const { return *session_; }

    double cellSize() const { return cellSize_; }
    // The layer column's shown width; the grid and the header strip start
    // after it and its divider. Everything beside the column (the label
    // bands' corner, the audio lanes' headers, the scroll indicator) reads
    // it here and follows layerColumnWidthChanged.
    double layerColumnWidth() const { return columnWidth_; }
    double gridLeft() const { return columnWidth_ + timelineColumnDivider; }
    QPointF gridOrigin() const { return {gridLeft(), timelineHeaderHeight}; }
    // Asks for a column width, as a drag of the column's edge does: it keeps
    // to the bounds (at least what a row's buttons need, at most what leaves
    // the grid room) and is what the next timeline starts with.
    void setLayerColumnWidth(double wanted);
    // The least width: a top-level row's handle, buttons, a small picture
    // and its name's first letters.
    double leastLayerColumnWidth() const;
    // The handle over the column's dividing line, under the header.
    QWidget* layerColumnEdge() const { return columnEdge_; }
    // Where the width the user left is kept between timelines and runs.
    static constexpr const char* layerColumnWidthKey = "timeline.layerColumnWidth";
    // Viewport point of the top-left corner of cell (row, frame).
    QPointF cellTopLeft(int row, int frame) const;

    // Readouts of the horizontal scroll (fraction of the range, visible
    // share of the content).
    HorizontalScrollFractions hScrollFractions() const;
    // A middle-button drag of dx points (rightwards positive).
    void middleDragScrolled(double dx);

    // Paint accounting for tests and benchmarks: paints so far, and the
    // columns and rows and cells the last paint drew.
    int paintCount() const { return paintCount_; }
    IndexWindow lastPaintedColumns() const { return paintedColumns_; }
    IndexWindow lastPaintedRows() const { return paintedRows_; }
    int lastPaintedCells() const { return paintedCells_; }

    // The controls of a layer row, in viewport points.
    struct RowControls {
        QRectF row, handle, eye, link, autoLink, lock, picture, name;
        bool isGroup = false;
    };
    RowControls rowControls(int row) const;

    // Slots for the views other parts provide. The cell painter draws one
    // cel cell into its rectangle (a plain default otherwise); the cel menu
    // gives the rows of a cel's right-click menu (none: no menu).
    using CellPainter = std::function<void(QPainter&, const QRectF&, const TimelineCellPaint&)>;
    void setCellPainter(CellPainter painter);
    using CelMenuBuilder = std::function<std::vector<StyledMenuRow>(TimelineController&, int layer, int frame)>;
    void setCelMenuBuilder(CelMenuBuilder builder);
    void setPlayState(const TimelinePlayState& state);
    // Drawn under the frame headers, x = 0 at frame 0's left edge.
    using HeaderUnderlayPainter = std::function<void(QPainter&, double cellSize)>;
    void setHeaderUnderlayPainter(HeaderUnderlayPainter painter);

    // A view that sits under the last layer row inside the vertical scroll
    // (the audio lanes), as wide as the viewport and as high as it makes
    // itself; the header stays above it. The grid takes it over.
    void setBelowRows(QWidget* content);
    QWidget* belowRows() const { return below_.data(); }
    // A view in the header right after the last frame column (the
    // all-frames duration handle), as high as the header less its rule; it
    // scrolls with the frames and the scroll range leaves room for it.
    void setTrailingHeader(QWidget* view);

    // The thumbnails the rows show, refreshed from the document when it
    // changes (never while painting).
    void refreshThumbnails();
    // The open custom duration alert, if any.
    FernoDialog* customDurationDialog() const;

signals:
    void layerColumnWidthChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Region { none, corner, header, layers, grid };
    enum class Press { none, header, grid, row, handle, middle };

    Region regionAt(QPointF p) const;
    // Content coordinates of the grid (x = 0 at frame 0, y = 0 at row 0).
    GridPoint gridPoint(QPointF p) const;
    double headerX(QPointF p) const;
    int rowAt(QPointF p) const; // -1 past the rows

    void documentChanged();
    void mutated(const std::string& aspect);
    void viewSettingsChanged();
    void relayout();
    // Fits the shown column width to the wanted one and the view's width.
    void fitLayerColumn();
    void columnEdgeDragged(double startWidth, double dx, bool ended);
    void placeBelowRows();
    void placeTrailingHeader();
    int belowRowsHeight() const;
    void afterCommand();
    void openMenu(QPoint global, std::vector<StyledMenuRow> rows);
    void openLayerMenu(QPoint global, int layerIndex);
    void openDurationDialogIfAsked();
    void pressRowControl(int row, QPointF p, ModifierFlags modifiers);
    bool bandClick(int layerIndex, int frame);

    void paintHeader(QPainter& painter, IndexWindow columns) const;
    void paintGrid(QPainter& painter, IndexWindow rows, IndexWindow columns);
    void paintOverlays(QPainter& painter, IndexWindow rows) const;
    void paintLayerColumn(QPainter& painter, IndexWindow rows) const;
    void paintRow(QPainter& painter, int row, int layerIndex) const;
    void paintDefaultCell(QPainter& painter, const QRectF& rect, const TimelineCellPaint& cell) const;

    struct CellColors {
        QColor selected, activeFrame, content, empty;
    };

    std::shared_ptr<EditorSession> session_;
    AppTheme theme_ = kitTheme();
    CellColors cellColors_;
    CelContentCache cellContents_;
    std::unique_ptr<TimelineController> controller_;
    std::vector<ScopedConnection> connections_;
    double cellSize_ = 32;
    double wantedColumnWidth_ = defaultTimelineLayerColumnWidth;
    double columnWidth_ = defaultTimelineLayerColumnWidth;
    QWidget* columnEdge_ = nullptr;
    CellPainter cellPainter_;
    CelMenuBuilder celMenuBuilder_;
    QPointer<QWidget> trailingHeader_;
    HeaderUnderlayPainter headerUnderlay_;
    TimelinePlayState play_;
    std::map<Uuid, LayerThumbnail> thumbnails_; // by layer id
    DropdownPresenter* menus_ = nullptr;
    QPointer<FernoDialog> durationDialog_;
    // Clips the view under the rows to the area below the header.
    QWidget* belowClip_ = nullptr;
    QPointer<QWidget> below_;

    Press press_ = Press::none;
    QPointF pressAt_;
    QPointF lastMove_;
    bool dragging_ = false;
    int pressRow_ = -1;

    // The active frame the horizontal scroll last brought into view.
    int followedFrame_ = -1;
    int paintCount_ = 0;
    int paintedCells_ = 0;
    IndexWindow paintedColumns_;
    IndexWindow paintedRows_;
};

} // namespace ferno
