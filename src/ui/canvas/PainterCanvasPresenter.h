#pragma once

// The CPU presenter: paints the canvas with QPainter. A redraw repaints
// only what changed since the screen was last painted: the view pixels of
// the picture's changed rectangle and those where the overlay looks
// otherwise now; a new view state, warning, size or picture size repaints
// the whole. Redraws asked within one turn of the event loop are weighed
// together at its end, so a playing loop costs the blit of the pixels that
// changed. The overlay is drawn once a change, into the image it is weighed
// with, and laid on from there (save while the text tool shows: its caret
// inverts the picture below, so it is painted on the picture itself).

#include "ui/canvas/CanvasPresenter.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <optional>
#include <string>

namespace ferno {

class PainterCanvasPresenter final : public QWidget, public CanvasPresenter {
    Q_OBJECT
public:
    explicit PainterCanvasPresenter(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    bool usesGpu() const override { return false; }
    void redraw() override;
    QImage grabImage() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void pictureChanged(const PixelRect& rect) override;

private:
    // Asks Qt to repaint what the redraws since the last one changed.
    void requestRepaint();
    bool needsWholeRepaint() const;
    // The view points that show these canvas pixels, a point wider on each side.
    QRect viewRectOf(const PixelRect& rect) const;
    // The view points where the overlay drawn now differs from the one the screen shows.
    QRect overlayChange();

    bool repaintQueued_ = false;
    PixelRect changedPicture_; // canvas pixels changed since the last repaint request
    bool wholeNext_ = true; // the next repaint is of the whole view
    // What the screen shows once the requested repaints are done.
    CanvasSceneState shownScene_;
    std::optional<std::string> shownWarning_;
    QSize shownSize_;
    QSize shownPictureSize_;
    // The overlay alone, as the screen shows it and as it would be drawn now.
    QImage shownOverlay_;
    QImage overlayNow_;
    bool overlayReadsBelow_ = false; // the overlay is painted on the picture, not laid on
    bool grabbing_ = false;
};

// Whether the theme around the widget is dark (the banner's palette).
bool isDarkTheme(const QWidget& widget);

} // namespace ferno
