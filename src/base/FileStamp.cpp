/*
 * Condenses one stat result into a comparable stamp.
 */
#include "base/FileStamp.h"

#include <sys/stat.h>

namespace ferno {

std::optional<FileStamp> regularFileStamp(const std::filesystem::path& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // Seconds and nanoseconds join in one integer: 2 s and 5 ns give 2'000'000'005.
    return FileStamp {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::uint64_t(info.st_size),
        std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + std::int64_t(info.st_mtim.tv_nsec)};
}

} // namespace ferno
