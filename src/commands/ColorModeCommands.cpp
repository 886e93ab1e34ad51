#include "commands/ColorModeCommands.h"

#include "commands/CanvasCommands.h"
#include "commands/DocumentJob.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "editor/PaletteSync.h"
#include "history/HistoryManager.h"
#include "model/ColorModeConverter.h"

#include <memory>

namespace ferno {

std::optional<int> ditherMatrixSize(DitherOption dither)
{
    switch (dither) {
    case DitherOption::none: return std::nullopt;
    case DitherOption::bayer2: return 2;
    case DitherOption::bayer4: return 4;
    case DitherOption::bayer8: return 8;
    }
    return std::nullopt;
}

std::string_view displayName(DitherOption dither)
{
    switch (dither) {
    case DitherOption::none: return "None";
    case DitherOption::bayer2: return "Bayer 2×2";
    case DitherOption::bayer4: return "Bayer 4×4";
    case DitherOption::bayer8: return "Bayer 8×8";
    }
    return "None";
}

std::string colorModeJobTitle(ColorMode target, DitherOption dither)
{
    switch (target) {
    case ColorMode::rgba: return "Converting to RGBA…";
    case ColorMode::grayscale: return "Converting to Grayscale…";
    case ColorMode::indexed:
        return dither == DitherOption::none ? "Converting to Indexed…" : "Converting to Indexed (dithered)…";
    }
    return "Converting…";
}

std::string colorModeStepName(ColorMode target) { return "Color Mode: " + std::string(rawValue(target)); }

void setActiveArtworkPalette(Artwork& artwork, std::optional<Palette> palette)
{
    if (!palette) {
        artwork.activePaletteIndex.reset();
        return;
    }
    const auto index = artwork.activePaletteIndex;
    if (index && *index >= 0 && std::size_t(*index) < artwork.palettes.size()) {
        artwork.palettes[std::size_t(*index)] = std::move(*palette);
    } else {
        artwork.palettes.push_back(std::move(*palette));
        artwork.activePaletteIndex = int(artwork.palettes.size()) - 1;
    }
}

bool convertArtworkPixels(Artwork& artwork, ColorMode target, ColorMode previous, DitherOption dither,
    const std::function<bool()>& isCancelled, const std::function<void(double)>& report)
{
    switch (target) {
    case ColorMode::indexed: {
        const auto palette = activeArtworkPalette(artwork);
        if (!palette) return true;
        if (const auto matrix = ditherMatrixSize(dither)) {
            if (!ColorModeConverter::convertToIndexedDithered(artwork, *palette, *matrix, isCancelled, report))
                return false;
            // The dither keeps each pixel's own alpha; an indexed document
            // shows its swatches whole and repaints to them at its next
            // palette change, a change no step would hold. The step holds
            // them already, so its redo gives what the document showed.
            ColorModeConverter::recolorIndexedCels(artwork, *palette);
            return true;
        }
        return ColorModeConverter::convertToIndexed(artwork, *palette, isCancelled, report);
    }
    case ColorMode::grayscale: return ColorModeConverter::convertToGrayscale(artwork, isCancelled, report);
    case ColorMode::rgba:
        if (previous == ColorMode::indexed) ColorModeConverter::convertToRGBA(artwork);
        if (report) report(1.0);
        return true;
    }
    return true;
}

namespace {

void recordConversion(EditorSession& session, ColorMode target, Artwork before, Artwork after, bool recordStep)
{
    CommandFrame frame(session);
    frame.write(after);
    // The canvas redraws on the notice.
    frame.announce("canvas");
    if (!recordStep) return;
    const auto put = [](Artwork art) {
        return [art = std::move(art)](EditorSession& s) {
            CommandFrame f(s);
            f.write(art);
            f.announce("canvas");
        };
    };
    frame.record(CommandStep {colorModeStepName(target), "paintpalette", HistoryActionCategory::colorMode},
        put(std::move(before)), put(std::move(after)));
}

} // namespace

bool convertColorMode(EditorSession& session, ColorMode target, std::optional<Palette> palette, DitherOption dither)
{
    if (isDocumentBusy(session)) return false;
    CommandFrame frame(session);
    // Refused now, not when the pictures land: their write would grey the
    // tool colours, with steps, and let the Transform go.
    if (frame.landingRefused()) return false;
    const Artwork before = frame.artwork();
    const ColorMode previousMode = before.colorMode;
    if (target == previousMode) return false;
    const std::optional<Palette> previousPalette = activeArtworkPalette(before);

    Artwork start = before;
    const bool givesPalette = target == ColorMode::indexed && (palette || !previousPalette);
    if (givesPalette)
        setActiveArtworkPalette(start, palette ? std::move(palette) : Palette::builtInPalettes().front());
    const bool recordStep = session.history().isRecordingEnabled(HistoryActionCategory::colorMode);
    const bool convertsPixels = target != ColorMode::rgba || previousMode == ColorMode::indexed;

    if (!convertsPixels || !session.services().tasks || !session.services().scheduler) {
        // Written once the pictures are made: a conversion that finds no
        // memory leaves the document as it was, its palette too.
        Artwork after = start;
        convertArtworkPixels(after, target, previousMode, dither);
        after.colorMode = target;
        recordConversion(session, target, before, std::move(after), recordStep);
        return true;
    }

    // The job converts its own copy; `start` is what the document holds
    // until it lands.
    auto work = std::make_shared<Artwork>(start);
    if (givesPalette) frame.write(start);
    startDocumentJob(
        session, colorModeJobTitle(target, dither),
        [work, target, previousMode, dither](const auto& isCancelled, const auto& report) {
            return convertArtworkPixels(*work, target, previousMode, dither, isCancelled, report);
        },
        [work, start, before, target, recordStep](EditorSession& s, bool completed) {
            CommandFrame frame(s);
            const bool untouched = sameDocumentContent(frame.artwork(), start);
            if (!untouched) {
                // Edits made meanwhile win over the result.
                if (completed) frame.warn("The color mode conversion was discarded because the document changed.");
                return;
            }
            if (!completed) {
                // The palettes as they were: one the conversion added goes
                // again, not only its place as the active one.
                const Artwork& now = frame.artwork();
                if (now.palettes == before.palettes && now.activePaletteIndex == before.activePaletteIndex) return;
                Artwork restored = now;
                restored.palettes = before.palettes;
                restored.activePaletteIndex = before.activePaletteIndex;
                frame.write(std::move(restored));
                return;
            }
            Artwork after = std::move(*work);
            after.colorMode = target;
            // Working state the conversion does not own stays as it is now.
            after.selection = frame.artwork().selection;
            recordConversion(s, target, before, std::move(after), recordStep);
        });
    return true;
}

} // namespace ferno
