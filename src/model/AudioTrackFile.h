#pragma once

// Where an audio track's sound lives on disk. A track's bookmark is the tag
// "ferno-path:" followed by the file's absolute UTF-8 path.

#include "model/AudioTrack.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

inline constexpr std::string_view audioTrackBookmarkTag = "ferno-path:";

// The bookmark bytes naming an absolute path.
std::vector<std::uint8_t> makeAudioTrackBookmark(const std::string& absolutePath);

// The track's file, or nothing when the bookmark is not a tagged absolute
// path or does not name an existing regular file: such a track stays silent.
std::optional<std::string> resolveAudioTrackURL(const AudioTrack& track);

// File access needs no grant on this system; kept so callers pair them.
inline void startAccessingAudioFile(const std::string&) {}
inline void stopAccessingAudioFile(const std::string&) {}

} // namespace ferno
