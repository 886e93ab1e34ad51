// Animated GIF, PNG and WebP code each frame as the rectangle that changed:
// every decoded frame, composited as a viewer does from giflib's and
// libpng's own readers or decoded by libwebp's own animation decoder, must
// still be exactly the frame the compositor made.
#include "export/AnimationExport.h"
#include "export/GifAnimationEncoder.h"
#include "export/WebpAnimationEncoder.h"
#include "platform/image/WebpEncoder.h"
#include "platform/image/GifCodec.h"
#include "render/FlattenFrame.h"

#include "support/ApngReader.h"

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

using namespace ferno;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int W = 24, H = 16;

void fillRect(Bytes& px, int x0, int y0, int w, int h, std::array<std::uint8_t, 4> c)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (x >= 0 && y >= 0 && x < W && y < H) std::copy(c.begin(), c.end(), px.begin() + (y * W + x) * 4);
}

struct Scene {
    Artwork art;
    int manyColoursFrame = -1;
};

// A still background layer with a transparent hole, and a sprite layer:
// the sprite moves, stands still, vanishes, comes back half transparent,
// one frame is a gradient of more than 256 colours, and a later frame
// brings colours the first frames never used.
Scene scene()
{
    Scene s;
    Artwork& a = s.art;
    a = Artwork::make(W, H);
    a.frames.clear();
    a.backgroundColor = {0, 0, 0, 0};
    a.layers.push_back(ArtworkLayer::make("sprite", W, H));
    Bytes back(std::size_t(W * H) * 4, 0);
    fillRect(back, 0, 0, W, H, {30, 60, 90, 255});
    fillRect(back, 0, 0, W, 2, {200, 10, 10, 255});
    fillRect(back, 18, 10, 4, 4, {0, 0, 0, 0}); // a hole in the background
    struct Step {
        int x, y;
        std::array<std::uint8_t, 4> colour;
        bool gradient = false;
    };
    const Step steps[] = {
        {2, 4, {250, 250, 0, 255}},
        {3, 4, {250, 250, 0, 255}}, // one pixel right
        {3, 4, {250, 250, 0, 255}}, // nothing changes
        {-10, -10, {0, 0, 0, 0}}, // the sprite is gone
        {17, 9, {0, 255, 0, 255}}, // over the hole: some of it lies on transparency
        {17, 9, {0, 0, 0, 0}}, // gone from over the hole: those pixels turn transparent again
        {18, 10, {255, 0, 255, 100}}, // half transparent inside the hole
        {0, 0, {0, 0, 0, 0}, true},
        {5, 6, {9, 99, 199, 255}}, // a colour of its own, after the gradient
        {6, 6, {9, 99, 199, 255}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& st = steps[i];
        Frame f;
        f.duration = 100;
        Bytes top(std::size_t(W * H) * 4, 0);
        if (st.gradient) {
            s.manyColoursFrame = int(i);
            for (int p = 0; p < W * H; ++p) {
                top[std::size_t(p) * 4] = std::uint8_t(p % W * 10);
                top[std::size_t(p) * 4 + 1] = std::uint8_t(p / W * 15);
                top[std::size_t(p) * 4 + 2] = std::uint8_t(p * 7);
                top[std::size_t(p) * 4 + 3] = 255;
            }
        } else {
            fillRect(top, st.x, st.y, 4, 4, st.colour);
        }
        Trace bottom, sprite;
        bottom.image = PixelBuffer(W, H, back);
        sprite.image = PixelBuffer(W, H, top);
        f.traces.emplace(a.layers[0].id, bottom);
        f.traces.emplace(a.layers[1].id, sprite);
        a.frames.push_back(std::move(f));
    }
    return s;
}

// What a GIF viewer shows of a frame: below half alpha transparent, the
// rest opaque, and a frame of many colours reduced as the encoder reduces it.
Bytes gifView(const Bytes& rgba, bool reduce)
{
    Bytes out(rgba.size(), 0);
    if (reduce) {
        const IndexedFrame f = indexFrameForGif(rgba, W, H);
        for (std::size_t i = 0; i < f.indices.size(); ++i) {
            if (f.transparentIndex == int(f.indices[i])) continue;
            const auto& c = f.palette[f.indices[i]];
            std::copy(c.begin(), c.end(), out.begin() + std::ptrdiff_t(i * 4));
            out[i * 4 + 3] = 255;
        }
        return out;
    }
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i + 3] >= 128) {
            std::copy_n(rgba.begin() + std::ptrdiff_t(i), 3, out.begin() + std::ptrdiff_t(i));
            out[i + 3] = 255;
        }
    return out;
}

