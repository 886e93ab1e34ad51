// The starting document, and the settings of the editor around it.

#include "sequence/DriverEditor.h"

namespace ferno::editsequence::detail {

std::optional<std::uint64_t> lowerFileBound(const Header& h)
{
    if (!(h.flags & 1) || !(h.b & 0x80)) return std::nullopt;
    const Artwork start = startArtwork(h);
    std::uint64_t bytes = std::uint64_t(4) << 10;
    for (; bytes < (std::uint64_t(1) << 32); bytes *= 2) {
        const fileLimits::LoweredPixelMemoryBudget trying(bytes);
        if (!artworkFileFormat::fileBoundBreak(start)) break;
    }
    return bytes + bytes / 2;
}

Artwork startArtwork(const Header& h)
{
    Artwork art = Artwork::make(h.width, h.height);
    for (int l = 1; l < h.layers; ++l) art.addLayer();
    for (int f = 1; f < h.frames; ++f) art.insertFrame(f, 100);
    for (int l = 0; l < h.layers; ++l)
        for (int f = 0; f < h.frames; ++f) {
            Trace cel;
            cel.image = PixelBuffer(h.width, h.height);
            // Cels of the flagged layers sit off the canvas's corner.
            if (l > 0 && (h.flags & (1 << l))) cel.position = {double(h.a % 5) - 2, double(h.b % 5) - 2};
            const int side = 2 + (l + f) % 4;
            const int c = h.c & 0x3f;
            const int x0 = (c + 3 * l + 5 * f) % h.width;
            const int y0 = (c / 2 + 2 * l + 3 * f) % h.height;
            for (int y = y0; y < y0 + side; ++y)
                for (int x = x0; x < x0 + side; ++x)
                    cel.image.writePixel(
                        x - int(cel.position.x), y - int(cel.position.y), colours[(3 * l + f) % colours.size()]);
            art.frames[f].traces[art.layers[l].id] = cel;
        }
    // The lowest layer's first two frames linked.
    if ((h.flags & 0x80) && h.frames > 1) art.linkCels(art.layers[0].id, {0, 1});
    if (startsWithTilemap(h)) {
        // Tiles of 3 x 5 pixels: few canvases are whole tiles of them; its
        // cells empty, for the strokes to draw tiles in.
        const int active = art.activeFrameIndex;
        art.activeFrameIndex = 0;
        art.addTilemapLayer("Map", 3, 5);
        // One start in four has a second tilemap layer on a tileset of its
        // own, so a tile picked from one may be stamped on the other.
        if (startsWithTwoTilemaps(h)) art.addTilemapLayer("Grid", 4, 4);
        art.activeFrameIndex = active;
    }
    if (startsWithText(h)) {
        ArtworkLayer layer = ArtworkLayer::make("Words", h.width, h.height);
        layer.isText = true;
        TextContent text;
        text.runs = {{PixelFont::builtinRef(), colours[1]}};
        for (const char c : std::string("HI")) text.content.push_back({std::string(1, c), 0});
        text.boxMode = BoxMode::point({1, 1});
        layer.text = text;
        art.layers.push_back(std::move(layer));
    }
    art.activeFrameIndex = h.a % h.frames;
    art.activeLayerIndex = h.b % h.layers;
    return art;
}

std::shared_ptr<AppSettings> makeSettings()
{
    auto settings = std::make_shared<AppSettings>(std::make_shared<InMemoryDefaultsStore>());
    // Room for every step of a sequence and its saved history.
    settings->setMaxHistoryActions(500);
    settings->setPersistSessionHistory(true);
    return settings;
}

} // namespace ferno::editsequence::detail
