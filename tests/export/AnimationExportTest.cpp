/*
 * Encodes small artworks to GIF, APNG, WebP, PNG, BMP and JPEG, decodes the bytes again and
 * compares the pixels, delays and loop counts with what the renderer and the options call for.
 * Expected pixels come from flattening a frame and enlarging it. Where transparency may occur,
 * both sides are normalised first, since a codec may keep or drop the colour under zero alpha.
 * Other tests check the delay arithmetic and the GIF palette on their own, and how encoders end on
 * empty input, cancelling and oversized requests.
 */
#include "export/AnimationExport.h"
#include "export/ExportError.h"
#include "platform/image/ApngEncoder.h"
#include "platform/image/GifCodec.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/BmpCodec.h"
#include "platform/image/PngCodec.h"
#include "platform/image/WebpCodec.h"
#include "render/Compositor.h"

#include "export/ExportFixtures.h"
#include "support/ApngReader.h"

#include <gtest/gtest.h>

#include <webp/demux.h>

#include <algorithm>
#include <string_view>

using namespace ferno;
using namespace ferno::exporttest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The picture a viewer shows: transparent pixels all alike.
Bytes normalised(Bytes px)
{
    // Steps one RGBA pixel at a time, so the size must be a multiple of 4. Alpha stays as it is;
    // only the colour under zero alpha is cleared.
    for (std::size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] == 0) std::fill_n(px.begin() + std::ptrdiff_t(i), 3, 0);
    return px;
}

// The decoded side must go through normalised() too, or hidden colour under transparent pixels
// would count as a difference.
Bytes expectedFrame(const Artwork& a, int index, int scale)
{
    return normalised(scaledUpRgba(flattenFrame(index, a), a.width, a.height, scale));
}

