#pragma once

// The gradient library of one document: the built-in gradients (three of
// them dynamic, built from the current colours when used), then the user's
// gradients of the gradient folder in byte order of their file names, then
// gradients added since; recents (in memory) and favourites (in the
// user-defaults store). Without a folder nothing is read or written. Main
// thread only; every file failure is silent.

#include "base/ObservableValue.h"
#include "libraries/LibraryFolder.h"
#include "model/GradientPreset.h"

#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace ferno {

class DefaultsStore;

class GradientManager {
public:
    static constexpr const char* favoritesKey = "favoriteGradientIds";

    // "Gradients" in the application-support folder.
    static std::filesystem::path gradientsDirectory();

    // With readNow false the folder is neither made nor read until fill().
    explicit GradientManager(
        std::optional<std::filesystem::path> folder = std::nullopt, DefaultsStore* defaults = nullptr, bool readNow = true);

    // The gradients of the folder's files, the folder made first when
    // missing; nothing when it cannot be listed. Any thread.
    static std::optional<std::vector<GradientPreset>> readFolder(const std::filesystem::path& folder);
    // The built-ins, what readFolder() found, then gradients added since.
    void fill(std::optional<std::vector<GradientPreset>> read);

    ObservableValue<std::vector<GradientPreset>> gradients;
    ObservableValue<std::vector<GradientPreset>> recentGradients;
    ObservableValue<std::set<Uuid>> favoriteIds;

    const std::optional<std::filesystem::path>& folder() const { return folder_; }

    // Reads the folder again: the built-ins, then the folder's gradients.
    // Gradients kept only in memory are dropped.
    void loadGradients();
    // Appends the gradient; an unlocked one is also written to its file.
    void addGradient(const GradientPreset& gradient);
    // Removes an unlocked gradient and its file; a locked one stays.
    void deleteGradient(const GradientPreset& gradient);
    void addToRecents(const GradientPreset& gradient);
    void toggleFavorite(const Uuid& id);

private:
    std::optional<std::filesystem::path> folder_;
    library::FavoriteStore favorites_;
};

} // namespace ferno
