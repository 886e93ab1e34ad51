#pragma once

// The document edits behind the timeline toolbar: add a frame after a given
// one (or at the start), duplicate a frame, add a label or cycle over the
// active frame and the three after it, and unlink the selected cels. The
// frame edits are the core frame commands, announced as "frames" like the
// timeline's own; each edit is one undo step. Stopping playback is the
// caller's.

#include "model/Cycle.h"

#include <array>

namespace ferno {

class CommandRoutes;
class EditorSession;

// The colours new labels take in turn.
inline constexpr std::array<CodableColor, 7> labelColorPalette {{
    {0.45, 0.5, 0.55, 1.0},
    {0.85, 0.3, 0.3, 1.0},
    {0.25, 0.5, 0.85, 1.0},
    {0.3, 0.7, 0.4, 1.0},
    {0.85, 0.55, 0.2, 1.0},
    {0.6, 0.35, 0.75, 1.0},
    {0.75, 0.7, 0.25, 1.0},
}};

// A new frame after frame `frame` with its duration; -1 adds a 100 ms frame
// at the start. The new frame becomes active. False (nothing changed) for
// an index that names no frame, as a menu opened before an edit may hold.
bool addFrameAfter(EditorSession& session, int frame);
// A copy of the frame after it (fresh ids), made active.
bool duplicateFrameAt(EditorSession& session, int frame);

// "Label n" (a tag) or "Cycle n" over the active frame and up to three
// after it, n counting every label and cycle; colours in turn from the
// palette. "Add Label" / "Add Cycle"; undo and redo find it by id.
bool addLabel(EditorSession& session, CycleKind kind = CycleKind::tag);

// Per layer of the selected cels: a shared copy becomes an independent cel
// (new id, same picture and place, no tilemap, no own effects); a source
// whose shared copies lie outside the selection hands its role to the
// earliest of them; a content-linked cel leaves its link. One step,
// "Unlink Traces"; announced as "layers" whenever cels are selected.
bool unlinkSelectedTraces(EditorSession& session);

// The receiver of "addTimelineLabel" (Animate > New Label / New Cycle;
// the kind under "kind").
void registerTimelineToolbarCommands(CommandRoutes& routes);

} // namespace ferno
