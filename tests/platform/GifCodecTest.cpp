/*
 * Decodes GIFs built in memory by makeGif and compares delays, composed frames and errors. Each
 * decoded frame is a whole screen, not the rectangle stored in the file, so an expected picture
 * depends on the frames before it and on how they were disposed of. The tests use palette index 1
 * for red, 2 for green and 3 for blue. Damaged files are good ones cut short or patched at fixed
 * offsets, which relies on makeGif writing no extension before a frame without a delay.
 */
#include "ImageFixtures.h"

#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <string>

using namespace ferno;
using namespace ferno::test;

namespace {

using Px = std::array<std::uint8_t, 4>;
// What the screen holds where nothing has been drawn: the colour bytes are 0 as well as the alpha.
constexpr Px clear {0, 0, 0, 0};
constexpr Px red {255, 0, 0, 255};
constexpr Px green {0, 255, 0, 255};
constexpr Px blue {0, 0, 255, 255};

RgbaImage picture(int w, int h, const std::vector<Px>& pixels)
{
    RgbaImage image(w, h);
    for (std::size_t i = 0; i < pixels.size(); ++i) std::copy(pixels[i].begin(), pixels[i].end(), &image.pixels[i * 4]);
    return image;
}

// Makes a one-colour frame. makeGif writes disposal and transparency only together with a delay,
// so a test that sets either must set the delay too.
GifFrameSpec solid(int left, int top, int w, int h, std::uint8_t index)
{
    GifFrameSpec f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    f.indices.assign(static_cast<std::size_t>(w * h), index);
    return f;
}

void expectError(const Bytes& file, ImageCodingError::Kind kind, const std::string& message = {})
{
    try {
        decodeGif(file);
        // ADD_FAILURE records the failure without throwing, so it does not land in the handler
        // below. An exception of another type leaves the function and fails the test.
        ADD_FAILURE() << "accepted";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), kind) << e.what();
        if (!message.empty()) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

} // namespace

TEST(GifCodecTest, FrameDelaysFollowTheDelayField)
{
    struct Case {
        std::optional<int> centiseconds;
        double seconds;
        int milliseconds;
    };
    // A delay of 0 and a missing one both play as 0.1 s, yet the raw field keeps them apart as 0
    // and nullopt. Delays of 1 and 2 are not raised to a minimum, and 65535 is the largest value
    // the 16-bit field can hold.
    const std::vector<Case> cases = {
        {0, 0.1, 100},
        {1, 0.01, 10},
        {2, 0.02, 20},
        {std::nullopt, 0.1, 100},
        {10, 0.1, 100},
        {7, 0.07, 70},
        {65535, 655.35, 655350},
    };
    std::vector<GifFrameSpec> frames;
    for (const auto& c : cases) {
        GifFrameSpec f = solid(0, 0, 1, 1, 1);
        f.delay = c.centiseconds;
        frames.push_back(f);
    }
    const AnimatedImage gif = decodeGif(makeGif(1, 1, kPalette, frames));
    // Fatal on a mismatch, because the loop indexes both lists with i.
    ASSERT_EQ(gif.frames.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gif.frames[i].gifDelayCentiseconds, cases[i].centiseconds);
        EXPECT_DOUBLE_EQ(gif.frames[i].delaySeconds, cases[i].seconds);
        EXPECT_EQ(gif.frames[i].durationMilliseconds(), cases[i].milliseconds);
    }
}

