// An older flat container's picture as an artwork of one frame.

#include "formats/DocumentSerializer.h"

namespace ferno {

namespace {

ArtworkLayer layerFrom(const DocumentData::LayerData& old)
{
    ArtworkLayer layer = ArtworkLayer::make(old.name, old.layerWidth, old.layerHeight);
    layer.id = old.id; // kept: cels and history refer to it
    layer.isVisible = old.isVisible;
    layer.opacity = old.opacity;
    return layer;
}

} // namespace

Artwork artworkFromDocumentData(DocumentData data)
{
    Artwork a;
    a.id = Uuid::random();
    a.width = data.width;
    a.height = data.height;
    a.backgroundColor = data.backgroundColor;
    a.colorMode = data.colorMode.value_or(ColorMode::rgba);
    if (data.palette) {
        a.palettes.push_back(std::move(*data.palette));
        a.activePaletteIndex = 0;
    }

    Frame frame;
    frame.duration = 100;
    for (auto& old : data.layers) {
        a.layers.push_back(layerFrom(old));
        Trace cel;
        // The constructor fits the bytes to the size: never read past their end.
        cel.image = PixelBuffer(old.layerWidth, old.layerHeight, std::move(old.pixels));
        if (old.pixelIndicesWide)
            cel.image.setPixelIndicesWide(std::move(old.pixelIndicesWide));
        else if (old.pixelIndices)
            cel.image.setPixelIndices(std::move(old.pixelIndices));
        // The layer carries the opacity; a later layer with the same id replaces the cel.
        frame.traces.insert_or_assign(old.id, std::move(cel));
    }
    a.frames.push_back(std::move(frame));
    a.activeFrameIndex = 0;

    if (a.layers.empty()) {
        const auto& bg = a.backgroundColor;
        if (bg.size() >= 4 && bg[3] != 0) {
            ArtworkLayer layer = ArtworkLayer::make("Background", a.width, a.height);
            layer.isLocked = true;
            layer.isBackground = true;
            Trace cel;
            cel.image = PixelBuffer::filled(a.width, a.height,
                std::uint32_t(bg[0]) | std::uint32_t(bg[1]) << 8 | std::uint32_t(bg[2]) << 16
                    | std::uint32_t(bg[3]) << 24);
            a.frames.front().traces.insert_or_assign(layer.id, std::move(cel));
            a.layers.push_back(std::move(layer));
        } else {
            a.layers.push_back(ArtworkLayer::make("Layer 1", a.width, a.height));
        }
    }
    a.activeLayerIndex = 0;
    a.symmetry = SymmetryState {};
    a.nextLayerNumber = static_cast<std::int64_t>(a.layers.size()) + 1;
    a.nextGroupNumber = 1;
    return a;
}

} // namespace ferno
