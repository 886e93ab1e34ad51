#include "editor/DockedPanelActions.h"

#include "editor/FocusHolder.h"
#include "shell/PaletteLibrary.h"

namespace ferno {

void createPaletteFromDocument(FocusHolder& focus)
{
    PaletteLibrary& palettes = focus.paletteManager();
    const FernoFileDocument document = focus.document();
    // The user asked for it: gathered at once, not through the debounced scan.
    palettes.setArtworkColorsPalette(PaletteLibrary::uniqueArtworkColors(document.artwork));
    palettes.saveArtworkColorsAsPalette();
}

} // namespace ferno
