/*
 * Renders captured frames and probes the resulting pixels to pin down the caption band's size,
 * place and colours, the background, the icons and the preview. Small artworks with known pixels
 * go through a recorder into renderTimelapseFrame, and tests then read single pixels, count
 * colours or hash the bytes. Previews are compared pixel by pixel with the full picture they are
 * sampled from. The caption symbol renderer is shared state outside the recorder, so the test that
 * installs one also removes it. Checks that need drawn text depend on a caption font being
 * available.
 */
#include "export/TimelapseRender.h"

#include "export/ExportFixtures.h"
#include "export/TimelapseRecorder.h"
#include "model/Artwork.h"
#include "platform/Digest.h"
#include "platform/text/CaptionText.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using Mode = TimelapseOverlayMode;
using Pos = TimelapseOverlayPosition;

// A w x h artwork of one colour with a transparent top-left pixel.
Artwork plain(int w, int h, std::array<std::uint8_t, 4> rgba)
{
    Artwork a = exporttest::animation(w, h, {100});
    std::vector<std::uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), rgba.begin(), rgba.end());
    // Clears the alpha as well as the colour of the first pixel, which lets tests tell the
    // background from the artwork.
    std::fill(px.begin(), px.begin() + 4, 0);
    a.frames[0].traces.at(a.layers[0].id).image = PixelBuffer(w, h, px);
    return a;
}

TEST(TimelapseRender, BandMetrics)
{
    struct Case {
        // The picture dimension that the band is derived from. The first expected number is the
        // band's thickness.
        int d;
        Mode mode;
        TimelapseBandMetrics expected;
    };
    // The thickness is a share of d that falls as d grows: 81 of 180 is 0.45, 114 of 300 is 0.38,
    // 280 of 1000 is 0.28 and 680 of 4000 is 0.17. The limit of 440 seen in the last row does not
    // hold for perFrame, which reaches 680.
    const Case cases[] = {
        {128, Mode::perFrame, {60, 14}}, // 57.6 -> 58, raised to 60
        {128, Mode::animatedList, {81, 14}}, // 58 x 1.4 = 81.2
        {180, Mode::perFrame, {81, 14}},
        {300, Mode::fade, {114, 18}},
        {1000, Mode::perFrame, {280, 28}},
        {4000, Mode::perFrame, {680, 34}},
        {150, Mode::animatedList, {95, 14}}, // 67.5 -> 68, x 1.4 = 95.2
        {1599, Mode::animatedList, {440, 28}}, // 448 x 1.4, held to the greatest
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timelapseBandMetrics(c.d, c.mode), c.expected) << c.d;
    }
}

TEST(TimelapseRender, SizesByPositionAndMode)
{
    TimelapseRecorder recorder;
    recorder.captureFrame(0, plain(32, 32, {200, 50, 50, 255}), "Fill", "drop.fill");
    struct Case {
        Pos position;
        Mode mode;
        int width, height;
    };
    // The 32x32 artwork at scale 4 is 128 on a side, where the band is 60 thick, or 81 for
    // animatedList. Above and below add it to the height, giving 188 or 209, while left and right
    // add it to the width. Position none adds nothing although the overlay is enabled.
    const Case cases[] = {
        {Pos::below, Mode::perFrame, 128, 188},
        {Pos::below, Mode::animatedList, 128, 209},
        {Pos::above, Mode::fade, 128, 188},
        {Pos::left, Mode::perFrame, 188, 128},
        {Pos::right, Mode::animatedList, 209, 128},
        {Pos::none, Mode::perFrame, 128, 128},
    };
    for (const Case& c : cases) {
        TimelapseOverlay overlay;
        overlay.enabled = true;
        overlay.position = c.position;
        overlay.mode = c.mode;
        const auto picture = renderTimelapseFrame(recorder, 0, 4, TimelapseBackground::black, overlay);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.width) << int(c.position) << "/" << int(c.mode);
        EXPECT_EQ(picture->height, c.height) << int(c.position) << "/" << int(c.mode);
        // Four bytes a pixel, with no padding at the end of a row.
        EXPECT_EQ(picture->pixels.size(), std::size_t(c.width) * std::size_t(c.height) * 4);
    }
}

