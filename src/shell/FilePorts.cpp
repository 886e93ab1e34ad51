#include "shell/FilePorts.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ferno {

namespace {

std::string lower(std::string s)
{
    std::transform(
        s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

// Extensions that name a picture or movie format: typed under another
// format's export they are a slip, not part of the name.
constexpr std::array<std::string_view, 14> formatExtensions
    = {"png", "apng", "gif", "webp", "jpg", "jpeg", "bmp", "tif", "tiff", "mp4", "mov", "m4v", "frn", "json"};

} // namespace

std::string savedFileName(const FilePanelRequest& request, const std::string& typed)
{
    if (request.extensions.empty()) return typed;
    const std::size_t dot = typed.rfind('.');
    // A leading dot (".gif") is a hidden file's name, not an extension.
    const bool hasExtension = dot != std::string::npos && dot > 0 && dot + 1 < typed.size();
    const std::string extension = hasExtension ? lower(typed.substr(dot + 1)) : std::string();
    if (hasExtension
        && std::find(request.extensions.begin(), request.extensions.end(), extension) != request.extensions.end())
        return typed;
    const bool otherFormat = hasExtension
        && std::find(formatExtensions.begin(), formatExtensions.end(), std::string_view(extension))
            != formatExtensions.end();
    const std::string stem = otherFormat ? typed.substr(0, dot) : typed;
    return stem + "." + request.extensions.front();
}

} // namespace ferno
