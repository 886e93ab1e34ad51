#pragma once

// Onion skins: the neighbouring frames of an animation shown faintly around
// the active one. This file chooses the frames and their opacities, gives
// each frame its look (own colours, a red or cyan wash, or a flat red or cyan
// shape) and makes the pictures the canvas lays into its layer stack, so the
// core compositor draws them among the layers: in front, one picture over
// every layer; behind, per layer a picture of its neighbouring cels right
// under its own cel, so the layers below (a background the frames share)
// never hide what moves.
//
// Frame pictures are cached by what they show (frame, look, and each drawn
// cel's layer, pixel generation, opacity and place). The cache is bounded by
// bytes and drops the least recently used pictures first, so scrubbing a long
// animation never grows it past its budget.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "canvas/CanvasDisplayOptions.h"
#include "model/Artwork.h"
#include "model/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <vector>

namespace ferno {

class CanvasViewModel;
struct LayerStack;

struct OnionSettings {
    int prevFrames = 2;
    int nextFrames = 2;
    double opacityBase = 0.3;
    double opacityStep = 0.5;
    OnionSkinType type = OnionSkinType::tint;
    bool currentLayerOnly = false;
    bool loopLabel = false; // wrap inside the label (cycle) that holds the active frame
    friend bool operator==(const OnionSettings&, const OnionSettings&) = default;
};

OnionSettings onionSettingsFrom(const CanvasViewModel& model);

// Which side of the active frame an onion frame lies on; the tinted looks
// colour earlier frames red and later ones cyan.
enum class OnionSide { previous, next };

// The wash colours, at the alpha the tint look uses (0.55).
DisplayColor onionTintColor(OnionSide side);

struct OnionEntry {
    int frameIdx = 0;
    double opacity = 0; // of the whole frame
    OnionSide side = OnionSide::previous;
    std::optional<DisplayColor> tint; // only for the tint and silhouette looks
    friend bool operator==(const OnionEntry&, const OnionEntry&) = default;
};

// The frames to draw, in drawing order: nearest previous, nearest next,
// second previous, ... Each step i fades by opacityBase x opacityStep^(i-1);
// a step at 0.01 or below adds nothing. With loopLabel, a frame past the
// edge of the label holding the active frame (or of the whole animation when
// none does) wraps once to its other end. Empty for fewer than two frames.
std::vector<OnionEntry> onionEntries(const Artwork& artwork, const OnionSettings& settings);

// Byte-bounded least-recently-used store of frame pictures.
class OnionImageCache {
public:
    // What one frame picture shows; equal keys give equal pictures.
    struct CelKey {
        Uuid layerID;
        std::uint64_t generation = 0;
        // The cel's pixel storage (compared, never read): a cel replaced by
        // another picture of the same generation still misses.
        const void* storage = nullptr;
        double opacity = 1;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const CelKey&, const CelKey&) = default;
    };
    struct Key {
        int frameIndex = 0;
        int width = 0; // canvas size
        int height = 0;
        OnionSkinType type = OnionSkinType::merge;
        std::optional<OnionSide> tintSide;
        std::vector<CelKey> cels;
        friend bool operator==(const Key&, const Key&) = default;
    };

    static constexpr std::size_t defaultByteLimit = std::size_t(256) << 20;

    explicit OnionImageCache(std::size_t byteLimit = defaultByteLimit) : limit_(byteLimit) {}

    // The picture under the key, now the most recently used; null when absent.
    const PixelBuffer* find(const Key& key);
    // Stores the picture, then drops the least recently used ones until the
    // cache fits its budget. A picture larger than the whole budget is not kept.
    void insert(Key key, PixelBuffer picture);
    void clear();

    std::size_t byteCount() const { return bytes_; }
    std::size_t byteLimit() const { return limit_; }
    std::size_t size() const { return entries_.size(); }
    // Memory a picture holds: its flat bytes and its non-empty tiles.
    static std::size_t bytesOf(const PixelBuffer& picture);

private:
    struct Item {
        Key key;
        PixelBuffer picture;
        std::size_t bytes = 0;
    };
    std::list<Item> entries_; // most recently used first
    std::size_t limit_;
    std::size_t bytes_ = 0;
};

