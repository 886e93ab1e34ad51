#include "editor/PaletteSync.h"

#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "formats/FernoFileDocument.h"
#include "history/HistoryManager.h"
#include "libraries/PaletteChoice.h"
#include "model/ColorModeConverter.h"
#include "model/PaletteIndexPlanes.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>

namespace ferno {

namespace {

bool isIndexedCel(const PixelBuffer& buffer)
{
    return buffer.hasPixelIndices() || buffer.hasPixelIndicesWide();
}

std::pair<std::uint64_t, std::uint64_t> contentKey(const PixelBuffer& buffer)
{
    return {buffer.bufferId(), buffer.generation()};
}

// Tells colour lists apart without keeping them (FNV-1a over the packed colours).
std::uint64_t fingerprint(const std::vector<PixelColor>& colors)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const PixelColor& c : colors) {
        hash ^= c.packed();
        hash *= 1099511628211ull;
    }
    return hash ^ colors.size();
}

// Contents remembered beyond those the document holds (an undo brings them
// back); past this many the absent ones are forgotten.
constexpr std::size_t rememberedAbsentContents = 4096;

// The cel as it shows `palette`, or none when it shows it already. A stroke
// still being folded in is in its pixels, not yet in its plane: the plane
// is brought into step first, against the colours it was drawn with and by
// the rule files are written with. A plane already renumbered for these
// colours (a reindex) is in step.
std::optional<PixelBuffer> showingPalette(
    const PixelBuffer& cel, const Palette& palette, const Palette& drawnWith, std::span<const Palette> palettes)
{
    if (showsPalette(cel, palette)) return std::nullopt;
    PixelBuffer painted = cel;
    ColorModeConverter::syncStoredIndexPlane(painted, drawnWith, palettes);
    if (showsPalette(painted, palette)) return std::nullopt;
    applyPalette(painted, palette);
    return painted;
}

} // namespace

void repaintIndexedCels(Artwork& artwork, const Palette& palette, const Palette& drawnWith)
{
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::optional<PixelBuffer>> done;
    for (Frame& frame : artwork.frames)
        for (auto& [id, cel] : frame.traces) {
            if (!isIndexedCel(cel.image)) continue;
            const auto key = contentKey(cel.image);
            auto at = done.find(key);
            if (at == done.end()) {
                // In the step, a plane behind its pixels (a cel grown since
                // its plane was made) is brought into step against the
                // colours they were drawn with, and kept so: left behind, it
                // would be read against whichever palette comes next, the
                // file's at a save or the old one at an undo.
                PixelBuffer settled = cel.image;
                const bool synced = ColorModeConverter::syncStoredIndexPlane(settled, drawnWith, artwork.palettes);
                std::optional<PixelBuffer> shown = showingPalette(settled, palette, drawnWith, artwork.palettes);
                if (!shown && synced) shown = std::move(settled);
                at = done.emplace(key, std::move(shown)).first;
            }
            if (at->second) cel.image = *at->second;
        }
}

namespace {

// Gives the document back its palettes and, where held, its cels.
std::function<void()> restoring(DocumentState& document, std::vector<Palette> palettes, std::optional<int> index,
    std::optional<std::vector<Frame>> frames)
{
    return [&document, palettes = std::move(palettes), index, frames = std::move(frames)] {
        FernoFileDocument current = document.artwork();
        current.artwork.palettes = palettes;
        current.artwork.activePaletteIndex = index;
        if (frames) current.artwork.frames = *frames;
        document.clearSilentArtwork(std::move(current));
    };
}

PixelColor greyOf(PixelColor color)
{
    const auto grey = static_cast<std::uint8_t>((int(color.r) + int(color.g) + int(color.b)) / 3);
    return {grey, grey, grey, color.a};
}

} // namespace

struct PaletteSync::RecolorJob {
    Palette palette;
    // The colours the cels were last seen to show: pixels not yet in their
    // plane (a stroke being folded in) were drawn with these.
    Palette drawnWith;
    std::uint64_t shown = 0; // the fingerprint of the palette's colours
    std::vector<std::pair<std::uint64_t, std::uint64_t>> cels;
    std::size_t next = 0;
    bool repainted = false;
};

std::optional<Palette> activeArtworkPalette(const Artwork& artwork)
{
    const auto index = artwork.activePaletteIndex;
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= artwork.palettes.size()) return std::nullopt;
    return artwork.palettes[static_cast<std::size_t>(*index)];
}