TEST(TimelapseRender, PictureBandAndSeparatorLandWhereExpected)
{
    TimelapseRecorder recorder;
    recorder.captureFrame(0, plain(32, 32, {200, 50, 50, 255}), "Fill", "drop.fill");
    TimelapseOverlay overlay;
    overlay.enabled = true;
    overlay.position = Pos::below;
    const auto p = renderTimelapseFrame(recorder, 0, 4, TimelapseBackground::white, overlay);
    ASSERT_TRUE(p);
    // Reads the RGBA value at a point. Rows are packed, so (0, 128) starts at byte 128 * 128 * 4 =
    // 65536.
    const auto at = [&](int x, int y) {
        const std::uint8_t* q = p->pixels.data() + (std::size_t(y) * std::size_t(p->width) + std::size_t(x)) * 4;
        return std::array<int, 4> {q[0], q[1], q[2], q[3]};
    };
    EXPECT_EQ(at(2, 2), (std::array<int, 4> {255, 255, 255, 255})) << "transparent corner on white, 4x4 block";
    // At scale 4 the clear artwork pixel covers 0 to 3 on both axes, so x = 4 is the first column
    // of its coloured neighbour.
    EXPECT_EQ(at(4, 0), (std::array<int, 4> {200, 50, 50, 255}));
    EXPECT_EQ(at(127, 127), (std::array<int, 4> {200, 50, 50, 255}));
    // The separator takes rows 128 and 129 out of the band's 60, so the fill covers rows 130 to
    // 187 and the total height stays 188.
    EXPECT_EQ(at(0, 128), (std::array<int, 4> {40, 40, 40, 255})) << "separator";
    EXPECT_EQ(at(0, 129), (std::array<int, 4> {40, 40, 40, 255}));
    EXPECT_EQ(at(0, 130), (std::array<int, 4> {10, 10, 10, 255})) << "band";
    EXPECT_EQ(at(127, 187), (std::array<int, 4> {10, 10, 10, 255}));

    if (captionFontAvailable()) {
        // Some caption text is drawn in the band, brighter than its fill.
        int lit = 0;
        // The fill is 10 and the separator 40, so a red value above 60 can come from neither of
        // them.
        for (int y = 130; y < 188; ++y)
            for (int x = 0; x < 128; ++x) lit += at(x, y)[0] > 60;
        EXPECT_GT(lit, 20);
    }
}

TEST(TimelapseRender, WithoutBandTheBackgroundDecides)
{
    TimelapseRecorder recorder;
    // The artwork is half transparent, so a background shows both through the clear corner and in
    // the alpha of the other pixels.
    recorder.captureFrame(0, plain(3, 2, {10, 20, 30, 128}), "A", "doc");
    TimelapseOverlay off; // disabled
    struct Case {
        TimelapseBackground background;
        std::array<int, 4> corner;
        // Alpha expected at the last pixel: the artwork's own 128 without a background, 255 once
        // it is laid over black or white.
        int opaqueAlpha;
    };
    for (const Case& c : {Case {TimelapseBackground::transparent, {0, 0, 0, 0}, 128},
             Case {TimelapseBackground::black, {0, 0, 0, 255}, 255},
             Case {TimelapseBackground::white, {255, 255, 255, 255}, 255}}) {
        const auto p = renderTimelapseFrame(recorder, 0, 2, c.background, off);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->width, 6);
        EXPECT_EQ(p->height, 4);
        EXPECT_EQ((std::array<int, 4> {p->pixels[0], p->pixels[1], p->pixels[2], p->pixels[3]}), c.corner);
        // Index (4 * 6 - 1) * 4 + 3 = 95 is the last byte of the 6x4 picture, the alpha of its
        // bottom-right pixel.
        EXPECT_EQ(p->pixels[(4 * 6 - 1) * 4 + 3], c.opaqueAlpha);
    }
    // Only frame 0 exists, so both index 1 and index -1 must give no picture.
    EXPECT_FALSE(renderTimelapseFrame(recorder, 1, 1, TimelapseBackground::black, off));
    EXPECT_FALSE(renderTimelapseFrame(recorder, -1, 1, TimelapseBackground::black, off));
}

