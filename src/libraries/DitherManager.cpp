#include "libraries/DitherManager.h"

#include "platform/Folders.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/TiffCodec.h"

namespace ferno {

namespace fs = std::filesystem;

namespace {

// A pattern picture is a strip of small cells; nothing larger is a pattern.
ImageDecodeLimits patternLimits()
{
    ImageDecodeLimits limits;
    limits.maxTotalBytes = std::uint64_t(64) << 20;
    limits.maxFrames = 1;
    return limits;
}

std::optional<CustomDitherPattern> patternFrom(const RgbaImage& image, std::string_view fileName)
{
    return CustomDitherPattern::makeFromBitmap(
        image.width, image.height, image.pixels, CustomDitherPattern::nameFromFileName(fileName));
}

} // namespace

fs::path DitherManager::ditherDirectory()
{
    return folders::applicationSupport() / "Dither";
}

DitherManager::DitherManager(std::optional<fs::path> folder, DefaultsStore* defaults, DitherPatternResources resources)
    : folder_(std::move(folder))
    , favorites_(defaults, favoritesKey)
    , resources_(std::move(resources))
{
    presets.set(DitherPreset::builtInPresets());
    favoriteIds.set(favorites_.read());
    if (folder_) {
        library::ensureFolder(*folder_);
        installResourcePatterns();
        loadPresets();
    }
    loadCustomPatterns();
}

std::optional<CustomDitherPattern> DitherManager::patternFromImageFile(const fs::path& file)
{
    const auto text = library::readFile(file, library::maxImageFileBytes);
    if (!text) return std::nullopt;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    try {
        const RgbaImage image = looksLikeTiff(bytes) ? decodeTiff(bytes, patternLimits()) : decodeImage(bytes, patternLimits());
        return patternFrom(image, file.filename().string());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void DitherManager::installResourcePatterns()
{
    if (!resources_) return;
    for (const std::string_view name : ditherPatternResourceNames) {
        const fs::path target = *folder_ / (std::string(name) + ".png");
        std::error_code error;
        // A file of that name is never overwritten, whatever it holds.
        if (fs::exists(fs::symlink_status(target, error))) continue;
        const auto image = resources_(name);
        if (!image) continue;
        try {
            const auto png = encodePng(*image);
            library::writeFile(target, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        } catch (const std::exception&) {
            // A picture that cannot be encoded is not installed.
        }
    }
}

void DitherManager::loadPresets()
{
    const auto files = library::listFiles(*folder_);
    if (!files) return;
    std::vector<DitherPreset> list = DitherPreset::builtInPresets();
    for (const fs::path& file : *files)
        if (library::lowerExtension(file) == "json")
            if (auto preset = library::readPresetFile<DitherPreset>(file)) list.push_back(std::move(*preset));
    presets.set(std::move(list));
}

void DitherManager::loadCustomPatterns()
{
    std::vector<CustomDitherPattern> list;
    if (folder_)
        if (const auto files = library::listFiles(*folder_))
            for (const fs::path& file : *files) {
                const std::string ext = library::lowerExtension(file);
                if (ext != "png" && ext != "bmp" && ext != "tiff") continue;
                if (auto pattern = patternFromImageFile(file)) list.push_back(std::move(*pattern));
            }
    if (list.empty() && resources_)
        for (const std::string_view name : ditherPatternResourceNames)
            if (const auto image = resources_(name))
                if (auto pattern = patternFrom(*image, name)) list.push_back(std::move(*pattern));
    customPatterns.set(list);
    if (!activeCustomPattern() && !list.empty()) activeCustomPattern.set(list.front());
}

void DitherManager::addPreset(const DitherPreset& preset)
{
    std::vector<DitherPreset> list = presets();
    list.push_back(preset);
    presets.set(std::move(list));
    if (folder_ && !preset.isLocked)
        library::writePresetFile(*folder_ / library::presetFileName(preset.id), preset);
}

void DitherManager::deletePreset(const DitherPreset& preset)
{
    if (preset.isLocked) return;
    if (folder_) {
        std::error_code error;
        fs::remove(*folder_ / library::presetFileName(preset.id), error);
    }
    std::vector<DitherPreset> list = presets();
    std::erase_if(list, [&](const DitherPreset& p) { return p.id == preset.id; });
    presets.set(std::move(list));
}

void DitherManager::addToRecents(const DitherPreset& preset)
{
    recentPresets.set(library::withRecent(recentPresets(), preset));
}

void DitherManager::toggleFavorite(const Uuid& id)
{
    const bool favourite = !favoriteIds().contains(id);
    favoriteIds.set(favorites_.apply(id, favourite, favoriteIds()));
}

} // namespace ferno
