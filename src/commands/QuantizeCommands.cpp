/*
 * Reduces the colours of the active layer's cel, previews that reduction, and derives a palette
 * from the whole canvas. Applying copies the cel, its selection and its ids, quantizes at once or
 * in a document job, and either way puts the pixels back by id and records one step made of whole
 * artworks. The preview shares the quantizing code but thins out a large cel first. Palette
 * generation changes the artwork first and the library second, with a state captured before and
 * after, and its undo and redo restore those states in the same order.
 */
#include "commands/QuantizeCommands.h"

#include "commands/CanvasCommands.h"
#include "commands/ColorModeCommands.h"
#include "commands/DocumentJob.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "editor/PaletteSync.h"
#include "effects/EffectsPipeline.h"
#include "render/FlattenFrame.h"
#include "shell/PaletteLibrary.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace ferno {

std::string quantizeJobTitle(QuantizeDither dither)
{
    return dither == QuantizeDither::none ? "Quantizing…" : "Quantizing (dithered)…";
}

// Gives the exact colours while they fit and falls back to median cut when they do not. With
// maxColors 2 and the pixels red, blue, red, green, the second red is skipped and green is a third
// distinct colour, so the collected list is dropped and a reduced palette is built instead.
std::vector<PixelColor> paletteColorsOfImage(const PixelBuffer& image, int maxColors)
{
    if (maxColors < 1) return {};
    std::vector<PixelColor> colors;
    std::unordered_set<std::uint32_t> seen;
    bool tooMany = false;
    image.forEachOpaquePixel([&](int, int, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t) {
        // Alpha is set to 255 before the lookup, so pixels that differ only in alpha count as one
        // colour.
        const PixelColor c {r, g, b, 255};
        if (seen.insert(c.packed()).second) {
            // Tested only for a new colour, so an image with exactly maxColors colours still fits.
            if (int(colors.size()) == maxColors) {
                tooMany = true;
                return false;
            }
            colors.push_back(c);
        }
        return true;
    });
    if (!tooMany) return colors;
    colors = buildMedianCutPalette(image, maxColors, KernelSelection {});
    // Holds the limit even if the builder returns more.
    if (int(colors.size()) > maxColors) colors.resize(std::size_t(maxColors));
    for (PixelColor& c : colors) c.a = 255;
    return colors;
}

PaletteState PaletteState::of(const EditorSession& session)
{
    const Artwork& artwork = session.document().document().artwork;
    const auto chosen = session.palettes().activePalette();
    // The library's choice is kept by id and not by index, because the list may have changed by
    // the time the state is restored.
    PaletteState state {chosen ? std::optional(chosen->id) : std::nullopt, artwork.palettes, artwork.activePaletteIndex,
        std::nullopt};
    // In an indexed artwork the cels' pictures have to come back together with the palette. In
    // another mode frames stays empty and the restore leaves the cels alone.
    if (artwork.colorMode == ColorMode::indexed) state.frames = artwork.frames;
    return state;
}

// Serves both directions of the generated-palette step: undo passes the earlier state with
// holdsMade false, redo the later one with true. Parts of the artwork outside the state keep their
// present values.
void restorePaletteState(EditorSession& session, const PaletteState& state, const Palette& made, bool holdsMade)
{
    // The document first: the library's choice then finds its palette
    // already in the artwork and records no step of its own (a step
    // recorded while this one runs would cut the history under it).
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    artwork.palettes = state.artworkPalettes;
    artwork.activePaletteIndex = state.artworkPaletteIndex;
    if (state.frames) artwork.frames = *state.frames;
    frame.write(std::move(artwork));
    PaletteLibrary& library = session.palettes();
    // Copied after the write above, which can itself change the library.
    std::vector<Palette> list = library.palettes();
    // Captures list by reference, so the calls made after the insertion or removal below answer
    // with indices into the edited list.
    const auto byId = [&](const std::optional<Uuid>& id) -> std::optional<int> {
        if (!id) return std::nullopt;
        const auto at = std::ranges::find(list, *id, &Palette::id);
        if (at == list.end()) return std::nullopt;
        return int(at - list.begin());
    };
    const auto shown = library.activePalette();
    // Taken before the list is edited; the early return below compares it with holdsMade to tell
    // whether the list changed.
    const bool held = byId(made.id).has_value();
    if (holdsMade && !held) list.push_back(made);
    if (!holdsMade && held) std::erase_if(list, [&](const Palette& p) { return p.id == made.id; });
    // The state's choice, else the one the document's palette gave the
    // library on the way, by id: the list may have moved under it.
    auto choice = byId(state.libraryChoice);
    if (!choice) choice = byId(shown ? std::optional(shown->id) : std::nullopt);
    // The last resort is the first palette; an empty list leaves no choice.
    if (!choice && !list.empty()) choice = 0;
    // With the list unchanged and the choice already active, the library is left untouched.
    if (holdsMade == held && choice == library.activeIndex()) return;
    library.restorePalettes(std::move(list), choice);
}

