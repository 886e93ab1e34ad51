/*
 * Turns a captured picture into the one shown or exported: enlarged, laid on a background and, if
 * asked for, joined by a band with action captions. layoutOf decides every size and position, so
 * the full render, the size query and the preview agree on them. Drawing goes through Canvas, a
 * window of rows that cuts off what falls outside. The full render uses one window for the whole
 * picture, while the preview moves a one-row window over just the rows it shows. Painting runs
 * from back to front: band, separator, background, picture, captions.
 */
#include "export/TimelapseRender.h"

#include "export/ExportFrames.h"
#include "export/TimelapseRecorder.h"
#include "platform/text/CaptionText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

namespace ferno {
namespace {

// The band's thickness is fraction times the reference length, held between least and greatest,
// all in output pixels.
struct Row {
    int least, greatest;
    double fraction, fontSize;
};

const Row& bandRow(int d)
{
    static const Row rows[] = {
        {60, 110, 0.45, 14}, {90, 170, 0.38, 18}, {140, 260, 0.32, 22}, {220, 440, 0.28, 28}, {380, 680, 0.25, 34}};
    // Each bound belongs to the next row: a length of 199 uses the first row, 200 the second.
    if (d < 200) return rows[0];
    if (d < 400) return rows[1];
    if (d < 800) return rows[2];
    if (d < 1600) return rows[3];
    return rows[4];
}

// Rectangles in picture rows (y downwards), in doubles.
struct BandRect {
    double x = 0, y = 0, w = 0, h = 0;
    // Takes dx and dy off both opposite sides, so the width and height lose twice that.
    BandRect inset(double dx, double dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
};

// The caption pictures of one picture's band, each made once however many
// windows of the picture it is drawn into.
class CaptionMasks {
public:
    const CaptionMask& symbol(std::string_view icon, int size)
    {
        // Symbols have no width limit, so 0 fills that part of the key. Their own list keeps an
        // icon name from matching a caption of the same text and size.
        return find(symbols_, std::string(icon), size, 0, [&] { return renderCaptionSymbol(icon, size); });
    }
    const CaptionMask& caption(std::string_view text, double fontSize, double maxWidth)
    {
        return find(
            captions_, std::string(text), fontSize, maxWidth, [&] { return renderCaption(text, fontSize, maxWidth); });
    }

private:
    struct Entry {
        std::string text;
        double size, width;
        CaptionMask mask;
    };
    template <class Make>
    const CaptionMask& find(std::vector<Entry>& entries, std::string text, double size, double width, Make make)
    {
        // A linear search is enough, as one picture's band asks for few captions. An empty mask is
        // stored too, so a caption that gives nothing is not rendered again for each row of a
        // preview.
        for (const Entry& e : entries)
            if (e.text == text && e.size == size && e.width == width) return e.mask;
        // The reference points into the vector, so the next miss in the same list may invalidate
        // it. Use the mask before asking for another of its kind.
        return entries.emplace_back(Entry {std::move(text), size, width, make()}).mask;
    }
    std::vector<Entry> symbols_, captions_;
};

// The rows [top, top + height) of a picture `width` wide; what is drawn
// outside them is cut off. The whole picture is the window from row 0.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> px; // straight RGBA
    int top = 0;
    // Not owned. It must be set before drawOverlay runs; pictures without a band leave it null.
    CaptionMasks* masks = nullptr;

