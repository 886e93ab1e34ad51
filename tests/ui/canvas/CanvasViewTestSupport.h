/*
 * Builds canvas views over a real document and computes, in plain arithmetic, the image such a
 * view should give. An artwork goes into the fixture, which loads it and lets its views share one
 * document, one view model and one zoom gesture. On the other side a scene state and a picture go
 * through expectedPixel for each view pixel, and differingPixels counts where two images disagree.
 * The scene cases supply zoom, pan, mirror and tile settings, which applyCase puts on the model.
 */
#pragma once

// A canvas view over a document of a manual clock, and an independent
// per-pixel statement of what the canvas must show.

#include "documents/DocumentTestSupport.h"
#include "support/QtTestApp.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/ZoomGestureState.h"
#include "ui/canvas/CanvasView.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace ferno::canvasviewtest {

struct CanvasFixture {
    doctest::DocumentTestEnvironment env;
    ZoomGestureState gesture {env.scheduler, env.center};
    std::shared_ptr<DocumentState> state;
    std::unique_ptr<CanvasViewModel> model;
    std::vector<std::unique_ptr<CanvasView>> views;

    explicit CanvasFixture(Artwork artwork)
    {
        test::qtApp();
        state = env.makeState();
        state->loadNewArtwork(std::move(artwork), std::nullopt);
        // Time moves only when advanced here, so the grace period after a load has to be stepped
        // through by hand before the model is made.
        env.scheduler.advance(DocumentState::loadGracePeriod);
        env.scheduler.runPending();
        model = std::make_unique<CanvasViewModel>(*env.settings, env.scheduler, gesture);
    }
    // Views hold references to the state, model and gesture, so they go first, while those still
    // exist. Members of a derived fixture are already gone by then.
    ~CanvasFixture() { views.clear(); }

    // The reference stays good when more views are added, since the vector moves only the owning
    // pointers.
    CanvasView& addView(CanvasView::PresenterChoice choice, QSize size = {48, 36})
    {
        views.push_back(std::make_unique<CanvasView>(*state, *model,
            CanvasView::Environment {&env.scheduler, &env.center, env.settings.get(), &gesture}, choice));
        views.back()->resize(size);
        views.back()->show();
        return *views.back();
    }
};

// A w x h artwork of one layer whose pixel (x, y) is colourAt(x, y).
template <class F>
Artwork artworkOf(int w, int h, F colourAt)
{
    Artwork art = Artwork::make(w, h);
    Trace cel;
    cel.image = PixelBuffer(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) cel.image.writePixel(x, y, colourAt(x, y));
    cel.image.clearDirtyState();
    art.frames[0].traces.emplace(art.layers[0].id, std::move(cel));
    return art;
}

