// Active cel access, single-pixel writes, linked cels and the tool
// pixel-write protocol.

#include "model/Artwork.h"
#include "model/CelLinks.h"
#include "model/DocumentLimits.h"
#include "model/IndexedPixelTransforms.h"
#include "model/PaletteIndexPlanes.h"
#include "model/TilemapGridCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ferno {

namespace {

Frame* activeFrameOf(Artwork& a)
{
    if (a.activeFrameIndex < 0 || std::size_t(a.activeFrameIndex) >= a.frames.size()) return nullptr;
    return &a.frames[std::size_t(a.activeFrameIndex)];
}

const Frame* activeFrameOf(const Artwork& a)
{
    if (a.activeFrameIndex < 0 || std::size_t(a.activeFrameIndex) >= a.frames.size()) return nullptr;
    return &a.frames[std::size_t(a.activeFrameIndex)];
}

const ArtworkLayer* layerAt(const Artwork& a, int layerIndex)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= a.layers.size()) return nullptr;
    return &a.layers[std::size_t(layerIndex)];
}

// The stored active cel of the layer at the index; null when an index is out
// of range or the cel is missing.
Trace* activeCelAt(Artwork& a, int layerIndex)
{
    const ArtworkLayer* layer = layerAt(a, layerIndex);
    Frame* frame = activeFrameOf(a);
    if (!layer || !frame) return nullptr;
    return frame->trace(layer->id);
}

const Trace* activeCelAt(const Artwork& a, int layerIndex)
{
    const ArtworkLayer* layer = layerAt(a, layerIndex);
    const Frame* frame = activeFrameOf(a);
    if (!layer || !frame) return nullptr;
    return frame->trace(layer->id);
}

// The empty cel a first write or access makes.
Trace emptyCel(int width, int height)
{
    Trace cel;
    cel.image = PixelBuffer(width, height);
    return cel;
}

// The cel a shared copy shows the picture of: its source, followed through
// copies of copies, up to the first cel that is no copy (or to a source that
// is gone, whose copies still share its picture). A linked source ends the
// chain too: the link owns its picture, so a copy made of a linked cel shares
// it with no cel the linked one was once copied from.
Uuid shareRoot(const std::unordered_map<Uuid, const Trace*>& celsById, const Trace& cel)
{
    if (!cel.isShared || !cel.sharedSourceID) return cel.id;
    Uuid root = *cel.sharedSourceID;
    // Bounded, so a damaged file's cycle of copies ends.
    for (std::size_t hops = 0; hops <= celsById.size(); ++hops) {
        const auto source = celsById.find(root);
        if (source == celsById.end() || !source->second->isShared || !source->second->sharedSourceID
            || source->second->traceContentID)
            break;
        root = *source->second->sharedSourceID;
    }
    return root;
}

std::unordered_map<Uuid, const Trace*> celsOfLayer(const std::vector<Frame>& frames, const Uuid& layerId)
{
    std::unordered_map<Uuid, const Trace*> cels;
    for (const Frame& frame : frames)
        if (const Trace* cel = frame.trace(layerId)) cels.emplace(cel->id, cel);
    return cels;
}

std::unordered_map<Uuid, const Trace*> celsOfLayer(const Artwork& a, const Uuid& layerId)
{
    return celsOfLayer(a.frames, layerId);
}

// The other cels of the layer that show the same picture as the cel in
// `frameIndex`: the cels of its content identity when it has one; otherwise,
// in a linked or auto-linked layer, the cels without identity that are shared
// copies of the same source (the source included). A cel the user made
// separate, or one before an auto-link start, shares nothing and is never
// among them.
std::vector<std::size_t> partnerFrames(
    const Artwork& a, const Uuid& layerId, std::size_t frameIndex, std::optional<bool> layerIsLinked)
{
    std::vector<std::size_t> partners;
    if (frameIndex >= a.frames.size()) return partners;
    const Trace* source = a.frames[frameIndex].trace(layerId);
    if (!source) return partners;
    if (!source->traceContentID) {
        if (layerIsLinked == false) return partners;
        const auto index = a.layerIndex(layerId);
        if (!index) return partners;
        const ArtworkLayer& layer = a.layers[*index];
        if (!layer.isLinked && !layer.isAutoLink) return partners;
    }
    const auto groups = celGroups(a.frames, layerId);
    for (std::size_t i = 0; i < a.frames.size(); ++i)
        if (i != frameIndex && groups[i] && groups[i] == groups[frameIndex]) partners.push_back(i);
    return partners;
}

