#pragma once

// An ordered list of colour swatches with names, custom flags, ramps,
// gradients and the colour order from before the first sort.

#include "base/Json.h"
#include "base/Uuid.h"
#include "model/GradientPreset.h"
#include "model/PixelColor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

struct ColorRamp {
    Uuid id = Uuid::random();
    std::string name;
    std::vector<int> indices; // palette colour indices in ramp order; repeats allowed

    friend bool operator==(const ColorRamp&, const ColorRamp&) = default;
};

// The unit that swatch sorting works on.
struct PaletteEntry {
    PixelColor color;
    bool isCustomColor = false;
    int index = 0; // position of the swatch before the sort
};

struct Palette {
    // Marks an empty swatch slot; compared on all four channels.
    static constexpr PixelColor emptySlotColor {1, 1, 1, 0};
    // At most this many colours are kept by the initialiser and the readers.
    static constexpr std::size_t maxColors = 4096;
    // The swatch editing operations work within this many.
    static constexpr std::size_t maxEditableColors = 256;
    // The most bytes a palette file (keyed form or text) is read from. A full
    // palette of maxColors takes well under a megabyte in its longest form
    // (the pretty-printed keyed form: every colour twice, a flag, a name);
    // this leaves room for long names, gradients and ramps.
    static constexpr std::size_t maxFileBytes = std::size_t(16) << 20;
    // What the keyed form of one palette may build when read: maxColors
    // colours take 5 values each, twice (with their original order), a flag
    // and a name each, some 50,000 values in all.
    static constexpr JsonLimits jsonLimits {std::size_t(1) << 18, std::size_t(4) * maxFileBytes, std::size_t(1) << 13};

    Uuid id = Uuid::random();
    std::string name;
    std::vector<PixelColor> colors;
    std::map<std::string, std::string> metadata;
    bool isLocked = false;
    std::vector<bool> isCustomColor;
    std::map<int, std::string> colorNames;
    std::vector<GradientPreset> gradients;
    std::vector<ColorRamp> ramps;
    std::optional<std::vector<PixelColor>> originalColors;

    Palette() = default;
    Palette(std::string name, std::vector<PixelColor> colors, bool isLocked = false);

    friend bool operator==(const Palette&, const Palette&) = default;

    static bool isEmptySlot(PixelColor c) { return c == emptySlotColor; }

    void setColor(PixelColor color, int index);
    std::optional<int> addColor(PixelColor color);
    void removeColor(int index);
    void moveColor(int from, int to);
    void fillGradient(int i, int j);

    // Strict "a before b" over entries; colour orderings compare entry colours.
    using EntryOrdering = std::function<bool(const PaletteEntry&, const PaletteEntry&)>;
    void sortColors(const EntryOrdering& sortsBefore);
    // Adapts a colour ordering (such as the PixelColor orderings) to entries.
    static EntryOrdering byColor(bool (*colorSortsBefore)(const PixelColor&, const PixelColor&));
    bool restoreOriginalOrder();

    std::optional<int> nearestColorIndex(PixelColor color) const;
    PixelColor nearestColor(PixelColor color) const;

    static bool sortsBeforeByUsage(const std::map<int, int>& counts, const PaletteEntry& a, const PaletteEntry& b);

    // The keyed form, pretty printed with the keys of every object sorted.
    std::string jsonData() const;

    // GIMP palette text (.gpl) and plain hex lists (.hex). The readers skip
    // lines they cannot read and give no palette when no colour line was read.
    std::string gimpPaletteText() const;
    static std::optional<Palette> fromGimpPaletteText(std::string_view text);
    static std::optional<Palette> fromHexList(std::string_view text, std::string name);

    // The six locked palettes every library starts with, made once per run.
    static const std::vector<Palette>& builtInPalettes();
    // Locked greys from black to white; steps is kept within 2...256.
    static Palette grayscalePalette(int steps);
};

template <> struct JsonCodec<ColorRamp> {
    static ColorRamp read(const Json& j, const std::string& path);
    static Json write(const ColorRamp& ramp);
};

template <> struct JsonCodec<Palette> {
    static Palette read(const Json& j, const std::string& path);
    static Json write(const Palette& palette);
};

} // namespace ferno