int readFromBytes(GifFileType* gif, GifByteType* to, int n)
{
    auto* source = static_cast<std::pair<const Bytes*, std::size_t>*>(gif->UserData);
    const int count = int(std::min<std::size_t>(std::size_t(n), source->first->size() - source->second));
    std::memcpy(to, source->first->data() + source->second, std::size_t(count));
    source->second += std::size_t(count);
    return count;
}

struct GifFrameSeen {
    Bytes shown;
    GifImageDesc desc;
    int disposal;
    bool local;
};

// Each frame through giflib, drawn onto the screen as a viewer draws it.
std::vector<GifFrameSeen> viewGif(const Bytes& file)
{
    std::pair<const Bytes*, std::size_t> source {&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, readFromBytes, &error);
    EXPECT_TRUE(gif) << error;
    if (!gif) return {};
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << gif->Error;
    std::vector<GifFrameSeen> seen;
    Bytes screen(std::size_t(gif->SWidth) * std::size_t(gif->SHeight) * 4, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock gcb {};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        EXPECT_FALSE(d.Interlace);
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index == gcb.TransparentColor) continue;
                EXPECT_LT(index, map->ColorCount);
                const GifColorType c = map->Colors[index];
                std::uint8_t* p = screen.data() + (std::size_t(d.Top + y) * std::size_t(gif->SWidth) + std::size_t(d.Left + x)) * 4;
                p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
            }
        seen.push_back({screen, d, gcb.DisposalMode, image.ImageDesc.ColorMap != nullptr});
        if (gcb.DisposalMode == DISPOSE_BACKGROUND)
            for (int y = d.Top; y < d.Top + d.Height; ++y)
                std::fill_n(screen.begin() + (std::ptrdiff_t(y) * gif->SWidth + d.Left) * 4, d.Width * 4, 0);
        EXPECT_NE(gcb.DisposalMode, DISPOSE_PREVIOUS);
    }
    DGifCloseFile(gif, &error);
    return seen;
}

Bytes normalised(Bytes px)
{
    for (std::size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] == 0) std::fill_n(px.begin() + std::ptrdiff_t(i), 3, 0);
    return px;
}

// The colour type in the file's IHDR (3: palette, 6: RGBA).
int pngColourType(const Bytes& png)
{
    return png.size() > 25 ? png[25] : -1;
}

// Each frame through libpng, composited under the frame's dispose and blend
// rules (blending over is only ever asked for where it is exact).
std::vector<Bytes> viewApng(const Bytes& file, std::vector<apngtest::ApngFrameRecord>* records = nullptr)
{
    const apngtest::ApngRecord r = apngtest::readApng(file);
    Bytes screen(std::size_t(W * H) * 4, 0);
    std::vector<Bytes> seen;
    for (const apngtest::ApngFrameRecord& f : r.frames) {
        EXPECT_LE(f.x + f.width, std::uint32_t(W));
        EXPECT_LE(f.y + f.height, std::uint32_t(H));
        for (std::uint32_t y = 0; y < f.height; ++y)
            for (std::uint32_t x = 0; x < f.width; ++x) {
                const std::uint8_t* s = f.image.pixels.data() + (y * f.width + x) * 4;
                std::uint8_t* d = screen.data() + ((f.y + y) * W + f.x + x) * 4;
                if (f.blend == 1) {
                    if (s[3] == 0) continue;
                    EXPECT_TRUE(s[3] == 255 || d[3] == 0) << "blending over would not be exact";
                }
                std::copy(s, s + 4, d);
            }
        seen.push_back(normalised(screen));
        EXPECT_LE(f.dispose, 1);
        if (f.dispose == 1)
            for (std::uint32_t y = f.y; y < f.y + f.height; ++y)
                std::fill_n(screen.begin() + std::ptrdiff_t((y * W + f.x) * 4), f.width * 4, 0);
    }
    if (records) *records = r.frames;
    return seen;
}

