/*
 * Keeps the text's run list and its characters' run indices in step, and converts both, with the
 * layout settings, to and from keyed JSON. Adding a run through runIndex leaves existing indices
 * valid, while normalizeRuns may renumber them. The codecs nest: the content codec reaches the
 * run, character and box codecs through the JSON reader and writer, passing a path down so that an
 * error names the field. None of them calls normalizeRuns, so duplicate or unused runs pass
 * through as stored.
 */
#include "model/TextContent.h"

#include "base/DecimalText.h"
#include "platform/text/Graphemes.h"

#include <unordered_map>

namespace ferno {

namespace {

// Reading and writing share these tables, so renaming a string here makes documents already
// written with it fail to read.
constexpr EnumEntry<HAlign> hAlignTable[] = {{HAlign::left, "left"}, {HAlign::center, "center"}, {HAlign::right, "right"}};
constexpr EnumEntry<VAlign> vAlignTable[] = {{VAlign::top, "top"}, {VAlign::middle, "middle"}, {VAlign::bottom, "bottom"}};
constexpr EnumEntry<BoxMode::Kind> kindTable[] = {{BoxMode::Kind::point, "point"}, {BoxMode::Kind::box, "box"}};

// The stored number must match exactly: 360 or -90 throws instead of being wrapped. The enum
// values are the same numbers, so the writer only casts.
Rotation90 readRotation(const Json& j, const std::string& path)
{
    switch (JsonCodec<int>::read(j, path)) {
    case 0: return Rotation90::r0;
    case 90: return Rotation90::r90;
    case 180: return Rotation90::r180;
    case 270: return Rotation90::r270;
    default: throw JsonError(path, "unknown rotation " + j.dump());
    }
}

IntPoint readIntPoint(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    return IntPoint {r.required<int>("x"), r.required<int>("y")};
}

Json writeIntPoint(const IntPoint& p)
{
    JsonObjectWriter w;
    w.set("x", p.x).set("y", p.y);
    return w.take();
}

} // namespace

// A character may add several bytes, so offsets into the result don't match indices into content.
std::string TextContent::plainText() const
{
    std::string out;
    for (const AttributedChar& c : content) out += c.character;
    return out;
}

int TextContent::runIndex(const TextRun& run)
{
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i] == run) return static_cast<int>(i);
    runs.push_back(run);
    return static_cast<int>(runs.size() - 1);
}

// Works in two passes, merging equal runs and then dropping unused ones. With runs A, B, A, C and
// characters on 0, 2, 3, merging keeps A, B, C and gives 0, 0, 2; dropping B leaves A, C and gives
// 0, 0, 1.
void TextContent::normalizeRuns()
{
    // Each character is looked up once per pass by its old id, so one mapping entry never feeds
    // into another.
    const auto renumber = [this](const std::unordered_map<int, int>& mapping) {
        for (AttributedChar& c : content)
            if (const auto it = mapping.find(c.runId); it != mapping.end()) c.runId = it->second;
    };

    std::vector<TextRun> kept;
    std::unordered_map<int, int> merged;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::size_t k = 0;
        while (k < kept.size() && !(kept[k] == runs[i])) ++k;
        if (k == kept.size()) kept.push_back(runs[i]);
        merged[static_cast<int>(i)] = static_cast<int>(k);
    }
    renumber(merged);

    // Must follow the first renumbering, because the ids now index kept. An id that was past the
    // end of runs is still past the end of kept, which is never longer, so it marks nothing as
    // used.
    std::vector<bool> used(kept.size(), false);
    for (const AttributedChar& c : content)
        if (c.runId >= 0 && static_cast<std::size_t>(c.runId) < kept.size()) used[c.runId] = true;
    std::vector<TextRun> compact;
    std::unordered_map<int, int> moved;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (!used[k]) continue;
        moved[static_cast<int>(k)] = static_cast<int>(compact.size());
        compact.push_back(kept[k]);
    }
    renumber(moved);
    runs = std::move(compact);

    // Reached when no character had a valid id. One run and one character with id 7 drops that
    // run, then moves the character to the fallback at 0. Empty text simply ends up without runs.
    if (runs.empty() && !content.empty()) {
        runs = {fallbackRun()};
        for (AttributedChar& c : content) c.runId = 0;
    }
}