    // Does no bounds check: y is a row of the whole picture and must lie in the window, x in the
    // width.
    std::uint8_t* at(int x, int y)
    {
        return px.data() + (std::size_t(y - top) * std::size_t(width) + std::size_t(x)) * 4;
    }
    // Source-over with straight alpha.
    void blend(int x, int y, TimelapseColor c, double alpha)
    {
        // Dropping an alpha of 0 also keeps oa above 0, so the division below is always defined.
        if (x < 0 || y < top || x >= width || y >= top + height || alpha <= 0) return;
        std::uint8_t* p = at(x, y);
        const double da = p[3] / 255.0;
        const double oa = alpha + da * (1 - alpha);
        for (int k = 0; k < 3; ++k) {
            // The colours are weighted by alpha and divided by the new alpha, because the pixels
            // are not premultiplied. White at 0.5 over opaque black gives 127.5, stored as 128;
            // over an empty pixel the colour stays white and only the alpha is 0.5.
            const double v = (c[std::size_t(k)] * alpha + p[k] * da * (1 - alpha)) / oa;
            p[k] = std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
        }
        p[3] = std::uint8_t(std::lround(oa * 255));
    }
    void fill(const BandRect& r, TimelapseColor c)
    {
        // Edges are rounded to whole pixels and then cut to the window. The pixels are replaced
        // with opaque colour and not blended, so a later fill hides an earlier one.
        const int x0 = std::max(0, int(std::lround(r.x))), x1 = std::min(width, int(std::lround(r.x + r.w)));
        const int y0 = std::max(top, int(std::lround(r.y))), y1 = std::min(top + height, int(std::lround(r.y + r.h)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* p = at(x, y);
                p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
            }
    }
    // A rounded rectangle, each pixel in by its centre.
    void fillRounded(const BandRect& r, double radius, TimelapseColor c, double alpha)
    {
        for (int y = std::max(top, int(std::floor(r.y))); y < std::min(top + height, int(std::ceil(r.y + r.h))); ++y)
            for (int x = std::max(0, int(std::floor(r.x))); x < std::min(width, int(std::ceil(r.x + r.w))); ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                if (cx < r.x || cx > r.x + r.w || cy < r.y || cy > r.y + r.h) continue;
                // (nx, ny) is the nearest point of the rectangle shrunk by the radius, so the
                // distance is above 0 only near the edges and the test cuts just the corners. With
                // radius 6 at the origin, pixel (0, 0) is 5.5 away on both axes, and 60.5 > 36
                // leaves it out; pixel (2, 1) gives 32.5 and is in.
                const double nx = std::clamp(cx, r.x + radius, r.x + r.w - radius);
                const double ny = std::clamp(cy, r.y + radius, r.y + r.h - radius);
                if ((cx - nx) * (cx - nx) + (cy - ny) * (cy - ny) > radius * radius) continue;
                blend(x, y, c, alpha);
            }
    }
    void draw(const CaptionMask& mask, int left, int maskTop, TimelapseColor c, double alpha)
    {
        // Skips mask rows outside the window. A 20-row mask at row 50 seen through the one-row
        // window at 57 draws just its row 7. Columns are cut in blend.
        const int first = std::max(0, top - maskTop), last = std::min(mask.height, top + height - maskTop);
        for (int y = first; y < last; ++y)
            for (int x = 0; x < mask.width; ++x) {
                const std::uint8_t cov = mask.coverage[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)];
                if (cov) blend(left + x, maskTop + y, c, alpha * cov / 255.0);
            }
    }
};

void drawCaption(Canvas& canvas, const BandRect& r, std::string_view text, std::string_view icon, double fontSize,
    TimelapseColor color, TimelapseColor iconColor, double alpha)
{
    // The icon's place is kept so captions line up (also when the action
    // has no icon); the text follows it.
    const double iconSize = fontSize * 1.1;
    // The size is rounded for the mask, while the layout below goes on with the exact value.
    const CaptionMask& symbol = canvas.masks->symbol(icon, int(std::lround(iconSize)));
    if (!symbol.coverage.empty())
        canvas.draw(
            symbol, int(std::lround(r.x + 8)), int(std::lround(r.y + r.h / 2 - iconSize / 2)), iconColor, alpha);
    // At font size 14 the icon takes 15.4, so the text starts 29.4 from the row's left edge. It
    // also ends 6 before the right edge, and a row too narrow for that gives a width of 0.
    const double start = r.x + 8 + iconSize + 6;
    const double maxWidth = std::max(r.x + r.w - start - 6, 0.0);
    const CaptionMetrics m = captionMetrics(fontSize);
    const CaptionMask& mask = canvas.masks->caption(text, fontSize, maxWidth);
    if (mask.coverage.empty()) return;
    // Centres the span from ascent to descent, not the baseline. An ascent of 13 and a descent of
    // 3 put the baseline 5 below the middle, with 8 above and 8 below it.
    const double baseline = r.y + r.h / 2 + (m.ascent - m.descent) / 2;
    canvas.draw(mask, int(std::lround(start)), int(std::lround(baseline)) - mask.baseline, color, alpha);
}

void drawHighlight(Canvas& canvas, const BandRect& r, TimelapseColor color)
{
    // Reaches 2 past the row at each side and stays 1 inside it at top and bottom.
    const BandRect h {r.x - 2, r.y + 1, r.w + 4, r.h - 2};
    canvas.fillRounded(h, std::min(h.h / 2, 6.0), color, 0.18);
}

// The index must already be checked against the frames, as both callers do. Highlights are drawn
// before their captions, because they are blended over whatever is there.
void drawOverlay(Canvas& canvas, const BandRect& band, double fontSize, const TimelapseFrameSource& recorder, int index,
    const TimelapseOverlay& overlay, const TimelapseOverlayColors& colors)
{
    const auto& frames = recorder.frames();
    switch (overlay.mode) {
    case TimelapseOverlayMode::perFrame: {
        const BandRect content = band.inset(12, 8);
        drawHighlight(canvas, content, colors.highlight);
        drawCaption(canvas, content, frames[std::size_t(index)].actionName, frames[std::size_t(index)].iconName,
            fontSize, colors.currentText, colors.currentIcon, 1.0);
        break;
    }
    case TimelapseOverlayMode::fade:
        drawCaption(canvas, band.inset(12, 8), frames[std::size_t(index)].actionName,
            frames[std::size_t(index)].iconName, fontSize, colors.currentText, colors.currentIcon, 0.95);
        break;
    case TimelapseOverlayMode::animatedList: {
        const BandRect list = band.inset(10, 8);
        // The shorter side of the band sets how many captions fit. A list band 392 thick along a
        // picture 1000 wide has font size 28, so 392 / 43.4 gives 9, less one is 8. A small band
        // still gets 2.
        const int capacity = std::max(int(std::min(band.w, band.h) / (fontSize * 1.55)) - 1, 2);
        // The list ends with the current picture: with index 10 and a capacity of 8 it shows 3 to
        // 10. Near the start there are fewer rows, and they share the whole height, so index 0
        // gets it all. n is at least 1, so the division holds.
        const int first = std::max(index - capacity + 1, 0);
        const int n = index - first + 1;
        const double rowHeight = list.h / n;
        for (int i = 0; i < n; ++i) {
            const BandRect row {list.x, list.y + rowHeight * i, list.w, rowHeight};
            const int frame = first + i;
            if (frame == index) {
                drawHighlight(canvas, row, colors.highlight);
                drawCaption(canvas, row, frames[std::size_t(frame)].actionName, frames[std::size_t(frame)].iconName,
                    fontSize, colors.currentText, colors.currentIcon, 1.0);
            } else {
                // Earlier actions are smaller and use one colour for both text and icon, which
                // sets them apart from the current row.
                drawCaption(canvas, row, frames[std::size_t(frame)].actionName, frames[std::size_t(frame)].iconName,
                    fontSize * 0.9, colors.pastText, colors.pastText, 1.0);
            }
        }
        break;
    }
    }
}

TimelapseColor backgroundColor(TimelapseBackground background)
{
    // Everything but white gives black, also transparent, so callers test for transparent first.
    return background == TimelapseBackground::white ? TimelapseColor {255, 255, 255} : TimelapseColor {0, 0, 0};
}

// Straight-alpha source-over of the pixel s at (x, y).
void compositePixel(Canvas& canvas, const std::uint8_t* s, int x, int y)
{
    // Opaque pixels are copied without blend and therefore without its bounds check, so (x, y)
    // must lie in the window. Pixels of alpha 0 leave the canvas as it was.
    if (s[3] == 255) {
        std::copy(s, s + 4, canvas.at(x, y));
    } else if (s[3] > 0) {
        canvas.blend(x, y, {s[0], s[1], s[2]}, s[3] / 255.0);
    }
}

// The picture onto the canvas at (left, top).
void composite(Canvas& canvas, const std::vector<std::uint8_t>& px, int w, int h, int left, int top)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            compositePixel(
                canvas, px.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4, left + x, top + y);
}

// Where a picture's parts lie, as renderTimelapseFrame lays them out.
struct Layout {
    int factor = 1;
    int w = 0, h = 0; // the enlarged capture
    bool band = false;
    TimelapseBandMetrics metrics;
    int width = 0, height = 0; // the whole picture
    // Held as doubles for the drawing code, but the values are whole numbers, so casting the
    // picture's corner to int loses nothing.
    BandRect bandRect, picture, separator;
};

std::optional<Layout> layoutOf(const TimelapseFrame& frame, int scale, const TimelapseOverlay& overlay)
{
    if (frame.width < 1 || frame.height < 1) return std::nullopt;
    Layout l;
    l.factor = effectiveExportScale(scale);
    // Multiplied in 64 bits, so the limit is tested before anything can overflow an int. It holds
    // for the enlarged capture without its band: at factor 4, a side of 8192 gives 32768 and
    // passes, 8193 does not.
    const std::int64_t w64 = std::int64_t(frame.width) * l.factor, h64 = std::int64_t(frame.height) * l.factor;
    if (w64 > 1 << 15 || h64 > 1 << 15) return std::nullopt;
    l.w = int(w64), l.h = int(h64);
    l.width = l.w, l.height = l.h;
    l.band = overlay.enabled && overlay.position != TimelapseOverlayPosition::none;
    if (!l.band) return l;
    const bool sideways
        = overlay.position == TimelapseOverlayPosition::left || overlay.position == TimelapseOverlayPosition::right;
    // The length is measured along the band: the picture's height for a band at its left or right,
    // its width for one above or below.
    l.metrics = timelapseBandMetrics(sideways ? l.h : l.w, overlay.mode);
    const int b = l.metrics.thickness;
    l.width = sideways ? l.w + b : l.w;
    l.height = sideways ? l.h : l.h + b;
    const double W = l.w, H = l.h, B = b;
    switch (overlay.position) {
    case TimelapseOverlayPosition::above:
        // The separator is the band's own 2 pixels next to the picture, so it covers no part of
        // the picture and adds nothing to the size.
        l.bandRect = {0, 0, W, B}, l.picture = {0, B, W, H}, l.separator = {0, B - 2, W, 2};
        break;
    case TimelapseOverlayPosition::below:
    // none never gets here, because it leaves l.band false and returns above.
    case TimelapseOverlayPosition::none:
        l.bandRect = {0, H, W, B}, l.picture = {0, 0, W, H}, l.separator = {0, H, W, 2};
        break;
    case TimelapseOverlayPosition::left:
        l.bandRect = {0, 0, B, H}, l.picture = {B, 0, W, H}, l.separator = {B - 2, 0, 2, H};
        break;
    case TimelapseOverlayPosition::right:
        l.bandRect = {W, 0, B, H}, l.picture = {0, 0, W, H}, l.separator = {W, 0, 2, H};
        break;
    }
    return l;
}

} // namespace

