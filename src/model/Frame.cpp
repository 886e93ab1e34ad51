/*
 * Reads and writes one animation frame as JSON, with its cels flattened into a single list. Errors
 * inside that list carry the element's own index in their path, as in traces[3].
 */
#include "model/Frame.h"

namespace ferno {

Frame JsonCodec<Frame>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    Frame f;
    f.id = r.required<Uuid>("id");
    const Json& list = r.requiredValue("traces");
    const std::string listPath = r.pathFor("traces");
    if (!list.is_array()) throwJsonType(listPath, "an array alternating layer id and cel", list);
    // Checked before the loop, which reads list[i + 1] without a test of its own: four elements
    // give the pairs 0, 1 and 2, 3.
    if (list.size() % 2 != 0) throw JsonError(listPath, "the cel list has an odd number of elements");
    for (std::size_t i = 0; i < list.size(); i += 2) {
        const Uuid layerId = readJson<Uuid>(list[i], listPath + "[" + std::to_string(i) + "]");
        f.traces.insert_or_assign(layerId, readJson<Trace>(list[i + 1], listPath + "[" + std::to_string(i + 1) + "]"));
    }
    f.duration = r.required<std::int64_t>("duration");
    f.name = r.optional<std::string>("name");
    return f;
}

Json JsonCodec<Frame>::write(const Frame& f)
{
    Json list = Json::array();
    // The map is ordered by layer id, so cels are written in that order, whatever order they were
    // read in.
    for (const auto& [layerId, trace] : f.traces) {
        list.push_back(writeJson(layerId));
        list.push_back(writeJson(trace));
    }
    JsonObjectWriter w;
    w.set("id", f.id).setJson("traces", std::move(list)).set("duration", f.duration).setOptional("name", f.name);
    return w.take();
}

} // namespace ferno
