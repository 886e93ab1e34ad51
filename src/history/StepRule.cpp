#include "history/StepRule.h"

#include "history/HistoryManager.h"

#include <algorithm>
#include <vector>

namespace ferno {

namespace {

bool sameIds(const std::vector<ArtworkLayer>& a, const std::vector<ArtworkLayer>& b)
{
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) { return x.id == y.id; });
}

bool sameIds(const std::vector<Frame>& a, const std::vector<Frame>& b)
{
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) { return x.id == y.id; });
}

bool samePixels(const PixelBuffer& a, const PixelBuffer& b)
{
    if (a.width() != b.width() || a.height() != b.height()) return false;
    if (a.sharesPixelsWith(b)) return true;
    const auto x = a.pixels();
    const auto y = b.pixels();
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

bool samePlane(const PixelBuffer& a, const PixelBuffer& b)
{
    const auto same = [](const auto* x, const auto* y) { return x == y || (x && y && *x == *y); };
    return same(a.pixelIndices(), b.pixelIndices()) && same(a.pixelIndicesWide(), b.pixelIndicesWide());
}

bool sameSelection(const std::optional<Selection>& a, const std::optional<Selection>& b)
{
    if (a.has_value() != b.has_value()) return false;
    return !a || JsonCodec<Selection>::write(*a) == JsonCodec<Selection>::write(*b);
}

// What of a layer is its cels' picture beyond their pixels: its kind, its
// text and its tileset.
bool samePictureKind(const ArtworkLayer& a, const ArtworkLayer& b)
{
    if (a.isText != b.isText || a.isTilemap != b.isTilemap || a.isGroup != b.isGroup || a.isReference != b.isReference
        || a.tilesetID != b.tilesetID || a.text.has_value() != b.text.has_value())
        return false;
    return !a.text || *a.text == *b.text;
}

// The document without its pictures and its working state, for telling a
// step that changed something besides the cels from one that changed nothing.
// Nor the drawing symmetry, which no payload replays and undo leaves: a
// mirror of the canvas moves its axis, and a selection it dropped with it
// is still the step's to replay.
Json withoutPictures(Artwork art)
{
    for (Frame& frame : art.frames)
        for (auto& [layer, cel] : frame.traces) cel.image = PixelBuffer();
    art.activeFrameIndex = 0;
    art.activeLayerIndex.reset();
    art.selectedFrameIndices.clear();
    art.selectedTraceCoordinates.clear();
    art.selection.reset();
    art.symmetry = {};
    return JsonCodec<Artwork>::write(art);
}

// The document without its cels' pictures and places, its layers' sizes and
// its working state: what a cel payload does not replay.
Json withoutCels(Artwork art)
{
    for (ArtworkLayer& layer : art.layers) layer.width = layer.height = 0;
    for (Frame& frame : art.frames)
        for (auto& [layer, cel] : frame.traces) cel.position = Point {};
    return withoutPictures(std::move(art));
}

struct CelChange {
    std::int64_t layer = 0;
    std::int64_t frame = 0;
    bool geometry = false;
};

std::vector<std::uint8_t> bytesOf(const PixelBuffer& image)
{
    const auto span = image.pixels();
    return {span.begin(), span.end()};
}

} // namespace