TEST(GifCodecTest, DisposalAndTransparencyOverThreeFrames)
{
    // Frame 1 fills the 4x3 screen red; frame 2 draws a 2x2 square at (1, 1)
    // whose last pixel is transparent; frame 3 draws one blue pixel at (0, 0).
    const RgbaImage frame1 = picture(4, 3, std::vector<Px>(12, red));
    // Indices 2, 3, 3, 0 land on list positions 5, 6, 9 and 10; 0 is transparent, so position 10
    // keeps the red below it.
    const RgbaImage frame2 = picture(4, 3, {red, red, red, red, red, green, blue, red, red, blue, red, red});
    const RgbaImage onClear
        = picture(4, 3, {clear, clear, clear, clear, clear, green, blue, clear, clear, blue, clear, clear});
    struct Case {
        int disposal1;
        int disposal2;
        RgbaImage second;
        RgbaImage third;
    };
    // A disposal acts after its frame is shown, so it is seen from the next frame on. 0 and 1
    // leave the drawing; 2 clears the frame's whole rectangle, including position 10 where nothing
    // was drawn; 3 brings back the screen from before the frame.
    const std::vector<Case> cases = {
        {1, 0, frame2, picture(4, 3, {blue, red, red, red, red, green, blue, red, red, blue, red, red})},
        {1, 1, frame2, picture(4, 3, {blue, red, red, red, red, green, blue, red, red, blue, red, red})},
        {1, 2, frame2, picture(4, 3, {blue, red, red, red, red, clear, clear, red, red, clear, clear, red})},
        {1, 3, frame2, picture(4, 3, {blue, red, red, red, red, red, red, red, red, red, red, red})},
        // Disposal of the first frame: clearing or restoring gives the transparent screen.
        {2, 1, onClear,
            picture(4, 3, {blue, clear, clear, clear, clear, green, blue, clear, clear, blue, clear, clear})},
        {3, 3, onClear,
            picture(4, 3, {blue, clear, clear, clear, clear, clear, clear, clear, clear, clear, clear, clear})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("disposals " + std::to_string(c.disposal1) + ", " + std::to_string(c.disposal2));
        GifFrameSpec f1 = solid(0, 0, 4, 3, 1);
        f1.delay = 10;
        f1.disposal = c.disposal1;
        GifFrameSpec f2 = solid(1, 1, 2, 2, 2);
        f2.indices = {2, 3, 3, 0};
        f2.delay = 10;
        f2.disposal = c.disposal2;
        f2.transparent = 0;
        const GifFrameSpec f3 = solid(0, 0, 1, 1, 3);
        const AnimatedImage gif = decodeGif(makeGif(4, 3, kPalette, {f1, f2, f3}));
        EXPECT_EQ(gif.width, 4);
        EXPECT_EQ(gif.height, 3);
        ASSERT_EQ(gif.frames.size(), 3u);
        EXPECT_EQ(gif.frames[0].image, frame1);
        EXPECT_EQ(gif.frames[1].image, c.second);
        EXPECT_EQ(gif.frames[2].image, c.third);
    }
}

TEST(GifCodecTest, SkipsApplicationCommentAndTextExtensions)
{
    GifFrameSpec f1 = solid(0, 0, 2, 1, 1);
    f1.delay = 4;
    GifFrameSpec f2 = solid(1, 0, 1, 1, 3);
    f2.delay = 6;
    // The last argument adds the looping and comment extensions ahead of the frames and a text
    // extension before each one.
    const Bytes file = makeGif(2, 1, kPalette, {f1, f2}, true);
    // Makes sure the fixture really holds the extension, without which the test would prove
    // little.
    ASSERT_NE(std::string(file.begin(), file.end()).find("NETSCAPE2.0"), std::string::npos);
    const AnimatedImage gif = decodeGif(file);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].image, picture(2, 1, {red, red}));
    EXPECT_EQ(gif.frames[1].image, picture(2, 1, {red, blue}));
    EXPECT_EQ(gif.frames[0].durationMilliseconds(), 40);
    EXPECT_EQ(gif.frames[1].durationMilliseconds(), 60);
}

TEST(GifCodecTest, OffsetFramesComeOutScreenSizedAndClipped)
{
    // Covers column 1 over both rows. The next frame reaches the screen only at (2, 1), and the
    // third misses it entirely but still counts as a frame that repeats the one before.
    GifFrameSpec inside = solid(1, 0, 1, 2, 2);
    GifFrameSpec overEdge = solid(2, 1, 3, 3, 3); // reaches past the right and bottom edges
    GifFrameSpec outside = solid(100, 200, 2, 2, 1);
    const AnimatedImage gif = decodeGif(makeGif(3, 2, kPalette, {inside, overEdge, outside}));
    ASSERT_EQ(gif.frames.size(), 3u);
    for (const auto& f : gif.frames) {
        EXPECT_EQ(f.image.width, 3);
        EXPECT_EQ(f.image.height, 2);
    }
    EXPECT_EQ(gif.frames[0].image, picture(3, 2, {clear, green, clear, clear, green, clear}));
    EXPECT_EQ(gif.frames[1].image, picture(3, 2, {clear, green, clear, clear, green, blue}));
    EXPECT_EQ(gif.frames[2].image, gif.frames[1].image);
}

