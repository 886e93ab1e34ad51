#pragma once

// The program's one floating effect panel: whether it is open, the effect
// it shows, and where each window may place it. Every window reports its
// own frames (its canvas area, its Layers panel and that panel's side), so
// one window's layout never moves or clips the panel of another. Storing a
// frame or side equal to the one held tells nobody. Main thread only.

#include "base/Geometry.h"
#include "base/ObservableValue.h"
#include "base/Uuid.h"
#include "docking/DockablePanel.h"
#include "model/LayerEffect.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ferno {

// The live edit behind an open panel: what Cancel and the panel's closing
// ask of it (the edit session of the effect editors).
class PresentedEffectEdit {
public:
    virtual ~PresentedEffectEdit() = default;
    // Puts the effect back as it was when the panel opened.
    virtual void cancel() = 0;
    // The panel closed keeping the edits: later edits start new steps.
    virtual void finish() = 0;
};

// Stands for one editor window (its focus holder): the key of its frames.
using EffectPanelWindow = const void*;

// The effect panel's width by effect kind, in points.
double effectPanelWidth(LayerEffectType type);

class EffectPanelManager {
public:
    // One effect of one layer of a document, with the effect as it was when
    // the panel opened.
    struct Presentation {
        Uuid id = Uuid::random(); // new for every opening
        Uuid documentID; // the artwork's id
        int layerIndex = 0;
        Uuid effectID;
        std::string displayName;
        LayerEffect snapshot;
        // Writes an effect back in place of the presented one (Cancel without
        // a live edit uses it).
        std::function<void(const LayerEffect&)> writeEffect;
        double preferredWidth = 220;
        // The window whose Layers panel opened it; its frames place the panel.
        EffectPanelWindow window = nullptr;
        std::shared_ptr<PresentedEffectEdit> edit;
    };

    // What one window reports.
    struct WindowFrames {
        ObservableValue<std::optional<Rect>> layersPanelFrame;
        ObservableValue<std::optional<DockingSide>> layersPanelSide;
        ObservableValue<std::optional<Rect>> safeContentFrame;
    };

    EffectPanelManager() = default;
    EffectPanelManager(const EffectPanelManager&) = delete;
    EffectPanelManager& operator=(const EffectPanelManager&) = delete;

    static EffectPanelManager& shared();

    // Every assignment tells the watchers.
    ObservableValue<std::optional<Presentation>, NotifyOn::everyWrite> presentation;
    // The frame of the presented effect's row, in its window's root.
    ObservableValue<std::optional<Rect>> anchorFrame;

    // The window's frames, made on first use; they outlive every closing.
    WindowFrames& frames(EffectPanelWindow window);
    const WindowFrames* framesIfAny(EffectPanelWindow window) const;
    // The window went: its frames go too.
    void forgetWindow(EffectPanelWindow window);

    bool isPresenting(const Uuid& effectID) const;
    // Shows the presentation (replacing any without restoring it), then
    // stores the anchor and the side of its window's Layers panel.
    void open(Presentation presentation, Rect anchor, std::optional<DockingSide> side);
    // Closes keeping the edits.
    void close();
    // Puts the snapshot back, then closes.
    void cancel();
    void closeIfPresentingDocument(const Uuid& documentID);
    void closeIfPresentingEffect(const Uuid& effectID);
    // The presentation with this id, if it is the one shown.
    void closeIfPresentation(const Uuid& presentationID);
    // A window's document changed: a presentation of another document closes.
    void closeUnlessPresenting(const Uuid& documentID);

private:
    void clear();

    std::map<EffectPanelWindow, std::unique_ptr<WindowFrames>> frames_;
};

} // namespace ferno
