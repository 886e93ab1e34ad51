#pragma once

// The Slices panel's edits, each one step through updateSlices (the slice
// list alone is kept, so other edits in between survive an undo): add a
// slice (the selection's bounds or a centred half-size box), find the
// sprites of the active frame, recolour, rename and delete; and the pixels
// one slice covers in the active frame, for its PNG export.

#include "model/Slice.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;
class FilePanel;
struct Artwork;

namespace sliceEdit {

// The centred box of half the canvas: 64 × 64 gives (16, 16, 32, 32).
Rect centredBounds(int width, int height);
// "Slice N" in colour entry (N − 1) mod 5 of the first five cycle colours.
Slice newSlice(std::size_t existing, Rect bounds);
// The next colour of the cycle; a colour outside it becomes entry 1.
PixelColor nextColor(PixelColor color);
// "W×H" of the bounds' integer parts.
std::string sizeText(const Rect& bounds);
// "x,y,w,h" of the integer parts.
std::string boundsKey(const Rect& bounds);

// "Add Slice".
bool addSlice(EditorSession& session);
// "Auto-Slice (N)": the sprites of the flattened active frame not yet
// sliced (by key), in reading order. False when none was added.
bool autoSlice(EditorSession& session);
// The slices found for an artwork, as autoSlice adds them.
std::vector<Slice> autoSlicesFor(const Artwork& artwork);
// "Recolor Slice".
bool cycleColor(EditorSession& session, const Uuid& slice);
// "Rename Slice": trimmed; nothing for a blank or unchanged name.
bool renameSlice(EditorSession& session, const Uuid& slice, const std::string& name);
// "Delete Slice" (nothing when the slice is gone).
void deleteSlice(EditorSession& session, const Uuid& slice);

// The slice's pixels in the flattened active frame, clipped to the canvas:
// none when less than one pixel remains. Bounds are checked before any
// conversion to integers, so huge or non-finite ones export nothing.
struct SliceCrop {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
std::optional<SliceCrop> sliceCrop(const Artwork& artwork, const Rect& bounds);
// The proposed file name: the slice's name without separators or "..",
// "Slice" when nothing is left, then ".png".
std::string exportFileName(const std::string& sliceName);
// Export as PNG: asks for a file through the panel and writes it whole.
// The message of a failure (none when it was written or cancelled).
std::optional<std::string> exportSliceAsPng(EditorSession& session, FilePanel& panel, const Uuid& slice);

} // namespace sliceEdit
} // namespace ferno