TimelapseBandMetrics timelapseBandMetrics(int referenceLength, TimelapseOverlayMode mode)
{
    const Row& row = bandRow(referenceLength);
    int thickness = int(std::lround(row.fraction * referenceLength));
    // Applied before the limits, so a list band obeys them too. A length of 1000 gives 280, or 392
    // for a list; at 1500 a list's 588 is cut to 440, and a length of 100 is raised from 45 to 60.
    if (mode == TimelapseOverlayMode::animatedList) thickness = int(thickness * 1.4);
    thickness = std::max(std::min(thickness, row.greatest), row.least);
    return {thickness, row.fontSize};
}

TimelapseOverlayColors timelapseOverlayColors(
    TimelapseOverlayTheme theme, bool paletteAware, std::span<const std::uint8_t> rgba)
{
    const auto grey = [](int g) { return TimelapseColor {std::uint8_t(g), std::uint8_t(g), std::uint8_t(g)}; };
    TimelapseOverlayColors c = theme == TimelapseOverlayTheme::dark
        ? TimelapseOverlayColors {grey(10), grey(40), grey(160), grey(70), grey(220), grey(110)}
        : TimelapseOverlayColors {grey(245), grey(215), grey(95), grey(185), grey(35), grey(145)};
    if (!paletteAware) return c;
    std::vector<std::uint32_t> seen;
    std::unordered_set<std::uint32_t> set;
    // Stops once 257 different values are found, so a large photo-like capture is not read to its
    // end. Colours that first appear after that cannot be picked below.
    for (std::size_t i = 0; i + 3 < rgba.size() && seen.size() <= 256; i += 4) {
        const std::uint32_t v = std::uint32_t(rgba[i]) << 24 | std::uint32_t(rgba[i + 1]) << 16
            | std::uint32_t(rgba[i + 2]) << 8 | rgba[i + 3];
        if (set.insert(v).second) seen.push_back(v);
    }
    // With up to 200 different RGBA values the theme's greys are used as they are. From 201 on,
    // each grey is replaced by the closest colour already in the capture, so the band adds no
    // colour of its own before blending.
    if (seen.size() < 201) return c;
    const auto nearest = [&](TimelapseColor g) {
        long best = -1;
        TimelapseColor out = g;
        for (std::uint32_t v : seen) {
            const int r = int(v >> 24), gg = int((v >> 16) & 255), b = int((v >> 8) & 255);
            const long d = long(r - g[0]) * (r - g[0]) + long(gg - g[1]) * (gg - g[1]) + long(b - g[2]) * (b - g[2]);
            // Only a strictly smaller distance wins, so a tie goes to the colour seen first. That
            // is why seen keeps its order beside the set, whose own order is unspecified.
            if (best < 0 || d < best) {
                best = d;
                out = {std::uint8_t(r), std::uint8_t(gg), std::uint8_t(b)};
            }
        }
        return out;
    };
    for (TimelapseColor* f : {&c.bandFill, &c.separator, &c.currentText, &c.pastText, &c.highlight, &c.currentIcon})
        *f = nearest(*f);
    return c;
}

