#pragma once

// The brush tip browser's content, computed from the brush library on every
// call: the sections of both tabs, choosing a tip, the row and slot menus,
// the values of the settings editors and tips made from a picture.

#include "base/Uuid.h"
#include "libraries/BrushPreset.h"
#include "model/BrushShape.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class BrushManager;

struct TipBrowserSection {
    std::string title;
    std::vector<BrushPreset> tips;
    // Shown instead of rows when there are none ("Custom Saved").
    std::string emptyMessage;
};

struct TipMenuEntry {
    std::string title;
    std::string icon;
    bool destructive = false;
    // A divider goes above this entry.
    bool dividerAbove = false;
    enum class Action { duplicate, edit, remove, saveSlot, clearSlot } action;
};

class TipBrowser {
public:
    static constexpr const char* customSavedMessage = "Copy pixels or make a selection to create a custom brush.";

    explicit TipBrowser(BrushManager& manager) : manager_(manager) {}
    BrushManager& manager() const { return manager_; }

    std::vector<TipBrowserSection> sections(std::string_view search, std::int64_t tab) const;

    // Choosing a tip: its shape (when its text names one) goes to `setShape`,
    // it becomes the selected tip and the newest recent, then `onApply`.
    void applyPreset(const BrushPreset& preset, const std::function<void(BrushShape)>& setShape,
        const std::function<void(const BrushPreset&)>& onApply) const;

    // "Duplicate", "Edit Brush", then (unlocked only) "Delete".
    static std::vector<TipMenuEntry> rowMenu(const BrushPreset& preset);
    // "Save Current to Slot N", then (filled only) "Clear Slot N".
    static std::vector<TipMenuEntry> slotMenu(int slot, bool filled);

    // The settings page's tip: the first library entry with the id, while
    // settings are asked for; none shows the list page.
    std::optional<std::size_t> settingsIndex(bool showSettings, const std::optional<Uuid>& editing) const;

    // "Reset to Defaults" on the entry with the id (in memory only).
    void resetToDefaults(const Uuid& id) const;

    // A slot is active while the library's selected tip has its preset's id.
    bool isSlotActive(const std::optional<BrushPreset>& slot) const;

private:
    BrushManager& manager_;
};

// "50%" for 0.5: the fraction (clamped to 0...1, a non-finite one showing
// 0) times 100, truncated.
std::string tipPercentText(double fraction);
// "-45°": the degrees, clamped to -360...360 for display.
std::string tipDegreeText(std::int64_t degrees);
// A rotation scrub: the value at the drag's start plus one degree per 8
// points, truncated toward zero, kept within -360...360.
std::int64_t tipRotationScrub(std::int64_t start, double dragDistance);
// "Source: 16×12 @ (40, 8)" for a tip cut from a layer; none otherwise.
std::optional<std::string> tipSourceText(const BrushPreset& preset);

// A custom tip from a straight-RGBA picture: squeezed (never cropped) to at
// most 64 a side, a grey mask (transparent parts black), a straight colour
// buffer only when a shown pixel is not grey, named "Custom N". None for an
// empty picture or one whose bytes do not fit its size.
std::optional<BrushPreset> makeTipFromImage(int width, int height, const std::vector<std::uint8_t>& rgba, std::string name);
// "Custom N" / "From Selection N": N counts the library's own tips, plus one.
std::string nextTipName(const BrushManager& manager, std::string_view prefix);
// The clipboard's picture as a tip, added and selected; false: nothing made.
bool createBrushFromImage(BrushManager& manager, int width, int height, const std::vector<std::uint8_t>& rgba);

} // namespace ferno