// What view pixel (x, y) shows, stated directly from the rules: the canvas
// rectangle on whole pixels, checks of checkSizeInView anchored at each
// copy's corner, nearest canvas pixel, straight alpha over the ground, tile
// copies faded by the tile opacity, the border, mirrored about the view's
// centre.
inline QRgb expectedPixel(const CanvasSceneState& s, QSize view, const QImage& picture, int x, int y)
{
    // From here on everything is worked out unmirrored: in a view 48 wide, pixel 0 is judged as
    // pixel 47.
    if (s.mirror) x = view.width() - 1 - x;
    const QRectF r = canvasRectInView(s, view);
    const double rx = x + 0.5 - r.x();
    const double ry = y + 0.5 - r.y();
    // Floor, not truncation, numbers the tiles: with a width of 15, rx = -0.5 gives tile -1, where
    // a plain cast would give 0 and count the pixel as inside.
    const int tx = int(std::floor(rx / r.width()));
    const int ty = int(std::floor(ry / r.height()));
    const bool inside = tx == 0 && ty == 0;
    bool copy = false;
    if (!inside && s.tileMode != TileMode::off) {
        const int cols = s.tileMode == TileMode::vertical ? 0 : s.tileRepeatLimit;
        const int rows = s.tileMode == TileMode::horizontal ? 0 : s.tileRepeatLimit;
        copy = std::abs(tx) <= cols && std::abs(ty) <= rows;
    }
    {
        // The border lies on the outside of the edges no copy touches.
        const double ox = std::max(-rx, rx - r.width()), oy = std::max(-ry, ry - r.height());
        // Samples are pixel centres, so the first pixel outside a whole-pixel edge lies 0.5 away
        // and the next 1.5; the limit of 1 picks exactly one.
        const bool nearX = ox > 0 && ox <= 1, nearY = oy > 0 && oy <= 1;
        const bool rows = (s.tileMode == TileMode::off || s.tileMode == TileMode::horizontal) && nearY && ox <= 0;
        const bool columns = (s.tileMode == TileMode::off || s.tileMode == TileMode::vertical) && nearX && oy <= 0;
        const bool corner = s.tileMode == TileMode::off && nearX && nearY;
        if (rows || columns || corner) return s.border.rgb();
    }
    if (s.tileMode != TileMode::off && s.tileShowCanvasBounds) {
        // The distance to the canvas rectangle, taken as the larger of the two axes: a white ring,
        // then a black one, over any copies. Border pixels have returned already and keep their
        // colour.
        const double o = std::max({-rx, rx - r.width(), -ry, ry - r.height()});
        if (o > 0 && o <= 2) return o <= 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    if (!inside && !copy) return s.outside.rgb();
    // Taking off the tile's origin keeps this non-negative, which the check parity below relies
    // on: rx = -0.5 in tile -1 of width 15 gives 14.
    const int lx = int(std::floor(rx - tx * r.width()));
    const int ly = int(std::floor(ry - ty * r.height()));
    const int size = checkSizeInView(s.zoom);
    QColor ground = (inside || s.tileCheckerboard) ? (((lx / size + ly / size) % 2 == 0) ? s.checkerLight : s.checkerDark)
                                                   : s.outside;
    // The clamp matters when the rectangle is wider than the zoomed picture: 5 pixels at zoom 0.5
    // in a width of 3 would reach index 5.
    const int cx = std::clamp(int(std::floor((rx - tx * r.width()) / s.zoom)), 0, picture.width() - 1);
    const int cy = std::clamp(int(std::floor((ry - ty * r.height()) / s.zoom)), 0, picture.height() - 1);
    const QColor c = picture.pixelColor(cx, cy);
    const double a = c.alphaF() * (inside ? 1.0 : s.tileOpacity / 255.0);
    auto mix = [a](int g, int v) { return int(std::lround(g * (1 - a) + v * a)); };
    return qRgb(mix(ground.red(), c.red()), mix(ground.green(), c.green()), mix(ground.blue(), c.blue()));
}

// How many pixels differ by more than tolerance in a channel.
inline int differingPixels(const QImage& a, const QImage& b, int tolerance = 2)
{
    // One more than the number of pixels in a, so a size mismatch can't pass for any count of
    // differing pixels.
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++count;
        }
    return count;
}

inline QImage expectedImage(const CanvasSceneState& s, QSize view, const QImage& picture)
{
    QImage out(view, QImage::Format_RGB32);
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) out.setPixel(x, y, expectedPixel(s, view, picture, x, y));
    return out;
}

// A small picture with opaque, half-transparent and empty pixels, no two alike.
inline Artwork testArtwork()
{
    // The channels must stay within a byte: red would wrap from x = 6 (260) and green from y = 4
    // (290).
    return artworkOf(5, 3, [](int x, int y) {
        const std::uint8_t alpha = (x + y) % 3 == 0 ? 255 : ((x + y) % 3 == 1 ? 128 : 0);
        return PixelColor {std::uint8_t(40 * x + 20), std::uint8_t(70 * y + 10), std::uint8_t(200 - 30 * x), alpha};
    });
}

struct SceneCase {
    double zoom;
    Size pan;
    bool mirror;
    TileMode tile;
    int tileOpacity;
};

inline const std::vector<SceneCase>& sceneCases()
{
    static const std::vector<SceneCase> cases {
        {1, {0, 0}, false, TileMode::off, 255},
        {3, {5, -2}, false, TileMode::off, 255},
        {8, {-7, 3}, true, TileMode::off, 255},
        {3, {0, 0}, false, TileMode::horizontal, 128},
        {3, {4, 1}, true, TileMode::vertical, 200},
        {1, {-3, 2}, false, TileMode::both, 255},
        {8, {0, 0}, false, TileMode::both, 0},
        {3, {-1, 0}, true, TileMode::both, 90},
    };
    return cases;
}

// Sets all five values, so cases can follow one another on one model. The callback comes last,
// when zoom and pan are both in place.
inline void applyCase(CanvasViewModel& model, const SceneCase& c)
{
    model.setMirrorView(c.mirror);
    model.setTileMode(c.tile);
    model.setTileOpacity(c.tileOpacity);
    model.zoomLevel = c.zoom;
    model.panOffset = c.pan;
    if (model.onViewportChanged) model.onViewportChanged();
}

} // namespace ferno::canvasviewtest
