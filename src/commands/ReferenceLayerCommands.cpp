/*
 * Adds pictures as reference layers, turns existing layers into reference layers and back, and
 * replaces the picture a layer shows. Each command edits a copy of the artwork taken from a
 * CommandFrame, writes the copy back and records an undo and a redo closure. The closures name the
 * layer by its id and look it up again when they run, since its index may have changed by then.
 * Both ways of adding a picture end in insertReference, and both conversions to a reference in
 * convertLayerToReference; the steps that change a layer in place run through onLayer.
 */
#include "commands/ReferenceLayerCommands.h"

#include "editor/FileBound.h"

#include "commands/EffectSteps.h"
#include "commands/LayerCommandSupport.h"
#include "commands/LayerRecords.h"
#include "editor/EditorSession.h"
#include "formats/PictureFiles.h"
#include "formats/ImageImporter.h"
#include "model/NewLayerGroup.h"
#include "shell/FilePorts.h"
#include "shell/FileTransfers.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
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
    // With three layers and index 2 active this gives 3, the end of the list; an active index of
    // -1 gives 0.
    const int p = std::clamp(a + 1, 0, int(art.layers.size()));
    // Asked while the new layer is not yet in the list, so p still means the gap it will go into.
    layer.parentGroupId = groupForLayerAt(art, p);
    LayerRecord record {p, std::move(layer), {}};
    for (const Frame& f : art.frames) {
        // Each frame's cel is its own (its own id); the pixels are shared.
        Trace cel;
        cel.image = image;
        cel.position = position;
        record.cels.emplace_back(f.id, std::move(cel));
    }
    // The first insertion uses the same call and record as the redo below, so both build the layer
    // and its cels alike.
    restoreLayers(art, {record});
    // Tested on the copy before the write: a refusal leaves the session's artwork as it was and
    // records no step.
    if (!admitsInFile(frame, art)) return;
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
            // The old active index can lie past the end if layers have gone since: with a = 2 and
            // two layers left, the last one, 1, is chosen.
            f.setActiveLayerIndex(std::min(a, int(art.layers.size()) - 1));
            announceLayers(f);
        },
        [record](EditorSession& s) {
            CommandFrame f(s);
            Artwork art = f.artwork();
            if (!restoreLayers(art, {record})) return;
            f.write(art);
            // Looked up by id instead of reusing p, so the right layer becomes active wherever it
            // was put back.
            f.setActiveLayerIndex(indexOfLayer(art, record.layer.id));
            announceLayers(f);
        });
    announceLayers(frame);
}

// The size is the picture's own, not the canvas's. Pictures picked from a file come in unlocked,
// imported ones locked.
ArtworkLayer referenceLayer(std::string name, int width, int height, bool locked)
{
    ArtworkLayer layer = ArtworkLayer::make(std::move(name), width, height);
    layer.opacity = 0.5;
    layer.isReference = true;
    layer.isLocked = locked;
    return layer;
}

// Only the very start of the name counts and no space is needed: "Ref:sky" has the prefix, "My
// Ref: sky" and "ref: sky" do not.
bool hasReferencePrefix(const std::string& name)
{
    return name.rfind("Ref:", 0) == 0;
}

// The four fields a conversion may overwrite, held as one value so that undo can assign the old
// set and redo the new one.
struct ReferenceFields {
    bool isReference;
    bool isLocked;
    double opacity;
    std::string name;
};

// Runs the edit on the layer with the id; writes and announces when it is there.
void onLayer(EditorSession& s, const Uuid& id, const std::function<void(Artwork&, ArtworkLayer&)>& edit)
{
    CommandFrame f(s);
    Artwork art = f.artwork();
    const int i = indexOfLayer(art, id);
    // The layer is gone: nothing is written or announced.
    if (i < 0) return;
    // The layer passed along is a reference into the artwork's own list, so an edit must not add
    // or remove layers while it still uses it.
    edit(art, art.layers[std::size_t(i)]);
    f.write(std::move(art));
    announceLayers(f);
}

// True without an image or when every alpha byte (offsets 3, 7, 11 and so on) is 0. Colour bytes
// under a zero alpha do not count as content.
bool showsNothing(const std::optional<PixelBuffer>& image)
{
    if (!image) return true;
    const std::span<const std::uint8_t> bytes = image->pixels();
    for (std::size_t a = 3; a < bytes.size(); a += 4)
        if (bytes[a] != 0) return false;
    return true;
}

} // namespace

