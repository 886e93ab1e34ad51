#pragma once

// The layer effects last copied from a layers panel, shared by every window
// and document for the life of the process. Values only: nothing here points
// into a document. Main thread only.

#include "model/LayerEffect.h"

#include <vector>

namespace ferno {

class EffectClipboard {
public:
    // The one instance, made on first use.
    static EffectClipboard& shared();

    EffectClipboard() = default;
    EffectClipboard(const EffectClipboard&) = delete;
    EffectClipboard& operator=(const EffectClipboard&) = delete;

    const std::vector<LayerEffect>& effects() const { return effects_; }
    bool isEmpty() const { return effects_.empty(); }
    // Copying keeps the effects' ids; only a paste makes new ones.
    void setEffects(std::vector<LayerEffect> effects) { effects_ = std::move(effects); }
    // The held effects in order, each with a new id, so that two pastes
    // never put one id on two effects. The clipboard keeps its content.
    std::vector<LayerEffect> copiesForPaste() const;

private:
    std::vector<LayerEffect> effects_;
};

} // namespace ferno
