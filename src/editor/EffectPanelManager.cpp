/*
 * Opens, replaces, cancels and closes the one effect panel by changing a single optional
 * presentation. Every closing goes through clear, which does nothing when no panel is shown. A
 * live edit is told to finish only after the presentation that carried it has been replaced or
 * removed. The frames are stored apart, by window, so closing the panel leaves them in place.
 */
#include "editor/EffectPanelManager.h"

namespace ferno {

double effectPanelWidth(LayerEffectType type)
{
    switch (type) {
    case LayerEffectType::mirror:
        return 230;
    case LayerEffectType::gradient:
        return 264;
    case LayerEffectType::outline:
        return 240;
    default:
        return 220;
    }
}

EffectPanelManager& EffectPanelManager::shared()
{
    static EffectPanelManager manager;
    return manager;
}

EffectPanelManager::WindowFrames& EffectPanelManager::frames(EffectPanelWindow window)
{
    std::unique_ptr<WindowFrames>& slot = frames_[window];
    // The lookup has already added an empty slot for a new window; it is filled here.
    if (!slot) slot = std::make_unique<WindowFrames>();
    return *slot;
}

const EffectPanelManager::WindowFrames* EffectPanelManager::framesIfAny(EffectPanelWindow window) const
{
    const auto it = frames_.find(window);
    return it == frames_.end() ? nullptr : it->second.get();
}

// References and pointers to this window's frames are invalid afterwards.
void EffectPanelManager::forgetWindow(EffectPanelWindow window) { frames_.erase(window); }

bool EffectPanelManager::isPresenting(const Uuid& effectID) const
{
    return presentation.get() && presentation.get()->effectID == effectID;
}

void EffectPanelManager::open(Presentation next, Rect anchor, std::optional<DockingSide> side)
{
    // The effect shown before keeps its edits; its steps end here.
    std::shared_ptr<PresentedEffectEdit> previous = presentation.get() ? presentation.get()->edit : nullptr;
    // Copied out first, because next is moved from before the window is needed.
    const EffectPanelWindow window = next.window;
    presentation.set(std::move(next));
    if (previous) previous->finish();
    anchorFrame.set(anchor);
    frames(window).layersPanelSide.set(side);
}

void EffectPanelManager::clear()
{
    if (!presentation.get()) return;
    // Held until the watchers have seen the panel go.
    std::shared_ptr<PresentedEffectEdit> edit = presentation.get()->edit;
    presentation.set(std::nullopt);
    if (edit) edit->finish();
}

void EffectPanelManager::close() { clear(); }

void EffectPanelManager::cancel()
{
    if (!presentation.get()) return;
    // A copy, because the calls below may clear the presentation and with it the callback being
    // run. Its id then shows whether the same opening is still up, so one that replaced it
    // meanwhile stays open.
    const Presentation shown = *presentation.get();
    if (shown.edit)
        shown.edit->cancel();
    else if (shown.writeEffect)
        shown.writeEffect(shown.snapshot);
    // The write may itself have closed the panel (the effect went).
    if (presentation.get() && presentation.get()->id == shown.id) clear();
}

void EffectPanelManager::closeIfPresentingDocument(const Uuid& documentID)
{
    if (presentation.get() && presentation.get()->documentID == documentID) clear();
}

void EffectPanelManager::closeIfPresentingEffect(const Uuid& effectID)
{
    if (isPresenting(effectID)) clear();
}

void EffectPanelManager::closeIfPresentation(const Uuid& presentationID)
{
    if (presentation.get() && presentation.get()->id == presentationID) clear();
}

void EffectPanelManager::closeUnlessPresenting(const Uuid& documentID)
{
    // The test is the reverse of closeIfPresentingDocument: with document A shown, passing A keeps
    // the panel and passing B closes it.
    if (presentation.get() && presentation.get()->documentID != documentID) clear();
}

} // namespace ferno
