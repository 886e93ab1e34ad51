#pragma once

// What the docked panels of a window do beyond their own views: they follow
// the window's focused document through its FocusHolder.

namespace ferno {

class FocusHolder;

// "Create Palette from Document": the focused artwork's colours, gathered
// now, refresh the "Artwork Colors" palette, and a copy of it (at most 4096
// colours) becomes a palette of its own and the active one.
void createPaletteFromDocument(FocusHolder& focus);

} // namespace ferno