TEST(TimelapseRender, PaletteAwareGreysNeedManyColours)
{
    // Builds one pixel per colour, each with a different red, so the argument is exactly the
    // number of distinct colours.
    const auto picture = [](int colours) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < colours; ++i)
            px.insert(px.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 255});
        return px;
    };
    // With palette awareness off the theme's fixed greys are returned, so no picture is needed.
    const auto dark = timelapseOverlayColors(TimelapseOverlayTheme::dark, false, {});
    EXPECT_EQ(dark.bandFill, (TimelapseColor {10, 10, 10}));
    EXPECT_EQ(dark.currentIcon, (TimelapseColor {110, 110, 110}));
    const auto light = timelapseOverlayColors(TimelapseOverlayTheme::light, false, {});
    EXPECT_EQ(light.bandFill, (TimelapseColor {245, 245, 245}));
    EXPECT_EQ(light.highlight, (TimelapseColor {35, 35, 35}));

    // 200 colours are still too few and give the fixed greys; 201 is the first count that changes
    // them.
    EXPECT_EQ(timelapseOverlayColors(TimelapseOverlayTheme::dark, true, picture(200)), dark);
    const auto aware = timelapseOverlayColors(TimelapseOverlayTheme::dark, true, picture(201));
    EXPECT_NE(aware, dark);
    // Each grey became one of the picture's colours.
    const auto isPictureColour = [](TimelapseColor c) { return c[1] == 255 - c[0] && c[2] == c[0] / 2; };
    for (TimelapseColor c :
        {aware.bandFill, aware.separator, aware.currentText, aware.pastText, aware.highlight, aware.currentIcon})
        EXPECT_TRUE(isPictureColour(c));
}

