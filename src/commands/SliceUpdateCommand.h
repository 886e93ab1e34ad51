#pragma once

// Replacing a document's slices as one undo step under a name the caller
// gives (the export dialog's slice edits).

#include "model/SliceList.h"

#include <string>
#include <vector>

namespace ferno {

class EditorSession;

// Sets the slices and records the step (icon "square.dashed", a layer
// operation). Undo and redo put back only the slices, so an edit made in
// between that recorded no step of its own is kept. A list equal to the
// current one changes and records nothing.
void updateSlices(EditorSession& session, SliceList slices, std::string actionName);

// Writes the slices into the document and announces them; records nothing.
void putSlices(EditorSession& session, const SliceList& slices);
// Records a step for slices already in the document: undo puts `before`
// back, redo `after`. Equal lists record nothing.
void recordSlicesStep(EditorSession& session, SliceList before, SliceList after, std::string actionName);

} // namespace ferno
