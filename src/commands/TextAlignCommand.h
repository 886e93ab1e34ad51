#pragma once

// The alignment of the active text layer's text, set from the text row: one
// "Align text" step, whose undo and redo put back the whole text object of
// the layer found by id. The text tool's pending typing is recorded first,
// so undoing later typing never takes the alignment with it.

#include "base/Uuid.h"
#include "model/TextContent.h"

namespace ferno {

class EditorSession;

// False, with nothing changed or recorded, when the active layer is no text
// layer with a text or the text stays as it was (its runs compacted).
bool setTextHorizontalAlignment(EditorSession& session, HAlign alignment);
bool setTextVerticalAlignment(EditorSession& session, VAlign alignment);

// Puts the text object into the layer with that id (nothing without one).
void restoreTextContent(EditorSession& session, const Uuid& layerId, const TextContent& text);

} // namespace ferno