// Searches the raw bytes without parsing the format. The text may hold zero bytes, because its
// length comes from the view and not from a terminator.
bool contains(const Bytes& bytes, std::string_view text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Gives 0 for endless looping, as WebP stores it, and -1 when the bytes cannot be parsed, so a
// broken file matches neither expected count.
int webpLoopCount(const Bytes& bytes)
{
    // Only points at the bytes, so they must outlive the demuxer. The count is read out before the
    // demuxer is deleted.
    WebPData data {bytes.data(), bytes.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    const int loops = demux ? int(WebPDemuxGetI(demux, WEBP_FF_LOOP_COUNT)) : -1;
    WebPDemuxDelete(demux);
    return loops;
}

} // namespace

TEST(AnimationDelayTest, FollowsEachFormatsMinimumRoundingAndHold)
{
    struct Case {
        int durationMs;
        double speed;
        int holdMs;
        bool last;
        // The GIF and APNG seconds differ only through the minimum: 0 ms becomes 0.02 s for GIF
        // and 0.001 s for APNG.
        double gifSeconds;
        int gifCentiseconds;
        double apngSeconds;
        // Numerator and denominator are 16 bits wide. 70 s in thousandths would need 70000, above
        // 65535, so it is written as 7000/100.
        std::pair<std::uint16_t, std::uint16_t> apngFraction;
        int webpMs;
    };
    // Worked row: 2 ms with a 500 ms hold is raised to 20 ms for GIF and then held, giving 52
    // centiseconds; adding the hold first would give 50. A hold of -40 ms counts as none, so 100
    // ms stays 100.
    const Case cases[] = {
        {10, 1.0, 0, false, 0.02, 2, 0.01, {10, 1000}, 10},
        {100, 2.0, 0, false, 0.05, 5, 0.05, {50, 1000}, 50},
        {100, 0.5, 0, false, 0.2, 20, 0.2, {200, 1000}, 200},
        {100, 3.0, 0, false, 0.1 / 3, 3, 0.1 / 3, {33, 1000}, 33},
        // The hold is added after the minimum, on the last frame only, not sped up.
        {2, 1.0, 500, true, 0.52, 52, 0.502, {502, 1000}, 502},
        {100, 2.0, 500, false, 0.05, 5, 0.05, {50, 1000}, 50},
        {100, 1.0, -40, true, 0.1, 10, 0.1, {100, 1000}, 100},
        {0, 1.0, 0, false, 0.02, 2, 0.001, {1, 1000}, 1},
        // A speed that is not above 0 counts as 1.
        {100, 0.0, 0, false, 0.1, 10, 0.1, {100, 1000}, 100},
        // Longer than 65.535 s: coarser units.
        {70000, 1.0, 0, false, 70.0, 7000, 70.0, {7000, 100}, 70000},
    };
    for (const Case& c : cases) {
        // GIF and APNG share one function and pass their own minimum; WebP goes from the duration
        // straight to whole milliseconds.
        const double gif = animationDelaySeconds(c.durationMs, c.speed, minimumGifDelaySeconds, c.holdMs, c.last);
        const double apng = animationDelaySeconds(c.durationMs, c.speed, minimumApngDelaySeconds, c.holdMs, c.last);
        EXPECT_DOUBLE_EQ(gif, c.gifSeconds) << c.durationMs << " ms at " << c.speed;
        EXPECT_EQ(gifDelayCentiseconds(gif), c.gifCentiseconds) << c.durationMs;
        EXPECT_DOUBLE_EQ(apng, c.apngSeconds) << c.durationMs;
        EXPECT_EQ(apngDelayFraction(apng), c.apngFraction) << c.durationMs;
        EXPECT_EQ(webpDelayMilliseconds(c.durationMs, c.speed, c.holdMs, c.last), c.webpMs) << c.durationMs;
    }
}

TEST(AnimationExportTest, GifDecodesBackFrameForFrameWithDelaysAndLoop)
{
    const Artwork a = animation(16, 8, {10, 100, 2});
    AnimationExportOptions o;
    o.scale = 3;
    o.lastFrameHoldMs = 500;
    const auto gif = encodeGIF(a, o);
    ASSERT_TRUE(gif);
    const AnimatedImage decoded = decodeGif(*gif);
    // Asserted rather than expected, because the loop below indexes three frames.
    ASSERT_EQ(decoded.frames.size(), 3u);
    EXPECT_EQ(decoded.width, 48);
    EXPECT_EQ(decoded.height, 24);
    // 10 ms is raised to the 20 ms minimum, 100 ms stays, and the last frame's 2 ms becomes 20 ms
    // plus the 500 ms hold.
    const int centiseconds[] = {2, 10, 52};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(normalised(decoded.frames[std::size_t(i)].image.pixels), expectedFrame(a, i, 3)) << i;
        EXPECT_EQ(decoded.frames[std::size_t(i)].gifDelayCentiseconds, centiseconds[i]) << i;
    }
    // Looping writes a loop block repeating forever; a single play writes none.
    const std::string_view forever("NETSCAPE2.0\x03\x01\x00\x00", 16);
    // The length of 16 covers 11 characters, the bytes 3 and 1, a two-byte loop count of zero, and
    // the literal's own terminator, which matches the zero byte that closes the GIF block. Without
    // an explicit length the view would stop at the first zero.
    EXPECT_TRUE(contains(*gif, forever));
    o.loop = false;
    const auto once = encodeGIF(a, o);
    ASSERT_TRUE(once);
    // Looks for the name alone, so a loop block with any count would fail here.
    EXPECT_FALSE(contains(*once, "NETSCAPE"));
    EXPECT_EQ(decodeGif(*once).frames.size(), 3u);
}