struct WebpFrameSeen {
    Bytes shown; // the canvas once the frame is drawn, as libwebp composites it
    int endMs; // when the frame stops showing
    int x, y, width, height;
    bool blend, clearAfter;
};

// Each frame through libwebp's own demuxer and animation decoder.
std::vector<WebpFrameSeen> viewWebp(const Bytes& file, int* loopCount = nullptr)
{
    const WebPData data {file.data(), file.size()};
    std::vector<WebpFrameSeen> seen;
    WebPAnimDecoderOptions options;
    EXPECT_TRUE(WebPAnimDecoderOptionsInit(&options));
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    EXPECT_TRUE(decoder);
    if (!decoder) return seen;
    WebPAnimInfo info;
    EXPECT_TRUE(WebPAnimDecoderGetInfo(decoder, &info));
    EXPECT_EQ(std::make_pair(int(info.canvas_width), int(info.canvas_height)), std::make_pair(W, H));
    if (loopCount) *loopCount = int(info.loop_count);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* pixels = nullptr;
        int timestamp = 0;
        EXPECT_TRUE(WebPAnimDecoderGetNext(decoder, &pixels, &timestamp));
        if (!pixels) break;
        seen.push_back({normalised(Bytes(pixels, pixels + W * H * 4)), timestamp, 0, 0, 0, 0, false, false});
    }
    WebPAnimDecoderDelete(decoder);
    WebPDemuxer* demux = WebPDemux(&data);
    EXPECT_TRUE(demux);
    WebPIterator it;
    std::size_t n = 0;
    if (demux && WebPDemuxGetFrame(demux, 1, &it)) {
        do {
            if (n < seen.size())
                seen[n] = {seen[n].shown, seen[n].endMs, it.x_offset, it.y_offset, it.width, it.height,
                    it.blend_method == WEBP_MUX_BLEND, it.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND};
            ++n;
        } while (WebPDemuxNextFrame(&it));
        WebPDemuxReleaseIterator(&it);
    }
    WebPDemuxDelete(demux);
    EXPECT_EQ(n, seen.size());
    return seen;
}

// What a WebP viewer shows at each of the artwork's frames, whose durations
// are given: the decoded frame showing when that frame begins.
std::vector<Bytes> webpTimeline(const std::vector<WebpFrameSeen>& seen, const std::vector<int>& durationsMs)
{
    std::vector<Bytes> shown;
    int start = 0;
    std::size_t at = 0;
    for (int d : durationsMs) {
        while (at < seen.size() && seen[at].endMs <= start) ++at;
        if (at == seen.size()) break;
        shown.push_back(seen[at].shown);
        start += d;
    }
    return shown;
}

std::vector<int> durationsOf(const Artwork& a)
{
    std::vector<int> d;
    for (const Frame& f : a.frames) d.push_back(int(f.duration));
    return d;
}

} // namespace

