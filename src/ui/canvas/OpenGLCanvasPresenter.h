#pragma once

// The GPU presenter: an OpenGL 3.3 core widget. The canvas picture lives in
// one RGBA texture; a changed rectangle is uploaded alone, and one fragment
// shader draws the outside colour, the checkerboard, the picture (texel
// fetch, so nearest neighbour) and the tile copies, mirrored when asked.
// The GL objects are few and are made again whenever Qt recreates the
// context (moving the widget into another window does).

#include "canvas/CanvasDrawingPath.h"
#include "ui/canvas/CanvasPresenter.h"

#include <QOpenGLWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace ferno {

class OpenGLCanvasPresenter final : public QOpenGLWidget, public CanvasPresenter {
    Q_OBJECT
public:
    explicit OpenGLCanvasPresenter(QWidget* parent = nullptr);
    ~OpenGLCanvasPresenter() override;

    // What an OpenGL 3.3 core context made here says of itself; found once
    // a process (none: no such context can be made here).
    static const std::optional<OpenGLRendererStrings>& probedContext();
    // Whether an OpenGL 3.3 core context can be made here.
    static bool isAvailable() { return probedContext().has_value(); }

    QWidget* widget() override { return this; }
    bool usesGpu() const override { return true; }
    void redraw() override;
    QImage grabImage() override;

    // Upload bookkeeping: pixels sent by the last upload, and in all.
    std::uint64_t lastUploadPixels() const { return lastUploadPixels_; }
    PixelRect lastUploadRect() const { return lastUploadRect_; }
    std::uint64_t totalUploadPixels() const { return totalUploadPixels_; }
    // How many times the GL state was built (once per context).
    int glSetupCount() const { return setups_; }
    // False when the shaders could not be built; the widget then shows
    // only the outside colour.
    bool isReady() const;
    // The picture found no memory for its texture: the canvas shows the
    // checkerboard and says so, and the upload is tried again at each paint.
    bool lacksTexture() const { return lacksTexture_; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void pictureChanged(const PixelRect& rect) override;

private:
    struct Gl;
    void releaseGl();
    void upload();

    std::unique_ptr<Gl> gl_;
    PixelRect pending_; // to upload at the next paint
    QImage overlayImage_; // the overlay pass, reused between paints
    bool needsFullUpload_ = true;
    bool lacksTexture_ = false;
    std::uint64_t lastUploadPixels_ = 0;
    PixelRect lastUploadRect_;
    std::uint64_t totalUploadPixels_ = 0;
    int setups_ = 0;
};

} // namespace ferno
