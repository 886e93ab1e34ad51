// The canvas picture when its memory is not there: the compositor keeps the
// stack and picture it had, each the other's size, and takes the next stack
// once memory is back.

#include "canvas/CanvasCompositor.h"

#include "base/AllocationFaults.h"
#include "model/Artwork.h"
#include "render/LayerStack.h"

#include <gtest/gtest.h>

#include <new>

namespace ferno {
namespace {

TEST(CanvasCompositorMemory, APictureWhoseMemoryIsNotThereLeavesThePictureOfBefore)
{
    CanvasCompositor canvas;
    Artwork small = Artwork::make(4, 4);
    small.backgroundColor = {255, 0, 0, 255};
    canvas.setLayerStack(buildLayerStack(small, 0));
    canvas.composite();
    ASSERT_EQ(canvas.pixels().size(), 4u * 4 * 4);

    const Artwork large = Artwork::make(64, 64);
    {
        const allocationFaults::Scope noMemory(1024);
        EXPECT_THROW(canvas.setLayerStack(buildLayerStack(large, 0)), std::bad_alloc);
    }
    EXPECT_EQ(canvas.width(), 4);
    EXPECT_EQ(canvas.height(), 4);
    EXPECT_EQ(canvas.pixels().size(), std::size_t(canvas.width()) * canvas.height() * 4);
    canvas.composite();

    canvas.setLayerStack(buildLayerStack(large, 0));
    canvas.composite();
    EXPECT_EQ(canvas.width(), 64);
    EXPECT_EQ(canvas.pixels().size(), 64u * 64 * 4);
}

} // namespace
} // namespace ferno
