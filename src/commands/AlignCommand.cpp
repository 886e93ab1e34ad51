/*
 * Moves one cel so that its visible content meets an edge or the middle of a reference rectangle,
 * and records the move as an undo step. alignedCelPosition only measures and returns a position;
 * alignActiveLayer checks the layer, edits a copy of the artwork, writes it back, records the step
 * and then announces it. The step's closures hold ids and whole cels, and both go through putCel,
 * so undo and redo restore a stored cel instead of computing the alignment again.
 */
#include "commands/AlignCommand.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace ferno {

// The range must match the enum's values, which run from 0 to 5 without a gap. A value cast from
// outside it would match no case of the switch in alignedCelPosition.
std::optional<AlignDirection> alignDirectionFromRaw(int raw)
{
    if (raw < 0 || raw > 5) return std::nullopt;
    return static_cast<AlignDirection>(raw);
}

// Finds how far the content must shift and adds that to the cel's own position, because the cel
// moves as a whole, transparent margin included. Each direction shifts one axis; the other keeps
// its value apart from the final rounding.
std::optional<Point> alignedCelPosition(const Artwork& artwork, int layerIndex, AlignDirection direction, bool weighted)
{
    if (layerIndex < 0 || layerIndex >= static_cast<int>(artwork.layers.size())) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[static_cast<std::size_t>(layerIndex)];
    const int w = std::max(layer.width, 0);
    const int h = std::max(layer.height, 0);
    const Point origin = artwork.activeCelPosition(layerIndex);
    const double ox = origin.x;
    const double oy = origin.y;

    Rect reference {{0, 0}, {static_cast<double>(artwork.width), static_cast<double>(artwork.height)}};
    if (artwork.selection) reference = artwork.selection->bounds;

    // The scan covers the layer's size; a smaller buffer reads as transparent beyond its edges.
    int minX = w, minY = h, maxX = -1, maxY = -1;
    double sum = 0, sumX = 0, sumY = 0;
    if (const std::optional<PixelBuffer> image = artwork.activeCelImage(layerIndex)) {
        const std::span<const std::uint8_t> bytes = image->pixels();
        const std::size_t stride = static_cast<std::size_t>(image->width()) * 4;
        // Clipping to both the layer and the buffer keeps the row pointer inside the pixel data
        // and ignores pixels beyond the layer's size.
        const int bw = std::min(w, image->width());
        const int bh = std::min(h, image->height());
        for (int y = 0; y < bh; ++y) {
            const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < bw; ++x) {
                // Alpha is the last of a pixel's four bytes. Even the faintest non-zero alpha
                // extends the content box.
                const std::uint8_t a = row[static_cast<std::size_t>(x) * 4 + 3];
                if (a == 0) continue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                sum += a;
                sumX += static_cast<double>(x) * a;
                sumY += static_cast<double>(y) * a;
            }
        }
    }

    // Without a visible pixel maxX stays -1, and the layer's full rectangle at the cel's position
    // is aligned instead.
    double left = ox, top = oy, width = w, height = h;
    if (maxX >= 0) {
        left = ox + minX;
        top = oy + minY;
        // Both ends are inclusive, hence the one added: columns 3 to 6 are 4 wide.
        width = maxX - minX + 1;
        height = maxY - minY + 1;
    }
    double cx = left + width * 0.5;
    double cy = top + height * 0.5;
    // Changes only the centre, so the four edge directions ignore the weighting. The test on the
    // sum avoids dividing by zero for an empty cel, which keeps the centre of its rectangle.
    if (weighted && sum > 0) {
        cx = ox + sumX / sum;
        cy = oy + sumY / sum;
    }

    const double refMinX = reference.origin.x;
    const double refMinY = reference.origin.y;
    const double refMaxX = reference.origin.x + reference.size.width;
    const double refMaxY = reference.origin.y + reference.size.height;
    double nx = ox, ny = oy;
    switch (direction) {
    case AlignDirection::left:
        nx = ox + (refMinX - left);
        break;
    // On a canvas 64 wide, a cel at 10 whose content starts at column 2 and is 8 wide has left 12
    // and cx 16, so it moves to 10 + (32 - 16) = 26 and the content spans 28 to 36.
    case AlignDirection::centerH:
        nx = ox + ((refMinX + refMaxX) * 0.5 - cx);
        break;
    case AlignDirection::right:
        nx = ox + (refMaxX - (left + width));
        break;
    case AlignDirection::top:
        ny = oy + (refMinY - top);
        break;
    case AlignDirection::centerV:
        ny = oy + ((refMinY + refMaxY) * 0.5 - cy);
        break;
    case AlignDirection::bottom:
        ny = oy + (refMaxY - (top + height));
        break;
    }
    // std::round takes halves away from zero.
    return Point {std::round(nx), std::round(ny)};
}

