/*
 * Keeps the list of brush presets, built-in ones first, then those read from the folder or added
 * later, along with the selection, recents and favourites. A folder reading enters the list either
 * through loadPresets, which reads and replaces in one go, or through fill, which merges a reading
 * made beforehand. Edits change the entry in memory and the preset's own file, and the order of
 * the two decides what a failed write leaves behind.
 */
#include "libraries/BrushManager.h"

#include "libraries/BrushTipFiles.h"
#include "libraries/Trash.h"
#include "platform/Folders.h"

#include <algorithm>

namespace ferno {

namespace fs = std::filesystem;

fs::path BrushManager::brushesDirectory()
{
    return folders::applicationSupport() / "Brushes";
}

BrushManager::BrushManager(std::vector<BrushPreset> builtIns, std::optional<fs::path> folder, DefaultsStore* defaults,
    Trash* trash, bool readNow)
    : builtIns_(std::move(builtIns))
    , brushes_(builtIns_)
    , folder_(std::move(folder))
    , favorites_(defaults, favoritesKey)
    , trash_(trash)
{
    // The first built-in is selected before any file is read, so this choice does not depend on
    // the folder.
    if (!brushes_.empty()) selectedPresetId.set(brushes_.front().id);
    favoriteIds.set(favorites_.read());
    // With readNow false the folder's presets are absent until fill or loadPresets brings them in.
    if (!folder_ || !readNow) return;
    loadPresets();
}

// A folder that cannot be listed gives nullopt instead of an empty list, so callers keep what they
// have rather than drop the folder's presets. A file that yields no preset is left out, as are
// files with other extensions.
std::optional<std::vector<BrushPreset>> BrushManager::readFolder(const fs::path& folder)
{
    library::ensureFolder(folder);
    const auto files = library::listFiles(folder);
    if (!files) return std::nullopt;
    std::vector<BrushPreset> list;
    for (const fs::path& file : *files) {
        const std::string ext = library::lowerExtension(file);
        std::optional<BrushPreset> read;
        if (ext == "json")
            read = library::readPresetFile<BrushPreset>(file);
        else if (ext == "png")
            read = loadPNGTip(file);
        else if (ext == "gbr")
            read = loadGBRTip(file);
        if (read) list.push_back(std::move(*read));
    }
    return list;
}

// Unlike loadPresets, this keeps presets that the reading lacks, such as one added since it was
// made, and puts them at the end. Where both hold an id, the reading's version wins. With
// built-ins A and B, a list A, B, C, D and a reading C, E, the result is A, B, C, E, D.
void BrushManager::fill(std::optional<std::vector<BrushPreset>> read)
{
    if (!read) return;
    std::vector<BrushPreset> list = builtIns_;
    list.insert(list.end(), read->begin(), read->end());
    for (std::size_t i = builtIns_.size(); i < brushes_.size(); ++i) {
        const Uuid& id = brushes_[i].id;
        if (std::none_of(read->begin(), read->end(), [&](const BrushPreset& p) { return p.id == id; }))
            list.push_back(brushes_[i]);
    }
    setBrushes(std::move(list));
}

void BrushManager::setBrushes(std::vector<BrushPreset> list)
{
    // A reload that finds the same presets ends here without calling changed.
    if (list == brushes_) return;
    brushes_ = std::move(list);
    changed();
}

void BrushManager::loadPresets()
{
    if (!folder_) return;
    auto read = readFolder(*folder_);
    if (!read) return;
    std::vector<BrushPreset> list = builtIns_;
    list.insert(list.end(), std::make_move_iterator(read->begin()), std::make_move_iterator(read->end()));
    setBrushes(std::move(list));
}

void BrushManager::reloadPresets()
{
    loadPresets();
}

std::optional<BrushPreset> BrushManager::selectedPreset() const
{
    if (!selectedPresetId()) return std::nullopt;
    for (const BrushPreset& p : brushes_)
        if (p.id == *selectedPresetId()) return p;
    return std::nullopt;
}

// The pointer leads into brushes_, so it must not be kept across a call that adds to or replaces
// the list.
BrushPreset* BrushManager::preset(const Uuid& id)
{
    for (BrushPreset& p : brushes_)
        if (p.id == id) return &p;
    return nullptr;
}

// True also covers having nothing to write: no folder, a locked preset or a file-sourced one.
bool BrushManager::savePreset(const BrushPreset& preset)
{
    // File-sourced presets are made again from their files at each load.
    if (!folder_ || preset.isLocked || preset.isFileSourced()) return true;
    // Named by the id alone, so no preset name can reach the path. A write
    // that fails (a number that is not finite) leaves the old file.
    return library::writePresetFile(*folder_ / library::presetFileName(preset.id), preset);
}

void BrushManager::addPreset(const BrushPreset& preset)
{
    brushes_.push_back(preset);
    changed();
    savePreset(preset);
}

void BrushManager::replaceEntry(BrushPreset& own, const BrushPreset& preset)
{
    if (own == preset) return;
    own = preset;
    changed();
}

// Memory comes first: the edit stays in the list even when false reports a failed write. An id
// that is not listed counts as success.
bool BrushManager::updatePreset(const BrushPreset& preset)
{
    BrushPreset* own = this->preset(preset.id);
    if (!own) return true;
    replaceEntry(*own, preset);
    return savePreset(preset);
}

// The reverse order of updatePreset: a failed write returns false and leaves the entry untouched.
// The pointer stays good meanwhile, as savePreset does not alter the list.
bool BrushManager::updatePresetIfSaved(const BrushPreset& preset)
{
    BrushPreset* own = this->preset(preset.id);
    if (!own) return true;
    if (!savePreset(preset)) return false;
    replaceEntry(*own, preset);
    return true;
}

BrushPreset BrushManager::duplicatePreset(const BrushPreset& preset)
{
    // Filled field by field, so the original's isLocked and source are not carried over, and the
    // new id gives the copy its own file name.
    BrushPreset copy;
    copy.id = Uuid::random();
    copy.name = preset.name + " Copy";
    copy.shape = preset.shape;
    copy.customPixels = preset.customPixels;
    copy.customColorPixels = preset.customColorPixels;
    copy.width = preset.width;
    copy.height = preset.height;
    copy.flow = preset.flow;
    copy.jitter = preset.jitter;
    copy.rotationMin = preset.rotationMin;
    copy.rotationMax = preset.rotationMax;
    copy.ditherPattern = preset.ditherPattern;
    addPreset(copy);
    return copy;
}

// Needs folder_ to be set, which deletePreset checks first.
bool BrushManager::insideFolder(const fs::path& file) const
{
    // The path comes from a file: symbolic links and ".." are resolved on
    // both sides before the folder is compared, component by component.
    std::error_code error;
    const fs::path target = fs::canonical(file, error);
    if (error) return false;
    const fs::path base = fs::canonical(*folder_, error);
    if (error) return false;
    auto t = target.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++t)
        if (t == target.end() || *t != *b) return false;
    // Something must remain after the folder's own components. For a folder /a/b, the file
    // /a/b/c.png passes, while /a/b itself and /a/bc/c.png do not.
    return t != target.end() && fs::is_regular_file(target, error);
}

void BrushManager::deletePreset(const BrushPreset& preset)
{
    if (preset.isLocked) return;
    if (folder_) {
        if (preset.isFileSourced()) {
            const fs::path file(preset.source->path);
            if (trash_ && insideFolder(file)) trash_->moveToTrash(fs::canonical(file));
        } else {
            std::error_code error;
            // With an error code remove does not throw, so a preset without a file still leaves
            // the list below.
            fs::remove(*folder_ / library::presetFileName(preset.id), error);
        }
    }
    // The argument may refer to an entry of brushes_ itself; erasing from a copy keeps its id
    // readable throughout the comparison.
    std::vector<BrushPreset> list = brushes_;
    std::erase_if(list, [&](const BrushPreset& p) { return p.id == preset.id; });
    setBrushes(std::move(list));
}

void BrushManager::addToRecents(const BrushPreset& preset)
{
    recentBrushes.set(library::withRecent(recentBrushes(), preset));
}

void BrushManager::toggleFavorite(const Uuid& id)
{
    const bool favourite = !favoriteIds().contains(id);
    favoriteIds.set(favorites_.apply(id, favourite, favoriteIds()));
}

} // namespace ferno