TEST(GifCodecTest, ScreenOfSizeZeroTakesTheFirstFrameExtent)
{
    // The screen becomes left + width = 1 + 2 = 3 by top + height = 2 + 1 = 3, so the two red
    // pixels are the last two of nine.
    const AnimatedImage gif = decodeGif(makeGif(0, 0, kPalette, {solid(1, 2, 2, 1, 1)}));
    EXPECT_EQ(gif.width, 3);
    EXPECT_EQ(gif.height, 3);
    EXPECT_EQ(gif.frames.at(0).image, picture(3, 3, {clear, clear, clear, clear, clear, clear, clear, red, red}));
}

TEST(GifCodecTest, InterlacedFramesAndLocalPalettes)
{
    GifFrameSpec f;
    f.width = 2;
    // Eleven rows give passes of unequal length: 0 and 8, then 4, then 2, 6 and 10, then the five
    // odd rows.
    f.height = 11;
    f.interlaced = true;
    // Rows are listed top to bottom, as makeGif does the reordering. Row y starts with index y %
    // 4, so a row put in its neighbour's place shows up.
    for (int y = 0; y < f.height; ++y) f.indices.insert(f.indices.end(), {static_cast<std::uint8_t>(y % 4), 0});
    f.localPalette = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    const RgbaImage image = decodeGif(makeGif(2, 11, kPalette, {f})).frames.at(0).image;
    for (int y = 0; y < 11; ++y) {
        const auto& c = f.localPalette[static_cast<std::size_t>(y % 4)];
        EXPECT_EQ(Px({image.pixel(0, y)[0], image.pixel(0, y)[1], image.pixel(0, y)[2], image.pixel(0, y)[3]}),
            Px({c[0], c[1], c[2], 255}))
            << "row " << y;
    }
}

TEST(GifCodecTest, StillDecodeGivesTheFirstFrame)
{
    GifFrameSpec f1 = solid(0, 0, 2, 2, 1);
    f1.delay = 5;
    const Bytes file = makeGif(2, 2, kPalette, {f1, solid(0, 0, 2, 2, 2)});
    EXPECT_EQ(decodeImage(file), picture(2, 2, {red, red, red, red}));
    const AnimatedImage all = decodeAnimatedImage(file);
    EXPECT_EQ(all.frames.size(), 2u);
}

TEST(GifCodecTest, TruncatedAndMalformedFilesFailCleanly)
{
    // The signature takes 6 bytes, the screen descriptor 7 and the colour table 12, so the first
    // frame's descriptor covers bytes 25 to 34. The cuts below leave nothing, the signature alone,
    // one byte less than the screen descriptor needs, part of the frame descriptor (30), and
    // everything up to the LZW code size (36).
    const Bytes file = makeGif(8, 8, kPalette, {solid(0, 0, 8, 8, 1), solid(0, 0, 8, 8, 2)});
    // Without the trailer byte both complete frames are kept.
    EXPECT_EQ(decodeGif(Bytes(file.begin(), file.end() - 1)).frames.size(), 2u);
    // Cut inside the first frame's header or data: an error.
    for (std::size_t size : {std::size_t {0}, std::size_t {6}, std::size_t {12}, std::size_t {30}, std::size_t {36}}) {
        SCOPED_TRACE(size);
        expectError(
            Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)), ImageCodingError::Kind::corrupt);
    }
    // No colour table at all.
    Bytes noTable = makeGif(2, 2, kPalette, {solid(0, 0, 2, 2, 1)});
    ASSERT_EQ(noTable[10] & 0x87, 0x81); // a global table of 4 colours follows the screen descriptor
    // Clears the flag for a global table. The 12 table bytes must go too, or the decoder would
    // meet them where the frame descriptor belongs.
    noTable[10] &= 0x7f;
    noTable.erase(noTable.begin() + 13, noTable.begin() + 13 + 12);
    expectError(noTable, ImageCodingError::Kind::corrupt, "The GIF image is damaged: a frame has no colour table");
    // A header with no image.
    expectError(makeGif(2, 2, kPalette, {}), ImageCodingError::Kind::corrupt,
        "The GIF image is damaged: the file holds no image");
}