void PaletteSync::syncDocumentPalette(bool asShown)
{
    // An artwork newly shown (opened, or another put in its place) shows
    // what it was saved with: its planes are in step by the rule they were
    // written with, and nothing of it is repainted (opening changes nothing).
    const bool newlyShown = std::exchange(shownArtworkID_, document_.shownArtwork().id) != document_.shownArtwork().id;
    // A palette edit's share of the document wrote the cels as they are to
    // show: its step holds them.
    asShown = asShown || writingAsShown_;
    if (newlyShown) verifiedColors_.clear();
    const auto palette = activeArtworkPalette(document_.shownArtwork());
    if (!palette) {
        if (scanArtworkColors) {
            // Until the scan lands the palette shows the colours it has.
            chooseWhenLanded_ = !palettes_.documentPalette();
            scanArtworkColors();
        } else {
            palettes_.setArtworkColorsPalette(PaletteLibrary::uniqueArtworkColors(document_.shownArtwork()));
        }
        // The generated palette's slot, put in front when missing.
        if (const auto& generated = palettes_.documentPalette()) choosePalette(palettes_.manager(), *generated);
        return;
    }

    {
        // Showing the artwork's palette is no choice of the person's: the
        // artwork keeps its own copy (the library's may be older) and no
        // step is recorded, so opening, undoing and redoing stay clean.
        const bool wasFollowing = std::exchange(followingArtwork_, true);
        if (!selectPaletteWithId(palettes_.manager(), palette->id))
            // Writing the palette's file belongs to the palette library's files.
            palettes_.addPalette(*palette);
        else
            libraryTakesArtworkPalette();
        followingArtwork_ = wasFollowing;
        seenLibrary_ = palettes_.activePalette();
    }

    job_.reset();
    const Artwork& art = document_.shownArtwork();
    if (art.colorMode != ColorMode::indexed) return;
    const auto current = activeArtworkPalette(art);
    if (!current) return;
    Palette drawnWith = *current;
    if (current->colors != verifiedColors_) {
        if (!verifiedColors_.empty()) drawnWith.colors = verifiedColors_;
        verifiedColors_ = current->colors;
    }
    // The cels to look at: each content once (linked cels share one), none
    // already seen to show these colours, and none of an artwork newly
    // shown, which shows its colours as they are.
    auto job = std::make_shared<RecolorJob>();
    job->palette = *current;
    job->drawnWith = std::move(drawnWith);
    job->shown = fingerprint(current->colors);
    std::set<std::pair<std::uint64_t, std::uint64_t>> present;
    for (const Frame& frame : art.frames)
        for (const auto& [id, cel] : frame.traces) {
            if (!isIndexedCel(cel.image)) continue;
            const auto key = contentKey(cel.image);
            if (!present.insert(key).second) continue;
            if (newlyShown || asShown) shownWith_[key] = job->shown;
            const auto seen = shownWith_.find(key);
            if (seen == shownWith_.end() || seen->second != job->shown) job->cels.push_back(key);
        }
    if (shownWith_.size() > present.size() + rememberedAbsentContents)
        std::erase_if(shownWith_, [&](const auto& entry) { return !present.contains(entry.first); });
    if (job->cels.empty()) return;
    job_ = job;
    if (!scheduler_) {
        while (job_ == job) recolorStep(job);
        return;
    }
    scheduler_->post([this, weak = std::weak_ptr<RecolorJob>(job)] {
        // Only while this sync is alive and the job still current.
        if (const auto running = weak.lock()) recolorStep(running);
    });
}

void PaletteSync::artworkColorsLanded()
{
    if (!std::exchange(chooseWhenLanded_, false) || activeArtworkPalette(document_.shownArtwork())) return;
    if (const auto& generated = palettes_.documentPalette()) choosePalette(palettes_.manager(), *generated);
}

PaletteSync::PaletteSync(DocumentState& document, ToolManager& tools, PaletteLibrary& palettes)
    : document_(document)
    , tools_(tools)
    , palettes_(palettes)
    // The library as it stands when this sync starts to follow it: an edit
    // made before any choice or setup (a file reopened in a new tab, the
    // library's choice kept) is still one the artwork takes.
    , seenLibrary_(palettes.activePalette())
{
}

PaletteSync::~PaletteSync()
{
    // A posted step finds the job gone: it only runs while this one is current.
    job_.reset();
}