std::optional<TimelapsePicture> renderTimelapseFrame(const TimelapseFrameSource& recorder, int frameIndex, int scale,
    TimelapseBackground background, const TimelapseOverlay& overlay)
{
    if (frameIndex < 0 || std::size_t(frameIndex) >= recorder.frames().size()) return std::nullopt;
    const TimelapseFrame& frame = recorder.frames()[std::size_t(frameIndex)];
    const std::vector<std::uint8_t> captured = recorder.framePixels(frameIndex);
    // Unreadable pixels and a size over the limit both end as no picture.
    const auto layout = captured.empty() ? std::nullopt : layoutOf(frame, scale, overlay);
    if (!layout) return std::nullopt;
    const Layout& l = *layout;
    const int w = l.w, h = l.h;
    std::vector<std::uint8_t> image = scaledUpRgba(captured, frame.width, frame.height, l.factor);

    if (!l.band) {
        // The enlarged pixels are handed over as they are, so their alpha is kept.
        if (background == TimelapseBackground::transparent) return TimelapsePicture {w, h, std::move(image)};
        Canvas canvas {w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
        canvas.fill({0, 0, double(w), double(h)}, backgroundColor(background));
        composite(canvas, image, w, h, 0, 0);
        return TimelapsePicture {w, h, std::move(canvas.px)};
    }

    CaptionMasks masks;
    Canvas canvas;
    canvas.width = l.width;
    canvas.height = l.height;
    canvas.masks = &masks;
    // Starts fully transparent. With a transparent background the picture's area stays that way
    // until composite, so the capture keeps its alpha while the band is opaque.
    canvas.px.assign(std::size_t(canvas.width) * std::size_t(canvas.height) * 4, 0);
    // Taken from the capture before enlarging, as the preview does, so both arrive at the same
    // band colours. They are worked out for each picture and can differ between pictures.
    const TimelapseOverlayColors colors = timelapseOverlayColors(overlay.theme, overlay.paletteAware, captured);
    canvas.fill(l.bandRect, colors.bandFill);
    canvas.fill(l.separator, colors.separator);
    if (background != TimelapseBackground::transparent) canvas.fill(l.picture, backgroundColor(background));
    composite(canvas, image, w, h, int(l.picture.x), int(l.picture.y));
    drawOverlay(canvas, l.bandRect, l.metrics.fontSize, recorder, frameIndex, overlay, colors);
    return TimelapsePicture {canvas.width, canvas.height, std::move(canvas.px)};
}

// Reads no pixels, so a size can come back for a picture that later fails to render.
std::optional<std::pair<int, int>> timelapseFrameSize(
    const TimelapseFrameSource& recorder, int frameIndex, int scale, const TimelapseOverlay& overlay)
{
    if (frameIndex < 0 || std::size_t(frameIndex) >= recorder.frames().size()) return std::nullopt;
    const auto l = layoutOf(recorder.frames()[std::size_t(frameIndex)], scale, overlay);
    if (!l) return std::nullopt;
    return std::pair(l->width, l->height);
}

std::optional<TimelapsePicture> renderTimelapsePreview(const TimelapseFrameSource& recorder, int frameIndex, int scale,
    TimelapseBackground background, const TimelapseOverlay& overlay, int maxWidth, int maxHeight)
{
    const auto size = timelapseFrameSize(recorder, frameIndex, scale, overlay);
    if (!size) return std::nullopt;
    const auto [W, H] = *size;
    maxWidth = std::max(maxWidth, 1), maxHeight = std::max(maxHeight, 1);
    if (W <= maxWidth && H <= maxHeight) return renderTimelapseFrame(recorder, frameIndex, scale, background, overlay);

    const TimelapseFrame& frame = recorder.frames()[std::size_t(frameIndex)];
    const std::vector<std::uint8_t> captured = recorder.framePixels(frameIndex);
    if (captured.empty()) return std::nullopt;
    // Dereferenced without a test, because timelapseFrameSize has just laid out the same frame
    // with the same settings.
    const Layout l = *layoutOf(frame, scale, overlay);
    // The largest size of the picture's proportions that fits.
    int tw = maxWidth, th = maxHeight;
    // Divides to the nearest whole number, halves upwards, and never gives 0, so a very long thin
    // picture still has one row or column.
    const auto rounded
        = [](std::int64_t num, std::int64_t den) { return std::max(1, int((2 * num + den) / (2 * den))); };
    // Compares the proportions without dividing. A 4000 x 3000 picture in an 800 x 800 box is the
    // wider one, so the width stays 800 and the height becomes 600.
    if (std::int64_t(W) * maxHeight > std::int64_t(H) * maxWidth)
        th = std::min(maxHeight, rounded(std::int64_t(H) * maxWidth, W));
    else
        tw = std::min(maxWidth, rounded(std::int64_t(W) * maxHeight, H));
    // Takes the source pixel under the centre of the shown one: two pixels out of eight read 2 and
    // 6. As t is below to, the result is always below from.
    const auto sample
        = [](int t, int to, int from) { return int((std::int64_t(t) * 2 + 1) * from / (std::int64_t(to) * 2)); };

    // Each row shown is drawn alone, as the whole picture draws it, in a
    // window of one row; then its pixels nearest the shown ones are kept.
    const TimelapseOverlayColors colors
        = l.band ? timelapseOverlayColors(overlay.theme, overlay.paletteAware, captured) : TimelapseOverlayColors {};
    // Outlives the row loop, so each caption is rendered once and every later row draws from the
    // stored mask.
    CaptionMasks masks;
    Canvas row {W, 1, std::vector<std::uint8_t>(std::size_t(W) * 4), 0, &masks};
    TimelapsePicture out {tw, th, std::vector<std::uint8_t>(std::size_t(tw) * std::size_t(th) * 4)};
    const int left = int(l.picture.x), top = int(l.picture.y);
    for (int ty = 0; ty < th; ++ty) {
        const int y = sample(ty, th, H);
        row.top = y;
        // The window is reused, and without this the previous row would show through wherever the
        // new one is transparent or blended.
        std::fill(row.px.begin(), row.px.end(), 0);
        if (l.band) {
            row.fill(l.bandRect, colors.bandFill);
            row.fill(l.separator, colors.separator);
            if (background != TimelapseBackground::transparent) row.fill(l.picture, backgroundColor(background));
        } else if (background != TimelapseBackground::transparent) {
            row.fill({0, 0, double(W), double(H)}, backgroundColor(background));
        }
        if (y >= top && y < top + l.h) {
            // Undoes the enlargement by division instead of building the enlarged image: at factor
            // 4, picture row 13 comes from capture row 3.
            const std::uint8_t* source
                = captured.data() + std::size_t((y - top) / l.factor) * std::size_t(frame.width) * 4;
            for (int x = 0; x < l.w; ++x) {
                const std::uint8_t* s = source + std::size_t(x / l.factor) * 4;
                // Copies even pixels of alpha 0 with their colours, which compositePixel would
                // drop; the full render also hands these over unchanged.
                if (!l.band && background == TimelapseBackground::transparent)
                    std::copy(s, s + 4, row.at(x, y));
                else
                    compositePixel(row, s, left + x, y);
            }
        }
        if (l.band) drawOverlay(row, l.bandRect, l.metrics.fontSize, recorder, frameIndex, overlay, colors);
        std::uint8_t* to = out.pixels.data() + std::size_t(ty) * std::size_t(tw) * 4;
        for (int tx = 0; tx < tw; ++tx) {
            // Columns are picked after the whole row is drawn, so captions and picture are sampled
            // alike.
            const std::uint8_t* from = row.at(sample(tx, tw, W), y);
            std::copy(from, from + 4, to + std::size_t(tx) * 4);
        }
    }
    return out;
}

} // namespace ferno
