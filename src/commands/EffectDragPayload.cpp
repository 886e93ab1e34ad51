/*
 * Turns an effect drag into JSON text and back, giving none when the effect cannot be written or
 * the text cannot be read. Both directions use the same five keys, so a key changed in one must
 * change in the other.
 */
#include "commands/EffectDragPayload.h"

#include "base/Json.h"

#include <exception>

namespace ferno {

std::optional<std::string> encodeEffectDragPayload(const EffectDragPayload& payload)
{
    try {
        JsonObjectWriter w;
        w.set("effect", payload.effect)
            .set("sourceLayerIndex", payload.sourceLayerIndex)
            .set("sourceEffectIndex", payload.sourceEffectIndex)
            .set("isEffectDrag", payload.isEffectDrag)
            .setOptional("documentID", payload.documentID);
        return dumpJson(w.take());
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<EffectDragPayload> decodeEffectDragPayload(std::string_view text)
{
    // The length is checked before parsing, so an oversized text costs no parse.
    if (text.size() > maxEffectDragPayloadBytes) return std::nullopt;
    JsonLimits limits;
    // A value in a long array takes at least two bytes of text, itself and a comma, so n bytes
    // hold about n / 2 values at most.
    limits.maxValues = maxEffectDragPayloadBytes / 2;
    limits.maxBytes = maxEffectDragPayloadBytes * 8;
    limits.maxObjectKeys = maxEffectKeyframes + 16;
    try {
        const Json j = parseJson(text, limits);
        JsonObjectReader r(j);
        EffectDragPayload p;
        p.effect = r.required<LayerEffect>("effect");
        p.sourceLayerIndex = r.required<int>("sourceLayerIndex");
        p.sourceEffectIndex = r.required<int>("sourceEffectIndex");
        // A false flag still decodes; the drop commands are what refuse it.
        p.isEffectDrag = r.required<bool>("isEffectDrag");
        p.documentID = r.optional<Uuid>("documentID");
        return p;
    } catch (const std::exception&) {
        // Bytes from a drag are outside input: whatever is wrong with them,
        // the drop does nothing.
        return std::nullopt;
    }
}

} // namespace ferno
