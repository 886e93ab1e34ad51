#pragma once

#include <map>
#include <optional>
#include <string>

namespace ferno {

// How the program starts, decided once from the environment.
enum class LaunchMode {
    placeholder, // only proves the process starts: one window with a line of text
    previews, // the editor without its menus and without launch work
    normal,
};

LaunchMode launchModeFromEnvironment(const std::map<std::string, std::string>& environment);

// The windowing platform to ask Qt for before it starts: "xcb" (through
// XWayland on a Wayland desktop) when the user chose none in QT_QPA_PLATFORM
// and an X display is there, since floating windows must be placed and the
// pointer read while they are dragged; none leaves Qt's own choice. The
// user's QT_QPA_PLATFORM always wins.
std::optional<std::string> preferredQtPlatform(const std::map<std::string, std::string>& environment);

// The text of the placeholder window.
inline constexpr const char* placeholderText = "Preview Bootstrapped Successfully";

struct WindowFrame {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

// The first window: 90 % of the screen's available area, at most
// 1600 × 1000, centred on it.
WindowFrame firstWindowFrame(const WindowFrame& available);

// A new window's frame (title bar included) moved, and shrunk where it is
// larger, so that it lies wholly inside the available area.
WindowFrame fitWindowFrame(const WindowFrame& wanted, const WindowFrame& available);

// Delay between the end of launching and opening the files asked for
// before it (seconds).
inline constexpr double pendingOpenDelay = 0.25;

} // namespace ferno
