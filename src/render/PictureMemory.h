#pragma once

// A picture made for display or export (the canvas, the preview, onion
// skins, thumbnails) needs memory of its canvas's size; when that memory is
// not there (a limit on address space, a document grown too large) the
// picture is left out and the program says why, never ends.

#include <functional>
#include <string>

namespace ferno {

// Runs `work`; false when it ran out of memory (std::bad_alloc, or a size
// past what a vector can hold).
bool withinPictureMemory(const std::function<void()>& work);

// What the canvas and the preview say when a picture of a width x height
// canvas found no memory.
std::string pictureWithoutMemoryMessage(int width, int height);

} // namespace ferno
