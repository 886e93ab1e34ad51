/*
 * Converts SpriteSheetMetadata to and from JSON and renders it as the text of a sheet description.
 * Reading goes down from JsonCodec<SpriteSheetMetadata>::read through readFrames and readList to
 * one reader per record, and a path travels along so that an error can name the spot. Writing
 * mirrors this with one writer per record, so a member added on one side has to be added on the
 * other to survive a round trip. spriteSheetMetadataText works on the finished JSON: it sorts the
 * members and escapes the slashes. No state is kept between calls.
 */
#include "export/SpriteSheetMetadata.h"

#include <nlohmann/json.hpp>

namespace ferno {

using Meta = SpriteSheetMetadata;

// An explicit specialization has to be declared before the first use that would instantiate it, so
// the codecs for Rect, Size and Point stand above the functions that ask for those types.
template <> struct JsonCodec<Meta::Rect> {
    static Meta::Rect read(const Json& j, const std::string& path)
    {
        const JsonObjectReader r(j, path);
        // Braced initializers run left to right and fill the struct by position, so this order has
        // to match the declaration order x, y, w, h.
        return {r.required<std::int64_t>("x"), r.required<std::int64_t>("y"), r.required<std::int64_t>("w"),
            r.required<std::int64_t>("h")};
    }
    static Json write(const Meta::Rect& v)
    {
        return JsonObjectWriter().set("x", v.x).set("y", v.y).set("w", v.w).set("h", v.h).take();
    }
};

template <> struct JsonCodec<Meta::Size> {
    static Meta::Size read(const Json& j, const std::string& path)
    {
        const JsonObjectReader r(j, path);
        return {r.required<std::int64_t>("w"), r.required<std::int64_t>("h")};
    }
    static Json write(const Meta::Size& v) { return JsonObjectWriter().set("w", v.w).set("h", v.h).take(); }
};

template <> struct JsonCodec<Meta::Point> {
    static Meta::Point read(const Json& j, const std::string& path)
    {
        const JsonObjectReader r(j, path);
        return {r.required<std::int64_t>("x"), r.required<std::int64_t>("y")};
    }
    static Json write(const Meta::Point& v) { return JsonObjectWriter().set("x", v.x).set("y", v.y).take(); }
};

namespace {

// Takes a reader instead of being a codec because the array form keeps "filename" in the same flat
// object as these members. Both forms of "frames" can then share it. All six members are required.
Meta::FrameData readFrameData(const JsonObjectReader& r)
{
    Meta::FrameData d;
    d.frame = r.required<Meta::Rect>("frame");
    d.rotated = r.required<bool>("rotated");
    d.trimmed = r.required<bool>("trimmed");
    d.spriteSourceSize = r.required<Meta::Rect>("spriteSourceSize");
    d.sourceSize = r.required<Meta::Size>("sourceSize");
    d.duration = r.required<std::int64_t>("duration");
    return d;
}

// Adds to a writer the caller owns, so that the array form can put "filename" into the same object
// first.
void writeFrameData(JsonObjectWriter& w, const Meta::FrameData& d)
{
    w.set("frame", d.frame)
        .set("rotated", d.rotated)
        .set("trimmed", d.trimmed)
        .set("spriteSourceSize", d.spriteSourceSize)
        .set("sourceSize", d.sourceSize)
        .set("duration", d.duration);
}

// The third element of "frames" gets the path "frames[2]".
std::string elementPath(const std::string& path, std::size_t i)
{
    return path + "[" + std::to_string(i) + "]";
}

// Elements keep their order, and an empty array gives an empty vector. readOne gets the element's
// own path, so an error deep in a list points at the element it came from.
template <class T, class F> std::vector<T> readList(const Json& j, const std::string& path, F readOne)
{
    if (!j.is_array()) throwJsonType(path, "an array", j);
    std::vector<T> out;
    for (std::size_t i = 0; i < j.size(); ++i) out.push_back(readOne(j[i], elementPath(path, i)));
    return out;
}

Meta::FrameTag readTag(const Json& j, const std::string& path)
{
    const JsonObjectReader r(j, path);
    return {r.required<std::string>("name"), r.required<std::int64_t>("from"), r.required<std::int64_t>("to"),
        r.required<std::string>("direction")};
}

Json writeTag(const Meta::FrameTag& t)
{
    return JsonObjectWriter()
        .set("name", t.name)
        .set("from", t.from)
        .set("to", t.to)
        .set("direction", t.direction)
        .take();
}

// A key without "pivot" or "center" is accepted, and the matching optional then stays empty.
Meta::SliceKey readKey(const Json& j, const std::string& path)
{
    const JsonObjectReader r(j, path);
    return {r.required<std::int64_t>("frame"), r.required<Meta::Rect>("bounds"), r.optional<Meta::Point>("pivot"),
        r.optional<Meta::Rect>("center")};
}

Json writeKey(const Meta::SliceKey& k)
{
    return JsonObjectWriter()
        .set("frame", k.frame)
        .set("bounds", k.bounds)
        .setOptional("pivot", k.pivot)
        .setOptional("center", k.center)
        .take();
}

Meta::SliceMeta readSlice(const Json& j, const std::string& path)
{
    const JsonObjectReader r(j, path);
    Meta::SliceMeta s;
    s.name = r.required<std::string>("name");
    s.color = r.required<std::string>("color");
    s.keys = readList<Meta::SliceKey>(r.requiredValue("keys"), r.pathFor("keys"), readKey);
    return s;
}

Json writeSlice(const Meta::SliceMeta& s)
{
    Json keys = Json::array();
    for (const auto& k : s.keys) keys.push_back(writeKey(k));
    return JsonObjectWriter().set("name", s.name).set("color", s.color).setJson("keys", std::move(keys)).take();
}

// The JSON type picks the form: an object is tried as a map from file name to frame, anything else
// goes straight to the list. One bad frame discards the whole map, and because the value is still
// an object, readList then refuses it for not being an array.
Meta::FrameContainer readFrames(const Json& j, const std::string& path)
{
    if (j.is_object()) {
        try {
            std::map<std::string, Meta::FrameData> hash;
            for (const auto& [name, value] : j.items())
                hash.emplace(name, readFrameData(JsonObjectReader(value, path + "." + name)));
            return hash;
        } catch (const JsonError&) {
            // Reported as the array form's error below.
        }
    }
    return readList<Meta::FrameEntry>(j, path, [](const Json& e, const std::string& p) {
        const JsonObjectReader r(e, p);
        return Meta::FrameEntry {r.required<std::string>("filename"), readFrameData(r)};
    });
}

} // namespace

SpriteSheetMetadata JsonCodec<SpriteSheetMetadata>::read(const Json& j, const std::string& path)
{
    const JsonObjectReader r(j, path);
    SpriteSheetMetadata m;
    m.frames = readFrames(r.requiredValue("frames"), r.pathFor("frames"));
    const JsonObjectReader meta = r.object("meta");
    m.meta.app = meta.required<std::string>("app");
    m.meta.version = meta.required<std::string>("version");
    m.meta.image = meta.optional<std::string>("image");
    m.meta.format = meta.required<std::string>("format");
    m.meta.size = meta.required<Meta::Size>("size");
    m.meta.scale = meta.required<std::string>("scale");
    // An absent list leaves the optional empty, while an empty one gives an optional holding an
    // empty vector. The writer tests the optional and not the length, so "frameTags": [] comes
    // back as [] and doesn't vanish.
    if (const Json* tags = meta.find("frameTags"))
        m.meta.frameTags = readList<Meta::FrameTag>(*tags, meta.pathFor("frameTags"), readTag);
    if (const Json* slices = meta.find("slices"))
        m.meta.slices = readList<Meta::SliceMeta>(*slices, meta.pathFor("slices"), readSlice);
    return m;
}

Json JsonCodec<SpriteSheetMetadata>::write(const SpriteSheetMetadata& m)
{
    Json frames;
    // Index 0 is the map and index 1 the vector, in the order FrameContainer lists them.
    // Reordering that variant would break this branch and the std::get<1> below.
    if (const auto* hash = std::get_if<0>(&m.frames)) {
        frames = Json::object();
        for (const auto& [name, data] : *hash) {
            JsonObjectWriter w;
            writeFrameData(w, data);
            frames[name] = w.take();
        }
    } else {
        frames = Json::array();
        for (const auto& entry : std::get<1>(m.frames)) {
            JsonObjectWriter w;
            w.set("filename", entry.filename);
            writeFrameData(w, entry.data);
            frames.push_back(w.take());
        }
    }
    JsonObjectWriter meta;
    meta.set("app", m.meta.app)
        .set("version", m.meta.version)
        .setOptional("image", m.meta.image)
        .set("format", m.meta.format)
        .set("size", m.meta.size)
        .set("scale", m.meta.scale);
    if (m.meta.frameTags) {
        Json tags = Json::array();
        for (const auto& t : *m.meta.frameTags) tags.push_back(writeTag(t));
        meta.setJson("frameTags", std::move(tags));
    }
    if (m.meta.slices) {
        Json slices = Json::array();
        for (const auto& s : *m.meta.slices) slices.push_back(writeSlice(s));
        meta.setJson("slices", std::move(slices));
    }
    return JsonObjectWriter().setJson("frames", std::move(frames)).setJson("meta", meta.take()).take();
}

std::string spriteSheetMetadataText(const SpriteSheetMetadata& metadata)
{
    // nlohmann's plain json keeps object members in a sorted map.
    // Names from the document that are not valid UTF-8 are written with
    // replacement characters rather than failing the export.
    constexpr auto replace = nlohmann::json::error_handler_t::replace;
    // The first dump needs the replace handler too: nlohmann's default handler throws on invalid
    // UTF-8, and the text would never reach the parser. It is compact since it is only parsed
    // again.
    const nlohmann::json sorted = nlohmann::json::parse(writeJson(metadata).dump(-1, ' ', false, replace));
    const std::string text = sorted.dump(2, ' ', false, replace);
    // Outside strings JSON text has no "/", so every one found is inside a string.
    std::string out;
    out.reserve(text.size());
    // The library writes "/" unescaped, so "a/b.png" becomes "a\/b.png" here. JSON reads both as
    // the same string.
    for (char c : text) {
        if (c == '/') out += '\\';
        out += c;
    }
    return out + "\n";
}

} // namespace ferno
