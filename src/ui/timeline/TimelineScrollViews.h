#pragma once

#include "timeline/TimelineScrollAids.h"

#include <QObject>
#include <QWidget>

#include <functional>

class QPainter;

namespace ferno {

struct AppTheme;

// The thin scroll indicator of the frame columns: a track with a thumb
// whose width is the visible share and whose place is the scroll position.
// It takes no input. The first `leadingInset` points stay empty (under the
// layer column). Hidden while the whole content is in view.
class TimelineHScrollBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 6;

    explicit TimelineHScrollBar(QWidget* parent = nullptr);

    void setFractions(double fraction, double visibleFraction);
    void setLeadingInset(double inset);
    double fraction() const { return fraction_; }
    double visibleFraction() const { return visibleFraction_; }
    // The thumb's place in this widget.
    HScrollThumb thumb() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool wanted_ = false;
    double fraction_ = 0;
    double visibleFraction_ = 1;
    double leading_ = 0;
};

// Turns drags with the middle (or any further) mouse button over a view
// into horizontal steps, rightwards positive; presses of the left and right
// buttons, the wheel and hovering pass through untouched. Installed as an
// event filter; `accepts` may narrow where a drag can start.
class MiddleButtonDragScroller : public QObject {
    Q_OBJECT
public:
    MiddleButtonDragScroller(std::function<void(double dx)> onDeltaX, QObject* parent = nullptr);

    std::function<bool(QPointF)> accepts;
    bool isDragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(double)> onDeltaX_;
    bool dragging_ = false;
    double lastX_ = 0;
};

// The band behind the frame headers over the onion-skinned frames: accent
// at 0.08 with a 1-point border of accent at 0.25 inside its edge.
void paintOnionRangeBand(QPainter& painter, const OnionRangeBand& band, const QWidget* widget);

} // namespace ferno
