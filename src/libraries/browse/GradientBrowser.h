#pragma once

// The gradient browser's content, computed from the gradient library and the
// active palette on every call: the sections of both tabs with each row's
// resolved colours and flags, applying a preset, the palette kinds that
// decide where "Save Current" goes, and the saving itself.

#include "base/Uuid.h"
#include "model/GradientPreset.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class GradientManager;
class NamePrompt;
class PaletteManager;
class Scheduler;
struct Palette;

// What a row's colours and its highlight are worked out from.
struct GradientColorContext {
    PixelColor foreground {0, 0, 0, 255};
    PixelColor background {255, 255, 255, 255};
    // The gradient tool's stops.
    std::vector<PixelColor> toolStops;
};

struct GradientBrowserRow {
    GradientPreset preset;
    // The preset's colours at use (a dynamic one's from the current colours).
    std::vector<PixelColor> colors;
    // Its colours equal the tool's stops; any number of rows can be.
    bool isSelected = false;
    bool isFavorite = false;
    bool isPaletteGradient = false;
};

struct GradientBrowserSection {
    std::string title;
    std::vector<GradientBrowserRow> rows;
    // Shown under the title instead of rows ("Palette Gradients").
    std::string emptyMessage;
};

// Where "Save Current" goes, by the active palette.
enum class GradientSaveRoute {
    // No palette, or an editable one: straight to the name dialog.
    nameDialog,
    // "Artwork Colors" or a built-in palette: "Predefined Palette".
    predefinedPrompt,
    // A locked user palette: "Palette Locked".
    lockedPrompt,
};

enum class ActivePaletteKind { none, documentPalette, predefined, lockedUser, editableUser };

class GradientBrowser {
public:
    static constexpr const char* emptyPaletteMessage = "No gradients in active palette.";
    static constexpr const char* setGradientIcon = "rectangle.righthalf.inset.filled";

    // Without a palette library there is no active palette.
    GradientBrowser(GradientManager& gradients, PaletteManager* palettes) : gradients_(gradients), palettes_(palettes) {}
    GradientManager& gradients() const { return gradients_; }
    PaletteManager* palettes() const { return palettes_; }

    // The library in its order, narrowed by the search.
    std::vector<GradientPreset> filteredGradients(std::string_view search) const;
    // The active palette's gradients by name (canonical form, code points,
    // stable), narrowed by the search.
    std::vector<GradientPreset> paletteGradients(std::string_view search) const;
    // The library's then the palette's gradients that are favourites,
    // narrowed by the search.
    std::vector<GradientPreset> favoriteGradients(std::string_view search) const;

    std::vector<GradientBrowserSection> sections(
        std::string_view search, std::int64_t tab, const GradientColorContext& context) const;

    // Clicking a row: the preset (as stored) becomes the newest recent, then
    // its colours go to `onApplyColors` when given, else to `applyToTool`.
    void applyGradient(const GradientPreset& preset, const std::vector<PixelColor>& colors,
        const std::function<void(const std::vector<PixelColor>&)>& onApplyColors,
        const std::function<void(const std::vector<PixelColor>&)>& applyToTool) const;

    ActivePaletteKind activePaletteKind() const;
    GradientSaveRoute saveRoute() const;

    // The name dialog, then a new preset of the stops as they are when it
    // is confirmed: into the library, and into the active palette when that
    // is an editable user palette then. False when cancelled.
    bool promptAndSaveGradient(NamePrompt& prompt, const std::function<std::vector<PixelColor>()>& stops) const;
    // "Unlock": the active palette unlocked (its own undo step), then the dialog.
    bool unlockPaletteAndSave(NamePrompt& prompt, const std::function<std::vector<PixelColor>()>& stops) const;
    // "Create Custom": an editable copy made active, then the dialog.
    bool createCustomPaletteAndSave(NamePrompt& prompt, const std::function<std::vector<PixelColor>()>& stops) const;

    // A palette-gradient row's trash: the first palette entry with the id
    // goes (one "Remove Gradient" step); a library row's: the library entry.
    void deleteGradient(const GradientPreset& preset, bool isPaletteGradient) const;

private:
    std::optional<Palette> activePalette() const;
    GradientBrowserRow row(const GradientPreset& preset, bool isPaletteGradient, const GradientColorContext& context,
        const std::optional<Palette>& palette) const;

    GradientManager& gradients_;
    PaletteManager* palettes_;
};

// The "Saved!" flash: shown for two seconds after each save on the
// scheduler. Every reset is dropped with the flash, so none runs after the
// browser that shows it closed. Two saves within the two seconds still end
// it two seconds after the first.
class SavedFlash {
public:
    static constexpr double seconds = 2.0;

    explicit SavedFlash(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~SavedFlash();
    SavedFlash(const SavedFlash&) = delete;
    SavedFlash& operator=(const SavedFlash&) = delete;

    bool isShown() const { return shown_; }
    void show();
    // Told whenever it appears or goes.
    std::function<void()> onChanged;

private:
    Scheduler& scheduler_;
    bool shown_ = false;
    std::vector<std::uint64_t> resets_;
};

} // namespace ferno
