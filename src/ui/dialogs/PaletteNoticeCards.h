#pragma once

// The palette cards (New Palette, Unlock Palette, Export Palette) and the
// tablet and text-layer notices.

namespace ferno {

class CardHost;
class EditorSession;

void installPaletteAndNoticeCards(CardHost& host, EditorSession& session);

} // namespace ferno