namespace {

// The quantised picture written into the cel of the layer in the frame
// (both by id); linked cels follow. False when either is gone.
bool putCelImage(Artwork& artwork, const Uuid& frameId, const Uuid& layerId, const PixelBuffer& image)
{
    for (std::size_t f = 0; f < artwork.frames.size(); ++f) {
        if (artwork.frames[f].id != frameId) continue;
        Trace* cel = artwork.frames[f].trace(layerId);
        if (!cel) return false;
        cel->image = image;
        cel->image.advanceGeneration();
        // propagateLinkedCel takes no frame, so the active index points at the written frame
        // during the call and is put back afterwards. Without this, writing a frame that is not
        // active would spread from the wrong cel.
        const int active = artwork.activeFrameIndex;
        artwork.activeFrameIndex = int(f);
        artwork.propagateLinkedCel(layerId);
        artwork.activeFrameIndex = active;
        return true;
    }
    return false;
}

// What the apply writes into a cel at `position`: its pixels within the
// selection reduced.
PixelBuffer quantizedCel(const PixelBuffer& image, const std::optional<Selection>& selection, Point position,
    int maxColors, QuantizeAlgorithm algorithm, QuantizeDither dither,
    const std::function<void(double)>& report = {}, const std::function<bool()>& isCancelled = {})
{
    // The position relates cel pixels to a selection held in canvas coordinates. The area is built
    // from a pointer, so the optional has to outlive the call; null stands for no selection.
    const KernelSelection area(
        selection ? &*selection : nullptr, std::int64_t(position.x), std::int64_t(position.y));
    return quantizePixels(image, maxColors, area, algorithm, dither, report, isCancelled);
}

// Every step-th pixel of the cel each way, and the selection as it falls on
// them, for a cel too large to preview whole.
struct SampledCel {
    PixelBuffer image;
    std::optional<Selection> selection;
};

SampledCel sampleCel(const PixelBuffer& image, const std::optional<Selection>& selection, Point position, int step)
{
    // Rounds up so that a partial last step still gives a sample: width 5 with step 2 gives 3
    // columns, read at 0, 2 and 4. The last one, (w - 1) * step, stays inside the image.
    const int w = (image.width() + step - 1) / step, h = (image.height() + step - 1) / step;
    std::vector<std::uint8_t> pixels(PixelBuffer::byteCount(w, h));
    std::vector<std::uint8_t> alpha;
    if (selection) alpha.resize(std::size_t(w) * std::size_t(h));
    const auto source = image.pixels();
    const std::size_t row = std::size_t(image.width()) * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Byte offset of the source pixel. With width 5 and step 2, sample (1, 1) reads pixel
            // (2, 2) at 2 * 20 + 2 * 4 = 48 and lands at (1 * 3 + 1) * 4 = 16.
            const std::size_t from = std::size_t(y) * std::size_t(step) * row + std::size_t(x) * std::size_t(step) * 4;
            std::copy_n(source.begin() + std::ptrdiff_t(from), 4, pixels.begin() + (std::ptrdiff_t(y) * w + x) * 4);
            // The selection is asked in canvas coordinates: the cel's position plus the offset in
            // the full-size cel.
            if (selection)
                alpha[std::size_t(y) * std::size_t(w) + std::size_t(x)] = selection->alphaAt(
                    std::int64_t(position.x) + std::int64_t(x) * step, std::int64_t(position.y) + std::int64_t(y) * step);
        }
    SampledCel sampled {PixelBuffer(w, h, std::move(pixels)), std::nullopt};
    if (selection) {
        Selection mask;
        // The mask lies at the origin of the sample and not on the canvas, so it has to be used
        // with a zero position.
        mask.bounds = Rect {{0, 0}, {double(w), double(h)}};
        // Whatever the selection's own type, the sample carries it as an alpha map.
        mask.type = SelectionType::freeform;
        mask.alphaMap = std::move(alpha);
        sampled.selection = std::move(mask);
    }
    return sampled;
}

