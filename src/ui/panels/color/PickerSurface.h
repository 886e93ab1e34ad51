#pragma once

#include "kit/ColorSquareModel.h"
#include "kit/GradientPicture.h"
#include "kit/ValueControls.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace ferno {

// The six colour numbers a surface edits, read and written by its owner.
struct ChannelBinding {
    std::function<ColorChannels()> get;
    std::function<void(const ColorChannels&)> set;
};

// A picker picture as a QImage (straight alpha).
QImage toQImage(const PickerPicture& picture);

// The drag protocol shared by every continuous picker surface: a press acts
// as the first drag change, points are handed over in the view's own
// coordinates, and a drag ends exactly once, on release or when the view is
// hidden, loses the grab or is destroyed, so an owner's start and end hooks
// always pair up.
class PickerSurface : public QWidget {
    Q_OBJECT
public:
    explicit PickerSurface(QWidget* parent = nullptr);
    ~PickerSurface() override;

    std::function<void()> onDragStart;
    std::function<void()> onDragEnd;

    bool isDragging() const { return phase_.isEditing(); }
    // Ends a running drag (nothing otherwise).
    void endDrag();

protected:
    // One change of the drag at a point in widget coordinates (not clamped).
    virtual void dragTo(QPointF point) = 0;
    // Runs before onDragEnd, so views can drop their drag positions.
    virtual void dragEnded() {}

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void change(QPointF point);

    EditingPhase phase_;
    bool pressed_ = false;
};

// The sampled picture of a square, kept until its key changes: resizing
// keeps the old picture, stretched.
class SquareGradientImage {
public:
    // Samples when there is no picture yet or the key differs; a view
    // without area samples nothing.
    void prepare(const SquareGradientKey& key, int width, int height, const std::function<PickerPicture()>& render);
    // Stretched over the rectangle with smooth scaling; nothing before the
    // first sampling.
    void draw(QPainter& painter, const QRectF& rect) const;
    const QImage& image() const { return image_; }
    int renderCount() const { return renders_; }

private:
    std::optional<SquareGradientKey> key_;
    QImage image_;
    int renders_ = 0;
};

// The same for a strip: one column of samples.
class SliderStripImage {
public:
    void prepare(const GradientCacheKey& key, int height, const std::function<RGBBytes(double)>& colorFn);
    void draw(QPainter& painter, const QRectF& rect) const;
    const QImage& image() const { return image_; }
    int renderCount() const { return renders_; }

private:
    std::optional<GradientCacheKey> key_;
    QImage image_;
    int renders_ = 0;
};

} // namespace ferno