// The cache key of one onion frame: the cels it draws, in drawing order.
// Background layers, hidden layers and layers inside a hidden group are left
// out (a group loop ends the walk), and with currentLayerOnly every layer but
// the active one.
OnionImageCache::Key onionFrameKey(const Artwork& artwork, const OnionSettings& settings, const OnionEntry& entry);

// One frame as an onion skin, at the canvas size: its cels laid with normal
// blending at their layer's opacity (blend modes, effects, masks and cel
// opacity are not applied), then given the look.
PixelBuffer onionFramePicture(const Artwork& artwork, const OnionImageCache::Key& key);
// The same over one area of the canvas only, at the area's size.
PixelBuffer onionFramePicture(const Artwork& artwork, const OnionImageCache::Key& key, const PixelRect& area);

// A picture of skins for the canvas's layer stack.
struct OnionSkinPiece {
    // It lies right under that layer's own cel, over the layers below it;
    // without one, over every layer.
    std::optional<Uuid> belowLayer;
    PixelBuffer picture;
    int x = 0; // canvas place of its top-left pixel
    int y = 0;
};

// Lays the pieces into the stack of the artwork's shown frame as onion-skin
// entries: each one before the entries of its layer and of the layers above
// it (where that layer would be when it has no cel there), a piece without
// a layer after every entry. The stack's signature takes `generation`, so a
// frame cached with other skins (or none) is not taken for this one.
void layOnionSkins(
    LayerStack& stack, const Artwork& artwork, const std::vector<OnionSkinPiece>& pieces, std::uint64_t generation);

// Keeps the combined onion picture of a canvas and the frame pictures it is
// made of. `generation` changes whenever the picture does.
class OnionSkinRenderer {
public:
    explicit OnionSkinRenderer(std::size_t byteLimit = OnionImageCache::defaultByteLimit) : cache_(byteLimit) {}

    // The entries laid over each other in order, each faded by its opacity;
    // null when there is nothing to show. Recomposites only what changed.
    // Null too when the picture's memory is not there: the same entries are
    // not tried again until something changes.
    const PixelBuffer* picture(const Artwork& artwork, const OnionSettings& settings);
    // What the canvas lays into its stack: in front, the picture above as
    // one piece over every layer; behind, one piece per layer with skinned
    // cels, bottom layer first, each over the bounds of those cels. Empty
    // when nothing shows, or when the memory is not there (the same skins
    // are then not tried again until something changes). A layer whose
    // skins did not change keeps its picture (its pixels shared).
    const std::vector<OnionSkinPiece>& pieces(
        const Artwork& artwork, const OnionSettings& settings, OnionSkinPosition position);
    // Pictures that found no memory since the renderer was built.
    std::uint64_t memoryFailures() const { return memoryFailures_; }
    std::uint64_t generation() const { return generation_; }
    // Changes whenever the pieces do.
    std::uint64_t piecesGeneration() const { return piecesGeneration_; }
    // Frame pictures made since the renderer was built (cache misses).
    std::uint64_t framesMade() const { return framesMade_; }
    OnionImageCache& cache() { return cache_; }
    // Drops every picture (document-wide changes).
    void clear();

private:
    struct Layered {
        OnionImageCache::Key key;
        double opacity = 0;
        friend bool operator==(const Layered&, const Layered&) = default;
    };
    // The skins of one layer behind: its cel in each frame, in drawing order.
    struct LayerSkins {
        Uuid layerID;
        std::vector<Layered> frames;
        friend bool operator==(const LayerSkins&, const LayerSkins&) = default;
    };
    const std::vector<OnionSkinPiece>& behindPieces(const Artwork& artwork, const OnionSettings& settings);
    void dropPieces();

    OnionImageCache cache_;
    std::vector<OnionSkinPiece> pieces_;
    std::vector<LayerSkins> pieceSkins_; // behind: what each piece shows
    std::optional<std::uint64_t> piecesOfPicture_; // in front: the picture's generation the piece holds
    std::vector<LayerSkins> behindWanted_; // behind: the skins pieces_ was made for
    std::vector<LayerSkins> behindFailed_; // behind: the skins that found no memory
    std::uint64_t piecesGeneration_ = 0;
    std::vector<Layered> shown_;
    std::vector<Layered> failed_; // the entries whose picture found no memory
    std::uint64_t memoryFailures_ = 0;
    std::optional<PixelBuffer> combined_;
    std::uint64_t generation_ = 0;
    std::uint64_t framesMade_ = 0;
};

} // namespace ferno