// The cel of a linked layer that a new cel in the active frame joins: one of
// a group of shared copies without content identity, the nearest before the
// active frame, else the nearest after it. A cel without partners (one the
// user made separate, or whose copies are gone) is never joined.
const Trace* linkedPictureCel(const Artwork& a, const Uuid& layerId)
{
    const auto cels = celsOfLayer(a, layerId);
    std::vector<std::pair<std::size_t, Uuid>> candidates;
    std::unordered_map<Uuid, int> groupSizes;
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        if (int(i) == a.activeFrameIndex) continue;
        const Trace* cel = a.frames[i].trace(layerId);
        if (!cel || cel->traceContentID) continue;
        const Uuid root = shareRoot(cels, *cel);
        candidates.emplace_back(i, root);
        ++groupSizes[root];
    }
    const Trace* before = nullptr;
    const Trace* after = nullptr;
    for (const auto& [i, root] : candidates) {
        if (groupSizes[root] < 2) continue;
        const Trace* cel = a.frames[i].trace(layerId);
        if (int(i) < a.activeFrameIndex)
            before = cel;
        else if (!after)
            after = cel;
    }
    return before ? before : after;
}

// An empty cel of a tilemap layer names the empty tile in every cell of the
// layer's grid, so the tools can draw into it.
void giveTilemapGrid(Trace& cel, const ArtworkLayer& layer)
{
    if (!layer.isTilemap || cel.tilemapGrid) return;
    const int gw = std::max(layer.gridWidth.value_or(0), 0);
    const int gh = std::max(layer.gridHeight.value_or(0), 0);
    cel.tilemapGrid = std::vector<std::uint32_t>(std::size_t(gw) * std::size_t(gh), 0);
    cel.tilemapGridWidth = gw;
    cel.tilemapGridHeight = gh;
    cel.tilesetID = layer.tilesetID;
    cel.tilemapGridGeneration += 1;
}

// The cel made where the layer has none in the active frame. In a linked
// layer it is one more shared copy of the layer's picture, so an edit adds to
// that picture and reaches the cels that show it. Elsewhere (an auto-linked
// layer included, whose frames before the link keep their own pictures) it
// starts empty and shares nothing.
Trace missingCel(const Artwork& a, const ArtworkLayer& layer)
{
    Trace cel = emptyCel(layer.width, layer.height);
    if (layer.isLinked) {
        if (const Trace* shared = linkedPictureCel(a, layer.id)) {
            cel.image = shared->image;
            cel.image.clearDirtyState(); // what changes from here on is this cel's own
            copyTilemapGrid(*shared, cel);
            cel.isShared = true;
            cel.sharedSourceID = shareRoot(celsOfLayer(a, layer.id), *shared);
        }
    }
    giveTilemapGrid(cel, layer);
    // Every cel of a layer with effects holds its own list, as a file opens
    // and as adding an effect leaves them.
    if (!layer.effects.empty() && !cel.effects) cel.effects = LayerEffectList(layer.effects);
    return cel;
}

// The layer's active cel, made and stored when missing. Both indices must be
// in range.
Trace& preparedCel(Artwork& a, Frame& frame, const ArtworkLayer& layer)
{
    if (Trace* cel = frame.trace(layer.id)) {
        giveTilemapGrid(*cel, layer);
        return *cel;
    }
    return frame.traces.emplace(layer.id, missingCel(a, layer)).first->second;
}

} // namespace

std::vector<std::optional<CelGroup>> celGroups(const std::vector<Frame>& frames, const Uuid& layerId)
{
    std::vector<std::optional<CelGroup>> groups(frames.size());
    const auto cels = celsOfLayer(frames, layerId);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Trace* cel = frames[i].trace(layerId);
        if (!cel) continue;
        if (cel->traceContentID)
            groups[i] = CelGroup {*cel->traceContentID, true};
        else
            groups[i] = CelGroup {shareRoot(cels, *cel), false};
    }
    return groups;
}