TEST(AnimationExportTest, GifOfManyColoursKeepsToTheNearestOfAtMost256)
{
    Artwork a = animation(32, 32, {100});
    Bytes px(32 * 32 * 4);
    // Red follows the column and green the row, so all 1024 pixels differ in colour and the
    // palette of 256 has to approximate.
    for (int i = 0; i < 32 * 32; ++i) {
        px[std::size_t(i) * 4] = std::uint8_t(i % 32 * 8);
        px[std::size_t(i) * 4 + 1] = std::uint8_t(i / 32 * 8);
        px[std::size_t(i) * 4 + 2] = std::uint8_t((i * 7) % 256);
        px[std::size_t(i) * 4 + 3] = i == 5 ? 100 : 255; // one pixel below half alpha
    }
    // The same buffer is the source image and the reference for the comparison below.
    a.frames[0].traces.begin()->second.image = PixelBuffer(32, 32, px);
    const IndexedFrame indexed = indexFrameForGif(px, 32, 32);
    EXPECT_LE(indexed.palette.size(), 256u);
    EXPECT_EQ(indexed.transparentIndex, 0);
    EXPECT_EQ(indexed.indices[5], 0);

    const auto gif = encodeGIF(a, {});
    ASSERT_TRUE(gif);
    const RgbaImage back = decodeGif(*gif).frames.at(0).image;
    EXPECT_EQ(back.pixel(5, 0)[3], 0);
    // Every opaque pixel keeps a colour close to its own.
    int worst = 0;
    for (int i = 0; i < 32 * 32; ++i) {
        // This pixel became transparent, so its own colour is not kept.
        if (i == 5) continue;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(back.pixels[std::size_t(i) * 4 + std::size_t(c)]) - px[std::size_t(i) * 4 + std::size_t(c)]));
        EXPECT_EQ(back.pixels[std::size_t(i) * 4 + 3], 255);
    }
    // The limit holds for each channel by itself, not for the sum of the three.
    EXPECT_LT(worst, 48);
}

TEST(AnimationExportTest, GifKeepsUpTo256ColoursExactlyWithIndexZeroForTransparency)
{
    struct Case {
        int colours;
        bool transparent;
        // Counts the transparent entry as well: 255 colours beside transparency fill all 256
        // places, while 256 colours would need 257.
        std::size_t paletteSize;
        bool exact;
    };
    const Case cases[] = {
        {0, true, 1, true}, // a clear frame: one entry, the transparent one
        {1, false, 1, true},
        {255, true, 256, true},
        {256, false, 256, true},
        {256, true, 256, false}, // one colour too many beside transparency
        {300, false, 256, false},
    };
    for (const Case& c : cases) {
        const int w = 20, h = 16; // 320 pixels
        std::vector<std::uint8_t> px(std::size_t(w * h) * 4, 0);
        for (int i = 0; i < w * h; ++i) {
            // Only the last pixel is clear in the mixed cases. The other 319 still run through
            // every colour, as the largest case beside transparency has 256.
            const bool clear = c.colours == 0 || (c.transparent && i == w * h - 1);
            if (clear) continue;
            const int k = i % c.colours;
            // Keeps the colours distinct past 255, where red wraps round: k = 0 gives (0, 0, 255)
            // and k = 256 gives (0, 128, 199).
            px[std::size_t(i) * 4] = std::uint8_t(k);
            px[std::size_t(i) * 4 + 1] = std::uint8_t(k / 2);
            px[std::size_t(i) * 4 + 2] = std::uint8_t(255 - k % 200);
            px[std::size_t(i) * 4 + 3] = 255;
        }
        const IndexedFrame f = indexFrameForGif(px, w, h);
        EXPECT_EQ(f.palette.size(), c.paletteSize) << c.colours;
        EXPECT_EQ(f.transparentIndex.has_value(), c.transparent) << c.colours;
        bool exact = true;
        for (int i = 0; i < w * h; ++i) {
            const auto& e = f.palette[f.indices[std::size_t(i)]];
            if (px[std::size_t(i) * 4 + 3] == 0) {
                EXPECT_EQ(f.indices[std::size_t(i)], 0) << c.colours;
                continue;
            }
            // Compares optionals, so a palette without a transparent entry differs from every
            // index and passes.
            EXPECT_NE(f.transparentIndex, std::optional<int>(f.indices[std::size_t(i)])) << c.colours;
            exact = exact && e[0] == px[std::size_t(i) * 4] && e[1] == px[std::size_t(i) * 4 + 1]
                && e[2] == px[std::size_t(i) * 4 + 2];
        }
        // Checked both ways: 300 colours cannot all survive in 256 entries, so an exact result
        // there would mean the check itself is broken.
        EXPECT_EQ(exact, c.exact) << c.colours;
    }
}