TEST(AnimationChangeCodingTest, GifFramesDecodeThroughGiflibToTheCompositorsFrames)
{
    const Scene s = scene();
    for (const bool loop : {true, false}) {
        AnimationExportOptions o;
        o.loop = loop;
        const auto gif = encodeGIF(s.art, o);
        ASSERT_TRUE(gif);
        const std::vector<GifFrameSeen> seen = viewGif(*gif);
        ASSERT_EQ(seen.size(), s.art.frames.size());
        const AnimatedImage ours = decodeGif(*gif);
        ASSERT_EQ(ours.frames.size(), s.art.frames.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const Bytes expected = gifView(flattenFrame(int(i), s.art), int(i) == s.manyColoursFrame);
            EXPECT_EQ(seen[i].shown, expected) << "frame " << i;
            EXPECT_EQ(normalised(ours.frames[i].image.pixels), expected) << "frame " << i << " by our reader";
        }
        // Only what changed is coded: one pixel to the right redraws a
        // 5 x 4 rectangle, a still frame one pixel; the gradient brings a
        // local palette, and the colours around it stay in the global one.
        EXPECT_EQ(std::make_pair(seen[1].desc.Width, seen[1].desc.Height), std::make_pair(5, 4));
        EXPECT_EQ(std::make_pair(seen[2].desc.Width, seen[2].desc.Height), std::make_pair(1, 1));
        EXPECT_EQ(seen[4].disposal, DISPOSE_BACKGROUND) << "the next frame clears pixels";
        EXPECT_EQ(seen[5].disposal, DISPOSE_DO_NOT);
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].local, int(i) == s.manyColoursFrame) << "frame " << i;
    }
}

TEST(AnimationChangeCodingTest, ApngFramesDecodeThroughLibpngToTheCompositorsFrames)
{
    const Scene s = scene();
    const auto apng = encodeAPNG(s.art, {});
    ASSERT_TRUE(apng);
    std::vector<apngtest::ApngFrameRecord> records;
    const std::vector<Bytes> seen = viewApng(*apng, &records);
    ASSERT_EQ(seen.size(), s.art.frames.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], normalised(flattenFrame(int(i), s.art))) << "frame " << i;
    EXPECT_EQ(records[0].width * records[0].height, std::uint32_t(W * H)) << "the first frame is the whole canvas";
    EXPECT_EQ(records[1].width * records[1].height, 20u);
    EXPECT_EQ(records[1].blend, 1);
    EXPECT_EQ(records[2].width * records[2].height, 1u);
    // The gradient brings more colours than a palette holds: the frames
    // kept as palette indices before it go out as RGBA, as does the rest.
    EXPECT_EQ(pngColourType(*apng), 6);
}

TEST(AnimationChangeCodingTest, WebpFramesDecodeThroughLibwebpToTheCompositorsFrames)
{
    const Scene s = scene();
    AnimationExportOptions o;
    o.plays = 3;
    const auto webp = encodeWebP(s.art, o);
    ASSERT_TRUE(webp);
    int loops = -1;
    const std::vector<WebpFrameSeen> seen = viewWebp(*webp, &loops);
    EXPECT_EQ(loops, 3);
    const std::vector<Bytes> timeline = webpTimeline(seen, durationsOf(s.art));
    ASSERT_EQ(timeline.size(), s.art.frames.size());
    for (std::size_t i = 0; i < timeline.size(); ++i)
        EXPECT_EQ(timeline[i], normalised(flattenFrame(int(i), s.art))) << "frame " << i;
    // The frame that changes nothing lengthens the one before it.
    ASSERT_EQ(seen.size(), s.art.frames.size() - 1);
    EXPECT_EQ(seen[1].endMs, 300);
    EXPECT_EQ(seen.back().endMs, 1000);
    for (const WebpFrameSeen& f : seen) EXPECT_TRUE(f.x % 2 == 0 && f.y % 2 == 0) << f.x << "," << f.y;
    EXPECT_EQ(seen[0].width * seen[0].height, W * H) << "the first frame is the whole canvas";
    // One pixel right: the two columns that changed and what lies between,
    // drawn over the frame before.
    EXPECT_EQ(std::make_tuple(seen[1].x, seen[1].y, seen[1].width, seen[1].height), std::make_tuple(2, 4, 5, 4));
    EXPECT_TRUE(seen[1].blend);
    // A sprite at (17, 9): the rectangle starts a pixel early on both sides.
    EXPECT_EQ(std::make_tuple(seen[3].x, seen[3].y, seen[3].width, seen[3].height), std::make_tuple(16, 8, 5, 5));
    // Half transparent over the hole: libwebp's blending rounds such pixels,
    // so that rectangle replaces what lies below.
    EXPECT_FALSE(seen[5].blend);
}