std::set<std::size_t> linkedCelsApart(const std::vector<Frame>& frames, const ArtworkLayer& layer)
{
    const auto groups = celGroups(frames, layer.id);
    const auto shows
        = [&](const std::optional<CelGroup>& g) { return g && (g->byContent || layer.isLinked || layer.isAutoLink); };
    std::vector<std::pair<CelGroup, Point>> places;
    std::vector<CelGroup> apart;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!shows(groups[i])) continue;
        const Point at = frames[i].trace(layer.id)->position;
        const auto seen
            = std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.first == *groups[i]; });
        if (seen == places.end())
            places.emplace_back(*groups[i], at);
        else if (seen->second != at)
            apart.push_back(*groups[i]);
    }
    std::set<std::size_t> out;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (shows(groups[i]) && std::find(apart.begin(), apart.end(), *groups[i]) != apart.end()) out.insert(i);
    return out;
}

// ---- Active cel access -------------------------------------------------------

std::optional<Trace> Artwork::activeCelIfExists(const Uuid& layerId) const
{
    const Frame* frame = activeFrameOf(*this);
    if (!frame) return std::nullopt;
    const Trace* cel = frame->trace(layerId);
    if (!cel) return std::nullopt;
    return *cel;
}

Trace Artwork::activeCel(const Uuid& layerId)
{
    if (auto existing = activeCelIfExists(layerId)) return std::move(*existing);
    const auto index = layerIndex(layerId);
    if (!index) return emptyCel(width, height);
    Trace cel = missingCel(*this, layers[*index]);
    if (Frame* frame = activeFrameOf(*this)) frame->traces.insert_or_assign(layerId, cel);
    return cel;
}

void Artwork::setActiveCel(Trace cel, const Uuid& layerId)
{
    Frame* frame = activeFrameOf(*this);
    if (!frame) return;
    frame->traces.insert_or_assign(layerId, std::move(cel));
    propagateLinkedCel(layerId);
}

void Artwork::setPixel(int layerIndex, int x, int y, PixelColor color)
{
    const ArtworkLayer* layer = layerAt(*this, layerIndex);
    Frame* frame = activeFrameOf(*this);
    if (!layer || !frame) return;
    Trace& cel = preparedCel(*this, *frame, *layer);
    if (cel.image.writePixel(x, y, color)) cel.image.advanceGeneration();
    propagateLinkedCel(layer->id, layer->isLinked || layer->isAutoLink);
}

// ---- Linked cels ---------------------------------------------------------------

void Artwork::propagateLinkedCel(const Uuid& layerId, std::optional<bool> layerIsLinked)
{
    if (activeFrameIndex < 0) return;
    propagateCelOfFrame(*this, layerId, activeFrameIndex, layerIsLinked);
}

void propagateCelOfFrame(Artwork& artwork, const Uuid& layerId, int frameIndex, std::optional<bool> layerIsLinked)
{
    auto& frames = artwork.frames;
    if (frameIndex < 0 || std::size_t(frameIndex) >= frames.size()) return;
    const auto partners = partnerFrames(artwork, layerId, std::size_t(frameIndex), layerIsLinked);
    if (partners.empty()) return;
    const Trace& source = *frames[std::size_t(frameIndex)].trace(layerId);
    // A value copy: the targets share the source's storage until written.
    const PixelBuffer image = source.image;
    // The picture of a tilemap cel is its grid: the partners show the same tiles.
    const bool tilemap = source.tilemapGrid.has_value();
    for (const std::size_t i : partners) {
        // Another frame's map: the source stays where it is.
        Trace* target = frames[i].trace(layerId);
        target->image = image;
        if (tilemap) copyTilemapGrid(source, *target);
    }
}