// A caption draws its action's icon in the icon colour before the text,
// once the interface has given the drawing of its icons; an action without
// an icon keeps the place empty.
TEST(TimelapseRender, CaptionsDrawTheActionsIcon)
{
    TimelapseRecorder recorder;
    recorder.captureFrame(0, plain(32, 32, {200, 50, 50, 255}), "Fill", "drop.fill");
    // Same picture and label as frame 0, so only the icon name can make the two renderings differ.
    recorder.captureFrame(1, plain(32, 32, {200, 50, 50, 255}), "Fill", "no.such.icon");
    TimelapseOverlay overlay;
    overlay.enabled = true;
    overlay.position = Pos::below;
    int asked = 0;
    // The lambda holds a reference to the local counter, so it has to be uninstalled before this
    // test returns.
    installCaptionSymbolRenderer([&](std::string_view name, int size) -> CaptionMask {
        ++asked;
        // An empty mask tells the caller that there is no icon by this name.
        if (name != "drop.fill") return {};
        // Full coverage over the whole square leaves solid icon colour, which makes the pixels
        // easy to count.
        return {size, size, size, std::vector<std::uint8_t>(std::size_t(size) * std::size_t(size), 255)};
    });
    const auto withIcon = renderTimelapseFrame(recorder, 0, 4, TimelapseBackground::white, overlay);
    const auto unknown = renderTimelapseFrame(recorder, 1, 4, TimelapseBackground::white, overlay);
    // Must come after the first two renderings and before the third, which shows the caption with
    // no renderer installed.
    installCaptionSymbolRenderer(nullptr);
    const auto without = renderTimelapseFrame(recorder, 0, 4, TimelapseBackground::white, overlay);
    ASSERT_TRUE(withIcon && unknown && without);
    // Both frames drawn with the renderer installed ask it for an icon, the unknown name included.
    EXPECT_GE(asked, 2);
    const TimelapseOverlayColors colors = timelapseOverlayColors(overlay.theme, overlay.paletteAware, {});
    // Pixels in the icon colour in the band, left of where the text starts.
    const auto iconPixels = [&](const TimelapsePicture& p) {
        int n = 0;
        // Starts at row 130 to pass over the picture and the two separator rows.
        for (int y = 130; y < p.height; ++y)
            for (int x = 0; x < 36; ++x) {
                const std::uint8_t* q = p.pixels.data() + (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4;
                n += q[0] == colors.currentIcon[0] && q[1] == colors.currentIcon[1] && q[2] == colors.currentIcon[2];
            }
        return n;
    };
    EXPECT_GT(iconPixels(*withIcon), 100);
    // An unknown icon and a missing renderer must look alike in this area.
    EXPECT_EQ(iconPixels(*without), iconPixels(*unknown));
    EXPECT_LT(iconPixels(*without), 20);
}

TEST(TimelapseRender, CaptionTextIsCutWithAnEllipsis)
{
    // Without a font there is no text to measure, so the test is skipped instead of failing.
    if (!captionFontAvailable()) GTEST_SKIP() << "no caption font on this machine";
    const CaptionMask whole = renderCaption("Fill", 14, 1000);
    EXPECT_GT(whole.width, 10);
    EXPECT_EQ(whole.coverage.size(), std::size_t(whole.width) * std::size_t(whole.height));
    const CaptionMask cut = renderCaption("A very long action name indeed", 14, 60);
    // Allows two pixels beyond the requested width of 60.
    EXPECT_LE(cut.width, 62);
    EXPECT_FALSE(cut.coverage.empty());
    EXPECT_TRUE(renderCaption("Fill", 14, 0).coverage.empty());
    EXPECT_TRUE(renderCaption("Fill", 14, 1).coverage.empty()) << "not even the ellipsis fits";
    const CaptionMetrics m = captionMetrics(14);
    // Loose lower bounds, because the exact metrics depend on the font that is found.
    EXPECT_GT(m.ascent, 8);
    EXPECT_GT(m.descent, 1);
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// Colours of every kind, half-transparent ones and fully clear ones among
// them, so that each way of laying a pixel down shows.
Artwork varied(int w, int h, std::uint32_t seed)
{
    Artwork a = exporttest::animation(w, h, {100});
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // Unsigned arithmetic wraps at 32 bits, so a seed gives the same pixels on every platform.
        // Changing this step or the bits taken from it changes the digests expected further down.
        seed = seed * 1664525u + 1013904223u;
        px[i] = std::uint8_t(seed >> 24), px[i + 1] = std::uint8_t(seed >> 16), px[i + 2] = std::uint8_t(seed >> 8);
        // The shift leaves 27 bits, which fit an int without turning negative, so kind is 0 to 3.
        const int kind = int(seed >> 5) % 4;
        // Kind 0 is clear, 1 is opaque, and 2 and 3 take their alpha from the seed. Clear pixels
        // keep their random colour, so a renderer that ignores alpha would let it show.
        px[i + 3] = kind == 0 ? 0 : kind == 1 ? 255 : std::uint8_t(seed >> 12);
    }
    a.frames[0].traces.at(a.layers[0].id).image = PixelBuffer(w, h, px);
    return a;
}

struct PictureCase {
    Pos position;
    Mode mode;
    TimelapseBackground background;
    // Becomes the overlay's enabled flag; when false, the position and mode are set but no band is
    // wanted.
    bool band;
};

// Bands with empty captions (what no font changes), each background.
constexpr PictureCase pictureCases[] = {
    {Pos::none, Mode::perFrame, TimelapseBackground::transparent, false},
    {Pos::none, Mode::perFrame, TimelapseBackground::black, false},
    {Pos::below, Mode::perFrame, TimelapseBackground::white, true},
    {Pos::above, Mode::fade, TimelapseBackground::transparent, true},
    {Pos::left, Mode::animatedList, TimelapseBackground::black, true},
    {Pos::right, Mode::perFrame, TimelapseBackground::transparent, true},
};

// Fields not set here, such as the theme, keep the overlay's defaults, so changing a default can
// change the digests.
TimelapseOverlay overlayOf(const PictureCase& c)
{
    TimelapseOverlay overlay;
    overlay.enabled = c.band;
    overlay.position = c.position;
    overlay.mode = c.mode;
    return overlay;
}

TEST(TimelapseRender, TheExportsPicturesKeepTheirBytes)
{
    // Digests of the pictures as the export has always made them.
    TimelapseRecorder recorder;
    // Empty labels and icon names keep font differences between machines out of the bytes.
    for (int i = 0; i < 3; ++i) recorder.captureFrame(i, varied(37, 23, std::uint32_t(i + 5)), "", "");
    const char* expected[] = {
        "fca65281f242e4d3fc1323316a3ac5965efd5121a798e8920df15e28682ac8d2",
        "03c20452798ae6c9ae5723f56d8396f7035cde898ea62b65cf7507fb40c5b0ba",
        "c9325aef17a1f4bcd16d1d93da22c6846872e257b5e7e1981a4aaf0dc7f8f59c",
        "8019bc6a408839a6920617cfcc0f556d278d23ccbfc2257d7942cb64d57c3c5b",
        "c136e268ca116136e91f584b99941a15fc173880dce0fddce665b24965423c7f",
        "33f539b65ec5f68d43089b49bb6135b97fa79e104e332ada85485d7d5aad7a53",
    };
    std::size_t k = 0;
    // Digests are matched by position, so a case added to or moved in pictureCases needs the same
    // change in expected.
    for (const PictureCase& c : pictureCases) {
        const auto p = renderTimelapseFrame(recorder, 2, 3, c.background, overlayOf(c));
        ASSERT_TRUE(p);
        // Only the pixel bytes are hashed; width and height are not part of the digest.
        EXPECT_EQ(digest::sha256Hex(p->pixels), expected[k]) << k;
        ++k;
    }
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

TEST(TimelapseRender, APreviewIsTheExportsPictureSampledDownToItsSize)
{
    TimelapseRecorder recorder;
    for (int i = 0; i < 3; ++i)
        recorder.captureFrame(i, varied(150, 80, std::uint32_t(i + 1)), i == 1 ? "Pencil Stroke" : "Fill", "drop.fill");
    for (const PictureCase& c : pictureCases) {
        // Names the failing case by its index. The subtraction works because c is a reference into
        // the array, not a copy.
        SCOPED_TRACE(int(&c - pictureCases));
        const TimelapseOverlay overlay = overlayOf(c);
        const auto whole = renderTimelapseFrame(recorder, 2, 4, c.background, overlay);
        ASSERT_TRUE(whole);
        const auto size = timelapseFrameSize(recorder, 2, 4, overlay);
        ASSERT_TRUE(size);
        // The size reported for a frame must agree with what rendering gives, band included.
        EXPECT_EQ(*size, std::pair(whole->width, whole->height));
        // Without a band the full picture is 600x320, and the 190x160 box limits its width: 190
        // wide gives a height of 101.3, so 101.
        const auto preview = renderTimelapsePreview(recorder, 2, 4, c.background, overlay, 190, 160);
        ASSERT_TRUE(preview);
        // The largest size of the picture's proportions within the box.
        EXPECT_TRUE(preview->width == 190 || preview->height == 160);
        EXPECT_LE(preview->width, 190);
        EXPECT_LE(preview->height, 160);
        // Half a pixel of tolerance covers rounding the height to a whole number.
        EXPECT_NEAR(preview->height, double(preview->width) * whole->height / whole->width, 0.5);
        // Each pixel is the whole picture's pixel nearest its centre.
        int wrong = 0;
        for (int y = 0; y < preview->height; ++y)
            for (int x = 0; x < preview->width; ++x) {
                // The centre (x + 0.5) * W / w in whole numbers. With W = 600 and w = 190, x = 0
                // gives 600 / 380 = 1 and x = 189 gives 598, so the index stays inside the
                // picture.
                const int sx = (2 * x + 1) * whole->width / (2 * preview->width);
                const int sy = (2 * y + 1) * whole->height / (2 * preview->height);
                const auto* a
                    = preview->pixels.data() + (std::size_t(y) * std::size_t(preview->width) + std::size_t(x)) * 4;
                const auto* b
                    = whole->pixels.data() + (std::size_t(sy) * std::size_t(whole->width) + std::size_t(sx)) * 4;
                wrong += !std::equal(a, a + 4, b);
            }
        EXPECT_EQ(wrong, 0);
    }
    // A picture that fits is the picture itself; frames that are not there give none.
    TimelapseOverlay off;
    // At scale 1 the frame is 150x80, smaller than the box, and it is not enlarged to fill it.
    const auto small = renderTimelapsePreview(recorder, 0, 1, TimelapseBackground::black, off, 190, 160);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixels, renderTimelapseFrame(recorder, 0, 1, TimelapseBackground::black, off)->pixels);
    // Three frames were captured, so index 3 is the first one past the end.
    EXPECT_FALSE(renderTimelapsePreview(recorder, 3, 4, TimelapseBackground::black, off, 190, 160));
    EXPECT_FALSE(timelapseFrameSize(recorder, -1, 4, off));
}

} // namespace
} // namespace ferno