TEST(AnimationExportTest, ApngDecodesBackFrameForFrameUnderTheChunkRules)
{
    const Artwork a = animation(16, 8, {10, 100, 2});
    AnimationExportOptions o;
    o.scale = 3;
    o.lastFrameHoldMs = 500;
    o.speedMultiplier = 1.0;
    const auto apng = encodeAPNG(a, o);
    ASSERT_TRUE(apng);
    const apngtest::ApngRecord r = apngtest::readApng(*apng);
    // Zero plays means endless looping in APNG.
    EXPECT_EQ(r.numPlays, 0u);
    ASSERT_EQ(r.frames.size(), 3u);
    // The last frame is 2 + 500 ms. Its 2 ms is not raised to 20 as in the GIF, because the APNG
    // minimum is lower.
    const std::pair<int, int> delays[] = {{10, 1000}, {100, 1000}, {502, 1000}};
    for (int i = 0; i < 3; ++i) {
        const auto& f = r.frames[std::size_t(i)];
        EXPECT_EQ(f.width, 48u);
        EXPECT_EQ(f.height, 24u);
        // Every pixel but the transparent corner changes each frame: the whole
        // canvas, left in place; the corner, the same in every frame, is left
        // transparent in later frames, which are drawn over.
        EXPECT_EQ(f.x + f.y + f.dispose, 0u) << "full canvas, dispose none";
        // 0 replaces the canvas area and 1 draws over it, so only the first frame sets the canvas
        // outright.
        EXPECT_EQ(f.blend, i == 0 ? 0u : 1u) << i;
        EXPECT_EQ(std::make_pair(int(f.delayNumerator), int(f.delayDenominator)), delays[i]) << i;
        EXPECT_EQ(normalised(f.image.pixels), expectedFrame(a, i, 3)) << i;
    }
    // A viewer without animation shows the first frame.
    EXPECT_EQ(normalised(decodePng(*apng).pixels), expectedFrame(a, 0, 3));
    o.loop = false;
    EXPECT_EQ(apngtest::readApng(*encodeAPNG(a, o)).numPlays, 1u);
}

TEST(AnimationExportTest, WebpDecodesBackFrameForFrameWithWholeMilliseconds)
{
    const Artwork a = animation(16, 8, {10, 100, 2});
    AnimationExportOptions o;
    o.scale = 3;
    o.speedMultiplier = 3.0;
    o.lastFrameHoldMs = 500;
    o.quality = 0.1; // lossless wins over any quality
    const auto webp = encodeWebP(a, o);
    ASSERT_TRUE(webp);
    EXPECT_EQ(webpLoopCount(*webp), 0);
    const AnimatedImage decoded = decodeWebpAnimation(*webp);
    ASSERT_EQ(decoded.frames.size(), 3u);
    EXPECT_EQ(decoded.width, 48);
    EXPECT_EQ(decoded.height, 24);
    // At triple speed 10 ms becomes 3.33 and 100 ms becomes 33.33, both rounded to whole
    // milliseconds; the hold is not divided by the speed.
    const int ms[] = {3, 33, 501}; // 2 ms / 3 is raised to 1, then held
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(normalised(decoded.frames[std::size_t(i)].image.pixels), expectedFrame(a, i, 3)) << i;
        // Rounds, because seconds times 1000 may land just under the whole number and a plain cast
        // would then lose a millisecond.
        EXPECT_EQ(std::lround(decoded.frames[std::size_t(i)].delaySeconds * 1000), ms[i]) << i;
    }
    o.loop = false;
    o.speedMultiplier = 1.0;
    const auto once = encodeWebP(a, o);
    ASSERT_TRUE(once);
    EXPECT_EQ(webpLoopCount(*once), 1);
    EXPECT_EQ(std::lround(decodeWebpAnimation(*once).frames[0].delaySeconds * 1000), 10);
}