// The halving is done in whole numbers, so the picture lands on whole pixels: a width of 33 on a
// canvas of 100 gives 67 / 2 = 33, and a width of 140 gives -20, raised to 0.
Point referencePosition(int canvasWidth, int canvasHeight, int width, int height)
{
    return {double(std::max(0, (canvasWidth - width) / 2)), double(std::max(0, (canvasHeight - height) / 2))};
}

bool addReferenceLayer(EditorSession& session, FilePanel& panel)
{
    FilePanelRequest request;
    request.title = "Add Reference Layer";
    request.extensions = pictureFileExtensions();
    request.filterName = pictureFilterName;
    std::optional<ChosenPicture> chosen;
    try {
        chosen = choosePicture(panel, request);
    } catch (const std::exception&) {
        return false;
    }
    if (!chosen) return false;
    RgbaImage& image = chosen->image;

    const Artwork& art = CommandFrame(session).artwork();
    const PixelBuffer picture(image.width, image.height, std::span<const std::uint8_t>(image.pixels));
    // The layer is named after the file without its last extension: "sky.v2.png" gives "sky.v2".
    insertReference(session, referenceLayer(chosen->file.stem().string(), image.width, image.height, false), picture,
        referencePosition(art.width, art.height, image.width, image.height), {"Add Reference Layer", "photo"});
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
    // Relies on the side check above: a negative side would turn into a huge unsigned number here,
    // while two sides of 4096 give 67,108,864 bytes at most.
    if (pixels.size() != std::size_t(width) * std::size_t(height) * 4) {
        frame.warn("The reference image's pixels don't match its size.");
        return false;
    }
    const PixelBuffer picture(width, height, std::span<const std::uint8_t>(pixels));
    insertReference(session, referenceLayer("Ref: " + name, width, height, true), picture, Point {0, 0},
        {"Import Reference", "photo"});
    return true;
}

namespace {

// The one conversion behind the Layer menu's "Convert to Reference" (the
// active layer, also locked, at half opacity and named "Ref: …") and the
// layers panel's "Convert to Reference Layer" (the flag only). Either way
// the layer loses its effects, as reference layers take none; undo gives
// back the fields and the effects.
ReferenceConversion convertLayerToReference(EditorSession& session, int i, bool lockDimAndName)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (i < 0 || std::size_t(i) >= art.layers.size()) return {};
    // Taken before the removal, as undo can only give back what was kept here.
    const KeptEffects kept = keepEffects(art, i);
    const bool removed = kept.holdsAny();
    if (removed) art.removeAllEffects(i);
    ArtworkLayer& layer = art.layers[std::size_t(i)];
    // Copied before assign changes the layer; `after` starts from the same values, so the panel's
    // conversion keeps lock, opacity and name.
    const ReferenceFields before {layer.isReference, layer.isLocked, layer.opacity, layer.name};
    ReferenceFields after = before;
    after.isReference = true;
    if (lockDimAndName) {
        after.isLocked = true;
        after.opacity = 0.5;
        if (!hasReferencePrefix(layer.name)) after.name = "Ref: " + layer.name;
    }
    // Captures nothing, so both closures can carry a copy; the edit, its undo and its redo then
    // set the same fields.
    const auto assign = [](ArtworkLayer& l, const ReferenceFields& fields) {
        l.isReference = fields.isReference;
        l.isLocked = fields.isLocked;
        l.opacity = fields.opacity;
        l.name = fields.name;
    };
    assign(layer, after);
    const Uuid id = layer.id;
    // The id and this answer are read before the next statement moves the artwork away.
    const bool needsPicture = showsNothing(art.activeCelImage(i));
    frame.write(std::move(art));
    frame.record(lockDimAndName ? CommandStep {"Convert to Reference", "photo"}
                                : CommandStep {"Convert to Reference Layer", "photo", HistoryActionCategory::layerOperation},
        [id, removed, kept, before, assign](EditorSession& s) {
            onLayer(s, id, [&](Artwork& a, ArtworkLayer& l) {
                assign(l, before);
                // The index is found anew, since the layer may sit elsewhere in the list than when
                // the effects were kept.
                if (removed) putBackEffects(a, indexOfLayer(a, id), kept);
            });
        },
        [id, removed, after, assign](EditorSession& s) {
            onLayer(s, id, [&](Artwork& a, ArtworkLayer& l) {
                assign(l, after);
                if (removed) a.removeAllEffects(indexOfLayer(a, id));
            });
        });
    announceLayers(frame);
    return {true, removed, needsPicture};
}

} // namespace

