/*
 * Supplies the ready-made dither presets and turns presets to and from JSON. The built-in list is
 * made on the first call and handed out by reference afterwards, each entry locked. The reader and
 * writer share the same four keys, so a change to one needs the matching change in the other.
 */
#include "model/DitherPreset.h"

#include "model/BuiltInPresetId.h"

namespace ferno {

const std::vector<DitherPreset>& DitherPreset::builtInPresets()
{
    static const std::vector<DitherPreset> list = [] {
        const auto preset = [](std::string name, std::set<int> indices) {
            DitherPreset p;
            // The id is derived while name still holds its text; the move on the next line must
            // come after it.
            p.id = builtInPresetId("dither", name);
            p.name = std::move(name);
            p.indices = std::move(indices);
            p.isLocked = true;
            return p;
        };
        std::set<int> all;
        for (int i = 0; i <= 16; ++i) all.insert(i);
        return std::vector<DitherPreset> {
            preset("All Patterns", all),
            preset("Checkerboard Only", {8}),
            preset("Sparse", {0, 4, 8, 12, 16}),
            preset("Dense", {1, 3, 5, 7, 9, 11, 13, 15}),
        };
    }();
    return list;
}

DitherPreset JsonCodec<DitherPreset>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    DitherPreset p;
    p.id = r.required<Uuid>("id");
    p.name = r.required<std::string>("name");
    const auto indices = r.required<std::vector<int>>("indices");
    // The set sorts and drops duplicates, so [8, 4, 8] is kept as 4, 8 and written back as [4, 8].
    p.indices = std::set<int>(indices.begin(), indices.end());
    p.isLocked = r.required<bool>("isLocked");
    return p;
}

Json JsonCodec<DitherPreset>::write(const DitherPreset& p)
{
    return JsonObjectWriter()
        .set("id", p.id)
        .set("name", p.name)
        .set("indices", std::vector<int>(p.indices.begin(), p.indices.end()))
        .set("isLocked", p.isLocked)
        .take();
}

} // namespace ferno
