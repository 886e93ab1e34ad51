#pragma once

// What an effect sub-row's drag carries: the effect, where it came from
// and from which document, as keyed JSON. The decoder takes outside bytes:
// it is strict, bounded in size, and a malformed text yields nothing.

#include "base/Uuid.h"
#include "model/LayerEffect.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

struct EffectDragPayload {
    LayerEffect effect;
    int sourceLayerIndex = 0;
    int sourceEffectIndex = 0;
    bool isEffectDrag = true;
    // The artwork the effect was dragged from; a drop elsewhere copies it.
    // None in a payload without the key: treated as another document's.
    std::optional<Uuid> documentID;
    friend bool operator==(const EffectDragPayload&, const EffectDragPayload&) = default;
};

// Far above any effect the editor makes (an effect with a keyframe in each
// of thousands of frames stays well below it).
inline constexpr std::size_t maxEffectDragPayloadBytes = std::size_t(32) << 20;

// Keys "effect", "sourceLayerIndex", "sourceEffectIndex", "isEffectDrag",
// "documentID"; none when the effect cannot be written (a NaN parameter).
std::optional<std::string> encodeEffectDragPayload(const EffectDragPayload& payload);
// None for a text past the size bound, malformed JSON, a missing key or a
// value of the wrong type or range.
std::optional<EffectDragPayload> decodeEffectDragPayload(std::string_view text);

} // namespace ferno
