#pragma once

// Replacing a document's slices as one undo step under a name the caller
// gives (the export dialog's slice edits).

#include "model/Slice.h"

#include <string>
#include <vector>

namespace ferno {

class EditorSession;

// Sets the slices and records the step (icon "square.dashed", a layer
// operation). Undo and redo put back only the slices, so an edit made in
// between that recorded no step of its own is kept. A list equal to the
// current one changes and records nothing.
void updateSlices(EditorSession& session, std::vector<Slice> slices, std::string actionName);

} // namespace ferno