TEST(AnimationExportTest, NothingForEmptyInputOrCancelAndClearErrorsForHugeSizes)
{
    using Encoder = std::optional<Bytes> (*)(const Artwork&, const AnimationExportOptions&, const ExportControl&);
    // Calls through a function pointer get no default arguments, so each call below passes all
    // three.
    const std::pair<const char*, Encoder> encoders[] = {{"GIF", encodeGIF}, {"APNG", encodeAPNG}, {"WebP", encodeWebP}};
    for (const auto& [name, encode] : encoders) {
        Artwork noFrames = animation(4, 4, {});
        EXPECT_FALSE(encode(noFrames, {}, {})) << name;
        Artwork noWidth = animation(4, 4, {100});
        noWidth.width = 0;
        EXPECT_FALSE(encode(noWidth, {}, {})) << name;

        // Cancelled after the first frame: nothing, and no more frames are asked for.
        int reports = 0;
        ExportControl control;
        control.progress = [&](double) { ++reports; };
        // Turns true with the first progress report, so a count still at 1 afterwards shows that
        // no later frame was reported.
        control.isCancelled = [&] { return reports >= 1; };
        EXPECT_FALSE(encode(animation(4, 4, {100, 100, 100}), {}, control)) << name;
        EXPECT_EQ(reports, 1) << name;

        // Scaled far beyond any format: a clear error before anything is made.
        AnimationExportOptions huge;
        // 4 pixels times 1048576 gives 4194304, the size the error message must name.
        huge.scale = 1 << 20;
        try {
            encode(animation(4, 4, {100}), huge, {});
            // Reached only when nothing was thrown. Only ExportError is caught below, so a failed
            // allocation would escape and fail the test.
            ADD_FAILURE() << name << " accepted a huge scale";
        } catch (const ExportError& e) {
            EXPECT_NE(std::string(e.what()).find("4194304"), std::string::npos) << e.what();
        }
    }
    // Many frames of a large canvas: refused by the total size, not by memory.
    Artwork many = animation(1, 1, std::vector<std::int64_t>(40000, 100));
    // Set after the 1 x 1 images are made, so the test itself stays small while the claimed size
    // is 8000 x 8000 x 4 bytes, or 256 MB, for each of 40000 frames.
    many.width = many.height = 8000;
    EXPECT_THROW(encodeAPNG(many, {}, {}), ExportError);
}

// A cancel that comes while one big frame is coded stops it there: the
// coding looks at the cancel as it works through the frame, not only
// between frames.
TEST(AnimationExportTest, ACancelInsideOneFrameStopsItsCoding)
{
    Artwork noisy = animation(512, 512, {100});
    {
        Bytes px(std::size_t(512) * 512 * 4);
        // A fixed seed gives the same noise on every run, which the comparison of look counts
        // below relies on.
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < px.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Takes the top byte because the low bits of such a generator repeat after short
            // cycles. Alpha is always 255, so no pixel is transparent.
            px[i] = i % 4 == 3 ? 255 : std::uint8_t(seed >> 24);
        }
        noisy.frames[0].traces.begin()->second.image = PixelBuffer(512, 512, std::span<const std::uint8_t>(px));
    }
    using Encoder = std::optional<Bytes> (*)(const Artwork&, const AnimationExportOptions&, const ExportControl&);
    const std::pair<const char*, Encoder> encoders[] = {{"GIF", encodeGIF}};
    for (const auto& [name, encode] : encoders) {
        SCOPED_TRACE(name);
        int looks = 0;
        ExportControl counting;
        // A full run that never cancels, to learn how often the encoder asks. The total then
        // places the cancels below.
        counting.isCancelled = [&] {
            ++looks;
            return false;
        };
        ASSERT_TRUE(encode(noisy, {}, counting));
        // At least once a block of 64K pixels of the one frame.
        EXPECT_GE(looks, 8);
        // Covers the first looks, the middle and the very last. The last one works only if a
        // repeated run asks equally often; with fewer looks the encode would finish and return a
        // file.
        for (const int at : {1, 2, 3, looks / 2, looks}) {
            SCOPED_TRACE(at);
            int seen = 0;
            ExportControl control;
            // Stays true once reached, so any further question would push the count past the
            // chosen look.
            control.isCancelled = [&] { return ++seen >= at; };
            EXPECT_FALSE(encode(noisy, {}, control));
            EXPECT_EQ(seen, at); // not asked again, nor coded on
        }
    }
}

