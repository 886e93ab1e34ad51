#pragma once

// Keeps the artwork's active palette and the window's palette library in
// step, and the tool colours in step with the artwork's colour mode.
//
// The operations trigger one another without looping: choosing a palette
// writes it into the artwork only when the artwork does not hold it already,
// and the synchronisation that follows finds it selected. Documents are read
// as shown (a pending live edit included) and written back whole.

#include "base/Uuid.h"
#include "model/ColorMode.h"
#include "model/Palette.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ferno {

struct Artwork;
struct FernoFileDocument;
class DocumentState;
class PaletteLibrary;
class Scheduler;
class ToolManager;

// The palette at activePaletteIndex when that index lies inside the list.
std::optional<Palette> activeArtworkPalette(const Artwork& artwork);

// Every indexed cel content once (linked cels keep sharing theirs), as it
// shows `palette`; pixels not yet in their plane were drawn with `drawnWith`.
void repaintIndexedCels(Artwork& artwork, const Palette& palette, const Palette& drawnWith);

class PaletteSync {
public:
    PaletteSync(DocumentState& document, ToolManager& tools, PaletteLibrary& palettes);

    ~PaletteSync();

    // Without an artwork palette: refreshes the "Artwork Colors" palette and
    // selects it, putting it at the front of the library the first time.
    // With one: selects it in the library (adding it when missing) and, in
    // indexed mode, repaints the indexed cels from it when its colours are
    // not the ones the cels were last seen to show. An artwork seen for the
    // first time is repainted not at all: it shows what it was saved with.
    // Cels known to show the palette already are not looked at again. With
    // a scheduler the cels are checked one a turn of the main loop, so a
    // large document never holds the window; a cel that changed meanwhile
    // is left to the next synchronisation. `asShown` takes every cel to
    // show its colours as they are, as for an artwork seen the first time.
    void syncDocumentPalette(bool asShown = false);
    // Told once a repaint has reached every cel it changed, so what reads
    // the artwork's colours can read them again.
    std::function<void()> repainted;
    // Gathers the artwork's colours in the background for the "Artwork
    // Colors" palette, which shows the colours it has until they land
    // (none: they are gathered here, at once).
    std::function<void()> scanArtworkColors;
    // Told when such colours landed: the "Artwork Colors" palette that did
    // not exist yet when the artwork was shown (it had no colours) is
    // selected now, unless the artwork has taken a palette of its own.
    void artworkColorsLanded();
    void setScheduler(Scheduler* scheduler) { scheduler_ = scheduler; }
    // Whether cels are still waiting to be checked.
    bool isRecoloring() const { return job_ != nullptr; }
    // Indexed: the synchronisation above; entered by an undo or a redo, the
    // cels are what they were at that step and none is repainted. Grayscale: both tool colours become
    // their grey, (r + g + b) / 3 with the remainder dropped, alpha kept.
    void colorModeDidChange(ColorMode mode);
    // Highlights the first swatch of the active palette equal to the colour.
    void foregroundColorDidChange(PixelColor color);
    // The library's chosen palette becomes the artwork's active palette,
    // except the generated "Artwork Colors" palette; one "Choose Palette"
    // step takes it back. A selection made to show the artwork's own
    // palette is no choice.
    void paletteChoiceDidChange();
    // In an indexed artwork that holds the library's active palette (by id)
    // but not yet its colours: the pixels of every swatch recoloured (swatch
    // `index` among them) take their new colours, or every cel's indices
    // follow the old→new map once (a structure notice may have reindexed the
    // artwork already); the artwork then holds the palette as it is now.
    // Inside the edit, the change joins the edit's step.
    void paletteColorEdited(int index, PixelColor color);
    void indicesRemapped(const std::vector<int>& map);
    // The library's palettes changed: an artwork holding the library's
    // active palette (by id) takes it as it is now, so the palette saved and
    // converted against is the one the panel shows. In an indexed artwork
    // only an edit that keeps every index (swatches appended, names, ramps)
    // is taken here; recolours and moves come through the two above.
    void libraryPalettesChanged();
    // The library's entry of the artwork's active palette (by id; not the
    // "Artwork Colors" slot) becomes the artwork's copy where they differ:
    // the panel shows, and an edit starts from, the palette the document
    // holds. Only the list in memory: no file is written for it.
    void libraryTakesArtworkPalette();
    // What gives the document back its palettes and its choice among them
    // as they are now (an edit's step keeps it).
    std::function<void()> keepingPalettes() const;

private:
    struct RecolorJob;
    void recolorStep(const std::shared_ptr<RecolorJob>& job);
    // Writes the artwork with its cels taken to show its palette as they
    // are: the synchronisation that follows repaints none.
    void writeAsShown(FernoFileDocument shown);
    // Writes an indexed artwork that follows an edit of its palette, as
    // shown; inside the edit (not its undo or redo) the change joins the
    // edit's step.
    void writeEditShare(FernoFileDocument shown);

    DocumentState& document_;
    ToolManager& tools_;
    PaletteLibrary& palettes_;
    Scheduler* scheduler_ = nullptr;
    std::shared_ptr<RecolorJob> job_;
    // Set while the library is brought to the artwork's palette.
    bool followingArtwork_ = false;
    bool writingAsShown_ = false;
    // The artwork was shown before its colours' palette existed.
    bool chooseWhenLanded_ = false;
    // The library's active palette as last seen, to tell its edits.
    std::optional<Palette> seenLibrary_;
    // The artwork last synchronised, to tell one newly shown.
    std::optional<Uuid> shownArtworkID_;
    // The colours last synchronised, and the cel contents (buffer id,
    // generation) seen to show a palette's colours (their fingerprint), so a
    // content an undo brings back is shown as it was.
    std::vector<PixelColor> verifiedColors_;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> shownWith_;
};

} // namespace ferno
