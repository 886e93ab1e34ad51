#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ferno {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes a file whole: a temporary file in the same folder, flushed to disk,
// then renamed over the target. On any failure the old file is untouched, the
// temporary file is removed, and FileWriteError says what went wrong.
// A symbolic link is followed (its target is replaced); a target that is not
// a regular file (a folder, device or pipe) is refused.
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// Reads a whole file; throws FileWriteError's sibling std::runtime_error on failure.
std::string readFile(const std::filesystem::path& path);

} // namespace ferno
