/*
 * Builds mouse cursors from small shapes measured by signed distance, rendered at two pixels per
 * point into premultiplied RGBA with rows from the top. A library asks its image source for a
 * named picture, sets the size in points, may combine two pictures on one bitmap, and pairs the
 * result with a hot spot. Composition goes through one area-averaging draw routine, so pictures of
 * different pixel densities can share a bitmap. Finished pictures and cursors are kept under text
 * keys made from the name and numbers, and later requests share the same objects.
 */
#include "canvas/input/CursorImages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace ferno {

// Negative sizes count as zero, and the pixels start fully transparent. The point size equals the
// pixel count, so a caller drawing at two pixels per point must set width and height afterwards.
CursorImage CursorImage::blank(int pixelWidth, int pixelHeight)
{
    CursorImage image;
    image.pixelWidth = std::max(pixelWidth, 0);
    image.pixelHeight = std::max(pixelHeight, 0);
    image.pixels.assign(std::size_t(image.pixelWidth) * std::size_t(image.pixelHeight) * 4, 0);
    image.width = image.pixelWidth;
    image.height = image.pixelHeight;
    return image;
}

// Resamples by averaging the source area under each target pixel, then blends source over target.
// The rectangle is in target pixels and may be fractional or reach past the target; the part
// outside is cut off. An empty rectangle or source leaves the target untouched.
void drawCursorImage(CursorImage& target, const CursorImage& source, const Rect& into)
{
    const double sw = source.pixelWidth, sh = source.pixelHeight;
    const double w = into.size.width, h = into.size.height;
    if (sw <= 0 || sh <= 0 || !(w > 0) || !(h > 0) || !std::isfinite(into.origin.x) || !std::isfinite(into.origin.y))
        return;
    const double sx = sw / w, sy = sh / h; // source pixels per target pixel
    // A 40-pixel source drawn 20 wide and 20 high gives sx = sy = 2, so a target pixel covers 4
    // source pixels and its sum is multiplied by 1/4.
    const double inverseArea = 1.0 / (sx * sy);
    const int y0 = std::max(0, int(std::floor(into.minY())));
    const int y1 = std::min(target.pixelHeight, int(std::ceil(into.maxY())));
    const int x0 = std::max(0, int(std::floor(into.minX())));
    const int x1 = std::min(target.pixelWidth, int(std::ceil(into.maxX())));
    for (int ty = y0; ty < y1; ++ty) {
        // The pixel's span is cut to the source rows. A target pixel half outside the rectangle
        // therefore gathers half the weight and comes out half transparent, which gives smooth
        // edges at fractional positions.
        const double v0 = std::max(0.0, (ty - into.origin.y) * sy);
        const double v1 = std::min(sh, (ty + 1 - into.origin.y) * sy);
        if (v1 <= v0) continue;
        for (int tx = x0; tx < x1; ++tx) {
            const double u0 = std::max(0.0, (tx - into.origin.x) * sx);
            const double u1 = std::min(sw, (tx + 1 - into.origin.x) * sx);
            if (u1 <= u0) continue;
            std::array<double, 4> acc {};
            for (int y = int(v0); y < int(std::ceil(v1)); ++y) {
                // The weight is the part of this source row inside the span: for v0 = 1.5 and v1 =
                // 3, row 1 counts 0.5 and row 2 counts 1.
                const double wy = std::min(v1, y + 1.0) - std::max(v0, double(y));
                for (int x = int(u0); x < int(std::ceil(u1)); ++x) {
                    const double wx = std::min(u1, x + 1.0) - std::max(u0, double(x));
                    const std::uint8_t* s = source.at(x, y);
                    for (int c = 0; c < 4; ++c) acc[std::size_t(c)] += s[c] * wx * wy;
                }
            }
            std::uint8_t* d = target.at(tx, ty);
            const double srcAlpha = std::min(255.0, acc[3] * inverseArea) / 255.0;
            for (int c = 0; c < 4; ++c) {
                // The source colours already carry their alpha, so they are added as they are and
                // only the target is dimmed by the source's coverage.
                const double v = std::min(255.0, acc[std::size_t(c)] * inverseArea) + d[c] * (1 - srcAlpha);
                d[c] = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
}

// Writes the shortest text that reads back as the same number, so different values give different
// keys. Whole numbers gain a decimal part: 20 becomes "20.0", while 0.5 and exponent forms stay as
// they are.
std::string cursorKeyNumber(double value)
{
    std::array<char, 64> buffer {};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), ec == std::errc() ? end : buffer.data());
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// ---- Library ------------------------------------------------------------------------------

namespace {

// Changes NaN alone; infinities pass through and are bounded by the clamp that follows.
double finiteOrZero(double v)
{
    return std::isnan(v) ? 0.0 : v;
}

// Raised to at least 0, then lowered to at most the limit (which wins when negative).
double clampHot(double v, double limit)
{
    // NaN has to go first, because std::max would hand it on. With a limit of 19, 25 gives 19 and
    // -3 gives 0; with a limit of -0.5, the result is -0.5.
    return std::min(std::max(finiteOrZero(v), 0.0), limit);
}

// The cursor shares the picture instead of copying its pixels, so several cursors with different
// hot spots can use one cached image.
CursorLibrary::CursorPtr makeCursor(std::shared_ptr<const CursorImage> image, Point hot)
{
    auto shape = std::make_shared<CursorShape>();
    shape->image = std::move(image);
    shape->hotSpot = hot;
    return shape;
}

} // namespace

// Either source may be empty; lookups through it then return null.
CursorLibrary::CursorLibrary(ImageSource images, ImageSource symbols)
    : images_(std::move(images))
    , symbols_(std::move(symbols))
{
}

// Created on the first call and kept until the program ends, so all callers share one set of
// caches.
CursorLibrary& CursorLibrary::shared()
{
    static CursorLibrary library(shippedCursorImage, shippedCursorSymbol);
    return library;
}

// Shrinks the size in points and leaves the pixels alone: a 20-point image of 40 pixels limited to
// 10 points still has 40 pixels, now four per point. Smaller images are not enlarged. An unknown
// name returns null and is not remembered, so the source is asked again next time.
std::shared_ptr<const CursorImage> CursorLibrary::scaledCursorImage(const std::string& name, double maxDimension)
{
    const std::string key = name + "@max" + cursorKeyNumber(maxDimension);
    if (auto it = imageCache_.find(key); it != imageCache_.end()) return it->second;
    std::optional<CursorImage> image = images_ ? images_(name) : std::nullopt;
    if (!image) return nullptr;
    const double longer = std::max(image->width, image->height);
    if (longer > maxDimension && longer > 0) {
        // One factor for both sides keeps the proportions.
        const double f = maxDimension / longer;
        image->width *= f;
        image->height *= f;
    }
    auto kept = std::make_shared<const CursorImage>(std::move(*image));
    imageCache_.emplace(key, kept);
    return kept;
}

// The hot spot is given as fractions of the picture from its top-left corner. The scale moves the
// 20-point size limit, so 0.5 shrinks a 20-point picture to 10 while 2 leaves it at 20.
CursorLibrary::CursorPtr CursorLibrary::cachedCursor(const std::string& name, double hotX, double hotY, double scale)
{
    const std::string key
        = name + "@" + cursorKeyNumber(hotX) + "," + cursorKeyNumber(hotY) + "s" + cursorKeyNumber(scale);
    if (auto it = cursorCache_.find(key); it != cursorCache_.end()) return it->second;
    std::shared_ptr<const CursorImage> image = scaledCursorImage(name, 20 * scale);
    if (!image) return nullptr;
    const double w = image->width, h = image->height;
    // Kept at least one point inside the far edges: on a 20-point picture a fraction of 1 gives
    // 19, not 20.
    CursorPtr cursor = makeCursor(image, {clampHot(w * hotX, w - 1), clampHot(h * hotY, h - 1)});
    cursorCache_.emplace(key, cursor);
    return cursor;
}

// Enlarges the bitmap by the offset at the top and right, so the badge can stick out beyond the
// base. Null when either picture is missing; that result is not cached.
CursorLibrary::CursorPtr CursorLibrary::composedCursor(const std::string& base, const std::string& badge, double hotX,
    double hotY, double badgeMaxDimension, double offset)
{
    const std::string key = "compose:" + base + "+" + badge + "@" + cursorKeyNumber(hotX) + "," + cursorKeyNumber(hotY)
        + "+off" + cursorKeyNumber(offset);
    if (auto it = cursorCache_.find(key); it != cursorCache_.end()) return it->second;
    const auto baseImage = scaledCursorImage(base, 20.0);
    const auto badgeImage = scaledCursorImage(badge, badgeMaxDimension);
    if (!baseImage || !badgeImage) return nullptr;
    const double bw = baseImage->width, bh = baseImage->height, gw = badgeImage->width, gh = badgeImage->height;
    // Sizes double from points to pixels. A 20-point base with an offset of 4 gives 48 by 48
    // pixels, with the base starting at row 8; a 10-point badge starts at column 28.
    const int W = int(std::ceil(2 * (bw + offset))), H = int(std::ceil(2 * (bh + offset)));
    // Checked before the bitmap is allocated, so an extreme offset costs no memory.
    if (W <= 0 || H <= 0 || W > 1024 || H > 1024) return nullptr;
    CursorImage bitmap = CursorImage::blank(W, H);
    // The base at the bottom-left, the badge in the top-right corner.
    drawCursorImage(bitmap, *baseImage, {{0, H - 2 * bh}, {2 * bw, 2 * bh}});
    drawCursorImage(bitmap, *badgeImage, {{W - 2 * gw, 0}, {2 * gw, 2 * gh}});
    bitmap.width = W / 2.0;
    bitmap.height = H / 2.0;
    // The base sits lower by the offset, so the hot spot moves down with it. For a 20-point base,
    // hotY = 0.5 and an offset of 4, y is 14.
    CursorPtr cursor
        = makeCursor(std::make_shared<const CursorImage>(std::move(bitmap)), {bw * hotX, bh * hotY + offset});
    cursorCache_.emplace(key, cursor);
    return cursor;
}

// Keeps the bitmap at the base's size and lays the badge over it, centred at the given fractions
// of the base from the top-left. A badge near an edge is pushed inward until it fits.
CursorLibrary::CursorPtr CursorLibrary::composedInsideCursor(const std::string& base, const std::string& badge,
    double hotX, double hotY, double badgeMaxDimension, double centreX, double centreY)
{
    const std::string key = "composeInside:" + base + "+" + badge + "@" + cursorKeyNumber(hotX) + ","
        + cursorKeyNumber(hotY) + "+center" + cursorKeyNumber(centreX) + "," + cursorKeyNumber(centreY);
    if (auto it = cursorCache_.find(key); it != cursorCache_.end()) return it->second;
    const auto baseImage = scaledCursorImage(base, 20.0);
    const auto badgeImage = scaledCursorImage(badge, badgeMaxDimension);
    if (!baseImage || !badgeImage) return nullptr;
    const double bw = baseImage->width, bh = baseImage->height, gw = badgeImage->width, gh = badgeImage->height;
    const int W = int(std::ceil(2 * bw)), H = int(std::ceil(2 * bh));
    if (W <= 0 || H <= 0 || W > 1024 || H > 1024) return nullptr;
    CursorImage bitmap = CursorImage::blank(W, H);
    drawCursorImage(bitmap, *baseImage, {{0, H - 2 * bh}, {2 * bw, 2 * bh}});
    // Placed as from the bottom-left corner, y up, then turned into rows from the top.
    const double x = std::min(std::max(2 * bw * centreX - gw, 0.0), W - 2 * gw);
    // With a 20-point base, a 10-point badge and centreY = 0.75, yUp is 40 - 30 - 20 = -10, raised
    // to 0. The badge then fills rows 20 to 40, centred on row 30. For a badge larger than the
    // base the upper limit wins, and the draw routine cuts off the excess.
    const double yUp = std::min(std::max(H - 2 * bh * centreY - gh, 0.0), H - 2 * gh);
    drawCursorImage(bitmap, *badgeImage, {{x, H - yUp - 2 * gh}, {2 * gw, 2 * gh}});
    bitmap.width = bw;
    bitmap.height = bh;
    CursorPtr cursor = makeCursor(std::make_shared<const CursorImage>(std::move(bitmap)),
        {clampHot(bw * hotX, bw - 1), clampHot(bh * hotY, bh - 1)});
    cursorCache_.emplace(key, cursor);
    return cursor;
}

namespace {

// A copy of the image in one colour, keeping its alpha.
CursorImage tinted(const CursorImage& image, std::array<double, 4> rgba)
{
    // The glyph's own colours are dropped; its alpha alone shapes the result. Colours are
    // multiplied by the new alpha, as the draw routine expects: full alpha tinted with 0.35
    // becomes 89.
    CursorImage out = image;
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
        const double a = image.pixels[i + 3] / 255.0 * rgba[3];
        for (std::size_t c = 0; c < 3; ++c) out.pixels[i + c] = std::uint8_t(std::lround(255 * rgba[c] * a));
        out.pixels[i + 3] = std::uint8_t(std::lround(255 * a));
    }
    return out;
}

} // namespace

// Draws a symbol with a white outline and a soft dark shadow, afresh on each call. Here hotY
// counts up from the glyph's bottom edge, unlike the other cursors.
CursorLibrary::CursorPtr CursorLibrary::symbolCursor(
    const std::string& name, double pointSize, double hotX, double hotY) const
{
    std::optional<CursorImage> glyph = symbols_ ? symbols_(name) : std::nullopt;
    if (!glyph || !(pointSize > 0) || glyph->height <= 0) return nullptr;
    // Glyphs are drawn on a 16-point body.
    const double w = glyph->width * pointSize / 16, h = glyph->height * pointSize / 16;
    // Five points of margin on each side hold the outline and the shadow, which would otherwise be
    // cut at the bitmap's edge. A 16-point glyph gives 52 pixels.
    const int W = int(std::ceil(2 * (w + 10))), H = int(std::ceil(2 * (h + 10)));
    if (W > 1024 || H > 1024) return nullptr;
    CursorImage bitmap = CursorImage::blank(W, H);
    const CursorImage black = tinted(*glyph, {0, 0, 0, 1});
    const CursorImage white = tinted(*glyph, {1, 1, 1, 1});
    const CursorImage shadow = tinted(*glyph, {0, 0, 0, 0.35});
    auto drawAt = [&](const CursorImage& image, double dx, double dy) {
        drawCursorImage(bitmap, image, {{2 * (5 + dx), 2 * (5 + dy)}, {2 * w, 2 * h}});
    };
    drawAt(shadow, 1, 2); // one point right, two below
    // Eight white copies, each shifted by one point, together form the outline. They go over the
    // shadow and under the black glyph, which must be drawn last to stay visible.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0) drawAt(white, dx, -dy);
    drawAt(black, 0, 0);
    bitmap.width = w + 10;
    bitmap.height = h + 10;
    // Adds the margin and turns the height around: for a 16-point glyph, hotY = 0.6 gives 0.4 * 16
    // + 5 = 11.4 from the top.
    return makeCursor(std::make_shared<const CursorImage>(std::move(bitmap)), {w * hotX + 5, (1 - hotY) * h + 5});
}

// Remembers null results too, so a symbol that could not be made is not tried again for the same
// key.
CursorLibrary::CursorPtr CursorLibrary::keptSymbolCursor(
    const std::string& name, double pointSize, double hotX, double hotY)
{
    const std::string key
        = name + "@" + cursorKeyNumber(pointSize) + "," + cursorKeyNumber(hotX) + "," + cursorKeyNumber(hotY);
    if (auto it = keptSymbols_.find(key); it != keptSymbols_.end()) return it->second;
    CursorPtr cursor = symbolCursor(name, pointSize, hotX, hotY);
    keptSymbols_.emplace(key, cursor);
    return cursor;
}

// ---- The shipped images ------------------------------------------------------------------
//
// Each image is a few shapes in points, rendered at two pixels per point:
// black ink with a one-point white rim so it reads on any artwork.

namespace {

// The helper functions below fill this by position, so the order of the fields matters.
struct Shape {
    enum class Kind { capsule, polygon, ring, ellipseRing } kind;
    std::vector<Point> points; // capsule: two ends; polygon: corners; rings: centre
    double radius = 0; // capsule: half width; ring: radius
    double radiusY = 0; // ellipse ring
    double halfWidth = 0; // rings
};

// The shapes of a layer merge into one outline, and the rim surrounds that whole outline. The
// colours are plain fractions, not yet multiplied by alpha.
struct Layer {
    std::vector<Shape> shapes;
    std::array<double, 3> fill {0, 0, 0};
    std::array<double, 3> rim {1, 1, 1};
    double rimWidth = 1;
};

// Sizes are in points. Later layers are painted over earlier ones.
struct Glyph {
    double width = 20;
    double height = 20;
    std::vector<Layer> layers;
};

double length(Point p)
{
    return std::hypot(p.x, p.y);
}

// Negative inside, zero on the edge, positive outside. The point is projected onto the segment and
// held between its ends; for ends (0, 0) and (10, 0) with r = 1, the point (5, 3) gives 2. Equal
// ends give a disc, without dividing by zero.
double capsuleDistance(Point p, Point a, Point b, double r)
{
    const Point pa {p.x - a.x, p.y - a.y}, ba {b.x - a.x, b.y - a.y};
    const double bb = ba.x * ba.x + ba.y * ba.y;
    const double t = bb > 0 ? std::clamp((pa.x * ba.x + pa.y * ba.y) / bb, 0.0, 1.0) : 0.0;
    return length({pa.x - ba.x * t, pa.y - ba.y * t}) - r;
}

// Takes the nearest edge for the size and counts edge crossings for the sign, so corners may run
// either way round. Needs at least one corner, and neighbouring corners must differ or the
// division by edge length fails. Distances stay squared until the return.
double polygonDistance(Point p, const std::vector<Point>& v)
{
    double d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    double s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Point e {v[j].x - v[i].x, v[j].y - v[i].y}, w {p.x - v[i].x, p.y - v[i].y};
        const double t = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0, 1.0);
        const Point b {w.x - e.x * t, w.y - e.y * t};
        d = std::min(d, b.x * b.x + b.y * b.y);
        // One end of the edge counts and the other does not, so a corner level with the point is
        // not counted twice.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

double distance(Point p, const Shape& s)
{
    switch (s.kind) {
    case Shape::Kind::capsule:
        return capsuleDistance(p, s.points[0], s.points[1], s.radius);
    case Shape::Kind::polygon:
        return polygonDistance(p, s.points);
    case Shape::Kind::ring:
        return std::fabs(length({p.x - s.points[0].x, p.y - s.points[0].y}) - s.radius) - s.halfWidth;
    case Shape::Kind::ellipseRing: {
        // An estimate: the scaled distance from the outline divided by its slope. With radius 7, a
        // point 8 to the right of the centre gives exactly 1; elsewhere it is close enough near
        // the line. At the centre the slope is zero, so the smaller radius stands in.
        const double qx = (p.x - s.points[0].x) / s.radius, qy = (p.y - s.points[0].y) / s.radiusY;
        const double k = std::hypot(qx, qy);
        const double g = std::hypot(qx / s.radius, qy / s.radiusY);
        const double d = g > 0 && k > 0 ? k * (k - 1) / g : std::min(s.radius, s.radiusY);
        return std::fabs(d) - s.halfWidth;
    }
    }
    return 1e9;
}

// Works out each pixel from distances, so edges are smooth without drawing at a larger size and
// shrinking.
CursorImage render(const Glyph& glyph)
{
    CursorImage image = CursorImage::blank(int(std::lround(glyph.width * 2)), int(std::lround(glyph.height * 2)));
    image.width = glyph.width;
    image.height = glyph.height;
    for (int y = 0; y < image.pixelHeight; ++y)
        for (int x = 0; x < image.pixelWidth; ++x) {
            // Samples the middle of the pixel, in points: pixel 0 lies at 0.25.
            const Point p {(x + 0.5) / 2, (y + 0.5) / 2};
            std::uint8_t* px = image.at(x, y);
            for (const Layer& layer : glyph.layers) {
                // Starts far away, so a layer without shapes paints nothing. The smallest distance
                // joins overlapping shapes, leaving no rim between them.
                double d = 1e9;
                for (const Shape& s : layer.shapes) d = std::min(d, distance(p, s));
                // Half a point of soft edge: one pixel at two pixels per point.
                const double inkCover = std::clamp(0.5 - 2 * d, 0.0, 1.0);
                // The rim is the same outline grown by its width. With width 1, ink fades out
                // between d = -0.25 and 0.25, and the rim between 0.75 and 1.25. Width 0 must skip
                // this, or the rim would thicken the soft edge.
                const double rimCover = layer.rimWidth > 0 ? std::clamp(0.5 - 2 * (d - layer.rimWidth), 0.0, 1.0) : 0.0;
                const double a = inkCover + rimCover * (1 - inkCover);
                if (a <= 0) continue;
                for (std::size_t c = 0; c < 3; ++c) {
                    // Ink over rim, premultiplied, then over what is there.
                    const double v = layer.fill[c] * inkCover + layer.rim[c] * (rimCover - inkCover * rimCover);
                    px[c] = std::uint8_t(std::clamp(std::lround(255 * v + px[c] * (1 - a)), 0L, 255L));
                }
                px[3] = std::uint8_t(std::clamp(std::lround(255 * a + px[3] * (1 - a)), 0L, 255L));
            }
        }
    return image;
}

Shape capsule(Point a, Point b, double r)
{
    return {Shape::Kind::capsule, {a, b}, r};
}
Shape polygon(std::vector<Point> points)
{
    return {Shape::Kind::polygon, std::move(points)};
}
Shape ring(Point c, double r, double halfWidth)
{
    return {Shape::Kind::ring, {c}, r, 0, halfWidth};
}
Shape ellipseRing(Point c, double rx, double ry, double halfWidth)
{
    return {Shape::Kind::ellipseRing, {c}, rx, ry, halfWidth};
}

// An arc of capsules from one angle to another (degrees, y down).
void arc(std::vector<Shape>& out, Point c, double r, double from, double to, double halfWidth)
{
    // Neighbouring pieces share an end point and have round ends, so the bent line shows no gaps.
    // An arc from 200 to 470 degrees gets pieces of 16.875 degrees.
    constexpr int steps = 16;
    auto at = [&](double deg) {
        const double a = deg * std::numbers::pi / 180;
        return Point {c.x + r * std::cos(a), c.y + r * std::sin(a)};
    };
    for (int i = 0; i < steps; ++i)
        out.push_back(capsule(at(from + (to - from) * i / steps), at(from + (to - from) * (i + 1) / steps), halfWidth));
}

Layer ink(std::vector<Shape> shapes)
{
    return {std::move(shapes)};
}

// The tip lies at the given point and the other corners scale away from it: at scale 0.75 from (2,
// 2), the corner (6.2, 16.2) lands at (6.65, 14.15). The rim keeps its width.
std::vector<Shape> arrow(double scale, Point at)
{
    std::vector<Point> p {{0, 0}, {0, 14}, {3.6, 10.6}, {6.2, 16.2}, {8.6, 15.1}, {6.1, 9.6}, {11, 9.6}};
    for (Point& q : p) q = {at.x + q.x * scale, at.y + q.y * scale};
    return {polygon(p)};
}

// The disc is a capsule with equal ends. Radius 5.8 and the black rim reach 6.8 points from the
// centre, just inside the 14-point box. The symbol is a second layer without a rim, so it stays
// plain black on white.
Glyph badge(std::vector<Shape> symbol)
{
    Glyph g {14, 14, {}};
    Layer disc {{capsule({7, 7}, {7, 7}, 5.8)}, {1, 1, 1}, {0, 0, 0}, 1};
    Layer mark {std::move(symbol), {0, 0, 0}, {0, 0, 0}, 0};
    g.layers = {disc, mark};
    return g;
}

// Names must match exactly; any other gives no glyph. The three short names at the end are the
// badges laid over other cursors.
std::optional<Glyph> glyphNamed(const std::string& name)
{
    if (name == "cross.cursor")
        return Glyph {20, 20,
            {ink({capsule({10, 1.5}, {10, 7.5}, 0.8), capsule({10, 12.5}, {10, 18.5}, 0.8),
                capsule({1.5, 10}, {7.5, 10}, 0.8), capsule({12.5, 10}, {18.5, 10}, 0.8),
                capsule({10, 10}, {10, 10}, 0.9)})}};
    if (name == "move.cursor") {
        // The arrow takes the upper left; the four-way cross is centred on (15, 15) with its heads
        // pointing outward.
        std::vector<Shape> s = arrow(1, {1, 1});
        s.push_back(capsule({15, 11.5}, {15, 18.5}, 0.7));
        s.push_back(capsule({11.5, 15}, {18.5, 15}, 0.7));
        s.push_back(polygon({{15, 10.3}, {12.9, 12.8}, {17.1, 12.8}}));
        s.push_back(polygon({{15, 19.7}, {17.1, 17.2}, {12.9, 17.2}}));
        s.push_back(polygon({{10.3, 15}, {12.8, 17.1}, {12.8, 12.9}}));
        s.push_back(polygon({{19.7, 15}, {17.2, 12.9}, {17.2, 17.1}}));
        return Glyph {20, 20, {ink(std::move(s))}};
    }
    if (name == "move.selection.cursor") {
        std::vector<Shape> s = arrow(0.75, {2, 2});
        const double r = 0.6;
        for (const auto& [a, b] :
            std::vector<std::pair<Point, Point>> {{{10.5, 11}, {12.5, 11}}, {{10.5, 11}, {10.5, 13}},
                {{16.5, 11}, {18.5, 11}}, {{18.5, 11}, {18.5, 13}}, {{10.5, 16.5}, {10.5, 18.5}},
                {{10.5, 18.5}, {12.5, 18.5}}, {{18.5, 16.5}, {18.5, 18.5}}, {{16.5, 18.5}, {18.5, 18.5}}})
            s.push_back(capsule(a, b, r));
        return Glyph {20, 20, {ink(std::move(s))}};
    }
    if (name == "magic.wand.cursor") {
        const Point c {3.2, 4.2};
        std::vector<Point> star;
        // Outer and inner corners alternate at radius 3.2 and 0.9, which makes four points. The
        // quarter turn back puts the first one straight up, at (3.2, 1).
        for (int i = 0; i < 8; ++i) {
            const double a = i * std::numbers::pi / 4 - std::numbers::pi / 2;
            const double r = i % 2 == 0 ? 3.2 : 0.9;
            star.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
        return Glyph {20, 20,
            {ink({polygon(star), capsule({7, 8}, {17.8, 18.8}, 1.4), capsule({8.6, 2}, {8.6, 2}, 0.7),
                capsule({1.8, 10}, {1.8, 10}, 0.6)})}};
    }
    if (name == "lasso.cursor")
        return Glyph {20, 20,
            {ink({ellipseRing({11.5, 7.5}, 7, 4.5, 0.75), capsule({6.8, 10.8}, {5.2, 13.6}, 0.75),
                capsule({5.2, 13.6}, {4, 17}, 0.75), capsule({6.9, 10.7}, {6.9, 10.7}, 1.2)})}};
    if (name == "fill.cursor") {
        Layer bucket = ink({capsule({1.2, 1.2}, {1.6, 5.2}, 1.0), capsule({1.8, 6.2}, {1.8, 6.2}, 1.5),
            polygon({{5.5, 8.5}, {11.5, 2.5}, {18.5, 9.5}, {12.5, 15.5}}), ring({12.5, 6.5}, 3.6, 0.5)});
        // A separate layer, because shapes within the bucket's layer would merge with its black.
        // White without a rim reads as a gap in the body.
        Layer opening {{capsule({7.5, 8.5}, {11.5, 4.5}, 0.6)}, {1, 1, 1}, {1, 1, 1}, 0};
        return Glyph {20, 20, {bucket, opening}};
    }
    if (name == "eyedropper.cursor")
        return Glyph {20, 20,
            {ink({capsule({1, 19}, {5.5, 14.5}, 0.7), capsule({5.5, 14.5}, {12, 8}, 1.8),
                capsule({10, 6}, {14, 10}, 1.1), capsule({13, 7}, {16.8, 3.2}, 2.6)})}};
    if (name == "text.cursor")
        return Glyph {20, 20,
            {ink({capsule({10, 3}, {10, 17}, 0.7), capsule({7.5, 2.5}, {12.5, 2.5}, 0.7),
                capsule({7.5, 17.5}, {12.5, 17.5}, 0.7), capsule({8.5, 10}, {11.5, 10}, 0.6)})}};
    if (name == "rotate.cursor") {
        std::vector<Shape> s;
        // Angles run clockwise on screen because y points down. Ending at 470 instead of 110 makes
        // the arc go the long way, three quarters of a turn.
        arc(s, {10, 10}, 6, 200, 470, 0.8);
        const double a = 470 * std::numbers::pi / 180;
        const Point end {10 + 6 * std::cos(a), 10 + 6 * std::sin(a)};
        // t points along the direction of travel and n outward from the centre. The head reaches
        // 2.6 points ahead of the arc's end and is 4.8 wide across it.
        const Point t {-std::sin(a), std::cos(a)}, n {std::cos(a), std::sin(a)};
        s.push_back(polygon({{end.x + 2.6 * t.x, end.y + 2.6 * t.y}, {end.x + 2.4 * n.x, end.y + 2.4 * n.y},
            {end.x - 2.4 * n.x, end.y - 2.4 * n.y}}));
        return Glyph {20, 20, {ink(std::move(s))}};
    }
    if (name == "slice.cursor")
        return Glyph {20, 20,
            {ink({polygon({{0.8, 19.2}, {11, 9}, {13.5, 11.5}, {4, 18}}), capsule({13.2, 9.3}, {18, 4.5}, 2)})}};
    if (name == "add") return badge({capsule({7, 3.8}, {7, 10.2}, 1), capsule({3.8, 7}, {10.2, 7}, 1)});
    if (name == "subtract") return badge({capsule({3.8, 7}, {10.2, 7}, 1)});
    if (name == "intersect") {
        std::vector<Shape> s {capsule({4.5, 10.3}, {4.5, 7}, 0.9), capsule({9.5, 10.3}, {9.5, 7}, 0.9)};
        // With y down, going from 180 to 360 passes over the top and joins the two legs into an
        // arch.
        arc(s, {7, 7}, 2.5, 180, 360, 0.9);
        return badge(std::move(s));
    }
    return std::nullopt;
}

} // namespace

// Renders again on every call; keeping the result is left to the library's cache.
std::optional<CursorImage> shippedCursorImage(const std::string& name)
{
    std::optional<Glyph> glyph = glyphNamed(name);
    if (!glyph) return std::nullopt;
    return render(*glyph);
}

// Drawn without a rim, since the symbol cursor uses the alpha alone and adds its own outline. The
// 16-point box matches the glyph body, so a point size of 16 keeps it at full size.
std::optional<CursorImage> shippedCursorSymbol(const std::string& name)
{
    const bool plus = name == "plus.magnifyingglass";
    if (!plus && name != "minus.magnifyingglass") return std::nullopt;
    std::vector<Shape> s {
        ring({6.5, 6.5}, 5, 0.8), capsule({10.3, 10.3}, {14.8, 14.8}, 1.4), capsule({4.3, 6.5}, {8.7, 6.5}, 0.75)};
    // Both symbols share the lens, handle and horizontal bar; the upright bar turns the minus into
    // a plus.
    if (plus) s.push_back(capsule({6.5, 4.3}, {6.5, 8.7}, 0.75));
    return render(Glyph {16, 16, {Layer {std::move(s), {0, 0, 0}, {0, 0, 0}, 0}}});
}

} // namespace ferno