TEST(StillExportTest, EachFormatDecodesToTheFlattenedFrame)
{
    const Artwork a = animation(6, 4, {100, 100});
    AnimationExportOptions o;
    o.scale = 2;
    // These three are compared exactly; JPEG is handled apart below. Frame 1 of two is encoded, so
    // ignoring the index would show.
    for (StillFormat f : {StillFormat::png, StillFormat::bmp, StillFormat::webp}) {
        const auto bytes = encodeStill(a, 1, f, o);
        ASSERT_TRUE(bytes);
        const RgbaImage back = f == StillFormat::png ? decodePng(*bytes)
            : f == StillFormat::bmp                  ? decodeBmp(*bytes)
                                                     : decodeWebp(*bytes);
        EXPECT_EQ(back.width, 12);
        EXPECT_EQ(normalised(back.pixels), expectedFrame(a, 1, 2)) << int(f);
    }
    // JPEG is lossy and opaque: colours close, transparent drawn over black.
    o.quality = 1.0;
    const auto jpeg = encodeStill(a, 0, StillFormat::jpeg, o);
    ASSERT_TRUE(jpeg);
    const RgbaImage back = decodeJpeg(*jpeg);
    // Normalising has already turned fully transparent pixels black, which is also what JPEG
    // should show there.
    const Bytes want = expectedFrame(a, 0, 2);
    ASSERT_EQ(back.pixels.size(), want.size());
    int worst = 0;
    // Every fourth byte is alpha, which JPEG does not store, so it is left out.
    for (std::size_t i = 0; i < want.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(back.pixels[i]) - want[i]));
    EXPECT_LT(worst, 12);
    // Zero width gives no bytes rather than an exception.
    EXPECT_FALSE(encodeStill(animation(0, 4, {100}), 0, StillFormat::png, o));
}

TEST(StillExportTest, BlendModesAndMasksExportAsTheCompositorShowsThem)
{
    Artwork a = animation(5, 3, {100});
    a.backgroundColor = {20, 40, 60, 255};
    ArtworkLayer top = ArtworkLayer::make("multiply", 5, 3);
    top.blendMode = BlendMode::multiply;
    ArtworkLayer mask = ArtworkLayer::make("mask", 5, 3);
    mask.isMask = true;
    top.maskLayerID = mask.id;
    Bytes maskPx(5 * 3 * 4, 0);
    // Only the top row gets alpha, 0, 60, 120, 180 and 240 from left to right; the other two rows
    // stay at 0. The mask thus runs from nothing through partial cover.
    for (int x = 0; x < 5; ++x) maskPx[std::size_t(x) * 4 + 3] = std::uint8_t(x * 60);
    a.frames[0].traces[mask.id].image = PixelBuffer(5, 3, maskPx);
    a.frames[0].traces[top.id].image = PixelBuffer::filled(5, 3, PixelColor {200, 100, 50, 255}.packed());
    a.layers.push_back(mask);
    a.layers.push_back(top);
    ArtworkLayer reference = ArtworkLayer::make("reference", 5, 3);
    reference.isReference = true;
    // Opaque white over the whole canvas on the topmost layer, so exporting the reference layer by
    // mistake would change the picture plainly.
    a.frames[0].traces[reference.id].image = PixelBuffer::filled(5, 3, PixelColor {255, 255, 255, 255}.packed());
    a.layers.push_back(reference);

    const auto png = encodeStill(a, 0, StillFormat::png, {});
    ASSERT_TRUE(png);
    // The background is opaque, so the pixels are compared without normalising. This checks that
    // export and compositor agree, not the blend arithmetic itself.
    EXPECT_EQ(decodePng(*png).pixels, compositeFrame(a, 0, CompositeOptions {false, {20, 40, 60, 255}}));
}
