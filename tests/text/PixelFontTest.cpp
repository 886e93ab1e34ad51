/*
 * Pins how glyph bitmaps are packed and which glyph a font hands out for a piece of text.
 * Hand-written rows and glyphs of the built-in font are checked down to their bits, and the box
 * shown for missing characters is checked for size and identity. The picture font tests rely on
 * the box sizes pinned here when they compare with solidMissingBox.
 */
#include "text/PixelFont.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(PixelFont, GlyphFromRowsPacksRowsWithoutPadding)
{
    const Glyph box = glyphFromRows({"111", "101", "101", "101", "111"}, 1, -2);
    EXPECT_EQ(box.width, 3);
    EXPECT_EQ(box.height, 5);
    EXPECT_EQ(box.xOffset, 1);
    EXPECT_EQ(box.yOffset, -2);
    // Rows follow on without padding: 111 101 10 is 0xF6, then 1 101 111 and one spare zero bit is
    // 0xDE.
    EXPECT_EQ(box.bitmap, (std::vector<std::uint8_t> {0xF6, 0xDE}));
    EXPECT_TRUE(box.pixel(0, 1));
    EXPECT_FALSE(box.pixel(1, 1));
    EXPECT_FALSE(box.pixel(3, 0)) << "outside the glyph";

    const Glyph empty = glyphFromRows({});
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_TRUE(empty.bitmap.empty());
}

TEST(PixelFont, SolidMissingBoxFollowsTheLineHeight)
{
    struct Case {
        int lineHeight, width, height;
    };
    // The sizes fit half the line height by the line height less 2, both held to at least 3: 16
    // gives 8 x 14, while 4 would give 2 x 2 and becomes 3 x 3.
    for (const Case c : {Case {16, 8, 14}, Case {4, 3, 3}, Case {8, 4, 6}, Case {-7, 3, 3}}) {
        const Glyph g = solidMissingBox(c.lineHeight);
        EXPECT_EQ(g.width, c.width) << c.lineHeight;
        EXPECT_EQ(g.height, c.height) << c.lineHeight;
        for (int r = 0; r < g.height; ++r)
            for (int col = 0; col < g.width; ++col) ASSERT_TRUE(g.pixel(col, r));
    }
}

TEST(PixelFont, BuiltinFont)
{
    const PixelFont font = PixelFont::builtin();
    EXPECT_EQ(font.ref, (FontRef {"Ferno5x7", "builtin"}));
    EXPECT_NE(font.ref, (FontRef {"Ferno5x7", "0000"}));
    EXPECT_EQ(font.nativeHeight, 7);
    EXPECT_EQ(font.baseline, 6);
    EXPECT_EQ(font.tabAdvance, 16);
    // Space, 26 upper and 26 lower case letters, 10 digits, 7 marks.
    EXPECT_EQ(font.glyphs.size(), 70u);

    const Glyph& space = font.glyphFor(" ");
    EXPECT_EQ(space.width, 5);
    EXPECT_EQ(space.height, 7);
    // 5 x 7 pixels are 35 bits, which take 5 bytes.
    EXPECT_EQ(space.bitmap, std::vector<std::uint8_t>(5, 0));

    EXPECT_EQ(font.glyphFor("a"), font.glyphFor("A"));
    const Glyph& a = font.glyphFor("A");
    // ".###." then "#...#": bits 01110 10001.
    EXPECT_EQ(a.bitmap[0], 0x74);
    // Comparing addresses shows that glyphFor returns a reference to the font's own box, so the
    // result must not outlive the font.
    EXPECT_EQ(&font.glyphFor("\xC3\xA9"), &font.missingBox) << "no accented letters";
    EXPECT_EQ(&font.glyphFor(""), &font.missingBox);
    EXPECT_EQ(font.missingBox, glyphFromRows({"111", "101", "101", "101", "111"}));
    // A cluster looks up its first scalar: "E" with a combining acute is "E".
    EXPECT_EQ(font.glyphFor("E\xCC\x81"), font.glyphFor("E"));

    const Glyph& colon = font.glyphFor(":");
    EXPECT_FALSE(colon.pixel(0, 1));
    EXPECT_TRUE(colon.pixel(2, 1));
    EXPECT_TRUE(colon.pixel(3, 5));
    EXPECT_FALSE(colon.pixel(3, 6));
}

} // namespace
} // namespace ferno
