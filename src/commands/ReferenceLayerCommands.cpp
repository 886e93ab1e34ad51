#include "commands/ReferenceLayerCommands.h"

#include "commands/LayerCommandSupport.h"
#include "commands/LayerRecords.h"
#include "editor/EditorSession.h"
#include "formats/ImageImporter.h"
#include "shell/FilePorts.h"
#include "shell/FileTransfers.h"

#include <algorithm>
#include <exception>
#include <sstream>

namespace ferno {

namespace {

// Inserts the picture as a reference layer above the active layer, the same
// picture in every frame, and records the step.
void insertReference(
    EditorSession& session, ArtworkLayer layer, const PixelBuffer& image, Point position, const CommandStep& step)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const int a = frame.activeLayerIndex();
    const int p = std::clamp(a + 1, 0, int(art.layers.size()));
    LayerRecord record {p, std::move(layer), {}};
    for (const Frame& f : art.frames) {
        // Each frame's cel is its own (its own id); the pixels are shared.
        Trace cel;
        cel.image = image;
        cel.position = position;
        record.cels.emplace_back(f.id, std::move(cel));
    }
    restoreLayers(art, {record});
    frame.write(art);
    frame.setActiveLayerIndex(p);
    const Uuid id = record.layer.id;
    frame.record(
        step,
        [id, a](EditorSession& s) {
            CommandFrame f(s);
            Artwork art = f.artwork();
            if (!removeLayers(art, {id})) return;
            f.write(art);
            f.setActiveLayerIndex(std::min(a, int(art.layers.size()) - 1));
            announceLayers(f);
        },
        [record](EditorSession& s) {
            CommandFrame f(s);
            Artwork art = f.artwork();
            if (!restoreLayers(art, {record})) return;
            f.write(art);
            f.setActiveLayerIndex(indexOfLayer(art, record.layer.id));
            announceLayers(f);
        });
    announceLayers(frame);
}

ArtworkLayer referenceLayer(std::string name, int width, int height, bool locked)
{
    ArtworkLayer layer = ArtworkLayer::make(std::move(name), width, height);
    layer.opacity = 0.5;
    layer.isReference = true;
    layer.isLocked = locked;
    return layer;
}

bool hasReferencePrefix(const std::string& name)
{
    return name.rfind("Ref:", 0) == 0;
}

struct ReferenceFields {
    bool isReference;
    bool isLocked;
    double opacity;
    std::string name;
};

void setReferenceFields(EditorSession& s, const Uuid& id, const ReferenceFields& fields)
{
    CommandFrame f(s);
    Artwork art = f.artwork();
    const int i = indexOfLayer(art, id);
    if (i < 0) return;
    ArtworkLayer& layer = art.layers[std::size_t(i)];
    layer.isReference = fields.isReference;
    layer.isLocked = fields.isLocked;
    layer.opacity = fields.opacity;
    layer.name = fields.name;
    f.write(art);
    announceLayers(f);
}

} // namespace

bool addReferenceLayer(EditorSession& session, FilePanel& panel)
{
    FilePanelRequest request;
    request.title = "Add Reference Layer";
    request.extensions = {"png", "jpg", "jpeg", "gif", "webp", "bmp"};
    request.filterName = "Pictures";
    std::optional<ChosenPicture> chosen;
    try {
        chosen = choosePicture(panel, request);
    } catch (const std::exception&) {
        return false;
    }
    if (!chosen) return false;
    RgbaImage& image = chosen->image;

    const Artwork& art = CommandFrame(session).artwork();
    const int x = image.width <= art.width ? (art.width - image.width) / 2 : 0;
    const int y = image.height <= art.height ? (art.height - image.height) / 2 : 0;
    const PixelBuffer picture(image.width, image.height, std::span<const std::uint8_t>(image.pixels));
    insertReference(session, referenceLayer(chosen->file.stem().string(), image.width, image.height, false), picture,
        Point {double(x), double(y)}, {"Add Reference Layer", "photo"});
    return true;
}

bool importReference(
    EditorSession& session, const std::vector<std::uint8_t>& pixels, int width, int height, const std::string& name)
{
    CommandFrame frame(session);
    if (width < 1 || height < 1 || width > maxReferenceSide || height > maxReferenceSide) {
        frame.warn("A reference image can be at most 4096 × 4096 px.");
        return false;
    }
    if (pixels.size() != std::size_t(width) * std::size_t(height) * 4) {
        frame.warn("The reference image's pixels don't match its size.");
        return false;
    }
    const PixelBuffer picture(width, height, std::span<const std::uint8_t>(pixels));
    insertReference(session, referenceLayer("Ref: " + name, width, height, true), picture, Point {0, 0},
        {"Import Reference", "photo"});
    return true;
}

bool convertToReference(EditorSession& session)
{
    CommandFrame frame(session);
    const int i = frame.activeLayerIndex();
    Artwork art = frame.artwork();
    if (i < 0 || std::size_t(i) >= art.layers.size()) return false;
    ArtworkLayer& layer = art.layers[std::size_t(i)];
    const ReferenceFields before {layer.isReference, layer.isLocked, layer.opacity, layer.name};
    const ReferenceFields after {true, true, 0.5, hasReferencePrefix(layer.name) ? layer.name : "Ref: " + layer.name};
    layer.isReference = after.isReference;
    layer.isLocked = after.isLocked;
    layer.opacity = after.opacity;
    layer.name = after.name;
    const Uuid id = layer.id;
    frame.write(art);
    frame.record(
        {"Convert to Reference", "photo"}, [id, before](EditorSession& s) { setReferenceFields(s, id, before); },
        [id, after](EditorSession& s) { setReferenceFields(s, id, after); });
    announceLayers(frame);
    return true;
}

} // namespace ferno
