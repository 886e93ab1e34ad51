#pragma once

// Changing the colour mode of the whole artwork (every cel of every frame):
// RGBA, grayscale or indexed against a palette, plainly or with ordered
// dithering. Pixel conversions run as a cancellable job over a copy when the
// session has a worker; a cancelled job leaves the pixels and mode alone and
// puts the previous palette back.

#include "model/Artwork.h"
#include "model/ColorMode.h"
#include "model/Palette.h"

#include <optional>
#include <string>
#include <string_view>

namespace ferno {

class EditorSession;

enum class DitherOption { none, bayer2, bayer4, bayer8 };
// 2, 4 or 8; none for the plain mapping.
std::optional<int> ditherMatrixSize(DitherOption dither);
std::string_view displayName(DitherOption dither);

// "Converting to Indexed…" and the like.
std::string colorModeJobTitle(ColorMode target, DitherOption dither);
// "Color Mode: " and the mode's name.
std::string colorModeStepName(ColorMode target);

// The active palette setter: none clears the index; a palette replaces the
// active entry, or is appended and made active when there is none.
void setActiveArtworkPalette(Artwork& artwork, std::optional<Palette> palette);

// Converts the pixels in place for the target mode (the mode field is the
// caller's). Indexed uses the active palette (nothing without one); RGBA
// converts only from indexed. False when cancelled.
bool convertArtworkPixels(Artwork& artwork, ColorMode target, ColorMode previous, DitherOption dither,
    const std::function<bool()>& isCancelled = {}, const std::function<void(double)>& report = {});

// The command. The same mode changes nothing. Indexed installs the palette
// given, else keeps the active one, else the built-in 32-colour palette.
// False when nothing was done (same mode, or a job holds the document).
bool convertColorMode(EditorSession& session, ColorMode target, std::optional<Palette> palette, DitherOption dither);

} // namespace ferno