TEST(GifCodecTest, AbsurdSizesAndCountsAreRefusedBeforeAllocating)
{
    expectError(makeGif(65535, 65535, kPalette, {solid(0, 0, 1, 1, 1)}), ImageCodingError::Kind::tooLarge,
        "Image too large (65535x65535). Maximum dimension is 8192");
    // A frame rectangle far larger than any screen: refused before its lines are decoded.
    Bytes huge = makeGif(2, 2, kPalette, {solid(0, 0, 1, 1, 1)});
    const std::size_t descriptor = 13 + 12; // header, screen and a 4-colour global table
    ASSERT_EQ(huge[descriptor], 0x2c);
    // Width and height are 16-bit little-endian values, 5 and 7 bytes into the descriptor.
    for (std::size_t at : {descriptor + 5, descriptor + 7}) huge[at] = huge[at + 1] = 0xff;
    expectError(
        huge, ImageCodingError::Kind::tooLarge, "A GIF frame is too large (65535x65535). Maximum dimension is 8192");

    const Bytes threeFrames
        = makeGif(4, 4, kPalette, {solid(0, 0, 1, 1, 1), solid(0, 0, 1, 1, 2), solid(0, 0, 1, 1, 3)});
    ImageDecodeLimits fewFrames;
    fewFrames.maxFrames = 2;
    try {
        decodeGif(threeFrames, fewFrames);
        ADD_FAILURE() << "accepted";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge);
        EXPECT_STREQ(e.what(), "The GIF has more than 2 frames");
    }
    ImageDecodeLimits littleMemory;
    littleMemory.maxTotalBytes = 4 * 4 * 4 * 2; // two screens' worth
    EXPECT_THROW(decodeGif(threeFrames, littleMemory), ImageCodingError);
    // Three screens of 64 bytes are 192, exactly the limit, which is still accepted.
    littleMemory.maxTotalBytes = 4 * 4 * 4 * 3;
    EXPECT_EQ(decodeGif(threeFrames, littleMemory).frames.size(), 3u);
    // Decoding only the first frame (a still) needs only its screen.
    littleMemory.maxTotalBytes = 4 * 4 * 4;
    EXPECT_EQ(decodeGif(threeFrames, littleMemory, 1).frames.size(), 1u);
}

// The budget counts every screen the decode keeps, the copy disposal 3 holds
// included, and is checked before any frame is decoded.
TEST(GifCodecTest, WholeBudgetIsCheckedBeforeDecodingCountingTheDisposalCopy)
{
    GifFrameSpec restoring = solid(0, 0, 1, 1, 2);
    restoring.delay = 10;
    restoring.disposal = 3;
    const Bytes withRestore = makeGif(4, 4, kPalette, {solid(0, 0, 1, 1, 1), restoring, solid(0, 0, 1, 1, 3)});
    ImageDecodeLimits limits;
    limits.maxTotalBytes = 4 * 4 * 4 * 3; // the three frames, but not the copy
    try {
        decodeGif(withRestore, limits);
        ADD_FAILURE() << "accepted";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge);
        EXPECT_STREQ(e.what(), "The GIF animation is too large to open (3 frames of 4x4)");
    }
    // Three frames and the copy make 4 x 64 = 256 bytes.
    limits.maxTotalBytes = 4 * 4 * 4 * 4;
    EXPECT_EQ(decodeGif(withRestore, limits).frames.size(), 3u);

    // The first frame's lines are damaged (they end before its 2 x 2 pixels),
    // but the file is refused for its size before that frame is decoded.
    Bytes damaged = makeGif(4, 4, kPalette, {solid(0, 0, 1, 1, 1), solid(0, 0, 1, 1, 2)});
    const std::size_t descriptor = 13 + 12;
    ASSERT_EQ(damaged[descriptor], 0x2c);
    // These are the low bytes of width and height; the compressed data still holds one pixel.
    damaged[descriptor + 5] = 2;
    damaged[descriptor + 7] = 2;
    // Under the default limits the damage is what gets reported, so tooLarge in the next step must
    // come from a check made earlier.
    expectError(damaged, ImageCodingError::Kind::corrupt);
    limits.maxTotalBytes = 4 * 4 * 4; // one screen for two frames
    try {
        decodeGif(damaged, limits);
        ADD_FAILURE() << "accepted";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge) << e.what();
    }
}
