/*
 * Packs a path into a track's bookmark and takes it out again, checking the tag, the path and the
 * file on disk before handing the path back.
 */
#include "model/AudioTrackFile.h"

#include <filesystem>
#include <system_error>

namespace ferno {

std::vector<std::uint8_t> makeAudioTrackBookmark(const std::string& absolutePath)
{
    std::vector<std::uint8_t> out(audioTrackBookmarkTag.begin(), audioTrackBookmarkTag.end());
    out.insert(out.end(), absolutePath.begin(), absolutePath.end());
    return out;
}

std::optional<std::string> resolveAudioTrackURL(const AudioTrack& track)
{
    const auto& b = track.fileBookmark;
    // The size must exceed the tag's, so at least one path byte follows and path.front() below has
    // a character to read.
    if (b.size() <= audioTrackBookmarkTag.size()
        || !std::equal(audioTrackBookmarkTag.begin(), audioTrackBookmarkTag.end(), b.begin()))
        return std::nullopt;
    std::string path(b.begin() + static_cast<std::ptrdiff_t>(audioTrackBookmarkTag.size()), b.end());
    if (path.find('\0') != std::string::npos || path.front() != '/')
        return std::nullopt;
    // Only a regular file: a device, a FIFO or a folder would block or never end.
    std::error_code ec;
    // The error_code overload turns a failed lookup into "no file" where the other would throw.
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec) || ec)
        return std::nullopt;
    return path;
}

} // namespace ferno
