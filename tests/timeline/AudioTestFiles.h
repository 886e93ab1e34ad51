/*
 * Gives audio tests real files to read without keeping any in the source tree. A test creates the
 * scratch folder object, asks it for a path and has one of the writers fill that path. The folder
 * goes away with the object, so files must be used while it lives.
 */
#pragma once

// Scratch audio files for tests: a folder per test, and a 16-bit mono WAV
// of a sine tone written by hand (44-byte header, then the samples).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ferno::test {

class AudioScratchDir {
public:
    // Works only inside a running test, since the folder is named after it. The process id keeps
    // parallel runs apart, and anything already under that name is removed first.
    AudioScratchDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path()
            / ("ferno-audio-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~AudioScratchDir()
    {
        // The overload with an error code does not throw; an exception leaving a destructor would
        // end the whole test run.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // A copy would delete the folder while the first object still uses it.
    AudioScratchDir(const AudioScratchDir&) = delete;
    AudioScratchDir& operator=(const AudioScratchDir&) = delete;
    std::string path(const std::string& name) const { return (root / name).string(); }

    std::filesystem::path root;
};

// Writes mono 16-bit PCM; sample(i) gives -1 ... 1.
template <class Sample>
inline void writeWav(const std::string& path, int sampleRate, std::size_t frames, Sample sample)
{
    std::vector<std::uint8_t> b;
    // Bytes are pushed lowest first, as WAV needs, whatever the byte order of the machine.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    const auto dataBytes = static_cast<std::uint32_t>(frames * 2);
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36, plus the samples.
    tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(1); u32(std::uint32_t(sampleRate)); u32(std::uint32_t(sampleRate) * 2); u16(2); u16(16);
    tag("data"); u32(dataBytes);
    for (std::size_t i = 0; i < frames; ++i) {
        // Beyond this range the 16-bit cast would wrap loud samples to the opposite sign.
        const double s = std::clamp(sample(i), -1.0, 1.0);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767))));
    }
    // The temporary stream closes at the end of this statement, so the data is flushed before the
    // function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline void writeToneWav(const std::string& path, double seconds, int sampleRate = 8000, double amplitude = 0.5)
{
    // Part frames are dropped; 0.25 s at 8000 Hz gives 2000 frames and a file of 4044 bytes.
    writeWav(path, sampleRate, std::size_t(seconds * sampleRate),
        [&](std::size_t i) { return amplitude * std::sin(2 * M_PI * 440.0 * double(i) / sampleRate); });
}

} // namespace ferno::test
