#pragma once

#include "base/Signal.h"
#include "tools/GradientStopEditor.h"
#include "ui/kit/ColorCellRow.h"

#include <QPoint>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace ferno {

class DropdownPresenter;
class Scheduler;
class StyledMenuFrame;
class ToolManager;

// The gradient's stops as 16 square cells. A click selects, adds (on the
// first empty slot) or, with Alt, removes; the right button opens the
// cell's menu ("Delete Swatch" there removes too, for desktops that take
// Alt-clicks). Dragging a stop moves it, with Shift fills cells with copies
// of it; palette swatches dropped on a cell overwrite the stops from there.
// The strip edits the gradient tool's stops through its own
// GradientStopEditor, which the row shares, or any other stop source (a
// gradient effect's), repainting on `changed`.
class GradientStopStrip : public QWidget {
    Q_OBJECT
public:
    GradientStopStrip(ToolManager& tools, Scheduler& scheduler, QWidget* parent = nullptr);
    GradientStopStrip(GradientStopSource& source, Signal<>& changed, Scheduler& scheduler, QWidget* parent = nullptr);
    ~GradientStopStrip() override;

    // The tool's editor (the strip made for the gradient tool only).
    GradientStopEditor& editor() { return *ownEditor_; }
    GradientStopSource& source() const { return *source_; }
    const ColorCellRow& row() const { return row_; }
    DropdownPresenter& menuPresenter() const { return *menu_; }

    // What a drop of `data` at `position` does: palette swatches go into the
    // stops; anything else ends a stop drag of this strip. Data of other
    // processes is checked before use.
    void takeDrop(const QMimeData& data, QPointF position);
    // The data a drag of the stop in `cell` carries: its index as text.
    static QMimeData* stopDragData(int cell);

    QSize sizeHint() const override;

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
    void fillMenu(StyledMenuFrame& frame, int cell);
    void dragStop(int cell);
    bool accepts(const QMimeData* data) const;

    std::unique_ptr<GradientStopEditor> ownEditor_;
    GradientStopSource* source_ = nullptr;
    ColorCellRow row_;
    DropdownPresenter* menu_;
    std::vector<ScopedConnection> watches_;
    std::optional<int> pressedCell_;
    QPoint pressPosition_;
    int hoveredCell_ = -1;
};

} // namespace ferno
