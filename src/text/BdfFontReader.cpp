#include "text/BdfFontReader.h"

#include "platform/image/ImageLimits.h"
#include "platform/text/Graphemes.h"
#include "text/FontImportError.h"
#include "text/FontLimits.h"
#include "text/FontText.h"
#include "text/GlyphCutting.h"

#include <algorithm>

namespace ferno {

namespace {

using namespace fonttext;

[[noreturn]] void fail(const std::string& message)
{
    throw FontImportError::parseFailed(message);
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// The first four pieces that read as decimal integers: no keyword needs more.
std::vector<std::int64_t> integersOf(std::string_view line)
{
    std::vector<std::int64_t> out;
    std::size_t i = 0;
    while (i < line.size() && out.size() < 4) {
        const auto end = std::min(line.find(' ', i), line.size());
        if (const auto v = decimal(line.substr(i, end - i))) out.push_back(*v);
        i = end + 1;
    }
    return out;
}

// A number that positions something: bounded so that sums of a few of them
// stay far inside int.
int coordinate(std::int64_t value)
{
    if (value < -fontlimits::maxCoordinate || value > fontlimits::maxCoordinate)
        fail("BDF: value " + decimalText(value) + " out of range");
    return static_cast<int>(value);
}

int hexDigit(char32_t c)
{
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

struct Block {
    std::int64_t encoding = -1;
    std::int64_t width = 0, height = 0, xOffset = 0, yOffset = 0;
    std::vector<std::uint8_t> bytes;
};

} // namespace

std::vector<std::uint8_t> bdfHexBytes(std::string_view line, std::size_t most)
{
    // Characters are taken two at a time by scalar; a scalar beyond ASCII is
    // never a digit, so it spoils its pair, and its continuation bytes are passed over.
    std::vector<std::uint8_t> out;
    int pending = -2; // no first character of a pair yet
    for (std::size_t i = 0; i < line.size() && out.size() < most;) {
        const unsigned char c = static_cast<unsigned char>(line[i++]);
        if (c >= 0x80)
            while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
        const int digit = c < 0x80 ? hexDigit(static_cast<char32_t>(c)) : -1;
        if (pending == -2) {
            pending = digit;
            continue;
        }
        if (pending >= 0 && digit >= 0) out.push_back(static_cast<std::uint8_t>(pending << 4 | digit));
        pending = -2;
    }
    return out;
}

std::vector<std::uint8_t> packBDFRows(const std::vector<std::uint8_t>& bytes, int width, int height)
{
    if (width < 1 || height < 0) return bytes;
    const std::size_t rowLength = (static_cast<std::size_t>(width) + 7) / 8;
    if (bytes.size() / rowLength < static_cast<std::size_t>(height)) return bytes;
    Glyph g = blankGlyph(width, height);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if ((bytes[r * rowLength + c / 8] >> (7 - c % 8)) & 1) setGlyphPixel(g, c, r);
    return std::move(g.bitmap);
}

namespace {

// A line that only comments: "COMMENT" alone or followed by a blank.
bool isComment(std::string_view line)
{
    return startsWith(line, "COMMENT") && (line.size() == 7 || line[7] == ' ' || line[7] == '\t');
}

// Bitmap bytes one glyph can use: rows of the widest glyph, as many as the
// tallest has. Further rows of a block are ignored, as packBDFRows would.
constexpr std::size_t maxBlockBytes
    = std::size_t((fontlimits::maxGlyphSide + 7) / 8) * std::size_t(fontlimits::maxGlyphSide);

} // namespace

PixelFont parseBDFFont(std::span<const std::uint8_t> data, const std::string& name, const std::string& checksum)
{
    if (data.size() > fontlimits::maxFileBytes) fail("BDF: file too large");
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // ASCII is UTF-8, so one check covers both encodings.
    if (!isValidUtf8(text)) fail("BDF: not ASCII/UTF-8");
    LineReader lines(text);
    std::string_view first;
    // Fonts shipped by systems often open with comments before STARTFONT.
    bool any = lines.next(first);
    while (any && (isComment(first) || (first.empty() && lines.inCrLf()))) any = lines.next(first);
    if (!any || !startsWith(first, "STARTFONT")) fail("BDF: missing STARTFONT");

    std::int64_t boundingHeight = 8;
    std::int64_t ascent = 0;
    PixelFont font;
    GlyphBudget budget("BDF");

    const auto store = [&](const Block& b) {
        if (!isUnicodeScalar(b.encoding)) return;
        if (b.width < 0 || b.height < 0 || b.width > fontlimits::maxGlyphSide || b.height > fontlimits::maxGlyphSide)
            fail("BDF: glyph size " + decimalText(b.width) + " x " + decimalText(b.height) + " out of range");
        Glyph g;
        g.width = static_cast<int>(b.width);
        g.height = static_cast<int>(b.height);
        g.xOffset = coordinate(b.xOffset);
        g.yOffset = std::max(coordinate(ascent - b.height - coordinate(b.yOffset)), 0);
        g.bitmap = packBDFRows(b.bytes, g.width, g.height);
        budget.add(font, static_cast<char32_t>(b.encoding), g);
        font.glyphs.insert_or_assign(static_cast<char32_t>(b.encoding), std::move(g));
    };

    // The first line has been tested: the walk goes on from it, as it would
    // for a STARTFONT line without comments before it.
    std::string_view raw = first;
    bool have = true;
    while (have) {
        const std::string_view line = trimmed(raw);
        if (startsWith(line, "FONTBOUNDINGBOX")) {
            if (const auto v = integersOf(line); v.size() >= 4) boundingHeight = coordinate(v[1]);
        } else if (startsWith(line, "FONT_ASCENT")) {
            const auto p = pieces(line, 2);
            if (p.size() >= 2)
                if (const auto v = decimal(p[1])) ascent = coordinate(*v);
        } else if (startsWith(line, "STARTCHAR")) {
            Block block;
            bool inBitmap = false;
            std::string_view rawInBlock;
            while (lines.next(rawInBlock)) {
                const std::string_view l = trimmed(rawInBlock);
                if (startsWith(l, "ENCODING")) {
                    const auto p = pieces(l, 2);
                    if (p.size() >= 2)
                        if (const auto v = decimal(p[1])) block.encoding = *v;
                } else if (startsWith(l, "BBX")) {
                    if (const auto v = integersOf(l); v.size() >= 4) {
                        block.width = v[0];
                        block.height = v[1];
                        block.xOffset = v[2];
                        block.yOffset = v[3];
                    }
                } else if (l == "BITMAP") {
                    inBitmap = true;
                } else if (l == "ENDCHAR") {
                    break;
                } else if (inBitmap && block.bytes.size() < maxBlockBytes) {
                    const auto bytes = bdfHexBytes(l, maxBlockBytes - block.bytes.size());
                    block.bytes.insert(block.bytes.end(), bytes.begin(), bytes.end());
                }
            }
            store(block);
        }
        have = lines.next(raw);
    }
    if (font.glyphs.empty()) fail("BDF: no glyphs parsed");

    std::int64_t nativeHeight = std::max(boundingHeight, ascent);
    if (nativeHeight > fontlimits::maxGlyphSide) fail("BDF: line height " + decimalText(nativeHeight) + " too large");
    // Glyphs stand on the line's bottom lifted by their y offset. Published
    // fonts have glyphs that reach past the declared box (a row below the
    // descent, say): the line grows to hold every row rather than cut the
    // glyph's top, within what a line may be.
    for (const auto& [code, g] : font.glyphs)
        nativeHeight = std::max(
            nativeHeight, std::min<std::int64_t>(std::int64_t(g.height) + g.yOffset, fontlimits::maxGlyphSide));
    font.ref = FontRef {name, checksum};
    font.nativeHeight = static_cast<int>(nativeHeight);
    font.baseline = static_cast<int>(ascent);
    font.tabAdvance = 2 * font.nativeHeight;
    font.missingBox = solidMissingBox(font.nativeHeight);
    return font;
}

} // namespace ferno
