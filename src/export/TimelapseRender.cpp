#include "export/TimelapseRender.h"

#include "export/ExportFrames.h"
#include "export/TimelapseRecorder.h"
#include "platform/text/CaptionText.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace ferno {
namespace {

struct Row {
    int least, greatest;
    double fraction, fontSize;
};

const Row& bandRow(int d)
{
    static const Row rows[] = {
        {60, 110, 0.45, 14}, {90, 170, 0.38, 18}, {140, 260, 0.32, 22}, {220, 440, 0.28, 28}, {380, 680, 0.25, 34}};
    if (d < 200) return rows[0];
    if (d < 400) return rows[1];
    if (d < 800) return rows[2];
    if (d < 1600) return rows[3];
    return rows[4];
}

// Rectangles in picture rows (y downwards), in doubles.
struct BandRect {
    double x = 0, y = 0, w = 0, h = 0;
    BandRect inset(double dx, double dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
};

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> px; // straight RGBA

    // Source-over with straight alpha.
    void blend(int x, int y, TimelapseColor c, double alpha)
    {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
        std::uint8_t* p = px.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        const double da = p[3] / 255.0;
        const double oa = alpha + da * (1 - alpha);
        for (int k = 0; k < 3; ++k) {
            const double v = (c[std::size_t(k)] * alpha + p[k] * da * (1 - alpha)) / oa;
            p[k] = std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
        }
        p[3] = std::uint8_t(std::lround(oa * 255));
    }
    void fill(const BandRect& r, TimelapseColor c)
    {
        const int x0 = std::max(0, int(std::lround(r.x))), x1 = std::min(width, int(std::lround(r.x + r.w)));
        const int y0 = std::max(0, int(std::lround(r.y))), y1 = std::min(height, int(std::lround(r.y + r.h)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* p = px.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
                p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
            }
    }
    // A rounded rectangle, each pixel in by its centre.
    void fillRounded(const BandRect& r, double radius, TimelapseColor c, double alpha)
    {
        for (int y = std::max(0, int(std::floor(r.y))); y < std::min(height, int(std::ceil(r.y + r.h))); ++y)
            for (int x = std::max(0, int(std::floor(r.x))); x < std::min(width, int(std::ceil(r.x + r.w))); ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                if (cx < r.x || cx > r.x + r.w || cy < r.y || cy > r.y + r.h) continue;
                const double nx = std::clamp(cx, r.x + radius, r.x + r.w - radius);
                const double ny = std::clamp(cy, r.y + radius, r.y + r.h - radius);
                if ((cx - nx) * (cx - nx) + (cy - ny) * (cy - ny) > radius * radius) continue;
                blend(x, y, c, alpha);
            }
    }
    void draw(const CaptionMask& mask, int left, int top, TimelapseColor c, double alpha)
    {
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                const std::uint8_t cov = mask.coverage[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)];
                if (cov) blend(left + x, top + y, c, alpha * cov / 255.0);
            }
    }
};

void drawCaption(Canvas& canvas, const BandRect& r, std::string_view text, std::string_view icon, double fontSize,
    TimelapseColor color, TimelapseColor iconColor, double alpha)
{
    // The icon's place is kept so captions line up (also when the action
    // has no icon); the text follows it.
    const double iconSize = fontSize * 1.1;
    const CaptionMask symbol = renderCaptionSymbol(icon, int(std::lround(iconSize)));
    if (!symbol.coverage.empty())
        canvas.draw(
            symbol, int(std::lround(r.x + 8)), int(std::lround(r.y + r.h / 2 - iconSize / 2)), iconColor, alpha);
    const double start = r.x + 8 + iconSize + 6;
    const double maxWidth = std::max(r.x + r.w - start - 6, 0.0);
    const CaptionMetrics m = captionMetrics(fontSize);
    const CaptionMask mask = renderCaption(text, fontSize, maxWidth);
    if (mask.coverage.empty()) return;
    const double baseline = r.y + r.h / 2 + (m.ascent - m.descent) / 2;
    canvas.draw(mask, int(std::lround(start)), int(std::lround(baseline)) - mask.baseline, color, alpha);
}

void drawHighlight(Canvas& canvas, const BandRect& r, TimelapseColor color)
{
    const BandRect h {r.x - 2, r.y + 1, r.w + 4, r.h - 2};
    canvas.fillRounded(h, std::min(h.h / 2, 6.0), color, 0.18);
}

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
        const int capacity = std::max(int(std::min(band.w, band.h) / (fontSize * 1.55)) - 1, 2);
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
    return background == TimelapseBackground::white ? TimelapseColor {255, 255, 255} : TimelapseColor {0, 0, 0};
}