void recordQuantize(EditorSession& session, Artwork before, Artwork after)
{
    CommandFrame frame(session);
    // Written as a copy because after is still needed for redo.
    frame.write(after);
    frame.announce("canvas");
    const auto put = [](Artwork art) {
        // The closure owns a whole artwork and does not give it away when it runs, so undo and
        // redo can repeat.
        return [art = std::move(art)](EditorSession& s) {
            CommandFrame f(s);
            f.write(art);
            f.announce("canvas");
        };
    };
    frame.record(CommandStep {"Quantize", "circle.bottomrighthalf.pattern.checkered"}, put(std::move(before)),
        put(std::move(after)));
}

} // namespace

// True means done when the work runs at once, but merely started when it goes to a job, whose
// result can still be discarded later.
bool quantizeActiveLayer(EditorSession& session, int maxColors, QuantizeAlgorithm algorithm, QuantizeDither dither)
{
    if (isDocumentBusy(session)) return false;
    CommandFrame frame(session);
    const Artwork& artwork = frame.artwork();
    const int i = frame.activeLayerIndex();
    if (i < 0 || std::size_t(i) >= artwork.layers.size()) return false;
    if (artwork.isLayerEffectivelyLocked(i)) {
        frame.warn("Layer is locked.");
        return false;
    }
    const auto image = artwork.activeCelImage(i);
    if (!image || artwork.frames.empty()) return false;
    // Ids, not indices, identify the cel, because the job's completion has to find it again later.
    const Uuid layerId = artwork.layers[std::size_t(i)].id;
    // The empty test above keeps the upper bound at 0 or more, as std::clamp requires.
    const int frameIndex = std::clamp(artwork.activeFrameIndex, 0, int(artwork.frames.size()) - 1);
    const Uuid frameId = artwork.frames[std::size_t(frameIndex)].id;
    const Point position = artwork.activeCelPosition(i);
    // Shared so that copies of the lambda do not copy the selection. The lambda captures by value,
    // since a job may run it after this function has returned.
    auto selection = std::make_shared<const std::optional<Selection>>(artwork.selection);
    const auto quantize = [image = *image, selection, position, maxColors, algorithm, dither](
                              const std::function<void(double)>& report, const std::function<bool()>& isCancelled) {
        return quantizedCel(image, *selection, position, maxColors, algorithm, dither, report, isCancelled);
    };

    // Copied before anything is written: it is the undo state, and the job's completion compares
    // the document with it.
    const Artwork before = artwork;
    const std::int64_t pixels = std::int64_t(image->width()) * image->height();
    // A missing task or scheduler service also leads here, so a large cel is then quantized before
    // the call returns.
    if (pixels <= quantizeAtOnceLimit || !session.services().tasks || !session.services().scheduler) {
        Artwork after = before;
        // Empty functions: no progress and no cancelling on this path.
        putCelImage(after, frameId, layerId, quantize({}, {}));
        recordQuantize(session, before, std::move(after));
        return true;
    }

    // Carries the pixels from the job's work to its completion, which reads them only when the job
    // completed.
    auto result = std::make_shared<PixelBuffer>();
    startDocumentJob(
        session, quantizeJobTitle(dither),
        [result, quantize](const auto& isCancelled, const auto& report) {
            *result = quantize(report, isCancelled);
            return true;
        },
        [result, before, frameId, layerId](EditorSession& s, bool completed) {
            if (!completed) return;
            CommandFrame frame(s);
            // Undo writes back the whole of before, so applying the result to a changed document
            // would let undo wipe out that change.
            if (!sameDocumentContent(frame.artwork(), before)) {
                frame.warn("Quantize was discarded because the document changed.");
                return;
            }
            Artwork after = frame.artwork();
            if (!putCelImage(after, frameId, layerId, *result)) return;
            recordQuantize(s, before, std::move(after));
        });
    return true;
}

