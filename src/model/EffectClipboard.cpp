/*
 * Creates the clipboard as a function-local static and gives pasted effects fresh ids on a copy of
 * the list.
 */
#include "model/EffectClipboard.h"

namespace ferno {

EffectClipboard& EffectClipboard::shared()
{
    static EffectClipboard instance;
    return instance;
}

std::vector<LayerEffect> EffectClipboard::copiesForPaste() const
{
    std::vector<LayerEffect> copies = effects_;
    for (LayerEffect& effect : copies) effect.id = Uuid::random();
    return copies;
}

} // namespace ferno
