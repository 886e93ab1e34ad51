#pragma once

// Which panels the editor windows show: one object for the whole process,
// so every window shows and hides its panels together.

#include "base/Signal.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace ferno {

enum class Pane {
    tools,
    adjustments,
    layers,
    colorPicker,
    palette,
    colorPanel,
    ramps,
    history,
    preview,
    timeline,
    dither,
    pixelDoctor,
    tilemap,
    slices,
};
inline constexpr std::size_t paneCount = 14;

enum class LayoutPreset { defaultLayout, minimalist, animation, painting };

class PaneVisibilityState {
public:
    // Every panel shown except Dither, Pixel Doctor, Tilemap and Slices.
    PaneVisibilityState();
    PaneVisibilityState(const PaneVisibilityState&) = delete;
    PaneVisibilityState& operator=(const PaneVisibilityState&) = delete;

    static PaneVisibilityState& shared();

    bool isShown(Pane pane) const { return shown_[std::size_t(pane)]; }
    // Tells only when the flag really changes.
    void setShown(Pane pane, bool shown);
    void toggle(Pane pane) { setShown(pane, !isShown(pane)); }
    // Sets the nine panels a preset governs (tools, colour picker, palette,
    // colour panel, effects, layers, history, preview, timeline, in that
    // order); ramps, dither, pixel doctor, tilemap and slices stay. Then
    // tells `presetApplied`, whether or not a flag changed: the windows put
    // their panels where the preset's layout has them.
    void applyPreset(LayoutPreset preset);

    Signal<Pane> changed;
    Signal<LayoutPreset> presetApplied;

private:
    std::array<bool, paneCount> shown_ {};
};

} // namespace ferno