StepJudgement judgeStep(const Artwork& before, const Artwork& after)
{
    using Change = StepJudgement::Change;
    if (!sameIds(before.layers, after.layers) || !sameIds(before.frames, after.frames)) return {Change::structure, {}};

    bool replayable = before.tilesets == after.tilesets;
    std::vector<CelChange> changed;
    for (std::size_t l = 0; l < after.layers.size(); ++l) {
        const ArtworkLayer& was = before.layers[l];
        const ArtworkLayer& is = after.layers[l];
        if (!samePictureKind(was, is)) replayable = false;
        const bool layerResized = was.width != is.width || was.height != is.height;
        bool layerCelPlaced = false;
        for (std::size_t f = 0; f < after.frames.size(); ++f) {
            const Trace* a = before.frames[f].trace(is.id);
            const Trace* b = after.frames[f].trace(is.id);
            if (!a && !b) continue;
            // A cel made, taken away, linked or unlinked: no payload holds it.
            if (!a || !b || a->traceContentID != b->traceContentID || a->tilemapGrid != b->tilemapGrid
                || a->tilemapGridWidth != b->tilemapGridWidth || a->tilemapGridHeight != b->tilemapGridHeight
                || a->tilesetID != b->tilesetID || a->isShared != b->isShared
                || a->sharedSourceID != b->sharedSourceID) {
                replayable = false;
                continue;
            }
            // A pixel payload carries no palette-index plane: a cel that
            // gained or lost one keeps it only by a payload of its record.
            const auto indexed = [](const PixelBuffer& p) { return p.pixelIndices() || p.pixelIndicesWide(); };
            if (indexed(a->image) != indexed(b->image)) {
                replayable = false;
                continue;
            }
            // Nor does a replay of pixels give a changed plane back: the
            // plane is brought into step with the pixels by colour, which
            // names one swatch of a colour the palette holds twice where the
            // plane may name the other (a flip of dithered indices). A cel
            // whose plane changed keeps it only by a payload of its record.
            if (!samePlane(a->image, b->image)) {
                replayable = false;
                continue;
            }
            const bool placed = a->position != b->position || a->image.width() != b->image.width()
                || a->image.height() != b->image.height();
            if (!placed && samePixels(a->image, b->image)) continue;
            // A tilemap cel whose grid and tileset stayed as they were changed
            // its pixels only, which a pixel payload replays; placed, its grid
            // would have to follow.
            if (is.isText || is.isGroup || (is.isTilemap && placed)) replayable = false;
            layerCelPlaced = layerCelPlaced || placed;
            changed.push_back({std::int64_t(l), std::int64_t(f), placed || layerResized});
        }
        // A layer grown or shrunk with none of its cels: nothing replays it.
        if (layerResized && !layerCelPlaced) replayable = false;
    }
    const bool selectionMoved = !sameSelection(before.selection, after.selection);

    // A step that changed the cels and more besides (a colour mode, a
    // palette, a layer's settings): a cel payload would replay only part.
    if (!changed.empty() && withoutCels(before) != withoutCels(after)) replayable = false;
    if (!replayable) return {Change::cels, {}};
    if (changed.empty()) {
        const bool onlySelection = withoutPictures(before) == withoutPictures(after);
        // The selection and more besides (a canvas of no cels resized): a
        // selection payload would replay only the selection.
        if (selectionMoved && !onlySelection) return {Change::cels, {}};
        if (selectionMoved)
            return {Change::cels, HistoryPayload(HistoryPayload::SelectionChange {before.selection, after.selection})};
        return {onlySelection ? Change::nothing : Change::outsideCels, {}};
    }
    const bool anyPlaced = std::any_of(changed.begin(), changed.end(), [](const CelChange& c) { return c.geometry; });
    // Cels linked to the one written change with it, and the replay of that
    // one carries their shared picture along; so does a whole-cel step. Not
    // their places: a linked cel moved too (a turn of the canvas moves
    // each) has a place of its own no payload of one cel replays.
    const auto linkedToFirst = [&](const CelChange& c) {
        const ArtworkLayer& layer = after.layers[std::size_t(c.layer)];
        const Trace* first = after.frames[std::size_t(changed.front().frame)].trace(layer.id);
        const Trace* cel = after.frames[std::size_t(c.frame)].trace(layer.id);
        const Trace* was = before.frames[std::size_t(c.frame)].trace(layer.id);
        return c.layer == changed.front().layer && first && cel && was && first->traceContentID
            && first->traceContentID == cel->traceContentID && was->position == cel->position;
    };
    const bool oneCel = std::all_of(changed.begin() + 1, changed.end(), linkedToFirst);
    if (oneCel && (anyPlaced || selectionMoved)) {
        const CelChange& c = changed.front();
        const Uuid id = after.layers[std::size_t(c.layer)].id;
        const Trace& a = *before.frames[std::size_t(c.frame)].trace(id);
        const Trace& b = *after.frames[std::size_t(c.frame)].trace(id);
        HistoryPayload::FullBuffer cel {c.layer, bytesOf(a.image), bytesOf(b.image), c.frame};
        if (anyPlaced) {
            cel.oldGeometry = HistoryManager::celGeometry(before, c.layer, c.frame);
            cel.newGeometry = HistoryManager::celGeometry(after, c.layer, c.frame);
        }
        if (selectionMoved) cel.selection = HistoryPayload::SelectionChange {before.selection, after.selection};
        return {Change::cels, HistoryPayload(std::move(cel))};
    }
    if (anyPlaced || selectionMoved) return {Change::cels, {}};
    // Pixels only, of one cel or several: each cel whole, undo and redo.
    HistoryPayload::TiledDeltas cels;
    for (const CelChange& c : changed) {
        const Uuid id = after.layers[std::size_t(c.layer)].id;
        const PixelBuffer& a = before.frames[std::size_t(c.frame)].trace(id)->image;
        const PixelBuffer& b = after.frames[std::size_t(c.frame)].trace(id)->image;
        cels.undo.push_back({0, 0, a.width(), a.height(), bytesOf(a), c.layer, c.frame});
        cels.redo.push_back({0, 0, b.width(), b.height(), bytesOf(b), c.layer, c.frame});
    }
    return {Change::cels, HistoryPayload(std::move(cels))};
}

} // namespace ferno
