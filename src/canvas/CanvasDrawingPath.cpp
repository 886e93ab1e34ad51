#include "canvas/CanvasDrawingPath.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace ferno {

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace

bool isSoftwareRenderer(std::string_view vendor, std::string_view renderer)
{
    // Mesa's CPU drivers (also under zink or a "Gallium ... on" prefix),
    // Google's SwiftShader, the old X11 and Windows fallbacks.
    static constexpr std::array<std::string_view, 9> marks {"llvmpipe", "softpipe", "swrast", "software rasterizer",
        "software renderer", "swiftshader", "mesa x11", "gdi generic", "basic render driver"};
    const std::string text = lowered(renderer) + '\n' + lowered(vendor);
    return std::any_of(
        marks.begin(), marks.end(), [&](std::string_view m) { return text.find(m) != std::string::npos; });
}

CanvasDrawingPath drawingPathFor(const std::optional<OpenGLRendererStrings>& context)
{
    if (!context || isSoftwareRenderer(context->vendor, context->renderer)) return CanvasDrawingPath::painter;
    return CanvasDrawingPath::openGL;
}

} // namespace ferno
