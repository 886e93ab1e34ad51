/*
 * Carries the onion-skin options between the view model and the undo history, and maps them to
 * slider positions and percent text. Each slider pair is a linear mapping and its inverse, with
 * the clamp on the way back to a stored value.
 */
#include "timeline/OnionSkinSettings.h"

#include "canvas/CanvasViewModel.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno {

OnionSkinSnapshot OnionSkinSnapshot::capture(const CanvasViewModel& v)
{
    return {v.onionType(), v.onionOpacityBase(), v.onionOpacityStep(), v.onionPrevFrames(), v.onionNextFrames(),
        v.onionPosition(), v.onionCurrentLayerOnly(), v.onionLoopLabel()};
}

void OnionSkinSnapshot::apply(CanvasViewModel& v) const
{
    v.setOnionType(type);
    v.setOnionOpacityBase(opacityBase);
    v.setOnionOpacityStep(opacityStep);
    v.setOnionPrevFrames(prevFrames);
    v.setOnionNextFrames(nextFrames);
    v.setOnionPosition(position);
    v.setOnionCurrentLayerOnly(currentLayerOnly);
    v.setOnionLoopLabel(loopLabel);
}

double onionOpacitySliderPosition(double opacityBase)
{
    // The default of 0.3 sits at 0.25 / 0.95, about 0.26 of the track.
    return (opacityBase - 0.05) / 0.95;
}

double onionOpacityForSlider(double position)
{
    // Position 0.5 gives 0.525; positions outside 0...1 end at 0.05 or 1.
    return std::max(std::min(0.05 + 0.95 * position, 1.0), 0.05);
}

double onionFalloffSliderPosition(double opacityStep)
{
    return (opacityStep - 0.1) / 0.9;
}

double onionFalloffForSlider(double position)
{
    return std::max(std::min(0.1 + 0.9 * position, 1.0), 0.1);
}

std::string onionPercentText(double value)
{
    const double scaled = std::trunc(value * 100);
    // Out-of-range values (never set by the popover) still print something.
    const long long whole = std::isfinite(scaled) ? (long long)std::clamp(scaled, -1e15, 1e15) : 0;
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, whole).ptr;
    return std::string(buffer, end) + "%";
}

bool recordOnionSkinSettings(EditorSession& session, const OnionSkinSnapshot& initial, const OnionSkinSnapshot& current)
{
    if (initial == current) return false;
    // Both snapshots are captured by value, while the view model is fetched from the session
    // whenever undo or redo runs.
    CommandFrame(session).record({"Onion Skin Settings", "circle.dotted"},
        [initial](EditorSession& s) { initial.apply(s.canvasViewModel()); },
        [current](EditorSession& s) { current.apply(s.canvasViewModel()); });
    return true;
}

} // namespace ferno
