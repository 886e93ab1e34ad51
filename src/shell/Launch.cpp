/*
 * Picks the start mode and the Qt platform from an environment map the caller passes in, and works
 * out window frames by plain arithmetic, with no state kept.
 */
#include "shell/Launch.h"

#include <algorithm>

namespace ferno {

LaunchMode launchModeFromEnvironment(const std::map<std::string, std::string>& environment)
{
    const auto playgrounds = environment.find("XCODE_RUNNING_FOR_PLAYGROUNDS");
    // Presence alone decides, even with an empty value, and it wins over the previews variable,
    // which must be exactly "1".
    if (playgrounds != environment.end()) return LaunchMode::placeholder;
    const auto previews = environment.find("XCODE_RUNNING_FOR_PREVIEWS");
    if (previews != environment.end() && previews->second == "1") return LaunchMode::previews;
    return LaunchMode::normal;
}

std::optional<std::string> preferredQtPlatform(const std::map<std::string, std::string>& environment)
{
    const auto chosen = environment.find("QT_QPA_PLATFORM");
    if (chosen != environment.end() && !chosen->second.empty()) return std::nullopt;
    const auto display = environment.find("DISPLAY");
    if (display == environment.end() || display->second.empty()) return std::nullopt;
    return "xcb";
}

WindowFrame firstWindowFrame(const WindowFrame& available)
{
    // An available area of 1920 × 1080 gives 1600 (1728 capped) × 972, placed 160 from the left
    // and 54 from the top.
    const double width = std::min(0.9 * available.width, 1600.0);
    const double height = std::min(0.9 * available.height, 1000.0);
    const double cx = available.x + available.width / 2, cy = available.y + available.height / 2;
    return {cx - width / 2, cy - height / 2, width, height};
}

WindowFrame fitWindowFrame(const WindowFrame& wanted, const WindowFrame& available)
{
    WindowFrame frame = wanted;
    // Size comes before position: a frame still wider than the area would put std::clamp's upper
    // bound below its lower one. In an area from 0 to 1000, x = 900 with width 300 moves to 700.
    frame.width = std::max(std::min(frame.width, available.width), 0.0);
    frame.height = std::max(std::min(frame.height, available.height), 0.0);
    frame.x = std::clamp(frame.x, available.x, available.x + available.width - frame.width);
    frame.y = std::clamp(frame.y, available.y, available.y + available.height - frame.height);
    return frame;
}

} // namespace ferno