void Artwork::linkCels(const Uuid& layerId, std::vector<int> frameIndices)
{
    std::erase_if(frameIndices, [&](int i) { return i < 0 || std::size_t(i) >= frames.size(); });
    if (frameIndices.empty()) return;
    std::sort(frameIndices.begin(), frameIndices.end());
    frameIndices.erase(std::unique(frameIndices.begin(), frameIndices.end()), frameIndices.end());

    const Trace* found = frames[std::size_t(frameIndices.front())].trace(layerId);
    if (!found) return;
    // A value copy: the targets share the source's storage until written.
    const Trace source = *found;
    const Uuid contentId = Uuid::random();
    for (const int i : frameIndices) {
        Frame& frame = frames[std::size_t(i)];
        Trace* cel = frame.trace(layerId);
        if (!cel) {
            cel = &frame.traces.emplace(layerId, Trace {}).first->second;
            // As every made cel of a layer with effects: a list of its own.
            if (const auto index = layerIndex(layerId); index && !layers[*index].effects.empty())
                cel->effects = LayerEffectList(layers[*index].effects);
        }
        cel->image = source.image;
        // The picture of a tilemap cel is its grid: linked cels show one.
        if (cel->id != source.id) copyTilemapGrid(source, *cel);
        cel->traceContentID = contentId;
    }
    // Shared copies of a cel that joined the link keep the picture they
    // show as their own: tied to a cel of the link, the next edit of either
    // would overwrite the other's picture (an undo of it too).
    std::set<Uuid> linked;
    for (const int i : frameIndices)
        if (const Trace* cel = frames[std::size_t(i)].trace(layerId)) linked.insert(cel->id);
    const auto cels = celsOfLayer(frames, layerId);
    std::vector<Trace*> released;
    for (Frame& frame : frames) {
        Trace* cel = frame.trace(layerId);
        if (cel && cel->isShared && !linked.contains(cel->id) && linked.contains(shareRoot(cels, *cel)))
            released.push_back(cel);
    }
    for (Trace* cel : released) {
        cel->isShared = false;
        cel->sharedSourceID.reset();
    }
}

void Artwork::unlinkCel(const Uuid& layerId, int frameIndex)
{
    if (frameIndex < 0 || std::size_t(frameIndex) >= frames.size()) return;
    Trace* cel = frames[std::size_t(frameIndex)].trace(layerId);
    if (!cel || !cel->traceContentID) return;
    cel->traceContentID.reset();
    // Made separate: a tie to the shared copies it came from would have the
    // next stroke on them overwrite its picture.
    cel->isShared = false;
    cel->sharedSourceID.reset();
}

namespace {

// Whether the copy's chain of sources, followed as shareRoot does, passes
// through one of the cels.
bool tiedThroughLeaving(
    const std::unordered_map<Uuid, const Trace*>& celsById, const Trace& copy, const std::set<Uuid>& leavingIds)
{
    std::optional<Uuid> source = copy.sharedSourceID;
    // Bounded, so a damaged file's cycle of copies ends.
    for (std::size_t hops = 0; source && hops <= celsById.size(); ++hops) {
        if (leavingIds.count(*source)) return true;
        const auto found = celsById.find(*source);
        if (found == celsById.end() || !found->second->isShared || found->second->traceContentID) return false;
        source = found->second->sharedSourceID;
    }
    return false;
}

} // namespace

std::vector<std::size_t> releaseSharedCopies(
    Artwork& artwork, const Uuid& layerId, const std::set<std::size_t>& leaving)
{
    const auto cels = celsOfLayer(artwork, layerId);
    // The groups the leaving cels belong to, by root, and the roots that leave.
    std::set<Uuid> groups;
    std::set<Uuid> leavingIds;
    for (const std::size_t f : leaving) {
        const Trace* cel = f < artwork.frames.size() ? artwork.frames[f].trace(layerId) : nullptr;
        if (!cel) continue;
        groups.insert(shareRoot(cels, *cel));
        leavingIds.insert(cel->id);
    }
    // Roots first, from the unchanged layer, since the ties change below.
    std::vector<std::pair<std::size_t, Uuid>> staying;
    std::vector<std::size_t> untied;
    for (std::size_t f = 0; f < artwork.frames.size(); ++f) {
        if (leaving.count(f)) continue;
        const Trace* cel = artwork.frames[f].trace(layerId);
        if (!cel || !cel->isShared || !cel->sharedSourceID) continue;
        // A linked cel shows its link's picture, not its copies' group: made
        // the heir, its copies would join it on its Unlink, pictures apart.
        // Its tie to a leaving cel goes: left, a cel that leaves to start a
        // group of its own (Auto-Link) would still count it as its copy.
        if (cel->traceContentID) {
            if (tiedThroughLeaving(cels, *cel, leavingIds)) untied.push_back(f);
            continue;
        }
        const Uuid root = shareRoot(cels, *cel);
        if (groups.count(root)) staying.emplace_back(f, root);
    }
    std::vector<std::size_t> changed;
    for (const std::size_t f : untied) {
        Trace& cel = *artwork.frames[f].trace(layerId);
        cel.isShared = false;
        cel.sharedSourceID.reset();
        changed.push_back(f);
    }
    std::unordered_map<Uuid, Uuid> heirs;
    for (const auto& [f, root] : staying) {
        Trace& cel = *artwork.frames[f].trace(layerId);
        if (!leavingIds.count(root)) {
            if (*cel.sharedSourceID == root) continue;
            cel.sharedSourceID = root;
        } else if (const auto heir = heirs.find(root); heir != heirs.end()) {
            cel.sharedSourceID = heir->second;
        } else {
            heirs.emplace(root, cel.id);
            cel.isShared = false;
            cel.sharedSourceID.reset();
        }
        changed.push_back(f);
    }
    return changed;
}

