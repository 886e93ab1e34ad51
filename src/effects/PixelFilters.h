#pragma once

// Whole-cel filters of the document commands: a tangent-space normal map of
// the cel's luminance, and selective anti-aliasing of staircase edges.

#include "effects/EffectSupport.h"
#include "model/PixelBuffer.h"

namespace ferno {

// A new picture of the same size; pixels outside the selection stay transparent.
PixelBuffer makeNormalMap(const PixelBuffer& pixels, const KernelSelection& selection, double strength);

// Puts a semi-transparent copy of the neighbouring edge pixel into each
// transparent notch of a one-pixel step (decisions read from the source).
PixelBuffer selectiveAntiAlias(const PixelBuffer& pixels, const KernelSelection& selection, double strength);

} // namespace ferno
