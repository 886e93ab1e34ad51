/*
 * Adds and removes layer masks by editing a copy of the artwork, then recording a pair of closures
 * for undo and redo. Those closures capture ids and records by value, since they run long after
 * the command has returned and layer indices may have moved. Both go through linkMask, which sets
 * or clears the owner's link.
 */
#include "commands/MaskCommands.h"

#include "commands/LayerCommandSupport.h"
#include "commands/LayerRecords.h"
#include "editor/EditorSession.h"
#include "tools/ToolManager.h"

#include <optional>

namespace ferno {

namespace {

// Sets the link of the layer with the id; false when it is gone.
bool linkMask(Artwork& art, const Uuid& owner, std::optional<Uuid> mask)
{
    const int i = indexOfLayer(art, owner);
    if (i < 0) return false;
    art.layers[std::size_t(i)].maskLayerID = std::move(mask);
    return true;
}

} // namespace

bool addMask(EditorSession& session, int i)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (i < 0 || std::size_t(i) >= art.layers.size()) return false;
    const ArtworkLayer& owner = art.layers[std::size_t(i)];
    if (owner.isMask || owner.maskLayerID) return false;
    // Copied out because owner refers into art.layers, and the insertion below can invalidate it.
    const Uuid ownerId = owner.id;
    ArtworkLayer mask = ArtworkLayer::make(owner.name + " Mask", art.width, art.height);
    mask.isMask = true;
    // Inserting above the owner leaves its index i valid for the link. In five layers, i = 2 gives
    // n = 3, and i = 4 gives 5, which appends.
    const int n = std::min(i + 1, int(art.layers.size()));
    LayerRecord record {n, mask, {}};
    art.layers.insert(art.layers.begin() + n, mask);
    art.layers[std::size_t(i)].maskLayerID = mask.id;
    if (art.activeFrameIndex >= 0 && std::size_t(art.activeFrameIndex) < art.frames.size()) {
        Frame& active = art.frames[std::size_t(art.activeFrameIndex)];
        Trace cel;
        cel.image = PixelBuffer::filled(art.width, art.height, 0xFFFFFFFFu);
        active.traces.insert_or_assign(mask.id, cel);
        // Redo restores the mask from this record, so the cel is kept here as well as in the
        // frame.
        record.cels.emplace_back(active.id, cel);
    }
    setBothActive(frame, art, n);
    announceLayers(frame);

    frame.record(
        {"Add Mask", "circle.lefthalf.filled"},
        [record, ownerId](EditorSession& s) {
            applyLayerEdit(
                s,
                [&](Artwork& a) {
                    // The link is cleared first; if the owner is gone, the && stops before any
                    // layer is removed.
                    return linkMask(a, ownerId, std::nullopt) && removeLayers(a, {record.layer.id});
                },
                [&](const Artwork& a) { return indexOfLayer(a, ownerId); });
        },
        [record, ownerId](EditorSession& s) {
            // The order is reversed here: the mask layer is back under its old id before the owner
            // links to it.
            applyLayerEdit(
                s, [&](Artwork& a) { return restoreLayers(a, {record}) && linkMask(a, ownerId, record.layer.id); },
                [&](const Artwork& a) { return indexOfLayer(a, record.layer.id); });
        });
    return true;
}

bool removeMask(EditorSession& session, int i)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (i < 0 || std::size_t(i) >= art.layers.size() || !art.layers[std::size_t(i)].maskLayerID) return false;
    const Uuid ownerId = art.layers[std::size_t(i)].id;
    // Taken before the reset below, as undo needs the id to link the mask again.
    const Uuid maskId = *art.layers[std::size_t(i)].maskLayerID;
    art.layers[std::size_t(i)].maskLayerID.reset();
    frame.write(art);
    announceLayers(frame);

    const auto relink = [ownerId](std::optional<Uuid> mask) {
        return [ownerId, mask](EditorSession& s) {
            // Linking neither adds nor moves layers, so the index read before the edit still names
            // the same layer after it.
            const int active = s.toolManager().activeLayerIndex();
            applyLayerEdit(
                s, [&](Artwork& a) { return linkMask(a, ownerId, mask); }, [&](const Artwork&) { return active; });
        };
    };
    frame.record({"Remove Mask", "circle.slash"}, relink(maskId), relink(std::nullopt));
    return true;
}

} // namespace ferno
