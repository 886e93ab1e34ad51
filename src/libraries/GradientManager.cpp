/*
 * Keeps the gradient list, recents and favourites, and mirrors unlocked gradients to JSON files
 * named by their ids. readFolder() reads without touching a member; its result enters the list
 * either through fill(), which keeps gradients added meanwhile, or through loadGradients(), which
 * replaces everything after the built-ins. Both rely on the built-ins standing first in the list.
 */
#include "libraries/GradientManager.h"

#include "platform/Folders.h"

#include <algorithm>

namespace ferno {

namespace fs = std::filesystem;

fs::path GradientManager::gradientsDirectory()
{
    return folders::applicationSupport() / "Gradients";
}

GradientManager::GradientManager(std::optional<fs::path> folder, DefaultsStore* defaults, bool readNow)
    : folder_(std::move(folder))
    , favorites_(defaults, favoritesKey)
{
    gradients.set(GradientPreset::builtInGradients());
    favoriteIds.set(favorites_.read());
    // Without a folder or an immediate read the list holds just the built-ins, until fill() or an
    // add.
    if (!folder_ || !readNow) return;
    loadGradients();
}

std::optional<std::vector<GradientPreset>> GradientManager::readFolder(const fs::path& folder)
{
    library::ensureFolder(folder);
    const auto files = library::listFiles(folder);
    if (!files) return std::nullopt;
    std::vector<GradientPreset> list;
    // Files that do not decode are passed over one by one, so a damaged file does not cost the
    // user the others.
    for (const fs::path& file : *files)
        if (library::lowerExtension(file) == "json")
            if (auto gradient = library::readPresetFile<GradientPreset>(file)) list.push_back(std::move(*gradient));
    return list;
}

void GradientManager::fill(std::optional<std::vector<GradientPreset>> read)
{
    if (!read) return;
    const std::size_t builtIns = GradientPreset::builtInGradients().size();
    std::vector<GradientPreset> list = GradientPreset::builtInGradients();
    list.insert(list.end(), read->begin(), read->end());
    const auto& now = gradients();
    // Starts behind the built-ins and skips ids the read brought back, as a gradient added
    // meanwhile may already have its file. With 3 built-ins and 5 entries, entries 3 and 4 are
    // checked.
    for (std::size_t i = builtIns; i < now.size(); ++i)
        if (std::none_of(read->begin(), read->end(), [&](const GradientPreset& g) { return g.id == now[i].id; }))
            list.push_back(now[i]);
    gradients.set(std::move(list));
}

void GradientManager::loadGradients()
{
    if (!folder_) return;
    auto read = readFolder(*folder_);
    // A folder that cannot be listed leaves the current list alone instead of emptying it.
    if (!read) return;
    std::vector<GradientPreset> list = GradientPreset::builtInGradients();
    list.insert(list.end(), std::make_move_iterator(read->begin()), std::make_move_iterator(read->end()));
    gradients.set(std::move(list));
}

void GradientManager::addGradient(const GradientPreset& gradient)
{
    std::vector<GradientPreset> list = gradients();
    list.push_back(gradient);
    gradients.set(std::move(list));
    if (folder_ && !gradient.isLocked)
        library::writePresetFile(*folder_ / library::presetFileName(gradient.id), gradient);
}

void GradientManager::deleteGradient(const GradientPreset& gradient)
{
    // Checked before the file and the list are touched, so a locked gradient keeps both.
    if (gradient.isLocked) return;
    if (folder_) {
        std::error_code error;
        fs::remove(*folder_ / library::presetFileName(gradient.id), error);
    }
    std::vector<GradientPreset> list = gradients();
    std::erase_if(list, [&](const GradientPreset& g) { return g.id == gradient.id; });
    gradients.set(std::move(list));
}

void GradientManager::addToRecents(const GradientPreset& gradient)
{
    recentGradients.set(library::withRecent(recentGradients(), gradient));
}

void GradientManager::toggleFavorite(const Uuid& id)
{
    // The wanted state comes from the set this document shows; apply() puts it into the stored
    // set.
    const bool favourite = !favoriteIds().contains(id);
    favoriteIds.set(favorites_.apply(id, favourite, favoriteIds()));
}

} // namespace ferno
