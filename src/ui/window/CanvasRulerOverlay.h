#pragma once

#include "base/Signal.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferno {

class CanvasViewModel;
class DocumentState;

// One ruler strip along the top (horizontal) or the left (vertical) of the
// canvas: the scale of the artwork in pixels or percent at the canvas's zoom
// and pan. A drag out of it (3 points or more) reports where it was
// released, in the strip's own coordinates.
class RulerView : public QWidget {
    Q_OBJECT
public:
    RulerView(Qt::Orientation orientation, QWidget* parent);

    struct Scale {
        int canvasExtent = 0; // artwork pixels along the strip
        double zoom = 1;
        double pan = 0;
        double viewExtent = 0; // the canvas view's extent along the strip
        double viewStart = 0; // where the canvas view starts, in strip coordinates
        bool percent = false;
    };
    void setScale(const Scale& scale);
    Qt::Orientation orientation() const { return orientation_; }
    // A guide is being dragged out of the strip.
    bool isDraggingGuide() const { return dragging_; }

    std::function<void(QPoint releasedAt)> onGuideReleased;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Orientation orientation_;
    Scale scale_;
    std::optional<QPoint> pressedAt_;
    bool dragging_ = false;
};

// The square where the two strips meet.
class RulerCornerView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The rulers over the top and left edges of the canvas area, for the left
// pane's document. Guides dragged out of them are added to that document's
// canvas view model where they were released: a horizontal guide from the
// top strip, a vertical one from the left strip. Guides are view state:
// adding one records no undo step.
class CanvasRulerOverlay {
public:
    explicit CanvasRulerOverlay(QWidget* area);
    ~CanvasRulerOverlay();
    CanvasRulerOverlay(const CanvasRulerOverlay&) = delete;
    CanvasRulerOverlay& operator=(const CanvasRulerOverlay&) = delete;

    // The document, its view model and the canvas view the rulers measure;
    // nullptrs hide the rulers.
    void setSource(const DocumentState* state, CanvasViewModel* model, QWidget* canvasView);
    // The strips along the top and left of the canvas width by height,
    // which starts at (size, size) in the area.
    void place(int rulerSize, int canvasWidth, int canvasHeight);
    void setVisible(bool visible);
    void refresh();

    RulerView* top() const { return top_; }
    RulerView* left() const { return left_; }
    RulerCornerView* corner() const { return corner_; }

private:
    void release(RulerView& strip, QPoint at);

    QWidget* area_;
    RulerView* top_;
    RulerView* left_;
    RulerCornerView* corner_;
    const DocumentState* state_ = nullptr;
    CanvasViewModel* model_ = nullptr;
    QPointer<QWidget> canvas_;
    ScopedConnection watch_;
};

} // namespace ferno