TextRun JsonCodec<TextRun>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    return TextRun {r.required<FontRef>("fontRef"), r.required<PixelColor>("color")};
}

Json JsonCodec<TextRun>::write(const TextRun& run)
{
    JsonObjectWriter w;
    w.set("fontRef", run.fontRef).set("color", run.color);
    return w.take();
}

AttributedChar JsonCodec<AttributedChar>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    AttributedChar c;
    c.character = r.required<std::string>("char");
    if (const std::size_t count = graphemeCount(c.character); count != 1)
        throw JsonError(r.pathFor("char"), "Expected single-character string, got " + decimalText(std::int64_t(count)));
    // The range isn't checked here, since a single character can't see the run list.
    c.runId = r.required<int>("runId");
    return c;
}

Json JsonCodec<AttributedChar>::write(const AttributedChar& c)
{
    JsonObjectWriter w;
    w.set("char", c.character).set("runId", c.runId);
    return w.take();
}

BoxMode JsonCodec<BoxMode>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    BoxMode b;
    b.kind = r.requiredEnum("kind", kindTable);
    b.origin = readIntPoint(r.requiredValue("origin"), r.pathFor("origin"));
    if (b.kind == BoxMode::Kind::box) {
        b.width = r.required<int>("width");
        b.height = r.required<int>("height");
    }
    return b;
}

Json JsonCodec<BoxMode>::write(const BoxMode& b)
{
    JsonObjectWriter w;
    w.setEnum("kind", b.kind, kindTable).setJson("origin", writeIntPoint(b.origin));
    // Sizes left on a point are not written and read back as 0; equality ignores them for points,
    // so the round trip still compares equal.
    if (b.kind == BoxMode::Kind::box) w.set("width", b.width).set("height", b.height);
    return w.take();
}

TextContent JsonCodec<TextContent>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    TextContent t;
    t.runs = r.required<std::vector<TextRun>>("runs");
    t.content = r.required<std::vector<AttributedChar>>("content");
    t.fontSize = r.required<int>("fontSize");
    t.letterSpacing = r.required<int>("letterSpacing");
    t.lineSpacing = r.required<int>("lineSpacing");
    t.hAlign = r.requiredEnum("hAlign", hAlignTable);
    t.vAlign = r.requiredEnum("vAlign", vAlignTable);
    t.boxMode = r.required<BoxMode>("boxMode");
    t.rotation = readRotation(r.requiredValue("rotation"), r.pathFor("rotation"));
    t.tabWidthPx = r.required<int>("tabWidthPx");
    if (auto snapshot = r.optional<JsonBytes>("cachedRasterSnapshot")) t.cachedRasterSnapshot = std::move(snapshot->bytes);
    return t;
}

Json JsonCodec<TextContent>::write(const TextContent& t)
{
    JsonObjectWriter w;
    w.set("runs", t.runs)
        .set("content", t.content)
        .set("fontSize", t.fontSize)
        .set("letterSpacing", t.letterSpacing)
        .set("lineSpacing", t.lineSpacing)
        .setEnum("hAlign", t.hAlign, hAlignTable)
        .setEnum("vAlign", t.vAlign, vAlignTable)
        .set("boxMode", t.boxMode)
        .set("rotation", static_cast<int>(t.rotation))
        .set("tabWidthPx", t.tabWidthPx);
    // Without a snapshot the key is left out, which the reader accepts as no value.
    if (t.cachedRasterSnapshot) w.set("cachedRasterSnapshot", JsonBytes {*t.cachedRasterSnapshot});
    return w.take();
}

} // namespace ferno