void PaletteSync::recolorStep(const std::shared_ptr<RecolorJob>& job)
{
    if (job_ != job) return; // superseded, or the sync went away
    const Artwork& art = document_.shownArtwork();
    const auto current = activeArtworkPalette(art);
    if (art.colorMode != ColorMode::indexed || !current || current->colors != job->palette.colors) {
        job_.reset();
        return;
    }
    // One cel content a turn: a cel edited or removed meanwhile is not found
    // and is left for the synchronisation its change brings.
    const auto key = job->cels[job->next++];
    const PixelBuffer* found = nullptr;
    for (const Frame& frame : art.frames) {
        for (const auto& [id, cel] : frame.traces)
            if (contentKey(cel.image) == key) {
                found = &cel.image;
                break;
            }
        if (found) break;
    }
    std::optional<PixelBuffer> painted;
    if (found) painted = showingPalette(*found, job->palette, job->drawnWith, art.palettes);
    if (found && !painted) {
        shownWith_[key] = job->shown;
    } else if (painted) {
        FernoFileDocument shown = document_.artwork();
        for (Frame& frame : shown.artwork.frames)
            for (auto& [id, cel] : frame.traces)
                if (contentKey(cel.image) == key) cel.image = *painted;
        shownWith_[contentKey(*painted)] = job->shown;
        job->repainted = true;
        if (job->next >= job->cels.size()) job_.reset();
        document_.clearSilentArtwork(std::move(shown));
    }
    if (job->next >= job->cels.size()) {
        if (job_ == job) job_.reset();
        // What the artwork's colours are now is known once every cel shows them.
        if (job->repainted && repainted) repainted();
        return;
    }
    if (job_ != job) return;
    if (scheduler_)
        scheduler_->post([this, weak = std::weak_ptr<RecolorJob>(job)] {
            if (const auto running = weak.lock()) recolorStep(running);
        });
}

void PaletteSync::colorModeDidChange(ColorMode mode)
{
    switch (mode) {
    case ColorMode::indexed:
        // A repaint here would be a change with no step of its own, the
        // undo's document no longer the one it gives back.
        syncDocumentPalette(document_.historyManager().isMoving());
        return;
    case ColorMode::grayscale:
        tools_.setForegroundColor(greyOf(tools_.foregroundColor()));
        tools_.setBackgroundColor(greyOf(tools_.backgroundColor()));
        return;
    case ColorMode::rgba:
        return;
    }
}

void PaletteSync::foregroundColorDidChange(PixelColor color)
{
    // The text tool's share (recolouring text being edited) comes with the
    // text tool.
    palettes_.highlightedSwatchIndex.set(palettes_.swatchIndex(color));
}

void PaletteSync::paletteChoiceDidChange()
{
    seenLibrary_ = palettes_.activePalette();
    if (followingArtwork_) return;
    const auto chosen = palettes_.activePalette();
    if (!chosen || chosen->id == PaletteLibrary::documentPaletteID) return;
    if (activeArtworkPalette(document_.shownArtwork()) == chosen) return;
    // An undo or redo gives the document back as its step holds it: a
    // choice the library makes on the way (its list and choice put back)
    // is no edit of the document, except an edit's own switch to the copy
    // it made.
    if (document_.historyManager().isMoving() && !palettes_.manager().switchingWithinEdit()) return;
    // The choice is an edit of the document, as a command is: a pending
    // Transform or Move lands first, as its own step.
    if (!palettes_.manager().switchingWithinEdit()) CommandFrame::landPendingEdits(document_, tools_);
    FernoFileDocument shown = document_.artwork();
    const auto before = std::make_pair(shown.artwork.palettes, shown.artwork.activePaletteIndex);
    const auto drawnWith = activeArtworkPalette(shown.artwork);
    setActivePalette(shown.artwork, *chosen);
    // The copy an edit makes of a built-in palette, and that edit's undo and
    // redo: the edit's own step covers the switch.
    if (palettes_.manager().switchingWithinEdit()) {
        // The copy holds the colours the cels show.
        writeAsShown(std::move(shown));
        return;
    }
    const auto after = std::make_pair(shown.artwork.palettes, shown.artwork.activePaletteIndex);
    // In indexed mode the cels are repainted from the chosen palette, here
    // and in this step: its undo gives them back as they were, which their
    // planes alone cannot always tell (a plane made for another of the
    // artwork's palettes), and its redo as this repaint left them, which
    // another repaint at the redo could not promise.
    std::optional<std::vector<Frame>> framesBefore;
    std::optional<std::vector<Frame>> framesAfter;
    if (shown.artwork.colorMode == ColorMode::indexed) {
        framesBefore = shown.artwork.frames;
        repaintIndexedCels(shown.artwork, *chosen, drawnWith.value_or(*chosen));
        framesAfter = shown.artwork.frames;
    }
    document_.clearSilentArtwork(std::move(shown));
    // The artwork's palette is saved with it: the choice is an edit, and
    // one step takes it back. The steps go with the document they write.
    const std::function<void()> undo = restoring(document_, before.first, before.second, std::move(framesBefore));
    HistoryManager& history = document_.historyManager();
    try {
        history.record("Choose Palette", "swatchpalette", HistoryActionCategory::general, std::nullopt, std::nullopt,
            undo, restoring(document_, after.first, after.second, std::move(framesAfter)));
    } catch (...) {
        // A step the history cannot store (memory ran out) takes the choice
        // back out of the document before the failure goes on: no command
        // frame is there to give the document back.
        history.takeBackUnrecorded(undo);
        throw;
    }
}