// Straight-alpha source-over of the picture onto the canvas at (left, top).
void composite(Canvas& canvas, const std::vector<std::uint8_t>& px, int w, int h, int left, int top)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* s = px.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
            if (s[3] == 255) {
                std::uint8_t* d = canvas.px.data()
                    + (std::size_t(top + y) * std::size_t(canvas.width) + std::size_t(left + x)) * 4;
                std::copy(s, s + 4, d);
            } else if (s[3] > 0) {
                canvas.blend(left + x, top + y, {s[0], s[1], s[2]}, s[3] / 255.0);
            }
        }
}

} // namespace

TimelapseBandMetrics timelapseBandMetrics(int referenceLength, TimelapseOverlayMode mode)
{
    const Row& row = bandRow(referenceLength);
    int thickness = int(std::lround(row.fraction * referenceLength));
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
    for (std::size_t i = 0; i + 3 < rgba.size() && seen.size() <= 256; i += 4) {
        const std::uint32_t v = std::uint32_t(rgba[i]) << 24 | std::uint32_t(rgba[i + 1]) << 16
            | std::uint32_t(rgba[i + 2]) << 8 | rgba[i + 3];
        if (set.insert(v).second) seen.push_back(v);
    }
    if (seen.size() < 201) return c;
    const auto nearest = [&](TimelapseColor g) {
        long best = -1;
        TimelapseColor out = g;
        for (std::uint32_t v : seen) {
            const int r = int(v >> 24), gg = int((v >> 16) & 255), b = int((v >> 8) & 255);
            const long d = long(r - g[0]) * (r - g[0]) + long(gg - g[1]) * (gg - g[1]) + long(b - g[2]) * (b - g[2]);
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
    if (captured.empty() || frame.width < 1 || frame.height < 1) return std::nullopt;
    const int factor = effectiveExportScale(scale);
    const std::int64_t w64 = std::int64_t(frame.width) * factor, h64 = std::int64_t(frame.height) * factor;
    if (w64 > 1 << 15 || h64 > 1 << 15) return std::nullopt;
    const int w = int(w64), h = int(h64);
    std::vector<std::uint8_t> image = scaledUpRgba(captured, frame.width, frame.height, factor);

    const bool band = overlay.enabled && overlay.position != TimelapseOverlayPosition::none;
    if (!band) {
        if (background == TimelapseBackground::transparent) return TimelapsePicture {w, h, std::move(image)};
        Canvas canvas {w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
        canvas.fill({0, 0, double(w), double(h)}, backgroundColor(background));
        composite(canvas, image, w, h, 0, 0);
        return TimelapsePicture {w, h, std::move(canvas.px)};
    }

    const bool sideways
        = overlay.position == TimelapseOverlayPosition::left || overlay.position == TimelapseOverlayPosition::right;
    const TimelapseBandMetrics metrics = timelapseBandMetrics(sideways ? h : w, overlay.mode);
    const int b = metrics.thickness;
    Canvas canvas;
    canvas.width = sideways ? w + b : w;
    canvas.height = sideways ? h : h + b;
    canvas.px.assign(std::size_t(canvas.width) * std::size_t(canvas.height) * 4, 0);
    BandRect bandRect, picture, separator;
    const double W = w, H = h, B = b;
    switch (overlay.position) {
    case TimelapseOverlayPosition::above:
        bandRect = {0, 0, W, B}, picture = {0, B, W, H}, separator = {0, B - 2, W, 2};
        break;
    case TimelapseOverlayPosition::below:
    case TimelapseOverlayPosition::none:
        bandRect = {0, H, W, B}, picture = {0, 0, W, H}, separator = {0, H, W, 2};
        break;
    case TimelapseOverlayPosition::left:
        bandRect = {0, 0, B, H}, picture = {B, 0, W, H}, separator = {B - 2, 0, 2, H};
        break;
    case TimelapseOverlayPosition::right:
        bandRect = {W, 0, B, H}, picture = {0, 0, W, H}, separator = {W, 0, 2, H};
        break;
    }
    const TimelapseOverlayColors colors = timelapseOverlayColors(overlay.theme, overlay.paletteAware, captured);
    canvas.fill(bandRect, colors.bandFill);
    canvas.fill(separator, colors.separator);
    if (background != TimelapseBackground::transparent) canvas.fill(picture, backgroundColor(background));
    composite(canvas, image, w, h, int(picture.x), int(picture.y));
    drawOverlay(canvas, bandRect, metrics.fontSize, recorder, frameIndex, overlay, colors);
    return TimelapsePicture {canvas.width, canvas.height, std::move(canvas.px)};
}

} // namespace ferno