// ---- Tool pixel-write protocol ------------------------------------------------

bool Artwork::prepareActiveCel(int layerIndex)
{
    const ArtworkLayer* layer = layerAt(*this, layerIndex);
    Frame* frame = activeFrameOf(*this);
    if (!layer || !frame) return false;
    preparedCel(*this, *frame, *layer);
    return layer->isLinked || layer->isAutoLink;
}

void Artwork::writePixel(int layerIndex, int x, int y, PixelColor color)
{
    if (Trace* cel = activeCelAt(*this, layerIndex)) cel->image.writePixel(x, y, color);
}

void Artwork::commitActiveCelChange(int layerIndex, bool layerIsLinked)
{
    const ArtworkLayer* layer = layerAt(*this, layerIndex);
    Frame* frame = activeFrameOf(*this);
    if (!layer || !frame) return;
    if (Trace* cel = frame->trace(layer->id)) cel->image.advanceGeneration();
    propagateLinkedCel(layer->id, layerIsLinked);
}

void Artwork::setPixels(int layerIndex, std::span<const PixelWrite> batch)
{
    const ArtworkLayer* layer = layerAt(*this, layerIndex);
    Frame* frame = activeFrameOf(*this);
    if (!layer || !frame || batch.empty()) return;
    Trace& cel = preparedCel(*this, *frame, *layer);
    for (const PixelWrite& w : batch) cel.image.writePixel(w.x, w.y, w.color);
    cel.image.advanceGeneration();
    propagateLinkedCel(layer->id);
}

bool Artwork::mutateActiveCelImage(int layerIndex, const std::function<void(PixelBuffer&)>& edit)
{
    Trace* cel = activeCelAt(*this, layerIndex);
    if (!cel) return false;
    cel->image.beginMutationTracking();
    if (edit) edit(cel->image);
    cel->image.endMutationTracking();
    return true;
}

PixelColor Artwork::pixel(const Uuid& layerId, int x, int y) const
{
    const Frame* frame = activeFrameOf(*this);
    if (!frame) return {};
    const Trace* cel = frame->trace(layerId);
    return cel ? cel->image.pixelColor(x, y) : PixelColor {};
}

std::optional<PixelBuffer> Artwork::activeCelImage(int layerIndex) const
{
    const Trace* cel = activeCelAt(*this, layerIndex);
    if (!cel) return std::nullopt;
    return cel->image;
}

std::optional<Trace> preparedActiveCel(const Artwork& artwork, int layerIndex)
{
    const ArtworkLayer* layer = layerAt(artwork, layerIndex);
    if (!layer || !activeFrameOf(artwork)) return std::nullopt;
    const Trace* stored = activeCelAt(artwork, layerIndex);
    if (!stored) return missingCel(artwork, *layer);
    Trace cel = *stored;
    giveTilemapGrid(cel, *layer);
    return cel;
}

Point Artwork::activeCelPosition(int layerIndex) const
{
    const Trace* cel = activeCelAt(*this, layerIndex);
    return cel ? cel->position : Point {};
}

void Artwork::clearActiveCelDirtyState(int layerIndex)
{
    if (Trace* cel = activeCelAt(*this, layerIndex)) cel->image.clearDirtyState();
}

void Artwork::clearActiveFrameDirtyState()
{
    Frame* frame = activeFrameOf(*this);
    if (!frame) return;
    for (const ArtworkLayer& layer : layers)
        if (Trace* cel = frame->trace(layer.id)) cel->image.clearDirtyState();
}

