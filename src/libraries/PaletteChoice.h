#pragma once

// Choosing a palette of a library by its id, as the browsers and the
// document's palette follow do.

#include "base/Uuid.h"

namespace ferno {

class PaletteManager;
struct Palette;

// Makes the first palette with the id the active one; false (nothing
// chosen) when the list has none.
bool selectPaletteWithId(PaletteManager& manager, const Uuid& id);

// A browser's choice: the palette with its id becomes the active one; the
// document palette, missing from the list, is put in front first. False
// when nothing was chosen.
bool choosePalette(PaletteManager& manager, const Palette& palette);

} // namespace ferno
