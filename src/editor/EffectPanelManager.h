#pragma once

// The program's one floating effect panel, as far as the editor windows
// meet it: what a presentation names, and the canvas frame each window
// reports so the panel stays over the canvas and clear of the sidebars.

#include "base/Geometry.h"
#include "base/ObservableValue.h"
#include "base/Uuid.h"
#include "model/LayerEffect.h"

#include <optional>

namespace ferno {

class EffectPanelManager {
public:
    // One effect of one layer of a document, with the effect as it was when
    // the panel opened.
    struct Presentation {
        Uuid documentID;
        int layerIndex = 0;
        Uuid effectID;
        LayerEffect snapshot;
    };

    EffectPanelManager() = default;
    EffectPanelManager(const EffectPanelManager&) = delete;
    EffectPanelManager& operator=(const EffectPanelManager&) = delete;

    static EffectPanelManager& shared();

    // The canvas area of the window, in the coordinates of its content.
    // Reporting the frame it holds already tells nobody.
    ObservableValue<std::optional<Rect>> safeContentFrame;
    void reportCanvasFrame(const Rect& frame) { safeContentFrame.set(frame); }
};

} // namespace ferno
