/*
 * Turns a JSON manifest and a PNG sheet into a PixelFont. The manifest is parsed into plain
 * entries and its font-wide numbers are checked before the sheet is even read; then each entry is
 * cut from the decoded sheet, counted against a budget and stored under its first scalar. Failures
 * in parsing, reading the sheet or decoding are turned into a parseFailed error. The font is built
 * in a local, so a throw leaves nothing half-made behind.
 */
#include "text/SpriteSheetFontReader.h"

#include "base/Json.h"
#include "platform/image/PngCodec.h"
#include "platform/text/Graphemes.h"
#include "text/FontImportError.h"
#include "text/FontLimits.h"
#include "text/GlyphCutting.h"

namespace ferno {

namespace {

// One manifest entry as read; sizes and offsets are checked only later, in parseSpriteSheetFont.
struct GlyphEntry {
    std::string key;
    int x = 0, y = 0, w = 0, h = 0, xOffset = 0, yOffset = 0;
};

struct Manifest {
    int lineHeight = 0;
    int baseline = 0;
    std::vector<GlyphEntry> glyphs;
};

Manifest readManifest(std::span<const std::uint8_t> bytes)
{
    // A manifest lists one small object per glyph: far fewer values than
    // the program's general limits allow.
    JsonLimits limits;
    // An entry is one object with seven numbers, eight values in all, so sixteen per glyph leaves
    // room for extra fields.
    limits.maxValues = fontlimits::maxGlyphCount * 16;
    limits.maxBytes = std::size_t(256) << 20;
    limits.maxObjectKeys = fontlimits::maxGlyphCount;
    const Json j = parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), limits);
    JsonObjectReader r(j);
    Manifest m;
    m.lineHeight = r.required<int>("lineHeight");
    m.baseline = r.required<int>("baseline");
    const Json& glyphs = r.requiredValue("glyphs");
    if (!glyphs.is_object()) throwJsonType(r.pathFor("glyphs"), "an object", glyphs);
    for (const auto& [key, value] : glyphs.items()) {
        // The prefix lets an error name the entry it arose in, such as glyphs.A.
        JsonObjectReader g(value, "glyphs." + key);
        // All seven numbers are required. The advance is read only to insist on it; its value is
        // dropped, as the entry has no field for it.
        GlyphEntry e {key};
        e.x = g.required<int>("x");
        e.y = g.required<int>("y");
        e.w = g.required<int>("w");
        e.h = g.required<int>("h");
        e.xOffset = g.required<int>("xOffset");
        e.yOffset = g.required<int>("yOffset");
        (void)g.required<int>("advance");
        m.glyphs.push_back(std::move(e));
    }
    return m;
}

[[noreturn]] void fail(const std::string& message) { throw FontImportError::parseFailed(message); }

bool isCoordinate(int v) { return v >= -fontlimits::maxCoordinate && v <= fontlimits::maxCoordinate; }

} // namespace

PixelFont parseSpriteSheetFont(std::span<const std::uint8_t> manifestBytes,
    const std::function<std::vector<std::uint8_t>()>& readSheet, const std::string& name, const std::string& checksum)
{
    if (manifestBytes.size() > fontlimits::maxFileBytes) fail("Sprite-sheet JSON malformed: file too large");
    Manifest manifest;
    try {
        manifest = readManifest(manifestBytes);
    } catch (const JsonError& e) {
        fail(std::string("Sprite-sheet JSON malformed: ") + e.what());
    }
    // Zero and negative heights within the limit are accepted; solidMissingBox still gives them a
    // 3 x 3 box. The check has to precede the doubling for the tab advance below.
    if (manifest.lineHeight < -fontlimits::maxGlyphSide || manifest.lineHeight > fontlimits::maxGlyphSide)
        fail("Sprite-sheet line height " + decimalText(manifest.lineHeight) + " out of range");
    if (!isCoordinate(manifest.baseline)) fail("Sprite-sheet baseline " + decimalText(manifest.baseline) + " out of range");

    RgbaImage sheet;
    try {
        // Whatever std::exception readSheet throws is caught here too, so an unreadable sheet file
        // is reported just like a damaged PNG.
        sheet = decodePng(readSheet(), fontlimits::pageDecodeLimits());
    } catch (const std::exception&) {
        fail("Sprite-sheet PNG couldn't decode");
    }

    PixelFont font;
    GlyphBudget budget("Sprite-sheet");
    for (const GlyphEntry& e : manifest.glyphs) {
        const auto scalar = firstScalar(e.key);
        // An entry without a usable key or with a negative side is skipped and the rest of the
        // font still loads, whereas an oversized one below rejects the whole font. Sides of 0
        // pass.
        if (!scalar || e.w < 0 || e.h < 0) continue;
        if (e.w > fontlimits::maxGlyphSide || e.h > fontlimits::maxGlyphSide)
            fail("Sprite-sheet glyph size " + decimalText(e.w) + " x " + decimalText(e.h) + " out of range");
        if (!isCoordinate(e.xOffset) || !isCoordinate(e.yOffset)) fail("Sprite-sheet glyph offset out of range");
        Glyph g = cutGlyph(sheet, e.x, e.y, e.w, e.h, e.xOffset, e.yOffset);
        // The budget sees the font before this glyph goes in, and must come first because the next
        // line moves the glyph away.
        budget.add(font, *scalar, g);
        // Keys sharing a first scalar, such as "A" and "AB", land on one entry, and the one read
        // later wins.
        font.glyphs.insert_or_assign(*scalar, std::move(g));
    }
    font.ref = FontRef {name, checksum};
    font.nativeHeight = manifest.lineHeight;
    font.baseline = manifest.baseline;
    // A line height of 8 gives tabs of 16.
    font.tabAdvance = 2 * manifest.lineHeight;
    font.missingBox = solidMissingBox(manifest.lineHeight);
    return font;
}

PixelFont parseSpriteSheetFile(const std::filesystem::path& sheet, const std::filesystem::path& manifest,
    const std::string& name, const std::string& checksum)
{
    // Read outside any try block, so a manifest that cannot be read keeps its own error type. The
    // sheet is read only when the lambda is called, after the manifest has passed.
    const std::vector<std::uint8_t> bytes = readFontFile(manifest);
    return parseSpriteSheetFont(bytes, [&] { return readFontFile(sheet); }, name, checksum);
}

} // namespace ferno
