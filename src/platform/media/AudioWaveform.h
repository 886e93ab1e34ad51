#pragma once

// The coarse waveform of an audio file for the timeline's audio lane.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

// Decoding stops after this much sound; later slices read as silence.
inline constexpr double waveformMaxSeconds = 3600.0;
// More slices than this are refused: no document has so many frames.
inline constexpr std::int64_t waveformMaxSlices = 1'000'000;

// One value per 1/fps-second slice of channel 0 from the file's start:
// the fourth root of the slice's mean square, 0 past the end of the sound.
// Nothing when the file is not a regular, decodable audio file or when
// cancel becomes true. Runs on any thread; memory stays small whatever
// the file's length.
std::optional<std::vector<float>> waveformSamples(const std::string& path, std::int64_t frameCount, double fps,
    const std::atomic<bool>* cancel = nullptr);

} // namespace ferno
