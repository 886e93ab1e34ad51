#include "libraries/GradientManager.h"

#include "platform/Folders.h"

namespace ferno {

namespace fs = std::filesystem;

fs::path GradientManager::gradientsDirectory()
{
    return folders::applicationSupport() / "Gradients";
}

GradientManager::GradientManager(std::optional<fs::path> folder, DefaultsStore* defaults)
    : folder_(std::move(folder))
    , favorites_(defaults, favoritesKey)
{
    gradients.set(GradientPreset::builtInGradients());
    favoriteIds.set(favorites_.read());
    if (!folder_) return;
    library::ensureFolder(*folder_);
    loadGradients();
}

void GradientManager::loadGradients()
{
    if (!folder_) return;
    const auto files = library::listFiles(*folder_);
    if (!files) return;
    std::vector<GradientPreset> list = GradientPreset::builtInGradients();
    for (const fs::path& file : *files)
        if (library::lowerExtension(file) == "json")
            if (auto gradient = library::readPresetFile<GradientPreset>(file)) list.push_back(std::move(*gradient));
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
    const bool favourite = !favoriteIds().contains(id);
    favoriteIds.set(favorites_.apply(id, favourite, favoriteIds()));
}

} // namespace ferno
