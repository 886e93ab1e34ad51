#pragma once

// The palette-index planes of an indexed-colour buffer: building them against
// a palette, repainting pixels from them, repainting one swatch's pixels, and
// renumbering entries when swatches move or go. An entry of 0 is a
// transparent pixel; k >= 1 is palette colour k - 1.

#include "model/Palette.h"
#include "model/PixelBuffer.h"

#include <cstdint>
#include <span>

namespace ferno {

// Gives every pixel the index of its nearest swatch (CIE L*a*b* distance, empty
// slots skipped, alpha 0 gives entry 0) in an 8-bit plane for palettes under
// 256 colours, else a 16-bit plane, removes the other plane, then repaints the
// pixels from the palette. `generation` grows by one.
void convertToIndexed(PixelBuffer& buffer, const Palette& palette);

// Repaints every pixel from the plane (the 16-bit one when both are present):
// entry 0 transparent black, entry k the whole swatch k - 1, entries beyond
// the palette unchanged. Rebuilds the tiles, flags them all and raises
// `generation` by one; nothing without a plane.
void applyPalette(PixelBuffer& buffer, const Palette& palette);
// Whether applyPalette would leave every pixel as it is (true without a
// plane); reads only.
bool showsPalette(const PixelBuffer& buffer, const Palette& palette);

// Writes `color` (packed RGBA) into exactly the pixels whose entry names
// swatch `index`, by the pixel-write rule, raising `generation` once per
// pixel. False when no pixel matched, when there is no plane, or when index
// is not a swatch index (below 0, or beyond what a plane can name).
bool replaceIndexedColor(PixelBuffer& buffer, int index, std::uint32_t color);

// Brings the plane back in step with the pixels. Pixel writes leave the
// plane alone, so after a stroke, fill, paste or effect the plane may name
// old colours; repainting from it would bring them back. An entry that names
// the pixel's exact colour stays (so a palette holding one colour twice keeps
// the swatch that was chosen), a transparent pixel gets 0, any other pixel the
// index of its nearest swatch as convertToIndexed chooses it (without
// swatches, an entry beyond the palette, which repainting leaves alone). A
// plane shorter than the picture is lengthened. Pixels never change; the
// plane is copied only when an entry changes. True when one did. Nothing
// without a plane.
bool syncPaletteIndices(PixelBuffer& buffer, const Palette& palette);
// The same, except that an entry naming the pixel's exact colour in one of
// `others` stays as well: a plane made against another palette of the
// document still describes the pixels nobody drew on since, and only the
// entries of pixels drawn since are given the palette's nearest swatch.
bool syncPaletteIndices(PixelBuffer& buffer, const Palette& palette, std::span<const Palette> others);

// Gives a picture made anew for a cel the plane kind of the picture it
// replaces, so the cel stays indexed: the same planes at the same size, else
// empty ones of the same width, which the next sync fills from the pixels.
// Nothing when `before` has no plane.
void keepPaletteIndexPlanes(const PixelBuffer& before, PixelBuffer& after);

// Renumbers the plane: an entry k of 1...mapping.size() becomes
// mapping[k - 1] + 1, held within the plane's range (a mapping of -1, a
// removed swatch, gives 0). Pixels are not repainted.
void remapPaletteIndices(PixelBuffer& buffer, std::span<const int> mapping);

} // namespace ferno
