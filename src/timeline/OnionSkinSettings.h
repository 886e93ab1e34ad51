#pragma once

// The eight onion-skin options of a document's view model as one value, so
// the onion-skin popover can put back what it found (Cancel) and the
// toolbar can record one step from the before and after (Apply). Also the
// slider mappings and readouts of the popover.

#include "canvas/CanvasDisplayOptions.h"

#include <string>

namespace ferno {

class CanvasViewModel;
class EditorSession;

struct OnionSkinSnapshot {
    OnionSkinType type = OnionSkinType::tint;
    double opacityBase = 0.3;
    double opacityStep = 0.5;
    int prevFrames = 2;
    int nextFrames = 2;
    OnionSkinPosition position = OnionSkinPosition::behind;
    bool currentLayerOnly = false;
    bool loopLabel = false;

    static OnionSkinSnapshot capture(const CanvasViewModel& viewModel);
    // Writes the eight options in the order above; each setter notifies
    // only on a real change. Onion skinning itself is not touched.
    void apply(CanvasViewModel& viewModel) const;

    friend bool operator==(const OnionSkinSnapshot&, const OnionSkinSnapshot&) = default;
};

// Slider positions: opacity spans 5 %...100 %, falloff 10 %...100 %. The
// shown position is not clamped; a stored value always is.
double onionOpacitySliderPosition(double opacityBase);
double onionOpacityForSlider(double position);
double onionFalloffSliderPosition(double opacityStep);
double onionFalloffForSlider(double position);

// The readout: value x 100 truncated toward zero, then "%" (0.57 reads
// "56%": 0.57 x 100 is just below 57 in double precision).
std::string onionPercentText(double value);

inline constexpr int onionFrameCountLimit = 8;

// Records "Onion Skin Settings" (undo applies `initial`, redo `current`)
// when the two differ; returns whether it recorded. The document stays
// clean: the options are view state.
bool recordOnionSkinSettings(EditorSession& session, const OnionSkinSnapshot& initial, const OnionSkinSnapshot& current);

} // namespace ferno