void Artwork::replaceActiveCelPixels(int layerIndex, std::span<const std::uint8_t> rgba)
{
    const ArtworkLayer* layer = layerAt(*this, layerIndex);
    Frame* frame = activeFrameOf(*this);
    if (!layer || !frame) return;
    const int w = layer->width;
    const int h = layer->height;

    // Byte counts that fit neither the layer nor the existing image are a
    // caller error: refuse them before a cel is made.
    auto countFits = [&](int bw, int bh) {
        if (bw < 0 || bh < 0) return false;
        return std::uint64_t(rgba.size()) == std::uint64_t(bw) * std::uint64_t(bh) * 4;
    };
    const Trace* existing = frame->trace(layer->id);
    const bool fitsLayer = countFits(w, h);
    const bool fitsImage = existing ? countFits(existing->image.width(), existing->image.height()) : fitsLayer;
    if (!fitsLayer && !fitsImage) return;

    const Uuid layerId = layer->id;
    Trace cel = activeCel(layerId);
    // Bytes that fit the cel's own picture go into it, even where they would
    // fit the layer too (a cel turned across, 9 x 40 on a 40 x 9 layer).
    const bool intoImage = existing && countFits(existing->image.width(), existing->image.height());
    if (!intoImage && (cel.image.width() != w || cel.image.height() != h)) {
        PixelBuffer image(w, h, rgba);
        keepPaletteIndexPlanes(cel.image, image);
        cel.image = std::move(image);
    } else {
        auto bytes = cel.image.mutablePixels();
        if (!rgba.empty()) std::memcpy(bytes.data(), rgba.data(), std::min(bytes.size(), rgba.size()));
        cel.image.remakeTilesFromPixels();
        cel.image.includeInDirtyRect(
            PixelRect {0, 0, std::max(cel.image.width() - 1, 0), std::max(cel.image.height() - 1, 0)});
        cel.image.markAllTilesDirty();
        cel.image.advanceGeneration();
    }
    setActiveCel(std::move(cel), layerId);
}

std::optional<std::string> Artwork::expandActiveCelToCanvas(int layerIndex)
{
    Trace* cel = activeCelAt(*this, layerIndex);
    if (!cel) return std::nullopt;
    const double fx = std::trunc(cel->position.x);
    const double fy = std::trunc(cel->position.y);
    // A position outside whole-number range is a caller error; leave the cel.
    constexpr double limit = std::numeric_limits<int>::max() / 4;
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::abs(fx) > limit || std::abs(fy) > limit) return std::nullopt;
    const std::int64_t px = std::int64_t(fx);
    const std::int64_t py = std::int64_t(fy);
    const std::int64_t w = cel->image.width();
    const std::int64_t h = cel->image.height();
    const std::int64_t minX = std::min<std::int64_t>(px, 0);
    const std::int64_t maxX = std::max<std::int64_t>(px + w, width);
    const std::int64_t minY = std::min<std::int64_t>(py, 0);
    const std::int64_t maxY = std::max<std::int64_t>(py + h, height);
    const std::int64_t newW = maxX - minX;
    const std::int64_t newH = maxY - minY;
    if (px == 0 && py == 0 && newW == w && newH == h) return std::nullopt;
    // A cel far off the canvas would make a layer that no file may hold.
    if (newW > maxDocumentSide || newH > maxDocumentSide || !PixelBuffer::isAcceptableSize(newW, newH)) {
        return "The cel of \"" + layers[std::size_t(layerIndex)].name
            + "\" cannot be expanded to the canvas: it would be " + std::to_string(newW) + " x " + std::to_string(newH)
            + " pixels, more than " + std::to_string(maxDocumentSide) + " on a side.";
    }

    Trace grown = *cel;
    grown.image = placedKeepingIndices(cel->image, int(newW), int(newH), int(px - minX), int(py - minY));
    grown.position = Point {double(minX), double(minY)};
    const Uuid layerId = layers[std::size_t(layerIndex)].id;
    setActiveCel(std::move(grown), layerId);
    ArtworkLayer& layer = layers[std::size_t(layerIndex)];
    layer.width = int(newW);
    layer.height = int(newH);
    return std::nullopt;
}

} // namespace ferno
