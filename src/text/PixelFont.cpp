/*
 * Packs 1-bit glyph pictures and draws the built-in font from a table of text rows. Rows pass
 * through glyphFromRows, which gets a clear bitmap from blankGlyph and inks it with setGlyphPixel;
 * Glyph::pixel reads with the same row-major, high-bit-first index, so reader and writer must
 * change together. PixelFont::builtin fills the glyph map this way, and glyphFor later answers
 * from that map alone, falling back to the missing box.
 */
#include "text/PixelFont.h"

#include "platform/text/Graphemes.h"

#include <algorithm>
#include <array>

namespace ferno {

bool Glyph::pixel(int column, int row) const
{
    // This test must come before the index is formed: in a glyph 5 wide, column 5 of row 0 would
    // otherwise read the first pixel of row 1.
    if (column < 0 || row < 0 || column >= width || row >= height) return false;
    const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + column;
    if (i / 8 >= bitmap.size()) return false;
    // The first pixel sits in the highest bit. In a glyph 5 wide, pixel (2, 1) is i = 7, the
    // lowest bit of byte 0.
    return (bitmap[i / 8] >> (7 - i % 8)) & 1;
}

Glyph blankGlyph(int width, int height, int xOffset, int yOffset)
{
    Glyph g;
    g.width = width;
    g.height = height;
    g.xOffset = xOffset;
    g.yOffset = yOffset;
    // Negative sides count as 0 here, so they cannot wrap to a huge size. The + 7 rounds up to
    // whole bytes: 5 x 7 is 35 bits, which takes 5 bytes.
    g.bitmap.assign((static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) + 7) / 8, 0);
    return g;
}

// Only sets ink, never clears it. Nothing is range-checked, so the caller must keep column and row
// inside a glyph whose bitmap has its full size, as blankGlyph makes it.
void setGlyphPixel(Glyph& glyph, int column, int row)
{
    const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(glyph.width) + column;
    glyph.bitmap[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
}

Glyph glyphFromRows(const std::vector<std::string>& rows, int xOffset, int yOffset)
{
    const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    Glyph g = blankGlyph(width, static_cast<int>(rows.size()), xOffset, yOffset);
    for (int r = 0; r < g.height; ++r) {
        const std::string& row = rows[r];
        // Rows shorter than the first leave their remaining pixels clear, and longer ones are cut
        // at the width. The rows "111" and "101" pack to the bits 111101 and two spare zeros, byte
        // 0xF4.
        for (int c = 0; c < width && c < static_cast<int>(row.size()); ++c)
            if (row[c] == '1') setGlyphPixel(g, c, r);
    }
    return g;
}

Glyph solidMissingBox(int lineHeight)
{
    // Halving first keeps the arithmetic in range for every int height.
    const int width = std::max(lineHeight / 2, 3);
    // Comparing before subtracting avoids overflow at the lowest int. A line height of 16 gives a
    // box of 8 x 14; heights of 5 or less, negative ones included, give 3 x 3.
    const int height = lineHeight > 5 ? lineHeight - 2 : 3;
    return glyphFromRows(std::vector<std::string>(height, std::string(width, '1')));
}

namespace {

// One drawn character: its key as UTF-8 text and its seven rows from top to bottom.
struct BuiltinEntry {
    const char* key;
    std::array<const char*, 7> rows;
};

// '#' is ink and '.' clear in this table, for legibility; glyphFromRows wants
// '1' and '0'.
constexpr BuiltinEntry builtinGlyphRows[] = {
    {"A", {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {"B", {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {"C", {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {"D", {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {"E", {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {"F", {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {"G", {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {"H", {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {"I", {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {"J", {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {"K", {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {"L", {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {"M", {"#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#", "#...#"}},
    {"N", {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {"O", {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {"P", {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {"Q", {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {"R", {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {"S", {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {"T", {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {"U", {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {"V", {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {"W", {"#...#", "#...#", "#...#", "#...#", "#.#.#", "##.##", "#...#"}},
    {"X", {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {"Y", {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {"Z", {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {"0", {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {"1", {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {"2", {".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"}},
    {"3", {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {"4", {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {"5", {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {"6", {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {"7", {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {"8", {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {"9", {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {".", {".....", ".....", ".....", ".....", ".....", "..##.", "..##."}},
    {",", {".....", ".....", ".....", ".....", "..##.", "..##.", "..#.."}},
    {"!", {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {"?", {".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."}},
    {"-", {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {"_", {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
    {":", {".....", "..##.", "..##.", ".....", "..##.", "..##.", "....."}},
};
// Adding or removing a character means changing this count too: 26 capitals, 10 digits and 7
// marks.
static_assert(std::size(builtinGlyphRows) == 43);

} // namespace

// Builds the whole font anew on each call and returns it by value, so a caller that needs it often
// should keep the result.
PixelFont PixelFont::builtin()
{
    PixelFont font;
    font.ref = builtinRef();
    font.nativeHeight = 7;
    font.baseline = 6;
    font.tabAdvance = 16;
    // A hollow box of 3 x 5, unlike the solid one from solidMissingBox.
    font.missingBox = glyphFromRows({"111", "101", "101", "101", "111"});
    // The space needs an entry of its own, for without one glyphFor would return the missing box.
    font.glyphs[U' '] = blankGlyph(5, 7);
    for (const BuiltinEntry& entry : builtinGlyphRows) {
        const auto scalar = firstScalar(entry.key);
        if (!scalar) continue;
        std::vector<std::string> rows;
        for (const char* row : entry.rows) {
            std::string bits(row);
            // Only the ink mark has to be translated, since glyphFromRows leaves every character
            // other than '1' clear.
            std::replace(bits.begin(), bits.end(), '#', '1');
            rows.push_back(std::move(bits));
        }
        font.glyphs[*scalar] = glyphFromRows(rows);
    }
    // Lower-case letters get copies of the capitals because glyphFor does no case folding; U+0061
    // minus 32 is U+0041. This must follow the table loop, which puts the capitals in. Inserting
    // into a std::map leaves the iterator to the capital valid.
    for (char32_t lower = U'a'; lower <= U'z'; ++lower)
        if (const auto upper = font.glyphs.find(lower - 32); upper != font.glyphs.end())
            font.glyphs[lower] = upper->second;
    return font;
}

// The reference points into this font, so it must not outlive the font or the map entry. A cluster
// of several scalars, such as "e" with a combining accent, gets the glyph of "e" alone.
const Glyph& PixelFont::glyphFor(std::string_view character) const
{
    if (const auto scalar = firstScalar(character))
        if (const auto it = glyphs.find(*scalar); it != glyphs.end()) return it->second;
    return missingBox;
}

} // namespace ferno
