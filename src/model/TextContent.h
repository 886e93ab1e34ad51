#pragma once

// The text of a text layer: characters (grapheme clusters) tied to style
// runs, and the settings the layout and the rasteriser read. The layer's
// keyed JSON embeds it under "text".

#include "base/Geometry.h"
#include "base/Json.h"
#include "model/FontRef.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

struct TextRun {
    FontRef fontRef;
    PixelColor color;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct AttributedChar {
    // Exactly one user-perceived character; may hold several scalars.
    std::string character;
    // Index into TextContent::runs; readers tolerate a broken one.
    int runId = 0;
    friend bool operator==(const AttributedChar&, const AttributedChar&) = default;
};

enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };
enum class Rotation90 { r0 = 0, r90 = 90, r180 = 180, r270 = 270 };

struct BoxMode {
    enum class Kind { point, box };
    Kind kind = Kind::point;
    IntPoint origin;
    // Read and written for boxes only.
    int width = 0;
    int height = 0;

    static BoxMode point(IntPoint origin) { return {Kind::point, origin, 0, 0}; }
    static BoxMode box(IntPoint origin, int width, int height) { return {Kind::box, origin, width, height}; }

    friend bool operator==(const BoxMode& a, const BoxMode& b)
    {
        if (a.kind != b.kind || a.origin != b.origin) return false;
        return a.kind == Kind::point || (a.width == b.width && a.height == b.height);
    }
};

struct TextContent {
    std::vector<TextRun> runs;
    std::vector<AttributedChar> content;
    int fontSize = 1;
    int letterSpacing = 0;
    int lineSpacing = 1;
    HAlign hAlign = HAlign::left;
    VAlign vAlign = VAlign::top;
    BoxMode boxMode;
    Rotation90 rotation = Rotation90::r0;
    int tabWidthPx = 16;
    // PNG bytes of the rendered text, refreshed whenever the document is written.
    std::optional<std::vector<std::uint8_t>> cachedRasterSnapshot;

    // The characters joined in order.
    std::string plainText() const;
    // Index of the first run equal to `run`, appending it when there is none.
    int runIndex(const TextRun& run);
    // Merges equal runs (the first is kept), drops unused runs and renumbers
    // the characters; runIds out of range are left as they are. A non-empty
    // text left without runs gets the single "fallback" run.
    void normalizeRuns();

    static TextRun fallbackRun() { return {FontRef {"fallback", ""}, PixelColor {0, 0, 0, 255}}; }

    friend bool operator==(const TextContent&, const TextContent&) = default;
};

// Reading fails on a missing key (only "cachedRasterSnapshot" may be absent
// or null), on enumeration values outside their tables, and on a "char"
// that is not exactly one character.
template <> struct JsonCodec<TextRun> {
    static TextRun read(const Json& j, const std::string& path);
    static Json write(const TextRun& r);
};
template <> struct JsonCodec<AttributedChar> {
    static AttributedChar read(const Json& j, const std::string& path);
    static Json write(const AttributedChar& c);
};
template <> struct JsonCodec<BoxMode> {
    static BoxMode read(const Json& j, const std::string& path);
    static Json write(const BoxMode& b);
};
template <> struct JsonCodec<TextContent> {
    static TextContent read(const Json& j, const std::string& path);
    static Json write(const TextContent& t);
};

} // namespace ferno
