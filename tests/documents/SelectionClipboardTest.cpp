// The in-editor clipboard and the system clipboard's change count.

#include "documents/SelectionClipboard.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

struct FakePasteboard final : SystemPasteboard {
    std::int64_t count = 0;
    std::optional<RgbaImage> image;
    mutable int reads = 0;
    std::int64_t changeCount() const override { return count; }
    std::optional<RgbaImage> readImage() const override
    {
        ++reads;
        return image;
    }
    void write(std::optional<RgbaImage> newImage)
    {
        image = std::move(newImage);
        ++count;
    }
};

std::vector<std::uint8_t> block(std::size_t pixels, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(pixels * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i);
    return bytes;
}

} // namespace

TEST(SelectionClipboard, PasteKeepsTheEditorsOwnCopyUntilAnotherProgramCopies)
{
    SelectionClipboard clipboard;
    FakePasteboard pasteboard;
    EXPECT_FALSE(clipboard.hasPixels());
    pasteboard.write(RgbaImage(1, 1));
    EXPECT_FALSE(clipboard.hasPixels()); // nothing until a paste looks

    // The editor copies (with a translucent pixel) and writes a PNG of it.
    const auto copied = block(2, 10);
    clipboard.set(copied, 2, 1);
    pasteboard.write(RgbaImage(2, 1));
    clipboard.noteOwnPasteboardWrite(pasteboard);
    clipboard.syncFromPasteboard(pasteboard);
    EXPECT_EQ(clipboard.pixels.get(), copied); // exact, not decoded back
    EXPECT_EQ(pasteboard.reads, 0);

    // Another program copies an image: the next paste takes it, once.
    pasteboard.write(RgbaImage(3, 1, block(3, 50)));
    clipboard.syncFromPasteboard(pasteboard);
    clipboard.syncFromPasteboard(pasteboard);
    EXPECT_EQ(pasteboard.reads, 1);
    EXPECT_EQ(clipboard.pixels.get(), block(3, 50));
    EXPECT_EQ(clipboard.width.get(), 3);

    // A newer clipboard without an image leaves the block.
    pasteboard.write(std::nullopt);
    clipboard.syncFromPasteboard(pasteboard);
    EXPECT_EQ(clipboard.pixels.get(), block(3, 50));
}

TEST(SelectionClipboard, SettingTellsOnlyTheFieldsThatChangeAndRefusesBadSizes)
{
    SelectionClipboard clipboard;
    ASSERT_TRUE(clipboard.set(block(4, 1), 2, 2));
    int pixels = 0, width = 0, height = 0;
    clipboard.pixels.changed.connect([&] { ++pixels; });
    clipboard.width.changed.connect([&] { ++width; });
    clipboard.height.changed.connect([&] { ++height; });
    EXPECT_TRUE(clipboard.set(block(4, 1), 2, 2));
    EXPECT_EQ(pixels + width + height, 0);
    EXPECT_TRUE(clipboard.set(block(4, 1), 4, 1));
    EXPECT_EQ(pixels, 0);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);

    for (const auto& [w, h] : {std::pair<std::int64_t, std::int64_t> {3, 2}, {-2, -2}, {INT64_MAX / 2, 4}}) {
        EXPECT_FALSE(clipboard.set(block(4, 1), w, h)) << w << " x " << h;
    }
    EXPECT_EQ(clipboard.width.get(), 4);
}
