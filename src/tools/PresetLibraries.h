#pragma once

// The three preset libraries a tool manager owns, as far as the tool
// manager uses them: the brush library (built-in presets followed by the
// user's, a selected preset, user presets written one file each into a
// folder), the gradient library, and the dither library with its active
// custom pattern. Without a folder a library lives in memory only.

#include "base/ObservableValue.h"
#include "base/Signal.h"
#include "model/CustomDitherPattern.h"
#include "tools/BrushPreset.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace ferno {

class BrushManager {
public:
    // Loads the user presets stored in the folder (files that do not read
    // as a preset are skipped).
    explicit BrushManager(std::vector<BrushPreset> builtIns = {},
        std::optional<std::filesystem::path> folder = std::nullopt);

    const std::vector<BrushPreset>& brushes() const { return brushes_; }
    std::size_t builtInCount() const { return builtInCount_; }

    ObservableValue<std::optional<Uuid>> selectedPresetId;
    std::optional<BrushPreset> selectedPreset() const;
    // The library's own preset with that id, or nullptr.
    BrushPreset* preset(const Uuid& id);

    // Appends the preset and writes its file (not for locked or file-sourced presets).
    void addPreset(const BrushPreset& preset);
    // Rewrites the preset's file under the same rule; errors are ignored.
    void savePreset(const BrushPreset& preset);
    // Tells observers that a preset of the list changed in place.
    void notifyChanged() { changed(); }
    Signal<> changed;

private:
    std::optional<std::filesystem::path> fileFor(const BrushPreset& preset) const;

    std::vector<BrushPreset> brushes_;
    std::size_t builtInCount_ = 0;
    std::optional<std::filesystem::path> folder_;
};

class GradientManager { };

class DitherManager {
public:
    ObservableValue<std::optional<CustomDitherPattern>> activeCustomPattern;
};

} // namespace ferno
