#pragma once

// What a file looked like when last seen, told by one stat and no read: a
// file replaced (a save renames a new file over it), rewritten or resized
// since, or no longer a regular file, has another stamp or none.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ferno {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the regular file at `path` (a symbolic link is followed);
// none for anything else (missing, a folder, a pipe, a device) or when it
// cannot be looked at.
std::optional<FileStamp> regularFileStamp(const std::filesystem::path& path);

} // namespace ferno
