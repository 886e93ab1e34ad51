#pragma once

// The brush-tip library of one document: the built-in tips, then the user's
// files of the brush folder in byte order of their names (presets as JSON,
// PNG and GIMP-brush tips), then presets added since; the selected preset,
// recents (in memory) and favourites (in the user-defaults store). Without a
// folder the library lives in memory only. Main thread only; every file
// failure is silent.

#include "base/ObservableValue.h"
#include "base/Signal.h"
#include "libraries/BrushPreset.h"
#include "libraries/LibraryFolder.h"

#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace ferno {

class DefaultsStore;
class Trash;

class BrushManager {
public:
    static constexpr const char* favoritesKey = "favoriteBrushIds";

    // "Brushes" in the application-support folder.
    static std::filesystem::path brushesDirectory();

    // Creates the folder when missing and reads it. Without a defaults store
    // favourites are kept in memory; without a trash, image tips are not
    // removed from the folder on delete.
    // With readNow false the folder is neither made nor read: the list holds
    // the built-ins until fill() hands over a readFolder() done elsewhere.
    explicit BrushManager(std::vector<BrushPreset> builtIns = {},
        std::optional<std::filesystem::path> folder = std::nullopt, DefaultsStore* defaults = nullptr,
        Trash* trash = nullptr, bool readNow = true);

    // The presets of the folder's files in file-name order, the folder made
    // first when missing; nothing when it cannot be listed. Any thread.
    static std::optional<std::vector<BrushPreset>> readFolder(const std::filesystem::path& folder);
    // Takes over what readFolder() found: the built-ins, the folder's presets,
    // then those added since (by the user while the folder was being read).
    void fill(std::optional<std::vector<BrushPreset>> read);

    const std::vector<BrushPreset>& brushes() const { return brushes_; }
    std::size_t builtInCount() const { return builtIns_.size(); }
    const std::optional<std::filesystem::path>& folder() const { return folder_; }

    ObservableValue<std::optional<Uuid>> selectedPresetId;
    ObservableValue<std::vector<BrushPreset>> recentBrushes;
    ObservableValue<std::set<Uuid>> favoriteIds;

    // The first preset with the selected id.
    std::optional<BrushPreset> selectedPreset() const;
    // The library's own first preset with that id, or nullptr.
    BrushPreset* preset(const Uuid& id);

    // Appends the preset, then applies the write rule (locked and
    // file-sourced presets write nothing).
    void addPreset(const BrushPreset& preset);
    // The write rule alone; false when a file was due and could not be
    // written (the old file then stays).
    bool savePreset(const BrushPreset& preset);
    // Replaces the first entry with the preset's id and applies the write
    // rule; nothing when no entry has the id. A failed write keeps the
    // change in memory and gives false.
    bool updatePreset(const BrushPreset& preset);
    // The same, but the entry changes only once its file is written: when
    // the write fails, nothing changes and the result is false.
    bool updatePresetIfSaved(const BrushPreset& preset);
    // Adds an unlocked, embedded copy named "<name> Copy" with a fresh id and
    // returns it.
    BrushPreset duplicatePreset(const BrushPreset& preset);
    // Removes an unlocked preset and its file; an image tip's file goes to
    // the Trash when it lies inside the brush folder.
    void deletePreset(const BrushPreset& preset);
    void addToRecents(const BrushPreset& preset);
    void toggleFavorite(const Uuid& id);
    // Reads the folder again; presets kept only in memory are dropped.
    void reloadPresets();

    // Tells observers that a preset of the list changed in place.
    void notifyChanged() { changed(); }
    // The brush list changed.
    Signal<> changed;

private:
    void loadPresets();
    void replaceEntry(BrushPreset& own, const BrushPreset& preset);
    void setBrushes(std::vector<BrushPreset> list);
    bool insideFolder(const std::filesystem::path& file) const;

    std::vector<BrushPreset> builtIns_;
    std::vector<BrushPreset> brushes_;
    std::optional<std::filesystem::path> folder_;
    library::FavoriteStore favorites_;
    Trash* trash_;
};

} // namespace ferno