void PaletteSync::writeAsShown(FernoFileDocument shown)
{
    const bool was = std::exchange(writingAsShown_, true);
    document_.clearSilentArtwork(std::move(shown));
    writingAsShown_ = was;
}

void PaletteSync::writeEditShare(FernoFileDocument shown)
{
    const Artwork was = document_.artwork().artwork;
    palettes_.manager().joinEditStep(restoring(document_, was.palettes, was.activePaletteIndex, was.frames),
        restoring(document_, shown.artwork.palettes, shown.artwork.activePaletteIndex, shown.artwork.frames));
    writeAsShown(std::move(shown));
}

void PaletteSync::paletteColorEdited(int index, PixelColor color)
{
    FernoFileDocument shown = document_.artwork();
    if (shown.artwork.colorMode != ColorMode::indexed) return;
    const auto library = palettes_.activePalette();
    const auto current = activeArtworkPalette(shown.artwork);
    // Held already: an undo gave the cels back with it, or the first swatch
    // told of an edit that recoloured several took them all.
    if (!library || !current || current->id != library->id || current->colors == library->colors) return;
    // Every swatch whose colour the artwork does not hold yet.
    std::vector<std::pair<int, PixelColor>> recoloured;
    if (current->colors.size() == library->colors.size()) {
        for (std::size_t k = 0; k < library->colors.size(); ++k)
            if (current->colors[k] != library->colors[k]) recoloured.emplace_back(int(k), library->colors[k]);
    } else {
        recoloured.emplace_back(index, color);
    }
    ColorModeConverter::syncStoredIndexPlanes(shown.artwork); // against the palette the pixels were drawn with
    for (Frame& frame : shown.artwork.frames)
        for (auto& [id, trace] : frame.traces)
            for (const auto& [k, c] : recoloured) replaceIndexedColor(trace.image, k, c.packed());
    setActivePalette(shown.artwork, *library);
    writeEditShare(std::move(shown));
}

void PaletteSync::libraryPalettesChanged()
{
    const auto library = palettes_.activePalette();
    // Only an edit of the library's copy is followed: a copy that merely
    // differs (an older one of the palette the artwork was saved with) is
    // no reason to overwrite the artwork's.
    const bool edited = seenLibrary_ && library && seenLibrary_->id == library->id && *seenLibrary_ != *library;
    seenLibrary_ = library;
    if (!edited || library->id == PaletteLibrary::documentPaletteID) return;
    const Artwork& art = document_.shownArtwork();
    const auto current = activeArtworkPalette(art);
    if (!current || current->id != library->id || *current == *library) return;
    const bool keepsIndices = library->colors.size() >= current->colors.size()
        && std::equal(current->colors.begin(), current->colors.end(), library->colors.begin());
    if (art.colorMode == ColorMode::indexed && !keepsIndices) return;
    FernoFileDocument shown = document_.artwork();
    setActivePalette(shown.artwork, *library);
    // Every index keeps its colour: indexed cels keep their pixels, as the
    // edit's step holds them.
    if (art.colorMode == ColorMode::indexed)
        writeEditShare(std::move(shown));
    else
        document_.clearSilentArtwork(std::move(shown));
}

void PaletteSync::libraryTakesArtworkPalette()
{
    const auto current = activeArtworkPalette(document_.artwork().artwork);
    if (!current || current->id == PaletteLibrary::documentPaletteID) return;
    std::vector<Palette> list = palettes_.palettes();
    const auto at = std::ranges::find(list, current->id, &Palette::id);
    if (at == list.end() || *at == *current) return;
    *at = *current;
    const bool wasFollowing = std::exchange(followingArtwork_, true);
    palettes_.manager().replacePalettes(std::move(list), palettes_.manager().activePaletteIndex());
    followingArtwork_ = wasFollowing;
    seenLibrary_ = palettes_.activePalette();
}

std::function<void()> PaletteSync::keepingPalettes() const
{
    const Artwork& art = document_.artwork().artwork;
    return restoring(document_, art.palettes, art.activePaletteIndex, std::nullopt);
}

void PaletteSync::indicesRemapped(const std::vector<int>& map)
{
    FernoFileDocument shown = document_.artwork();
    if (shown.artwork.colorMode != ColorMode::indexed) return;
    const auto library = palettes_.activePalette();
    const auto current = activeArtworkPalette(shown.artwork);
    if (!library || !current || current->id != library->id || current->colors == library->colors) return;
    ColorModeConverter::syncStoredIndexPlanes(shown.artwork);
    for (Frame& frame : shown.artwork.frames)
        for (auto& [id, trace] : frame.traces) remapPaletteIndices(trace.image, map);
    setActivePalette(shown.artwork, *library);
    writeEditShare(std::move(shown));
}

} // namespace ferno
