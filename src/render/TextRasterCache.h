#pragma once

// The pictures of text layers as the compositor draws them, kept per layer
// and made again only when the text (its cached snapshot aside), the canvas
// size or the font library's version changes. Thread-safe: exports and
// previews build stacks away from the main thread.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "model/LayerEffect.h"
#include "model/PixelBuffer.h"
#include "model/TextContent.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ferno {

struct ArtworkLayer;
class FontManager;

struct TextLayerPicture {
    PixelBuffer buffer; // straight-alpha RGBA, held to what the canvas can show
    IntPoint origin; // canvas position of the buffer's top-left pixel
};

class TextRasterCache {
public:
    // The cache of the shared font library.
    static TextRasterCache& shared();

    explicit TextRasterCache(const FontManager& fonts);
    TextRasterCache(const TextRasterCache&) = delete;
    TextRasterCache& operator=(const TextRasterCache&) = delete;

    // With a padding, the picture has that many transparent pixels more on
    // every side (room for the layer's effects) and its origin moves up and
    // left by as much. The unpadded and the last padded picture are both
    // kept, so asking for either again lays nothing out.
    TextLayerPicture picture(
        const Uuid& layerId, const TextContent& text, int canvasWidth, int canvasHeight, int padding = 0);
    // Drops the layer's picture (a layer deleted or changed in place).
    void invalidate(const Uuid& layerId);
    void clear();
    std::size_t size() const;
    // Pictures drawn so far (for tests of the caching itself).
    std::uint64_t renderCount() const;

private:
    struct Entry {
        TextContent text; // without its snapshot
        int canvasWidth = 0;
        int canvasHeight = 0;
        int fontsVersion = 0;
        TextLayerPicture picture;
        int padding = 0; // of `padded`; 0: none made yet
        TextLayerPicture padded;
    };

    const FontManager& fonts_;
    mutable std::mutex mutex_;
    std::unordered_map<Uuid, Entry> entries_;
    std::uint64_t renders_ = 0;
};

// The margin a text picture needs around it for these effects to draw
// whole: their reach (effectReach), mirrors left out as the text draws
// none; held to maxTextEffectPadding.
inline constexpr int maxTextEffectPadding = 256;
int textEffectPadding(const std::vector<LayerEffect>& effects);

// The text a text layer draws, or null for any other layer.
const TextContent* drawnText(const ArtworkLayer& layer);

// Text equality that ignores the saved snapshot picture.
bool sameDrawnText(const TextContent& a, const TextContent& b);

} // namespace ferno