TEST(AnimationChangeCodingTest, WebpFilesAreTheSameOnAnyNumberOfThreads)
{
    const Scene s = scene();
    std::vector<Bytes> files;
    for (const unsigned threads : {1u, 3u, 8u}) {
        WebpAnimationEncoder encoder(W, H, 0, {1.0, true}, threads);
        for (std::size_t i = 0; i < s.art.frames.size(); ++i) encoder.addFrame(flattenFrame(int(i), s.art), 70);
        files.push_back(encoder.finish());
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(files[0], files[2]);
    // Gone before finishing: the codings in flight are dropped cleanly.
    WebpAnimationEncoder dropped(W, H, 0, {1.0, true}, 2);
    for (std::size_t i = 0; i < s.art.frames.size(); ++i) dropped.addFrame(flattenFrame(int(i), s.art), 70);
}

// Colour error per byte between two frames, over the opaque-or-translucent
// pixels of the second.
double colourError(const Bytes& shown, const Bytes& flat)
{
    long error = 0;
    for (std::size_t p = 0; p < flat.size(); p += 4)
        for (std::size_t k = 0; k < 3 && flat[p + 3] != 0; ++k) error += std::abs(int(shown[p + k]) - int(flat[p + k]));
    return double(error) / double(flat.size());
}

TEST(AnimationChangeCodingTest, LossyWebpFramesKeepAlphaExactlyAndTheAskedQuality)
{
    const Scene s = scene();
    double total[2] = {0, 0};
    int blends = 0;
    for (const int q : {0, 1}) {
        AnimationExportOptions o;
        o.lossless = false;
        o.quality = q == 0 ? 0.9 : 0.1;
        const auto webp = encodeWebP(s.art, o);
        ASSERT_TRUE(webp);
        const std::vector<WebpFrameSeen> seen = viewWebp(*webp);
        const std::vector<Bytes> timeline = webpTimeline(seen, durationsOf(s.art));
        ASSERT_EQ(timeline.size(), s.art.frames.size());
        for (const WebpFrameSeen& f : seen) blends += f.blend;
        for (std::size_t i = 0; i < timeline.size(); ++i) {
            const Bytes flat = normalised(flattenFrame(int(i), s.art));
            for (std::size_t p = 3; p < flat.size(); p += 4)
                ASSERT_EQ(timeline[i][p], flat[p]) << "alpha is kept exactly: frame " << i << " pixel " << p / 4;
            // About as close as the frame coded alone as a still at that quality.
            const Bytes still = encodeWebp(flat, W, H, {o.quality, false});
            int w = 0, h = 0;
            std::uint8_t* decoded = WebPDecodeRGBA(still.data(), still.size(), &w, &h);
            ASSERT_TRUE(decoded);
            const double alone = colourError(Bytes(decoded, decoded + W * H * 4), flat);
            WebPFree(decoded);
            const double error = colourError(timeline[i], flat);
            EXPECT_LE(error, alone * 1.5 + 1.0) << "frame " << i << " at quality " << o.quality;
            total[q] += error;
        }
    }
    EXPECT_LT(total[0], total[1]) << "a higher quality comes closer";
    EXPECT_GT(blends, 0) << "unchanged pixels are left to what the viewer shows";
}

// Random walks of a few sprites over a few colours, some frames with
// transparency punched through: every frame of both formats must match.
TEST(AnimationChangeCodingTest, RandomSpriteWalksDecodeExactly)
{
    std::uint32_t seed = 12345;
    const auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % std::uint32_t(n));
    };
    int webpClears = 0, webpBlends = 0;
    for (int run = 0; run < 6; ++run) {
        Artwork a = Artwork::make(W, H);
        a.frames.clear();
        a.backgroundColor = {0, 0, 0, 0};
        for (int f = 0; f < 12; ++f) {
            Bytes px(std::size_t(W * H) * 4, 0);
            if (run % 2 == 0) fillRect(px, 0, 0, W, H, {10, 20, 30, 255});
            for (int k = 0; k < 3; ++k) {
                const std::uint8_t alpha = rnd(4) == 0 ? std::uint8_t(rnd(256)) : 255;
                fillRect(px, rnd(W + 4) - 4, rnd(H + 4) - 4, 1 + rnd(8), 1 + rnd(6),
                    {std::uint8_t(rnd(4) * 80), std::uint8_t(rnd(3) * 120), 7, alpha});
            }
            Frame frame;
            frame.duration = 40;
            Trace cel;
            cel.image = PixelBuffer(W, H, px);
            frame.traces.emplace(a.layers[0].id, cel);
            a.frames.push_back(std::move(frame));
        }
        const auto gif = encodeGIF(a, {});
        const auto apng = encodeAPNG(a, {});
        const auto webp = encodeWebP(a, {});
        ASSERT_TRUE(gif && apng && webp);
        const std::vector<GifFrameSeen> g = viewGif(*gif);
        const std::vector<Bytes> p = viewApng(*apng);
        const std::vector<WebpFrameSeen> seen = viewWebp(*webp);
        const std::vector<Bytes> w = webpTimeline(seen, durationsOf(a));
        ASSERT_EQ(g.size(), a.frames.size());
        ASSERT_EQ(p.size(), a.frames.size());
        ASSERT_EQ(w.size(), a.frames.size());
        for (std::size_t i = 0; i < g.size(); ++i) {
            const Bytes flat = flattenFrame(int(i), a);
            EXPECT_EQ(g[i].shown, gifView(flat, false)) << "run " << run << " GIF frame " << i;
            EXPECT_EQ(p[i], normalised(flat)) << "run " << run << " APNG frame " << i;
            EXPECT_EQ(w[i], normalised(flat)) << "run " << run << " WebP frame " << i;
        }
        for (const WebpFrameSeen& f : seen) {
            webpClears += f.clearAfter;
            webpBlends += f.blend;
        }
        // A few colours (translucent ones among them): one palette, a byte a pixel.
        EXPECT_EQ(pngColourType(*apng), 3) << "run " << run;
    }
    // The walks need both of WebP's ways of meeting the frame before.
    EXPECT_GT(webpClears, 0);
    EXPECT_GT(webpBlends, 0);
}

TEST(AnimationChangeCodingTest, WholeFrameCodingIsTheReferenceForSizes)
{
    const Scene s = scene();
    GifAnimationEncoder changes(W, H, 0), whole(W, H, 0, GifAnimationEncoder::Coding::wholeFrames);
    for (std::size_t i = 0; i < s.art.frames.size(); ++i) {
        const Bytes flat = flattenFrame(int(i), s.art);
        changes.addFrame(flat, 10);
        whole.addFrame(flat, 10);
    }
    const Bytes a = changes.finish(), b = whole.finish();
    const std::vector<GifFrameSeen> sa = viewGif(a), sb = viewGif(b);
    ASSERT_EQ(sa.size(), sb.size());
    for (std::size_t i = 0; i < sa.size(); ++i) {
        EXPECT_EQ(sa[i].shown, sb[i].shown) << i;
        EXPECT_EQ(sb[i].desc.Width * sb[i].desc.Height, W * H) << i;
    }
    EXPECT_LT(a.size(), b.size());
}
