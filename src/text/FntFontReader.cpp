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

PixelFont parseFNTFont(std::span<const std::uint8_t> fnt, const std::function<std::vector<std::uint8_t>()>& readPage,
    const std::string& name, const std::string& checksum)
{
    const std::string_view text(reinterpret_cast<const char*>(fnt.data()), fnt.size());
    if (fnt.size() > fontlimits::maxFileBytes || !isValidUtf8(text))
        throw FontFileReadError("The font file couldn't be read as UTF-8 text.");

    std::int64_t lineHeight = 8;
    std::int64_t base = 6;
    std::vector<FntCharEntry> entries;
    for (const std::string_view raw : fonttext::lines(text)) {
        const std::string_view line = fonttext::trimmed(raw);
        if (line.starts_with("common")) {
            if (const auto v = fntIntValue(line, "lineHeight")) lineHeight = *v;
            if (const auto v = fntIntValue(line, "base")) base = *v;
        } else if (line.starts_with("char ")) {
            const auto id = fntIntValue(line, "id"), x = fntIntValue(line, "x"), y = fntIntValue(line, "y");
            const auto w = fntIntValue(line, "width"), h = fntIntValue(line, "height");
            const auto xo = fntIntValue(line, "xoffset"), yo = fntIntValue(line, "yoffset");
            const auto advance = fntIntValue(line, "xadvance");
            if (id && x && y && w && h && xo && yo && advance) entries.push_back({*id, *x, *y, *w, *h, *xo, *yo, *advance});
        }
    }
    if (entries.empty()) fail("FNT: no char entries");
    if (!inRange(lineHeight, -fontlimits::maxGlyphSide, fontlimits::maxGlyphSide))
        fail("FNT: line height " + decimalText(lineHeight) + " out of range");
    if (!inRange(base, -fontlimits::maxCoordinate, fontlimits::maxCoordinate))
        fail("FNT: base " + decimalText(base) + " out of range");

    RgbaImage page;
    try {
        page = decodePng(readPage(), fontlimits::pageDecodeLimits());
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
        Glyph g = cutGlyph(page, e.x, e.y, static_cast<int>(e.w), static_cast<int>(e.h), static_cast<int>(e.xOffset),
            static_cast<int>(e.yOffset));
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
    return parseFNTFont(bytes, [&] { return readFontFile(page); }, name, checksum);
}

} // namespace ferno
