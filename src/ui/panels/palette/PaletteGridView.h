#pragma once

#include "base/NotificationCenter.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "panels/palette/PaletteGridModel.h"
#include "ui/panels/palette/SwatchPainting.h"
#include "ui/panels/palette/SwatchPopovers.h"

#include <QPointer>
#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QMimeData;
class QScrollArea;
class QVBoxLayout;

namespace ferno {

class AnchoredPopupHost;
class AppSettings;
class DropdownPresenter;
class PaletteGridRows;
class PaletteToolbar;
class PaletteGridView;
class Scheduler;

// The data a swatch drag carries: the index as text (for the grid's own
// drops) and the colours in the swatch drag format.
QMimeData* swatchDragMimeData(const SwatchDragPayload& payload);

// The painted cells of the grid: one widget as tall as every row, drawing
// only the rows in view (a palette holds up to 4,096 colours).
class PaletteSwatchGrid : public QWidget {
    Q_OBJECT
public:
    PaletteSwatchGrid(PaletteGridModel& model, PaletteGridView& view, QWidget* parent = nullptr);

    // The rectangle of cell n in the grid's coordinates.
    QRectF cellRect(int cell) const;
    std::optional<int> cellAt(QPointF point) const;
    // Paintings of the cells so far (a test probe).
    int paintCount() const { return paints_; }

    // Starts the system drag of swatch i (a press that moved far enough).
    void startSwatchDrag(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool acceptsDrag(const QDropEvent& event) const;
    void rightPress(int cell, QMouseEvent* event);
    // Draws the cells (fills, then marks) and whatever a drag adds.
    void paintCells(QPainter& painter, const PaletteGridModel::Frame& frame, const PaletteGridGeometry& geometry,
        const std::vector<PaletteGridCell>& cells, const SwatchPaintStyle& style);

    // The rows in view as last drawn, kept while nothing they show changes:
    // a scroll or an expose then costs one blit, not a vector repaint of
    // every rounded cell. Keyed on the cells themselves, so any change of
    // palette, selection, colours or layout redraws it.
    struct RowCache {
        QImage image;
        QPointF origin;
        std::vector<PaletteGridCell> cells;
        SwatchPaintStyle style;
        double swatchSize = 0;
        double pitch = 0;
        int width = 0;
        qreal pixelRatio = 0;
    };
    RowCache rowCache_;

    PaletteGridModel& model_;
    PaletteGridView& view_;
    int paints_ = 0;
    // The left press in progress.
    std::optional<int> pressCell_;
    QPointF pressPoint_;
    ModifierFlags pressModifiers_;
    bool pressMayBlockDrag_ = false;
    bool blockDragging_ = false;
    bool systemDragging_ = false;
};

// The Palette panel of one document: the palette button, the grid, the rows
// under it and the palette toolbar. It repaints when its document changes
// (not while the timeline plays), when the palette library or the drawing
// colours change, and follows the swatch size setting.
class PaletteGridView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        Scheduler* scheduler = nullptr;
        NotificationCenter* notifications = nullptr;
        AppSettings* settings = nullptr;
        Uuid documentID;
        // Whether a timeline plays (none: never).
        std::function<bool()> isPlaying;
        // Signals that say the drawing colours changed.
        std::vector<Signal<>*> colorSignals;
        // What the model's references live in (the document's editor).
        std::shared_ptr<void> owner;
    };

    PaletteGridView(std::unique_ptr<PaletteGridModel> model, Services services, QWidget* parent = nullptr);
    ~PaletteGridView() override;

    PaletteGridModel& model() const { return *model_; }
    PaletteSwatchGrid* grid() const { return grid_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QAbstractButton* headerButton() const { return header_; }
    const Services& services() const { return services_; }
    // Refreshes on document changes, so far (a test probe).
    int refreshCount() const { return refreshes_; }

    // The palette browser the header button opens in a popover, given how to
    // close that popover; none: it says that the browser is not available yet.
    using BrowserFactory = std::function<QWidget*(std::function<void()> dismiss)>;
    void setPaletteBrowser(BrowserFactory factory) { browser_ = std::move(factory); }
    static constexpr const char* browserPopoverID = "palette.browser";
    static constexpr int browserWidth = 376;
    static constexpr int browserHeight = 488;
    // The right-click menu of a cell (Ctrl or Meta held on a colour, any
    // right click on an empty slot), at the pointer.
    void showCellMenu(int paletteIndex, QPoint globalPointer);

    // The colour picker of the edit popover (the compact colour picker).
    void setSwatchPickerFactory(SwatchPickerFactory factory) { pickerFactory_ = std::move(factory); }
    // The popovers of a swatch, anchored on its cell.
    void openEditPopover(int paletteIndex);
    void openRenamePopover(int paletteIndex);
    void openBulkInsertPopover(int paletteIndex);
    // The open popover's content (a test probe): "swatch.edit",
    // "swatch.rename" or "swatch.bulkInsert".
    QWidget* popover(const char* id) const;
    void closePopover(const char* id);
    DropdownPresenter* menuPresenter() const { return menus_; }
    PaletteGridRows* rows() const { return rows_; }
    PaletteToolbar* toolbar() const { return toolbar_; }

    // Reads the palette and the colours again and repaints.
    void refresh();
    // The grid's width and visible rows from the scroll area.
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void documentChanged(const Notification& notification);
    void scheduleRefresh();
    void openBrowser();
    // What a swatch's popovers keep while the palette stays.
    struct SwatchState {
        std::optional<PixelColor> editStartColor;
        ColorMode editColorMode = ColorMode::rgba;
        int bulkInsertCount = 5;
    };
    SwatchState& swatchState(int paletteIndex);
    QWidget* anchorOn(int paletteIndex);
    void showPopover(const char* id, int paletteIndex, QWidget* content, std::function<void()> onClose, bool typing);

    std::unique_ptr<PaletteGridModel> model_;
    Services services_;
    QVBoxLayout* column_ = nullptr;
    QAbstractButton* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PaletteSwatchGrid* grid_ = nullptr;
    DropdownPresenter* menus_ = nullptr;
    PaletteGridRows* rows_ = nullptr;
    PaletteToolbar* toolbar_ = nullptr;
    AnchoredPopupHost* popovers_ = nullptr;
    QPointer<QWidget> anchor_;
    BrowserFactory browser_;
    SwatchPickerFactory pickerFactory_;
    std::map<int, SwatchState> swatchStates_;
    std::optional<Uuid> statesPaletteID_;
    std::vector<ScopedConnection> connections_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool refreshPending_ = false;
    int refreshes_ = 0;
};

} // namespace ferno
