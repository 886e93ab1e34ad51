/*
 * Gathers what one frame shows into a list of entries, each a picture with its place and blend
 * settings, for the compositor to draw. Both public builders run the same walk over the layers and
 * differ in the bake step they hand it: one waits for the effects, the other may show an earlier
 * picture while a bake is on its way. The walk stamps the stack with a signature hashed from the
 * document, which the canvas builder replaces while a bake is pending. Signature and walk must
 * change together: an input that alters an entry but is not hashed leaves the signature unchanged.
 */
#include "render/LayerStack.h"
#include "model/GroupChains.h"

#include "model/DocumentLimits.h"
#include "render/TextRasterCache.h"
#include "render/TilemapPicture.h"
#include "text/FontManager.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

namespace ferno {

namespace {

// FNV-1a over values fed in order.
class SignatureHasher {
public:
    void bytes(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
    }
    void integer(std::int64_t v) { bytes(&v, sizeof v); }
    void flag(bool v) { integer(v ? 1 : 0); }
    void real(double v)
    {
        if (v == 0.0) v = 0.0; // -0.0 feeds as +0.0
        integer(std::bit_cast<std::int64_t>(v));
    }
    // The length follows the characters so that neighbouring strings keep their border: "ab" then
    // "c" feeds ab, 2, c, 1, while "a" then "bc" feeds a, 1, bc, 2.
    void text(std::string_view s) { bytes(s.data(), s.size()), integer(std::int64_t(s.size())); }
    void id(const Uuid& u) { bytes(u.bytes().data(), u.bytes().size()); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// What a text layer draws: its text and the fonts it is drawn in.
void hashText(SignatureHasher& h, const TextContent& text)
{
    h.integer(FontManager::shared().version());
    h.integer(std::int64_t(text.runs.size()));
    for (const TextRun& run : text.runs) {
        h.text(run.fontRef.name);
        h.text(run.fontRef.checksum);
        h.integer(std::int64_t(run.color.packed()));
    }
    h.integer(std::int64_t(text.content.size()));
    for (const AttributedChar& c : text.content) {
        h.text(c.character);
        h.integer(c.runId);
    }
    // A new layout setting that changes how text is drawn has to join this list, or the text
    // changes under an unchanged signature.
    for (const int v : {text.fontSize, text.letterSpacing, text.lineSpacing, int(text.hAlign), int(text.vAlign),
             int(text.boxMode.kind), text.boxMode.origin.x, text.boxMode.origin.y, text.boxMode.width,
             text.boxMode.height, int(text.rotation), text.tabWidthPx})
        h.integer(v);
}

bool frameInRange(const Artwork& artwork, int frameIndex)
{
    return frameIndex >= 0 && std::size_t(frameIndex) < artwork.frames.size();
}

} // namespace

int celPixelOffset(double coordinate)
{
    // NaN and the infinities go far off to the left or top; half of the smallest int leaves
    // headroom for later sums with sizes and margins. The clamp comes before the cast because
    // converting a double outside int's range is undefined. Truncation is towards zero: 3.7 gives
    // 3 and -3.7 gives -3.
    if (!std::isfinite(coordinate)) return std::numeric_limits<int>::min() / 2;
    constexpr double bound = double(maxCelPosition);
    return int(std::trunc(std::clamp(coordinate, -bound, bound)));
}

// The pointer reaches into entries, so it lasts only until that list changes; null means the layer
// has no entry in this frame.
const LayerStackEntry* LayerStack::entry(const Uuid& id) const
{
    for (const auto& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

// Compares placement and settings, not pixels: the buffers are left out, and a tilemap's cells are
// compared by their generation and by whether a grid is there at all. A caller that needs equal
// pictures must compare the buffers itself.
bool sameEntryFields(const LayerStackEntry& a, const LayerStackEntry& b)
{
    return a.id == b.id && a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.opacity == b.opacity
        && a.blendMode == b.blendMode && a.isVisible == b.isVisible && a.width == b.width && a.height == b.height
        && a.isReference == b.isReference && a.isMask == b.isMask && a.maskLayerID == b.maskLayerID
        && a.tilesetID == b.tilesetID && a.gridWidth == b.gridWidth && a.gridHeight == b.gridHeight
        && a.tileWidth == b.tileWidth && a.tileHeight == b.tileHeight
        && a.tilemapGridGeneration == b.tilemapGridGeneration && bool(a.tilemapGrid) == bool(b.tilemapGrid)
        && a.isText == b.isText && a.isOnionSkin == b.isOnionSkin;
}

const LayerStackEntry* LayerStack::maskOf(const LayerStackEntry& e) const
{
    // A link can lead nowhere even when it is set: a mask layer without a cel in this frame gets
    // no entry, and a linked layer that is not a mask is passed over. Both give null, the same as
    // no link.
    if (!e.maskLayerID) return nullptr;
    for (const auto& m : entries)
        if (m.id == *e.maskLayerID && m.isMask) return &m;
    return nullptr;
}

namespace {

// The picture a drawn layer with effects shows and the canvas pixel of its
// top-left corner.
struct BakedPicture {
    PixelBuffer buffer;
    IntPoint offset;
};
// (layer, cel picture, effects, palette, cel position, the picture's pixel
// offset, the room its effects draw in).
using BakeStep = std::function<BakedPicture(const ArtworkLayer&, const PixelBuffer&, const std::vector<LayerEffect>&,
    const std::optional<std::vector<PixelColor>>&, Point, IntPoint, const EffectRoom&)>;

// The baked picture starts before the cel by the room's left and top, so its corner moves back by
// as much: a cel at (10, 10) with 4 left and 2 above is drawn from (6, 8).
IntPoint inRoom(IntPoint offset, const EffectRoom& room)
{
    return {offset.x - room.left, offset.y - room.top};
}

LayerStack buildStack(const Artwork& artwork, int frameIndex, const BakeStep& bake);

} // namespace

LayerStack buildLayerStack(const Artwork& artwork, int frameIndex, EffectBakeCache* bakes)
{
    // Without a cache from the caller, the bakes live only for this call.
    EffectBakeCache oneOff;
    EffectBakeCache& cache = bakes ? *bakes : oneOff;
    return buildStack(artwork, frameIndex,
        [&](const ArtworkLayer& layer, const PixelBuffer& image, const std::vector<LayerEffect>& effects,
            const std::optional<std::vector<PixelColor>>& palette, Point position, IntPoint offset,
            const EffectRoom& room) {
            return BakedPicture {
                cache.baked(layer.id, frameIndex, image, effects, palette, position, room), inRoom(offset, room)};
        });
}

// Asks the cache for each bake without insisting on it. For a layer whose bake is still to come,
// the entry takes the picture and offset it has in the shown stack, or the plain cel picture if
// the layer was not shown.
LayerStack buildCanvasLayerStack(
    const Artwork& artwork, int frameIndex, EffectBakeCache& bakes, const LayerStack& shown)
{
    bool pending = false;
    LayerStack stack = buildStack(artwork, frameIndex,
        [&](const ArtworkLayer& layer, const PixelBuffer& image, const std::vector<LayerEffect>& effects,
            const std::optional<std::vector<PixelColor>>& palette, Point position, IntPoint offset,
            const EffectRoom& room) {
            // Until the bake lands, what the canvas shows stays where it is.
            const LayerStackEntry* before = shown.entry(layer.id);
            auto lookup = bakes.pictureFor(
                layer.id, frameIndex, image, effects, palette, position, before ? before->buffer : image, room);
            pending = pending || lookup.isPending;
            // Only a finished bake is shifted by the room. The offset of a shown entry already
            // includes the shift of its own bake, and a plain picture has no room around it, so
            // shifting either would make the layer jump.
            if (!lookup.isPending) return BakedPicture {std::move(lookup.buffer), inRoom(offset, room)};
            return BakedPicture {
                std::move(lookup.buffer), before ? IntPoint {before->offsetX, before->offsetY} : offset};
        });
    if (pending) {
        // A picture with a bake still to come is not what the signature names:
        // a signature of its own keeps it out of the playback cache.
        static std::atomic<std::uint64_t> provisional {0};
        SignatureHasher h;
        h.integer(std::int64_t(stack.signature));
        h.integer(std::int64_t(provisional.fetch_add(1) + 1));
        stack.signature = h.value();
        stack.hasPendingBakes = true;
    }
    return stack;
}

namespace {

// Walks the layers in document order, which becomes the order of the entries. Hidden layers get
// entries too, with isVisible false. A pixel or tilemap layer without a cel in the frame gets
// none, so for a frame index out of range only text layers remain.
LayerStack buildStack(const Artwork& artwork, int frameIndex, const BakeStep& bake)
{
    LayerStack stack;
    stack.width = std::max(artwork.width, 0);
    stack.height = std::max(artwork.height, 0);
    stack.frameIndex = frameIndex;
    stack.signature = layerSignature(artwork, frameIndex);
    const auto palette = activeEffectPalette(artwork);
    const Frame* frame = frameInRange(artwork, frameIndex) ? &artwork.frames[std::size_t(frameIndex)] : nullptr;

    const std::vector<bool> visible = effectiveVisibility(artwork);
    for (std::size_t i = 0; i < artwork.layers.size(); ++i) {
        const ArtworkLayer& layer = artwork.layers[i];
        const int index = int(i);
        LayerStackEntry e;
        e.id = layer.id;
        // A NaN would pass through the clamp unchanged, since its comparisons are all false, so
        // opacities that are not finite become 0 first.
        e.opacity = std::clamp(std::isfinite(layer.opacity) ? layer.opacity : 0.0, 0.0, 1.0);
        e.blendMode = layer.blendMode;
        e.isVisible = visible[i];
        e.width = layer.width;
        e.height = layer.height;
        e.isReference = layer.isReference;
        if (layer.isText) {
            // A text layer draws its text, in every frame, and no cels.
            e.isText = true;
            if (const TextContent* text = drawnText(layer)) {
                // Every effect but the mirror, drawn in a margin around the
                // text wide enough for it.
                std::vector<LayerEffect> effects = artwork.resolvedEffects(index, frameIndex);
                std::erase_if(effects, [](const LayerEffect& x) { return x.type == LayerEffectType::mirror; });
                // The margin and the bake hang on the same condition, so text whose effects are
                // not baked is drawn without padding.
                const bool baked = !effects.empty() && e.isVisible && !layer.isReference;
                TextLayerPicture picture = TextRasterCache::shared().picture(
                    layer.id, *text, stack.width, stack.height, baked ? textEffectPadding(effects) : 0);
                // The text's picture carries its margin already.
                BakedPicture shownText {std::move(picture.buffer), picture.origin};
                if (baked)
                    shownText = bake(layer, shownText.buffer, effects, palette,
                        Point {double(picture.origin.x), double(picture.origin.y)}, picture.origin, EffectRoom {});
                e.buffer = std::move(shownText.buffer);
                e.offsetX = shownText.offset.x;
                e.offsetY = shownText.offset.y;
            }
            // Pushed even when there is no text to draw; the entry then keeps the buffer and
            // offsets it was created with.
            stack.entries.push_back(std::move(e));
            continue;
        }
        const Trace* cel = frame ? frame->trace(layer.id) : nullptr;
        if (!cel) continue;
        // Set before any effects, because the room is worked out from this place; a bake then
        // overwrites both with the corner of the larger picture.
        e.offsetX = celPixelOffset(cel->position.x);
        e.offsetY = celPixelOffset(cel->position.y);
        e.isMask = layer.isMask;
        e.maskLayerID = layer.maskLayerID;
        const auto effects = artwork.resolvedEffects(index, frameIndex);
        // This case must come before the next one, which would give every mask its cel's own
        // pixels.
        if (layer.isMask && layer.isTilemap) {
            // A mask is read by its pixels; a tilemap's are what its cells
            // show, not the cel's own (which a canvas change leaves blank).
            const std::optional<PixelBuffer> tiles = tilemapPicture(artwork, layer, *cel);
            e.buffer = tiles ? *tiles : cel->image;
        } else if (effects.empty() || !e.isVisible || layer.isReference || layer.isMask) {
            e.buffer = cel->image; // effects of what is never composited are not baked
        } else if (const std::optional<PixelBuffer> tiles = tilemapPicture(artwork, layer, *cel)) {
            // A tilemap's effects work on what its cells show, in the room
            // they reach into as a pixel cel's do; it is then drawn as the
            // baked picture.
            const EffectRoom room = effectRoom(effects, tiles->width(), tiles->height(),
                IntPoint {e.offsetX, e.offsetY}, artwork.width, artwork.height);
            BakedPicture shownCel
                = bake(layer, *tiles, effects, palette, cel->position, IntPoint {e.offsetX, e.offsetY}, room);
            e.buffer = std::move(shownCel.buffer);
            e.offsetX = shownCel.offset.x;
            e.offsetY = shownCel.offset.y;
            // Leaves before the tilemap fields are filled in: with a grid and tileset set, the
            // entry would describe bare cells beside a picture that already holds them with their
            // effects.
            stack.entries.push_back(std::move(e));
            continue;
        } else {
            const EffectRoom room = celEffectRoom(artwork, layer, effects, cel->image, cel->position);
            BakedPicture shownCel
                = bake(layer, cel->image, effects, palette, cel->position, IntPoint {e.offsetX, e.offsetY}, room);
            e.buffer = std::move(shownCel.buffer);
            e.offsetX = shownCel.offset.x;
            e.offsetY = shownCel.offset.y;
        }
        // Reached by tilemaps that were not baked as a tile picture, such as those without
        // effects, hidden ones, references and masks.
        if (layer.isTilemap && layer.tilesetID) {
            e.tilesetID = layer.tilesetID;
            // The stack holds its own copy of the grid, so later edits to the document's cells do
            // not reach a stack already built.
            if (cel->tilemapGrid) e.tilemapGrid = std::make_shared<const std::vector<std::uint32_t>>(*cel->tilemapGrid);
            e.gridWidth = cel->tilemapGridWidth.value_or(0);
            e.gridHeight = cel->tilemapGridHeight.value_or(0);
            e.tileWidth = layer.tileWidth.value_or(0);
            e.tileHeight = layer.tileHeight.value_or(0);
            e.tilemapGridGeneration = cel->tilemapGridGeneration;
            // Layers sharing a tileset store it once. If the artwork has no tileset of that id,
            // the entry keeps its tilesetID while the map has nothing under it, so a lookup can
            // miss.
            if (!stack.tilesets.contains(*layer.tilesetID)) {
                for (const Tileset& t : artwork.tilesets)
                    if (t.id == *layer.tilesetID) {
                        stack.tilesets.emplace(t.id, TilesetTiles {t.tileWidth, t.tileHeight, t.tiles});
                        break;
                    }
            }
        }
        stack.entries.push_back(std::move(e));
    }
    return stack;
}

} // namespace

std::uint64_t layerSignature(const Artwork& artwork, int frameIndex)
{
    SignatureHasher h;
    h.integer(frameIndex);
    h.integer(artwork.width);
    h.integer(artwork.height);
    const Frame* frame = frameInRange(artwork, frameIndex) ? &artwork.frames[std::size_t(frameIndex)] : nullptr;
    bool anyEffects = false;
    // Shown through the groups, as the stack takes it: a layer taken out of
    // a hidden group shows without any flag of the list changing.
    const std::vector<bool> visible = effectiveVisibility(artwork);
    for (std::size_t i = 0; i < artwork.layers.size(); ++i) {
        const ArtworkLayer& layer = artwork.layers[i];
        h.flag(visible[i]);
        h.integer(layer.width);
        h.integer(layer.height);
        h.flag(layer.isReference);
        h.real(layer.opacity);
        h.text(rawValue(layer.blendMode));
        // Mask links and kinds change the picture as much as visibility does.
        h.flag(layer.isMask);
        h.flag(layer.isText);
        if (const TextContent* text = drawnText(layer)) hashText(h, *text);
        h.flag(layer.maskLayerID.has_value());
        if (layer.maskLayerID) h.id(*layer.maskLayerID);
        const auto effects = artwork.effectiveEffects(int(i), frameIndex);
        // The count marks where one layer's effects end: effects A and B on one layer and none on
        // the next feed 2, A, B, 0, while one on each feeds 1, A, 1, B.
        h.integer(std::int64_t(effects.size()));
        for (const LayerEffect& e : effects) h.integer(std::int64_t(std::hash<LayerEffect>()(e)));
        anyEffects = anyEffects || !effects.empty();
        const Trace* cel = frame ? frame->trace(layer.id) : nullptr;
        // Fed untruncated, since effects receive the exact position: a move from 3.2 to 3.7
        // changes the signature although the pixel offset stays 3.
        h.real(cel ? cel->position.x : 0.0);
        h.real(cel ? cel->position.y : 0.0);
        if (cel) {
            // A generation alone names no picture: an undo can bring back
            // another one of the same generation.
            h.integer(std::int64_t(cel->image.bufferId()));
            h.integer(std::int64_t(cel->image.generation()));
        }
        // Cells and tiles lie outside the cel's image, so edits to them are told by generations of
        // their own.
        if (layer.isTilemap && layer.tilesetID && cel) {
            h.integer(std::int64_t(cel->tilemapGridGeneration));
            for (const Tileset& t : artwork.tilesets)
                if (t.id == *layer.tilesetID) {
                    h.integer(std::int64_t(t.contentGeneration));
                    break;
                }
        }
    }
    // Without effects the palette has no say in the stack, so changing its colours leaves the
    // signatures of such frames, and whatever is cached under them, as they were.
    if (anyEffects) {
        if (const auto palette = activeEffectPalette(artwork)) {
            h.integer(std::int64_t(palette->size()));
            for (const PixelColor& c : *palette) h.integer(std::int64_t(c.packed()));
        }
    }
    return h.value();
}

std::uint64_t selectionSignature(const Artwork& artwork)
{
    // With no selection nothing is fed, and the result is the hasher's starting value.
    SignatureHasher h;
    if (const auto& selection = artwork.selection) {
        h.real(selection->bounds.origin.x);
        h.real(selection->bounds.origin.y);
        h.real(selection->bounds.size.width);
        h.real(selection->bounds.size.height);
        h.integer(selection->alphaMap ? std::int64_t(selection->alphaMap->size()) : 0);
    }
    return h.value();
}

EffectRoom celEffectRoom(const Artwork& artwork, const ArtworkLayer& layer, const std::vector<LayerEffect>& effects,
    const PixelBuffer& image, Point position)
{
    // The cel's own image size does not describe what a tilemap shows, so buildStack works out
    // that room from the tile picture instead.
    if (layer.isTilemap) return {};
    return effectRoom(effects, image.width(), image.height(),
        IntPoint {celPixelOffset(position.x), celPixelOffset(position.y)}, artwork.width, artwork.height);
}

// Gives a copy of the colours. No active palette and an index outside the list both give nullopt,
// which differs from a palette with no colours: that one still feeds its size of 0 to the
// signature.
std::optional<std::vector<PixelColor>> activeEffectPalette(const Artwork& artwork)
{
    if (!artwork.activePaletteIndex) return std::nullopt;
    const int i = *artwork.activePaletteIndex;
    if (i < 0 || std::size_t(i) >= artwork.palettes.size()) return std::nullopt;
    return artwork.palettes[std::size_t(i)].colors;
}

} // namespace ferno
