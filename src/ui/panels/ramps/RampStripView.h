#pragma once

#include "model/Palette.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferno {

class Scheduler;

// One ramp's colours as a strip of 16-point cells, 1 apart: a click picks a
// colour, the right button opens the cell menu, a drag along the strip
// reorders it with a live preview, a drag out of it removes the colour, and
// dropped text of palette indices inserts them where it lands. The strip
// changes nothing itself; it reports each finished gesture.
class RampStripView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(int index)> onClickColor;
        std::function<void(int index)> onSetFG;
        std::function<void(int index)> onSetBG;
        std::function<void(std::vector<int> indices)> onReorder;
        std::function<void(int offset)> onRemoveIndex;
        std::function<void(int position, std::vector<int> indices)> onInsertAt;
    };

    RampStripView(ColorRamp ramp, Palette palette, bool isActive, Callbacks callbacks, Scheduler& scheduler,
        QWidget* parent = nullptr);

    // The indices shown now (the live preview while a drag is inside).
    std::vector<int> displayOrder() const;
    std::optional<int> hoveredOffset() const { return hovered_; }
    std::optional<int> dragFromOffset() const { return dragFrom_; }
    bool isDragOutside() const { return dragOutside_; }
    // The cell's rectangle in widget coordinates.
    QRectF cellRect(int offset) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int count() const { return int(ramp_.indices.size()); }
    std::optional<int> offsetAt(QPointF at) const;
    void updateDrag(QPointF at);
    void endDrag();

    ColorRamp ramp_;
    Palette palette_;
    bool isActive_;
    Callbacks callbacks_;
    std::optional<int> hovered_;
    std::optional<int> pressed_;
    QPointF pressAt_;
    std::optional<int> dragFrom_;
    std::optional<int> dragCurrent_;
    bool dragOutside_ = false;
};

} // namespace ferno