bool convertToReference(EditorSession& session)
{
    return convertLayerToReference(session, CommandFrame(session).activeLayerIndex(), true).converted;
}

ReferenceConversion convertToReferenceLayer(EditorSession& session, int i)
{
    return convertLayerToReference(session, i, false);
}

bool convertToNormalLayer(EditorSession& session, int i)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (i < 0 || std::size_t(i) >= art.layers.size()) return false;
    art.layers[std::size_t(i)].isReference = false;
    const Uuid id = art.layers[std::size_t(i)].id;
    frame.write(std::move(art));
    // Builds either closure from the flag value it should set: true for the undo, false for the
    // redo.
    const auto mark = [id](bool reference) {
        return [id, reference](EditorSession& s) {
            onLayer(s, id, [&](Artwork&, ArtworkLayer& layer) { layer.isReference = reference; });
        };
    };
    frame.record({"Convert to Normal Layer", "square.stack.3d.up", HistoryActionCategory::layerOperation}, mark(true),
        mark(false));
    announceLayers(frame);
    return true;
}

ReferencePictureResult setReferenceImage(EditorSession& session, FilePanel& panel, int i)
{
    if (i < 0 || std::size_t(i) >= CommandFrame(session).artwork().layers.size()) return {};
    const Uuid id = CommandFrame(session).artwork().layers[std::size_t(i)].id;
    FilePanelRequest request;
    request.title = "Set Reference Image";
    request.message = "Choose an image to use as this reference layer's content.";
    request.extensions = pictureFileExtensions();
    request.filterName = pictureFilterName;
    std::optional<std::filesystem::path> file;
    try {
        file = panel.run(request);
    } catch (const std::exception&) {
        return {};
    }
    if (!file) return {};
    RgbaImage image;
    try {
        image = readPictureFile(*file);
    } catch (const std::exception&) {
        return {false, "Could not read image from " + file->filename().string()};
    }

    // The panel ran modally: the layer is looked up again by its id.
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const int at = indexOfLayer(art, id);
    if (at < 0) return {};
    ArtworkLayer& layer = art.layers[std::size_t(at)];
    const std::pair<int, int> sizeBefore {layer.width, layer.height};
    // One entry for each frame, with an empty optional where the layer had no cel, so undo can
    // tell "put this cel back" from "there was none".
    std::vector<std::pair<Uuid, std::optional<Trace>>> celsBefore;
    for (const Frame& f : art.frames) {
        const Trace* cel = f.trace(id);
        celsBefore.emplace_back(f.id, cel ? std::optional<Trace>(*cel) : std::nullopt);
    }
    Trace cel;
    cel.image = PixelBuffer(image.width, image.height, std::span<const std::uint8_t>(image.pixels));
    cel.position = referencePosition(art.width, art.height, image.width, image.height);
    const std::pair<int, int> sizeAfter {image.width, image.height};

    // One cel, the same value in every frame.
    const auto put = [id, cel, sizeAfter](Artwork& a, ArtworkLayer& l) {
        // The size is set together with the cels, so the layer's area always fits the picture it
        // shows. The first edit and the redo both run this.
        l.width = sizeAfter.first;
        l.height = sizeAfter.second;
        for (Frame& f : a.frames) f.traces.insert_or_assign(id, cel);
    };
    put(art, layer);
    // A refusal drops the edited copy, before anything is written, announced or recorded.
    if (!admitsInFile(frame, art)) return {};
    frame.write(std::move(art));
    announceLayers(frame);
    frame.record(
        {"Set Reference Image", "photo", HistoryActionCategory::layerOperation},
        [id, sizeBefore, celsBefore](EditorSession& s) {
            onLayer(s, id, [&](Artwork& a, ArtworkLayer& l) {
                l.width = sizeBefore.first;
                l.height = sizeBefore.second;
                for (const auto& [frameId, kept] : celsBefore)
                    for (Frame& f : a.frames) {
                        // Frames are matched by id, not position: reordered frames get their own
                        // cel back, and a kept frame that no longer exists is passed over.
                        if (f.id != frameId) continue;
                        if (kept)
                            f.traces.insert_or_assign(id, *kept);
                        else
                            f.traces.erase(id);
                    }
            });
        },
        [id, put](EditorSession& s) { onLayer(s, id, put); });
    return {true, {}};
}

} // namespace ferno
