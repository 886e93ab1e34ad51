// Palettes brought in from files, and the gradients of the active palette.

#include "libraries/PaletteManager.h"
#include "platform/image/ImageCodec.h"

#include <unordered_set>

namespace ferno {

// Turns palette files and pictures into palettes, and adds gradients to or removes them from the
// active one. Both imports read a size-capped file and build a whole Palette before addPalette is
// reached, so a read, parse or decode that fails returns false with nothing added. Gradient
// removal edits a copy of the active palette, stores and writes it, and then hands the states
// before and after to the history.
bool PaletteManager::importPaletteFile(const std::filesystem::path& file)
{
    const auto text = library::readFile(file, Palette::maxFileBytes);
    if (!text) return false;
    auto palette = Palette::fromGimpPaletteText(*text);
    if (!palette) return false;
    addPalette(std::move(*palette));
    return true;
}

// Gathers distinct colours in the order the pixels first show them and stops at maxImageColors. An
// image with no visible pixel gives nullopt, not an empty palette.
std::optional<Palette> PaletteManager::paletteFromImage(const RgbaImage& image, std::string name)
{
    std::vector<PixelColor> colors;
    std::unordered_set<std::uint32_t> seen;
    const std::size_t pixels = std::size_t(std::max(image.width, 0)) * std::size_t(std::max(image.height, 0));
    colors.reserve(std::min(pixels, maxImageColors));
    const auto premultiplied = [](std::uint8_t c, std::uint8_t a) {
        // Adding 127 before the division rounds to nearest: 200 at alpha 128 is (25600 + 127) /
        // 255 = 100.
        return static_cast<std::uint8_t>((unsigned(c) * a + 127) / 255);
    };
    for (std::size_t i = 0; i + 3 < image.pixels.size() && colors.size() < maxImageColors; i += 4) {
        const std::uint8_t a = image.pixels[i + 3];
        if (a == 0) continue;
        // The colour as a premultiplied bitmap holds it, then made opaque: a
        // half-transparent pixel gives a darker colour.
        const PixelColor c {premultiplied(image.pixels[i], a), premultiplied(image.pixels[i + 1], a),
            premultiplied(image.pixels[i + 2], a), 255};
        // Duplicates are judged after premultiplying, so pixels that differ only in alpha can give
        // separate swatches.
        if (seen.insert(c.packed()).second) colors.push_back(c);
    }
    if (colors.empty()) return std::nullopt;
    return Palette(std::move(name), std::move(colors));
}

bool PaletteManager::importPaletteFromImage(const std::filesystem::path& file)
{
    const auto bytes = library::readFile(file, maxImageFileBytes);
    if (!bytes) return false;
    // Declared outside the try so that addPalette runs after it: only exceptions from decoding and
    // colour gathering become false.
    std::optional<Palette> palette;
    try {
        const RgbaImage image = decodeImage(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), ImageDecodeLimits {});
        if (image.width < 1 || image.height < 1) return false;
        palette = paletteFromImage(image, file.stem().string());
    } catch (const std::exception&) {
        return false;
    }
    if (!palette) return false;
    addPalette(std::move(*palette));
    return true;
}

// Gradients are saved with the palette, so each change is one step.
void PaletteManager::addGradientToActivePalette(const GradientPreset& preset)
{
    editActivePalette("Add Gradient", "plus.circle", [&](Palette& p) {
        p.gradients.push_back(preset);
        return true;
    }, false);
}

void PaletteManager::removeGradientFromActivePalette(int index)
{
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    Palette before = palettes()[static_cast<std::size_t>(i)];
    // The sign test comes before the cast, which would turn a negative index into a huge one.
    if (before.isLocked || index < 0 || static_cast<std::size_t>(index) >= before.gradients.size()) return;
    Palette after = before;
    after.gradients.erase(after.gradients.begin() + index);
    setEntry(i, after);
    writePaletteFile(after);
    // Recorded last because both palettes are moved from here.
    recordSnapshots("Remove Gradient", "minus.circle", std::move(before), std::move(after));
}

} // namespace ferno
