/*
 * Loads dither presets and pattern pictures from a folder and keeps them, with recents and
 * favourites, in observable lists. Reading is split in two: readFolder() touches the disk and
 * returns plain values, using no member, and fill() then merges them into the lists, so the slow
 * half can run on another thread. The constructor does both at once unless readNow is false.
 * Adding or deleting a preset changes the list and, for an unlocked preset, the file named by its
 * id. Pattern pictures from files and from resources both become patterns through patternFrom().
 */
#include "libraries/DitherManager.h"

#include "platform/Folders.h"
#include "platform/image/ImageCodec.h"

#include <algorithm>

namespace ferno {

namespace fs = std::filesystem;

namespace {

// A pattern picture is a strip of small cells; nothing larger is a pattern.
ImageDecodeLimits patternLimits()
{
    // The decoder gets a ceiling of 64 MiB (64 << 20 bytes) and one frame. A small file can unpack
    // to a huge picture, so the limit on the file's size alone would not bound the memory used.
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

DitherManager::DitherManager(
    std::optional<fs::path> folder, DefaultsStore* defaults, DitherPatternResources resources, bool readNow)
    : folder_(std::move(folder))
    , favorites_(defaults, favoritesKey)
    , resources_(std::move(resources))
{
    // The built-ins go in before any read, so the list is usable at once and fill() can rely on
    // them being its first entries.
    presets.set(DitherPreset::builtInPresets());
    favoriteIds.set(favorites_.read());
    if (readNow) fill(readFolder(folder_, resources_));
}

DitherManager::FolderContents DitherManager::readFolder(
    const std::optional<fs::path>& folder, const DitherPatternResources& resources)
{
    FolderContents contents;
    if (folder) {
        library::ensureFolder(*folder);
        // Installing comes before readPatterns(), so pictures written by this very call are
        // already found as files in the listing below.
        installResourcePatterns(*folder, resources);
        contents.presets = readPresets(*folder);
    }
    contents.patterns = readPatterns(folder, resources);
    return contents;
}

void DitherManager::fill(FolderContents contents)
{
    if (contents.presets) {
        // Entries of the current list from this index on are not built-ins. With 5 built-ins and 7
        // entries, entries 5 and 6 were added before the read came back.
        const std::size_t builtIns = DitherPreset::builtInPresets().size();
        std::vector<DitherPreset> list = DitherPreset::builtInPresets();
        list.insert(list.end(), contents.presets->begin(), contents.presets->end());
        const auto& now = presets();
        // An added preset may have been written to its file before the folder was read; the id
        // check keeps it from appearing twice. now refers to the stored list, so it must be used
        // up before presets.set() below.
        for (std::size_t i = builtIns; i < now.size(); ++i)
            if (std::none_of(contents.presets->begin(), contents.presets->end(),
                    [&](const DitherPreset& p) { return p.id == now[i].id; }))
                list.push_back(now[i]);
        presets.set(std::move(list));
    }
    // Patterns are taken over even when the presets could not be listed, since readPatterns()
    // always gives a usable value.
    setPatterns(std::move(contents.patterns));
}

std::optional<CustomDitherPattern> DitherManager::patternFromImageFile(const fs::path& file)
{
    const auto text = library::readFile(file, library::maxImageFileBytes);
    if (!text) return std::nullopt;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    try {
        // Undecodable bytes and exceeded limits arrive as exceptions; both end as "no pattern"
        // here.
        const RgbaImage image = decodeImage(bytes, patternLimits());
        return patternFrom(image, file.filename().string());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void DitherManager::installResourcePatterns(const fs::path& folder, const DitherPatternResources& resources)
{
    if (!resources) return;
    for (const std::string_view name : ditherPatternResourceNames) {
        const fs::path target = folder / (std::string(name) + ".png");
        // symlink_status() does not follow links, so a link whose target is gone also counts as a
        // file of that name.
        std::error_code error;
        // A file of that name is never overwritten, whatever it holds.
        if (fs::exists(fs::symlink_status(target, error))) continue;
        const auto image = resources(name);
        if (!image) continue;
        try {
            const auto png = encodePng(*image);
            library::writeFile(target, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        } catch (const std::exception&) {
            // A picture that cannot be encoded is not installed.
        }
    }
}

std::optional<std::vector<DitherPreset>> DitherManager::readPresets(const fs::path& folder)
{
    const auto files = library::listFiles(folder);
    if (!files) return std::nullopt;
    std::vector<DitherPreset> list;
    // A JSON file that does not decode is skipped and the others still load; nullopt is kept for a
    // folder that cannot be listed, which fill() treats differently from an empty list.
    for (const fs::path& file : *files)
        if (library::lowerExtension(file) == "json")
            if (auto preset = library::readPresetFile<DitherPreset>(file)) list.push_back(std::move(*preset));
    return list;
}

std::vector<CustomDitherPattern> DitherManager::readPatterns(
    const std::optional<fs::path>& folder, const DitherPatternResources& resources)
{
    std::vector<CustomDitherPattern> list;
    if (folder)
        if (const auto files = library::listFiles(*folder))
            for (const fs::path& file : *files) {
                const std::string ext = library::lowerExtension(file);
                if (ext != "png" && ext != "bmp" && ext != "tiff") continue;
                if (auto pattern = patternFromImageFile(file)) list.push_back(std::move(*pattern));
            }
    // The resources step in when no picture gave a pattern: no folder, a failed listing, or only
    // unusable files. One usable picture in the folder is enough to leave them out.
    if (list.empty() && resources)
        for (const std::string_view name : ditherPatternResourceNames)
            if (const auto image = resources(name))
                if (auto pattern = patternFrom(*image, name)) list.push_back(std::move(*pattern));
    return list;
}

void DitherManager::setPatterns(std::vector<CustomDitherPattern> list)
{
    customPatterns.set(list);
    // A pattern already in use stays active even if the new list lacks it; the first one is chosen
    // only when none is active.
    if (!activeCustomPattern() && !list.empty()) activeCustomPattern.set(list.front());
}

void DitherManager::addPreset(const DitherPreset& preset)
{
    std::vector<DitherPreset> list = presets();
    list.push_back(preset);
    presets.set(std::move(list));
    // The file is named by the id, not by the preset's name, which is how deletePreset() finds it
    // again.
    if (folder_ && !preset.isLocked)
        library::writePresetFile(*folder_ / library::presetFileName(preset.id), preset);
}

void DitherManager::deletePreset(const DitherPreset& preset)
{
    if (preset.isLocked) return;
    if (folder_) {
        // The error code overload keeps a missing file from throwing; the preset leaves the list
        // either way.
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
    // The new state is the opposite of what this document shows; apply() then sets that state in
    // the freshly read stored set instead of flipping whatever is stored there.
    const bool favourite = !favoriteIds().contains(id);
    favoriteIds.set(favorites_.apply(id, favourite, favoriteIds()));
}

} // namespace ferno
