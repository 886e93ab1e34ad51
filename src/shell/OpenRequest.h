#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ferno {

// The message a second launch of the program sends to the running one: the
// files to open. It comes from another process, so it is bounded and checked
// before anything is opened: at most maxBytes, at most maxPaths paths, each
// an absolute path of at most maxPathBytes bytes of UTF-8 without control
// characters.
struct OpenRequest {
    static constexpr std::size_t maxBytes = 256 * 1024;
    static constexpr std::size_t maxPaths = 64;
    static constexpr std::size_t maxPathBytes = 4096;

    std::vector<std::string> paths;

    // {"open":["/a.png",...]}
    std::string encode() const;
    // The request, or the reason it was refused.
    static std::variant<OpenRequest, std::string> decode(std::string_view bytes);
    static bool isAcceptablePath(std::string_view path);
};

} // namespace ferno
