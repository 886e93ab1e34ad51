#pragma once

// Which presenter puts the canvas on screen. OpenGL only presents the
// compositor's picture, so it pays only where a GPU draws it: a software
// renderer (what virtual machines and remote desktops often have) draws the
// whole window again on the CPU for every frame, in many threads, where the
// painter repaints only the part of the canvas that changed.

#include <optional>
#include <string>
#include <string_view>

namespace ferno {

enum class CanvasDrawingPath { painter, openGL };

// What an OpenGL context says of itself (GL_VENDOR and GL_RENDERER).
struct OpenGLRendererStrings {
    std::string vendor;
    std::string renderer;
};

// Whether the strings name a renderer that draws on the CPU.
bool isSoftwareRenderer(std::string_view vendor, std::string_view renderer);

// The path for a context that could be made (none: no OpenGL 3.3 context).
CanvasDrawingPath drawingPathFor(const std::optional<OpenGLRendererStrings>& context);

} // namespace ferno
