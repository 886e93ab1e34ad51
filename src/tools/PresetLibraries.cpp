/*
 * Keeps brush presets in one list, built-in ones first, and mirrors eligible user presets to JSON
 * files. The constructor fills the list from the folder, and adding a preset extends it, notifies
 * observers and then tries to write the file.
 */
#include "tools/PresetLibraries.h"

#include "base/AtomicFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ferno {

// Members initialise in their declaration order, so `brushes_` must stay declared before
// `builtInCount_`, which counts it before user presets are appended.
BrushManager::BrushManager(std::vector<BrushPreset> builtIns, std::optional<std::filesystem::path> folder)
    : brushes_(std::move(builtIns))
    , builtInCount_(brushes_.size())
    , folder_(std::move(folder))
{
    if (!folder_) return;
    // With an error code, opening a missing folder gives an empty listing instead of an exception.
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(*folder_, error))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting by path keeps the library's order stable between
    // runs.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        try {
            brushes_.push_back(readJson<BrushPreset>(parseJson(text.str())));
        } catch (const std::exception&) {
            // A damaged preset file is left out of the library.
        }
    }
}

// Returns a copy, and nothing when the selected id matches no preset in the list.
std::optional<BrushPreset> BrushManager::selectedPreset() const
{
    if (!selectedPresetId()) return std::nullopt;
    for (const BrushPreset& p : brushes_)
        if (p.id == *selectedPresetId()) return p;
    return std::nullopt;
}

// The pointer leads into the vector, so adding a preset can invalidate it.
BrushPreset* BrushManager::preset(const Uuid& id)
{
    for (BrushPreset& p : brushes_)
        if (p.id == id) return &p;
    return nullptr;
}

std::optional<std::filesystem::path> BrushManager::fileFor(const BrushPreset& preset) const
{
    const bool fromFile = preset.source && preset.source->kind == BrushTipSource::Kind::file;
    if (!folder_ || preset.isLocked || fromFile) return std::nullopt;
    // Named by the id alone, so no preset name can reach the path.
    return *folder_ / (preset.id.toString() + ".json");
}

void BrushManager::addPreset(const BrushPreset& preset)
{
    brushes_.push_back(preset);
    changed();
    savePreset(preset);
}

void BrushManager::savePreset(const BrushPreset& preset)
{
    const auto path = fileFor(preset);
    if (!path) return;
    try {
        std::filesystem::create_directories(path->parent_path());
        writeFileAtomically(*path, dumpJson(JsonCodec<BrushPreset>::write(preset)));
    } catch (const std::exception&) {
        // Writing a preset file is best effort.
    }
}

} // namespace ferno
