/*
 * Keeps one flag per panel and signals each real change. A preset is applied through the same
 * setter, so listeners first hear of each panel that changed and then, once, of the preset itself.
 */
#include "shell/PaneVisibilityState.h"

namespace ferno {

PaneVisibilityState::PaneVisibilityState()
{
    shown_.fill(true);
    for (Pane off : {Pane::dither, Pane::pixelDoctor, Pane::tilemap, Pane::slices}) shown_[std::size_t(off)] = false;
}

PaneVisibilityState& PaneVisibilityState::shared()
{
    // Created on the first call and kept until the program ends, so the reference can be held.
    static PaneVisibilityState state;
    return state;
}

void PaneVisibilityState::setShown(Pane pane, bool shown)
{
    bool& flag = shown_[std::size_t(pane)];
    if (flag == shown) return;
    // Stored before the signal, so a listener that calls isShown() reads the new value.
    flag = shown;
    changed(pane);
}

void PaneVisibilityState::applyPreset(LayoutPreset preset)
{
    // Columns: default, minimalist, animation, painting.
    struct Row {
        // `shown` is indexed by the preset's enum value, so the columns must keep the order of
        // LayoutPreset: animation is 2, which gives true for preview and false for history.
        Pane pane;
        std::array<bool, 4> shown;
    };
    static constexpr Row rows[] = {
        {Pane::tools, {true, true, true, true}},
        {Pane::colorPicker, {true, true, true, true}},
        {Pane::palette, {true, false, true, true}},
        {Pane::colorPanel, {true, false, false, true}},
        {Pane::adjustments, {true, false, false, false}},
        {Pane::layers, {true, true, true, true}},
        {Pane::history, {true, false, false, true}},
        {Pane::preview, {true, false, true, false}},
        {Pane::timeline, {true, false, true, false}},
    };
    for (const Row& row : rows) setShown(row.pane, row.shown[std::size_t(preset)]);
    presetApplied(preset);
}

} // namespace ferno
