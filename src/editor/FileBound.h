#pragma once

// Every document the editor lets a user make saves and opens again: the
// commands that add layers, frames, cels or picture area, or that put
// layers into groups, ask, before they write, whether the artwork file can
// still hold the result, and CommandFrame::record asks again of every step,
// so that a command that forgets cannot make a document no save writes; the
// history asks it of every step it records, a tool's too.

#include "editor/CommandFrame.h"
#include "model/Artwork.h"

namespace ferno {

class NotificationCenter;

// Whether the edited artwork still fits an artwork file. False, with the
// reason on the canvas, when its file would pass a bound of the format (the
// writer refuses the same artwork with the same words). An edit that adds
// no frame, layer, cel or picture area to the frame's artwork and moves no
// layer into another group is admitted.
bool admitsInFile(const CommandFrame& frame, const Artwork& edited);
// The same for an artwork made from `before`; without one, every bound is
// asked as of a document made from nothing.
bool admitsInFile(const CommandFrame& frame, const Artwork* before, const Artwork& edited);
// The same with the reason posted to the canvas through `center`, for the
// history's question of every step it records.
bool admitsInFile(NotificationCenter& center, const Artwork* before, const Artwork& edited);

} // namespace ferno
