/*
 * Runs a table of vendor and renderer pairs through drawingPathFor and compares each result with
 * the expected path, then checks the call without any strings.
 */
#include "canvas/CanvasDrawingPath.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Strings as drivers report them (GL_VENDOR, GL_RENDERER).
TEST(CanvasDrawingPath, ASoftwareRendererTakesThePainterAndAGpuOpenGL)
{
    using P = CanvasDrawingPath;
    // The vendor alone cannot decide: "VMware, Inc." and "Mesa" occur with both paths. Nor can
    // "LLVM" in the renderer, which the radeonsi and SVGA3D rows contain and still expect openGL.
    const struct {
        const char* vendor;
        const char* renderer;
        P path;
    } cases[] {
        {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", P::painter},
        {"Mesa/X.org", "LLVMPIPE (LLVM 19.1.7, 256 bits)", P::painter},
        {"VMware, Inc.", "Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", P::painter},
        {"VMware, Inc.", "Gallium 0.4 on softpipe", P::painter},
        {"Mesa Project", "Software Rasterizer", P::painter},
        {"Mesa", "swrast", P::painter},
        {"Mesa", "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", P::painter},
        {"Google Inc.", "Google SwiftShader", P::painter},
        {"Microsoft Corporation", "GDI Generic", P::painter},
        {"Intel", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", P::openGL},
        {"AMD", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", P::openGL},
        {"NVIDIA Corporation", "NVIDIA GeForce RTX 3060/PCIe/SSE2", P::openGL},
        // Virtual machines that hand the drawing to the host's GPU.
        {"VMware, Inc.", "SVGA3D; build: RELEASE; LLVM;", P::openGL},
        {"Mesa", "virgl (NVIDIA GeForce GTX 1080/PCIe/SSE2)", P::openGL},
        {"", "", P::openGL},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ carries on after a mismatch, so the trace tells which row failed.
        SCOPED_TRACE(std::string(c.vendor) + " / " + c.renderer);
        EXPECT_EQ(drawingPathFor(OpenGLRendererStrings {c.vendor, c.renderer}), c.path);
    }
    // Differs from the row of two empty strings, which expects openGL: nullopt must not be folded
    // into empty strings.
    EXPECT_EQ(drawingPathFor(std::nullopt), P::painter) << "no context at all";
}

} // namespace
} // namespace ferno
