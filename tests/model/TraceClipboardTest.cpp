// The cel clipboard and the image made from flat RGBA bytes.
#include "model/TraceClipboard.h"
#include "model/MakeRgbaImage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ferno;

TEST(TraceClipboard, StoreNotifiesCelsAlwaysAndExtentsOnlyWhenTheyChange)
{
    // The counters are connected before the first store, so they count each notification from a
    // fresh clipboard.
    TraceClipboard clipboard;
    int cels = 0, widths = 0, heights = 0;
    clipboard.celsChanged.connect([&] { ++cels; });
    clipboard.widthChanged.connect([&] { ++widths; });
    clipboard.heightChanged.connect([&] { ++heights; });

    Trace trace;
    trace.image = PixelBuffer(2, 2);
    // The negative width is kept as 0. That equals the width already held, so widthChanged stays
    // silent, while the height goes from 0 to 2 and fires once.
    clipboard.store({CopiedCel {1, 2, trace}}, -3, 2);
    EXPECT_EQ(clipboard.width(), 0);
    EXPECT_EQ(clipboard.height(), 2);
    ASSERT_EQ(clipboard.cels().size(), 1u);
    EXPECT_EQ(clipboard.cels()[0].layerOffset, 1);
    EXPECT_EQ(clipboard.cels()[0].frameOffset, 2);
    EXPECT_EQ(clipboard.cels()[0].trace.id, trace.id);
    EXPECT_EQ(cels, 1);
    EXPECT_EQ(widths, 0); // 0 was already stored
    EXPECT_EQ(heights, 1);

    // An empty list still replaces the cels and notifies again; width 0 and height 2 match what is
    // held, so neither extent signal fires.
    clipboard.store({}, 0, 2);
    EXPECT_EQ(cels, 2);
    EXPECT_EQ(widths, 0);
    EXPECT_EQ(heights, 1);
    EXPECT_TRUE(clipboard.cels().empty());
}

TEST(TraceClipboard, SharedIsOneInstance)
{
    EXPECT_EQ(&TraceClipboard::shared(), &TraceClipboard::shared());
}

TEST(MakeRgbaImage, NeedsEnoughBytesAndAPositiveSize)
{
    // Seventeen bytes are one more than the 2 * 2 * 4 = 16 an image needs: first(15) is one too
    // short, and the whole buffer shows that surplus bytes are dropped.
    std::vector<std::uint8_t> bytes(17);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i);
    EXPECT_FALSE(makeRgbaImage(std::span(bytes).first(15), 2, 2).has_value());
    const auto image = makeRgbaImage(bytes, 2, 2);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixels, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 16));
    bytes[0] = 99; // later changes do not reach the image
    EXPECT_EQ(image->pixels[0], 0);

    EXPECT_FALSE(makeRgbaImage(bytes, 0, 2).has_value());
    EXPECT_FALSE(makeRgbaImage(bytes, 2, -1).has_value());
    // The product 2^30 * 2^30 does not fit a 32-bit int, so a size check done in int could wrap
    // and let 17 bytes pass.
    EXPECT_FALSE(makeRgbaImage(bytes, 1 << 30, 1 << 30).has_value());
}

TEST(MakeRgbaImage, KeepsStraightAlpha)
{
    const std::vector<std::uint8_t> halfRed {255, 0, 0, 128};
    const auto image = makeRgbaImage(halfRed, 1, 1);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixels, halfRed); // not premultiplied
}
