/*
 * Reads and writes a cutout as a JSON object, with bounds and pivot as nested objects and metadata
 * as an object of texts. Both directions use the same keys, so a change to one needs the other.
 */
#include "model/Cutout.h"

namespace ferno {

Cutout JsonCodec<Cutout>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    Cutout c;
    c.id = r.required<Uuid>("id");
    c.name = r.required<std::string>("name");
    {
        const JsonObjectReader b = r.object("bounds");
        c.bounds = Rect {{b.value<double>("x", 0), b.value<double>("y", 0)},
            {b.value<double>("width", 0), b.value<double>("height", 0)}};
    }
    // Without the key the pivot stays empty, which differs from a pivot at 0, 0.
    if (r.has("pivot")) {
        const JsonObjectReader p = r.object("pivot");
        c.pivot = Point {p.value<double>("x", 0), p.value<double>("y", 0)};
    }
    const Json& meta = r.requiredValue("metadata");
    const std::string metaPath = r.pathFor("metadata");
    // Checked before the loop, which takes each member's key as a metadata key.
    if (!meta.is_object()) throwJsonType(metaPath, "an object", meta);
    for (const auto& [key, value] : meta.items()) c.metadata[key] = readJson<std::string>(value, metaPath + "." + key);
    return c;
}

Json JsonCodec<Cutout>::write(const Cutout& c)
{
    JsonObjectWriter w;
    w.set("id", c.id).set("name", c.name);
    w.setJson("bounds",
        JsonObjectWriter()
            .set("x", c.bounds.origin.x)
            .set("y", c.bounds.origin.y)
            .set("width", c.bounds.size.width)
            .set("height", c.bounds.size.height)
            .take());
    if (c.pivot) w.setJson("pivot", JsonObjectWriter().set("x", c.pivot->x).set("y", c.pivot->y).take());
    // Starts as an object so that empty metadata still writes the key read requires.
    Json meta = Json::object();
    for (const auto& [key, value] : c.metadata) meta[key] = value;
    w.setJson("metadata", std::move(meta));
    return w.take();
}

} // namespace ferno
