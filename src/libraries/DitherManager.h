#pragma once

// The dither library of one document: the built-in dither presets, then the
// user's presets of the dither folder in byte order of their file names, then
// presets added since; the custom patterns made from the folder's pictures
// (png, bmp, tiff) and the one in use; recents (in memory) and favourites
// (in the user-defaults store). The two program patterns are copied into the
// folder when they are missing. Without a folder no file is read or written,
// and the custom patterns are the program's two. Main thread only; every file
// failure is silent.

#include "base/ObservableValue.h"
#include "libraries/DitherPatternResources.h"
#include "libraries/LibraryFolder.h"
#include "model/CustomDitherPattern.h"
#include "model/DitherPreset.h"

#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace ferno {

class DefaultsStore;

class DitherManager {
public:
    static constexpr const char* favoritesKey = "favoriteDitherIds";

    // "Dither" in the application-support folder.
    static std::filesystem::path ditherDirectory();

    // With readNow false the folder is neither made nor read, and no pattern
    // loaded, until fill().
    explicit DitherManager(std::optional<std::filesystem::path> folder = std::nullopt,
        DefaultsStore* defaults = nullptr, DitherPatternResources resources = builtInDitherPatternResource,
        bool readNow = true);

    // What a read of the folder finds: its presets (none when it cannot be
    // listed) and its pattern pictures, or the resource patterns when it
    // holds none.
    struct FolderContents {
        std::optional<std::vector<DitherPreset>> presets;
        std::vector<CustomDitherPattern> patterns;
    };
    // Makes the folder and installs the resource patterns in it first. Any thread.
    static FolderContents readFolder(
        const std::optional<std::filesystem::path>& folder, const DitherPatternResources& resources);
    // Takes over what readFolder() found; presets added since are kept.
    void fill(FolderContents contents);

    ObservableValue<std::vector<DitherPreset>> presets;
    ObservableValue<std::vector<DitherPreset>> recentPresets;
    ObservableValue<std::vector<CustomDitherPattern>> customPatterns;
    // Equal values are those with the same id, so storing the active pattern
    // again with other cells tells nobody.
    ObservableValue<std::optional<CustomDitherPattern>> activeCustomPattern;
    ObservableValue<std::set<Uuid>> favoriteIds;

    const std::optional<std::filesystem::path>& folder() const { return folder_; }

    // Appends the preset; an unlocked one is also written to its file.
    void addPreset(const DitherPreset& preset);
    // Removes an unlocked preset and its file; a locked one stays.
    void deletePreset(const DitherPreset& preset);
    void addToRecents(const DitherPreset& preset);
    void toggleFavorite(const Uuid& id);

    // A pattern from an image file's bytes (png, bmp or tiff by content),
    // named after the file; nothing when it is no usable picture.
    static std::optional<CustomDitherPattern> patternFromImageFile(const std::filesystem::path& file);

private:
    static void installResourcePatterns(const std::filesystem::path& folder, const DitherPatternResources& resources);
    static std::optional<std::vector<DitherPreset>> readPresets(const std::filesystem::path& folder);
    static std::vector<CustomDitherPattern> readPatterns(
        const std::optional<std::filesystem::path>& folder, const DitherPatternResources& resources);
    void setPatterns(std::vector<CustomDitherPattern> list);

    std::optional<std::filesystem::path> folder_;
    library::FavoriteStore favorites_;
    DitherPatternResources resources_;
};

} // namespace ferno
