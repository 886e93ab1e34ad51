// Audio files placed on the timeline are outside input: the check before a
// track is made (length, channels, rate), the waveform read and the
// streaming decoder run over whatever bytes the file holds. FFmpeg reads
// from a path, so each input is written to a scratch file first, under a
// fixed name ("sound.mp3") in a scratch folder of its own, so that an input
// can name itself or its neighbours the way a playlist would; its format is
// found from the content, not the name.
//
// Seed corpus (fuzz/corpus/audio_decode_fuzzer/): a 16-bit mono WAV of 200
// samples of a sine at 8 kHz, the same as 8-bit stereo, and a 16-bit mono
// AIFF, all written with Python's wave and aifc modules; a WAV header that
// claims 64 channels, a 4 GHz rate and a vast data chunk over 8 bytes; and
// the mono WAV cut inside its samples.
#include "platform/media/AudioFileDecoder.h"
#include "platform/media/AudioFileProbe.h"
#include "platform/media/AudioWaveform.h"

#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        const std::string made = "/tmp/ferno-audio-fuzz-" + std::to_string(::getpid());
        std::error_code ignored;
        std::filesystem::create_directories(made, ignored);
        return made;
    }();
    static const std::string path = folder + "/sound.mp3";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    // The program's checks with a shorter length, so each run stays quick.
    const ferno::AudioProbeResult probe = ferno::probeAudioFile(path, {.maxSeconds = 30.0, .maxProbeSeconds = 2.0});
    if (probe.info) {
        (void)ferno::waveformSamples(path, 64, 10.0);
        if (auto decoder = ferno::AudioFileDecoder::open(path, {.channels = 2, .sampleRate = 48000})) {
            std::vector<float> out;
            for (int i = 0; i < 16 && decoder->read(out, 1024) > 0; ++i) {}
            decoder->seek(0.01);
            out.clear();
            decoder->read(out, 256);
        }
    }
    std::remove(path.c_str());
    return 0;
}