std::optional<PixelBuffer> quantizePreview(
    const Artwork& artwork, int layerIndex, int maxColors, QuantizeAlgorithm algorithm, QuantizeDither dither)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return std::nullopt;
    const std::optional<PixelBuffer> image = artwork.activeCelImage(layerIndex);
    if (!image || image->width() < 1 || image->height() < 1) return std::nullopt;
    const Point position = artwork.activeCelPosition(layerIndex);
    const std::int64_t pixels = std::int64_t(image->width()) * image->height();
    PixelBuffer quantized;
    if (pixels <= quantizeAtOnceLimit) {
        quantized = quantizedCel(*image, artwork.selection, position, maxColors, algorithm, dither);
    } else {
        // Finds the smallest step whose share of the pixels, rounded up, is within the limit. For
        // ten times the limit, steps 2 and 3 leave about 2.5 and 1.1 times the limit, and step 4
        // about 0.6.
        int step = 2;
        while ((pixels + std::int64_t(step) * step - 1) / (std::int64_t(step) * step) > quantizeAtOnceLimit) ++step;
        const SampledCel sampled = sampleCel(*image, artwork.selection, position, step);
        // The zero position goes with the sampled mask; the cel's real position was already used
        // while sampling.
        quantized = quantizedCel(sampled.image, sampled.selection, {}, maxColors, algorithm, dither);
    }
    return applyLayerEffects(artwork, layerIndex, artwork.activeFrameIndex, quantized, position);
}

bool generatePaletteFromCanvas(EditorSession& session)
{
    if (isDocumentBusy(session)) return false;
    CommandFrame frame(session);
    // The colours the canvas shows: every visible layer of the active
    // frame as the compositor draws it, not the active layer alone.
    const Artwork& shown = frame.artwork();
    const std::vector<std::uint8_t> flat = flattenFrame(shown.activeFrameIndex, shown);
    if (flat.empty()) return false;
    std::vector<PixelColor> colors
        = paletteColorsOfImage(PixelBuffer(shown.width, shown.height, flat), generatedPaletteColors);
    // Nothing has been written yet, so a canvas that yields no colours leaves document and library
    // as they were.
    if (colors.empty()) return false;

    // Has to precede the write and the library changes below, or undo would bring back the
    // generated palette.
    const PaletteState before = PaletteState::of(session);
    Palette generated("Generated", std::move(colors));
    // Into the artwork first, so that choosing it in the library is no
    // further edit.
    Artwork changed = frame.artwork();
    // Read before the next line replaces it; the repaint needs the palette the cels were drawn
    // with.
    const auto drawnWith = activeArtworkPalette(changed);
    setActiveArtworkPalette(changed, generated);
    // An Indexed artwork's cels show the palette they index: repainted
    // here, in this step, so its undo gives the pictures back with the
    // palette (the window's own repaint would be a change of no step).
    if (changed.colorMode == ColorMode::indexed) repaintIndexedCels(changed, generated, drawnWith.value_or(generated));
    frame.write(std::move(changed));
    // The window's palette sync may have put it in the library already.
    PaletteLibrary& library = session.palettes();
    const auto& list = library.palettes();
    const auto held = std::find_if(list.begin(), list.end(), [&](const Palette& p) { return p.id == generated.id; });
    if (held == list.end()) {
        library.addPalette(generated);
        // The added palette is the last one. The count is read afresh, since adding may invalidate
        // the iterator found above.
        library.selectPalette(library.palettes().size() - 1);
    } else {
        library.selectPalette(std::size_t(held - list.begin()));
    }
    // Taken once the library has chosen the generated palette, so redo restores that choice too.
    const PaletteState after = PaletteState::of(session);
    // Both closures keep the palette itself: undo takes it out of the library by id, and redo can
    // put it back.
    frame.record(CommandStep {"Generate Palette", "paintpalette"},
        [before, generated](EditorSession& s) { restorePaletteState(s, before, generated, false); },
        [after, generated](EditorSession& s) { restorePaletteState(s, after, generated, true); });
    return true;
}

} // namespace ferno
