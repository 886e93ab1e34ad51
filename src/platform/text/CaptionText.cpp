/*
 * Draws a line of text, or a named icon, into a coverage mask. One font face, found and opened on
 * first use, serves all text calls; its size and glyph slot are shared state, so a call locks the
 * face, sets the size, and only then measures or draws. Icons come from an installed renderer and
 * are kept by name and size under a lock of their own.
 */
#include "platform/text/CaptionText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace ferno {
namespace {

// The face stays null when the font search, the library or the opening fails; callers test that
// before any use.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::mutex mutex;

    Face()
    {
        const std::string path = findFont();
        if (path.empty() || FT_Init_FreeType(&library) != 0) return;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) face = nullptr;
    }
    ~Face()
    {
        // Before the library, which would free the face along with itself.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    static std::string findFont()
    {
        std::string out;
        if (!FcInit()) return out;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
        if (!pattern) return out;
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Fontconfig answers with the nearest font it has, so the file may be of another family
        // when the named one is not installed.
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            // The string belongs to match, so it is copied before the pattern is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                out = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return out;
    }
};

Face& shared()
{
    static Face face;
    return face;
}

// Code points of UTF-8 text; a malformed sequence becomes U+FFFD.
std::u32string decode(std::string_view text)
{
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow, -1 when it cannot lead. For C3
        // A9 that is 1: C3 & 1F gives 3, then 3 << 6 | 29 gives E9, the letter é.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool ok = extra >= 0 && i + std::size_t(extra) < text.size();
        char32_t cp = ok ? (extra == 0 ? c : char32_t(c & (0x3F >> extra))) : 0;
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + std::size_t(k)]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(ok ? cp : char32_t(0xFFFD));
        // After a bad sequence only one byte is skipped, so what follows is read afresh: C3 41
        // gives U+FFFD and then A.
        i += ok ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

bool setSize(FT_Face face, double pixelSize)
{
    // FreeType sizes are in 64ths, and at 72 dpi a point is a pixel: 12.5 becomes 800. Sizes
    // outside 1 to 512 are drawn at the nearer end.
    const FT_F26Dot6 size = FT_F26Dot6(std::lround(std::clamp(pixelSize, 1.0, 512.0) * 64));
    return FT_Set_Char_Size(face, 0, size, 72, 72) == 0;
}

double advanceOf(FT_Face face, char32_t cp)
{
    // Loading overwrites the face's glyph slot, so the caller must hold the lock and have set the
    // size.
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) return 0;
    return double(face->glyph->advance.x) / 64.0;
}

} // namespace

bool captionFontAvailable() { return shared().face != nullptr; }

CaptionMetrics captionMetrics(double pixelSize)
{
    Face& f = shared();
    std::lock_guard lock(f.mutex);
    if (!f.face || !setSize(f.face, pixelSize)) return {};
    // FreeType gives the descender as negative below the baseline, hence the sign.
    return {double(f.face->size->metrics.ascender) / 64.0, -double(f.face->size->metrics.descender) / 64.0};
}

CaptionMask renderCaption(std::string_view utf8, double pixelSize, double maxWidth)
{
    Face& f = shared();
    std::lock_guard lock(f.mutex);
    CaptionMask mask;
    if (!f.face || !setSize(f.face, pixelSize) || maxWidth <= 0) return mask;
    std::u32string text = decode(utf8);
    const auto width = [&](const std::u32string& s) {
        double w = 0;
        for (char32_t cp : s) w += advanceOf(f.face, cp);
        return w;
    };
    if (width(text) > maxWidth) {
        const double ellipsis = advanceOf(f.face, U'…');
        if (ellipsis > maxWidth) return mask;
        double w = 0;
        std::size_t keep = 0;
        // Keeps the longest start that leaves room for the ellipsis. With maxWidth 50, an ellipsis
        // of 10 and letters of 8, five letters fit (40 + 10); a sixth would need 58.
        for (; keep < text.size(); ++keep) {
            const double a = advanceOf(f.face, text[keep]);
            if (w + a + ellipsis > maxWidth) break;
            w += a;
        }
        while (keep > 0 && text[keep - 1] == U' ') --keep;
        text = text.substr(0, keep) + U"…";
    }
    const int ascent = int(std::ceil(double(f.face->size->metrics.ascender) / 64.0));
    const int descent = int(std::ceil(-double(f.face->size->metrics.descender) / 64.0));
    // Two columns beyond the advance width leave room for ink that reaches past it, so the mask
    // can be wider than maxWidth.
    mask.width = std::max(1, int(std::ceil(std::min(width(text), maxWidth))) + 2);
    mask.height = std::max(1, ascent + descent);
    mask.baseline = ascent;
    mask.coverage.assign(std::size_t(mask.width) * std::size_t(mask.height), 0);
    // Kept unrounded and rounded per glyph, so that rounding errors do not add up along the line.
    double pen = 0;
    for (char32_t cp : text) {
        // A glyph that fails takes no room, which agrees with the 0 that advanceOf measured for
        // it.
        if (FT_Load_Char(f.face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = f.face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const int x0 = int(std::lround(pen)) + g->bitmap_left;
        // bitmap_top counts rows up from the baseline: with a baseline of 12 and a top of 9 the
        // glyph starts at row 3.
        const int y0 = mask.baseline - g->bitmap_top;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c) {
                    const int x = x0 + int(c), y = y0 + int(r);
                    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
                    std::uint8_t& dst = mask.coverage[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)];
                    // The larger value wins where glyphs overlap, so a neighbour's faint edge does
                    // not erase ink. Rows in the bitmap are pitch bytes apart, which may differ
                    // from its width.
                    dst = std::max(dst, bm.buffer[std::ptrdiff_t(r) * bm.pitch + std::ptrdiff_t(c)]);
                }
        pen += double(g->advance.x) / 64.0;
    }
    return mask;
}

namespace {

struct Symbols {
    std::mutex mutex;
    CaptionSymbolRenderer renderer;
    std::map<std::pair<std::string, int>, CaptionMask> drawn;
};

Symbols& symbols()
{
    static Symbols shared;
    return shared;
}

} // namespace

void installCaptionSymbolRenderer(CaptionSymbolRenderer renderer)
{
    Symbols& s = symbols();
    const std::lock_guard lock(s.mutex);
    s.renderer = std::move(renderer);
    // Masks from the former renderer would otherwise still be served.
    s.drawn.clear();
}

CaptionMask renderCaptionSymbol(std::string_view name, int pixelSize)
{
    if (name.empty() || pixelSize < 1 || pixelSize > 1024) return {};
    Symbols& s = symbols();
    const std::lock_guard lock(s.mutex);
    if (!s.renderer) return {};
    auto key = std::make_pair(std::string(name), pixelSize);
    if (const auto it = s.drawn.find(key); it != s.drawn.end()) return it->second;
    // Called with the lock held, so a renderer must not call this function or the installer
    // itself.
    CaptionMask mask = s.renderer(name, pixelSize);
    // Readers index coverage by width and height, so a mask whose sizes disagree becomes empty.
    // Empty masks are kept too, which spares asking again for a name without an icon.
    if (mask.coverage.size() != std::size_t(std::max(mask.width, 0)) * std::size_t(std::max(mask.height, 0))) mask = {};
    // A few sizes of a few dozen icons at most; the bound only guards
    // against a caller asking for every size there is.
    if (s.drawn.size() > 512) s.drawn.clear();
    s.drawn.emplace(std::move(key), mask);
    return mask;
}

} // namespace ferno
