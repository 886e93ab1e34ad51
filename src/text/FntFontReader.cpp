#include "text/FntFontReader.h"

#include "platform/image/PngCodec.h"
#include "platform/text/Graphemes.h"
#include "text/FontImportError.h"
#include "text/FontLimits.h"
#include "text/FontText.h"
#include "text/GlyphCutting.h"

#include <charconv>

namespace ferno {

namespace {

[[noreturn]] void fail(const std::string& message) { throw FontImportError::parseFailed(message); }

bool inRange(std::int64_t v, std::int64_t least, std::int64_t most) { return v >= least && v <= most; }

} // namespace

std::optional<std::int64_t> fntIntValue(std::string_view line, std::string_view key)
{
    const std::string needle = std::string(key) + "=";
    const auto at = line.find(needle);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + needle.size();
    std::size_t end = start;
    while (end < line.size() && ((line[end] >= '0' && line[end] <= '9') || line[end] == '-')) ++end;
    return fonttext::decimal(line.substr(start, end - start));
}

std::string fntPageFile(std::string_view line)
{
    const auto at = line.find("file=");
    if (at == std::string_view::npos) return {};
    std::string_view rest = line.substr(at + 5);
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        return std::string(rest.substr(0, rest.find('"')));
    }
    return std::string(rest.substr(0, rest.find_first_of(" \t")));
}

bool isBinaryFnt(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 'B' && bytes[1] == 'M' && bytes[2] == 'F';
}

PixelFont parseFNTFont(
    std::span<const std::uint8_t> fnt, const FntPageReader& readPage, const std::string& name, const std::string& checksum)
{
    if (isBinaryFnt(fnt)) fail("FNT: binary fonts are not supported; save the font in the text format");
    const std::string_view text(reinterpret_cast<const char*>(fnt.data()), fnt.size());
    if (fnt.size() > fontlimits::maxFileBytes || !isValidUtf8(text))
        throw FontFileReadError("The font file couldn't be read as UTF-8 text.");

    std::int64_t lineHeight = 8;
    std::int64_t base = 6;
    std::vector<FntCharEntry> entries;
    std::optional<std::string> pageFile;
    fonttext::LineReader lines(text);
    for (std::string_view raw; lines.next(raw);) {
        const std::string_view line = fonttext::trimmed(raw);
        if (line.starts_with("common")) {
            if (const auto v = fntIntValue(line, "lineHeight")) lineHeight = *v;
            if (const auto v = fntIntValue(line, "base")) base = *v;
        } else if (line.starts_with("page ") || line.starts_with("page\t")) {
            if (!pageFile) pageFile = fntPageFile(line);
        } else if (line.starts_with("char ")) {
            const auto id = fntIntValue(line, "id"), x = fntIntValue(line, "x"), y = fntIntValue(line, "y");
            const auto w = fntIntValue(line, "width"), h = fntIntValue(line, "height");
            const auto xo = fntIntValue(line, "xoffset"), yo = fntIntValue(line, "yoffset");
            const auto advance = fntIntValue(line, "xadvance");
            if (!(id && x && y && w && h && xo && yo && advance)) continue;
            // Repeated ids replace each other, so a real font lists no more
            // characters than a font may hold.
            if (entries.size() >= fontlimits::maxGlyphCount) fail("FNT: too many glyphs");
            entries.push_back({*id, *x, *y, *w, *h, *xo, *yo, *advance});
        }
    }
    if (entries.empty()) fail("FNT: no char entries");
    if (!inRange(lineHeight, -fontlimits::maxGlyphSide, fontlimits::maxGlyphSide))
        fail("FNT: line height " + decimalText(lineHeight) + " out of range");
    if (!inRange(base, -fontlimits::maxCoordinate, fontlimits::maxCoordinate))
        fail("FNT: base " + decimalText(base) + " out of range");

    // A page the caller cannot find is its own error (FontImportError);
    // one that cannot be read or decoded is this reader's.
    RgbaImage page;
    try {
        page = decodePng(readPage(pageFile.value_or(std::string())), fontlimits::pageDecodeLimits());
    } catch (const FontImportError&) {
        throw;
    } catch (const std::exception&) {
        fail("FNT: couldn't decode PNG page");
    }

    PixelFont font;
    GlyphBudget budget("FNT");
    for (const FntCharEntry& e : entries) {
        if (!isUnicodeScalar(e.id) || e.w < 0 || e.h < 0) continue;
        if (e.w > fontlimits::maxGlyphSide || e.h > fontlimits::maxGlyphSide)
            fail("FNT: glyph size " + decimalText(e.w) + " x " + decimalText(e.h) + " out of range");
        if (!inRange(e.xOffset, -fontlimits::maxCoordinate, fontlimits::maxCoordinate)
            || !inRange(e.yOffset, -fontlimits::maxCoordinate, fontlimits::maxCoordinate))
            fail("FNT: glyph offset out of range");
        // The format places a glyph's rectangle xoffset right of the pen and
        // yoffset below the top of the line. The layout advances by a glyph's
        // width and stands glyphs on the bottom of the line, lifted by their
        // y offset: a positive x offset therefore becomes blank columns at
        // the glyph's left (else a narrow glyph would be drawn past its own
        // cell and cut), and the y offset the lift that puts the rectangle's
        // top where the format puts it.
        const int lead = static_cast<int>(std::max<std::int64_t>(e.xOffset, 0));
        const int w = static_cast<int>(e.w), h = static_cast<int>(e.h);
        const Glyph cut = cutGlyph(page, e.x, e.y, w, h, 0, 0);
        Glyph g = blankGlyph(lead + w, h, static_cast<int>(std::min<std::int64_t>(e.xOffset, 0)),
            static_cast<int>(lineHeight - e.h - e.yOffset));
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                if (cut.pixel(c, r)) setGlyphPixel(g, lead + c, r);
        budget.add(font, static_cast<char32_t>(e.id), g);
        font.glyphs.insert_or_assign(static_cast<char32_t>(e.id), std::move(g));
    }
    font.ref = FontRef {name, checksum};
    font.nativeHeight = static_cast<int>(lineHeight);
    font.baseline = static_cast<int>(base);
    font.tabAdvance = 2 * font.nativeHeight;
    font.missingBox = solidMissingBox(font.nativeHeight);
    return font;
}

PixelFont parseFNTFile(const std::filesystem::path& fnt, const std::filesystem::path& page, const std::string& name,
    const std::string& checksum)
{
    const std::vector<std::uint8_t> bytes = readFontFile(fnt);
    return parseFNTFont(bytes, [&](const std::string&) { return readFontFile(page); }, name, checksum);
}

} // namespace ferno
