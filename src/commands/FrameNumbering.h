#pragma once

// What refers to frames by number (label and cycle ranges, audio start
// frames) follows the frames when the frame list changes. A range follows
// its frames: after a move it holds the frames it held while they stay side
// by side (a frame dropped inside it joins, a frame taken out leaves and
// the range shrinks), after a deletion it keeps the frames that are left
// and goes when none are. An audio track starts on its frame number shifted
// by the frames inserted or deleted before it, and moves with its starting
// frame when frames are moved; reversing frames leaves it where it is. Effect
// keyframes (of layers and of cels' own lists) move with their frames and
// go with a deleted frame.

#include "model/Artwork.h"

#include <set>
#include <vector>

namespace ferno {

// Whether any of the effects has a keyframe.
bool hasEffectKeyframes(const std::vector<LayerEffect>& effects);

// `count` frames were inserted at `position` (numbers before the insertion).
void renumberForInsert(Artwork& artwork, int position, int count);
// The frames at these (old) indices were deleted.
void renumberForDelete(Artwork& artwork, const std::set<int>& deleted);
// The frames at these indices were reversed among themselves: the k-th of
// them moved to the place of the k-th from the end.
void renumberForReverse(Artwork& artwork, const std::set<int>& reversed);
// The frames at the `moved` (old) indices were taken out and put back as
// one block: the frame at old index i now stands at newIndexOf[i] (one
// entry per frame, a permutation).
void renumberForMove(Artwork& artwork, const std::vector<int>& newIndexOf, const std::set<int>& moved);

} // namespace ferno
