#pragma once

#include <chrono>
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

// A temporary file of ours this much older than the newest write is left over
// from a save that was killed; writeFileAtomically removes such files from the
// folder it writes in after each successful write.
inline constexpr std::chrono::hours staleTemporaryFileAge {24};

// Removes, from `folder` only, the regular files named as writeFileAtomically
// names its temporaries (".<name>.tmp-" and six letters or digits) whose last
// write is at least staleTemporaryFileAge before `now`. Never throws: what
// cannot be removed stays.
void removeStaleTemporaryFiles(const std::filesystem::path& folder, std::filesystem::file_time_type now);

// Reads a whole file; throws FileWriteError's sibling std::runtime_error on failure.
std::string readFile(const std::filesystem::path& path);

} // namespace ferno
