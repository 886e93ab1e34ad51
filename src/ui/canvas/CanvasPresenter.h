#pragma once

// A canvas presenter puts the canvas picture on screen: the QPainter one
// everywhere, the OpenGL one where a GPU draws an OpenGL 3.3 context. The
// canvas view hands it the composited picture (with the rectangle that
// changed), the view state and the warning text; the presenter keeps its
// own copy of the picture, so it can rebuild what it shows at any time.

#include "base/Geometry.h"
#include "ui/canvas/CanvasScene.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

class QPainter;
class QWidget;

namespace ferno {

class CanvasPresenter {
public:
    virtual ~CanvasPresenter() = default;

    virtual QWidget* widget() = 0;
    virtual bool usesGpu() const = 0;

    // pixels: straight-alpha RGBA of width x height. Only `changed` (canvas
    // pixels, clamped) is read, unless the size differs from the last one.
    void setCanvasPicture(std::span<const std::uint8_t> pixels, int width, int height, const PixelRect& changed);
    void setSceneState(const CanvasSceneState& state);
    void setWarning(std::optional<std::string> text);
    // Paints the overlays over the picture, before the warning banner; says
    // whether what it painted depends on the pixels below it (the text
    // caret inverts them), so that it cannot be painted apart and laid on.
    using OverlayPass = std::function<bool(QPainter&, QSize)>;
    void setOverlayPass(OverlayPass pass) { overlay_ = std::move(pass); }
    // Asks for a repaint of the whole presenter.
    virtual void redraw() = 0;
    // What the presenter shows now, at its size.
    virtual QImage grabImage() = 0;

    const QImage& picture() const { return picture_; }
    const CanvasSceneState& sceneState() const { return state_; }
    const std::optional<std::string>& warning() const { return warning_; }
    std::uint64_t redrawCount() const { return redraws_; }
    // The canvas rectangle the last picture update copied in, and how many updates there were.
    PixelRect lastPictureRect() const { return lastPictureRect_; }
    std::uint64_t pictureUpdateCount() const { return pictureUpdates_; }

protected:
    // The picture changed within the rectangle (a new size: the whole).
    virtual void pictureChanged(const PixelRect& rect) { (void)rect; }
    void countRedraw() { ++redraws_; }
    bool paintOverlay(QPainter& painter, QSize viewSize) { return overlay_ && overlay_(painter, viewSize); }
    // The overlay pass alone, on transparency, into an image of the view's
    // device pixels (made anew only when the size changes); what the pass says.
    bool paintOverlayInto(QImage& image, QSize viewSize, qreal ratio);

private:
    QImage picture_; // RGBA8888, straight alpha
    CanvasSceneState state_;
    std::optional<std::string> warning_;
    OverlayPass overlay_;
    std::uint64_t redraws_ = 0;
    PixelRect lastPictureRect_;
    std::uint64_t pictureUpdates_ = 0;
};

} // namespace ferno