namespace {

// Puts the layer's cel of one frame back as it was: `cel` none removes it.
void putCel(EditorSession& session, const Uuid& frameId, const Uuid& layerId, const std::optional<Trace>& cel)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    const auto frameIt
        = std::find_if(artwork.frames.begin(), artwork.frames.end(), [&](const Frame& f) { return f.id == frameId; });
    // Leaves before anything is written or announced. Without the layer test, a cel would be
    // stored for a layer that no longer exists.
    if (frameIt == artwork.frames.end() || !artwork.layerIndex(layerId)) return;
    if (cel)
        frameIt->traces.insert_or_assign(layerId, *cel);
    else
        frameIt->traces.erase(layerId);
    frame.write(std::move(artwork));
    frame.announce(aspect::alignment);
}

} // namespace

void alignActiveLayer(EditorSession& session, AlignDirection direction)
{
    CommandFrame frame(session);
    const int index = frame.activeLayerIndex();
    const Artwork& current = frame.artwork();
    if (index < 0 || index >= static_cast<int>(current.layers.size())) return;
    const ArtworkLayer& layer = current.layers[static_cast<std::size_t>(index)];
    if (layer.isLocked || layer.isReference) {
        frame.warn("Layer is locked.");
        return;
    }
    const int frameIndex = current.activeFrameIndex;
    if (frameIndex < 0 || frameIndex >= static_cast<int>(current.frames.size())) return;

    const std::optional<Point> target
        = alignedCelPosition(current, index, direction, session.toolManager().moveWeightedCenter.get());
    const Point from = current.activeCelPosition(index);
    // The target is rounded, so a cel at a fractional position counts as moved even if it was
    // already lined up.
    if (!target || *target == from) return;

    // The ids are copied because the closures below outlive these references into the artwork.
    const Uuid layerId = layer.id;
    const Uuid frameId = current.frames[static_cast<std::size_t>(frameIndex)].id;
    // Read before activeCel and setActiveCel give the copy a cel. None here means the frame had no
    // such cel, and undo then removes the one this step made.
    std::optional<Trace> before = current.activeCelIfExists(layerId);

    Artwork artwork = current;
    Trace cel = artwork.activeCel(layerId);
    cel.position = *target;
    artwork.setActiveCel(cel, layerId);
    // Read back from the edited artwork, so redo restores the cel as it was stored there.
    std::optional<Trace> after = artwork.activeCelIfExists(layerId);

    // A cel moved replays by its offset; one the step made has no payload
    // to say so, and the saved history stops at it.
    CommandStep step {"Align", "arrow.up.and.down.and.arrow.left.and.right", HistoryActionCategory::general,
        before ? std::optional(HistoryPayload(HistoryPayload::Offset {index, from, *target, frameIndex}))
               : std::nullopt};
    frame.write(std::move(artwork));
    frame.record(
        step, [frameId, layerId, before](EditorSession& s) { putCel(s, frameId, layerId, before); },
        [frameId, layerId, after](EditorSession& s) { putCel(s, frameId, layerId, after); });
    frame.announce(aspect::alignment);
}

} // namespace ferno
