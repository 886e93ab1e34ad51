// A movie's sound, decoded by the program's own audio decoder, against the
// mix of its tracks stated sample by sample: levels per 0.1 s.

#include "export/VideoExport.h"

#include "export/ExportFixtures.h"
#include "model/AudioTrackFile.h"
#include "platform/media/AudioFileDecoder.h"

#include "../timeline/AudioTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace ferno {
namespace {

namespace fs = std::filesystem;

struct Folder {
    test::AudioScratchDir dir;
    fs::path operator/(const std::string& name) const { return dir.root / name; }
};

AudioTrack track(const std::string& name, const fs::path& file)
{
    AudioTrack t;
    t.name = name;
    t.fileBookmark = makeAudioTrackBookmark(file.string());
    return t;
}

// The sound of a movie is the mix the timeline plays: each track from its
// start frame, from its trim start, at its volume and pan, with its fades,
// looping as its mode says. The movie's audio, decoded by the program's own
// decoder, has the levels per 0.1 s of the mix stated sample by sample.
TEST(MovieSound, TheMovieHasTheMixTheTimelinePlays)
{
    // Four frames of 500 ms; a 1.5 s tone, quiet (0.25) for its first half
    // second, loud (0.75) after.
    Folder folder;
    const auto amplitude = [](double position) { return position < 0.5 ? 0.25 : 0.75; };
    test::writeWav((folder / "step.wav").string(), 48000, 72000, [&](std::size_t i) {
        const double position = double(i) / 48000;
        return amplitude(position) * std::sin(2 * M_PI * 440.0 * position);
    });
    const auto stepTrack = [&](const std::function<void(AudioTrack&)>& edit) {
        AudioTrack t = track("Step", folder / "step.wav");
        t.durationInSeconds = 1.5;
        edit(t);
        return t;
    };
    struct Case {
        const char* name;
        std::vector<AudioTrack> tracks;
    };
    const std::vector<Case> cases {
        {"trimmed: the first half second cut", {stepTrack([](AudioTrack& t) { t.trimStart = 0.5; })}},
        {"volume, pan and fades", {stepTrack([](AudioTrack& t) {
             t.volume = 0.5f;
             t.pan = -0.6f;
             t.fadeInDuration = 0.4;
             t.fadeOutDuration = 0.3;
         })}},
        {"a trimmed region looping", {stepTrack([](AudioTrack& t) {
             t.trimStart = 0.3;
             t.trimEnd = 0.8;
             t.loopMode = AudioLoopMode::loop;
         })}},
        {"a later start, a muted track, a second one mixed in",
            {stepTrack([](AudioTrack& t) { t.startFrame = 1; }), stepTrack([](AudioTrack& t) { t.isMuted = true; }),
                stepTrack([](AudioTrack& t) {
                    t.startFrame = 2;
                    t.volume = 0.2f; // in phase with the first: together they stay below full scale
                    t.pan = 1;
                })}},
    };
    constexpr int rate = 44100;
    constexpr int window = rate / 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Artwork art = exporttest::animation(8, 8, {500, 500, 500, 500});
        art.audioTracks = c.tracks;
        const fs::path movie = folder / "mix.mp4";
        ASSERT_TRUE(encodeMP4(art, {}, movie));
        auto decoder = AudioFileDecoder::open(movie.string(), {2, rate});
        ASSERT_TRUE(decoder);
        std::vector<float> heard;
        while (decoder->read(heard, 8192) > 0) { }

        // The mix, sample by sample, from the tracks' settings.
        const std::size_t frames = 2 * rate;
        std::vector<double> mix(frames * 2, 0.0);
        for (const AudioTrack& t : c.tracks) {
            if (t.isMuted) continue; // no track here is soloed
            const double start = 0.5 * double(std::max<std::int64_t>(t.startFrame, 0));
            const double end = t.trimEnd > 0 ? t.trimEnd : 1.5;
            for (std::size_t i = 0; i < frames; ++i) {
                const double e = double(i) / rate - start;
                if (e < 0) continue;
                double position = t.trimStart + e;
                if (t.loopMode == AudioLoopMode::loop)
                    position = t.trimStart + std::fmod(e, end - t.trimStart);
                else if (position > end)
                    continue;
                double gain = t.volume;
                if (t.fadeInDuration > 0) gain *= std::min(1.0, (position - t.trimStart) / t.fadeInDuration);
                if (t.fadeOutDuration > 0) gain *= std::min(1.0, (end - position) / t.fadeOutDuration);
                const double v = gain * amplitude(position) * std::sin(2 * M_PI * 440.0 * position);
                mix[2 * i] += std::min(1.0, 1.0 - t.pan) * v;
                mix[2 * i + 1] += std::min(1.0, 1.0 + t.pan) * v;
            }
        }
        const auto level = [](const auto& samples, std::size_t from, int channel) {
            double sum = 0;
            for (std::size_t i = from; i < from + window; ++i) {
                const double s = i * 2 + channel < samples.size() ? double(samples[i * 2 + channel]) : 0.0;
                sum += s * s;
            }
            return std::sqrt(sum / window);
        };
        // The encoder may shift the sound by its priming: compare at the
        // shift that fits best, never more than 2,500 samples.
        double best = 1e9;
        std::size_t shift = 0;
        for (std::size_t d = 0; d <= 2500; d += 25) {
            double error = 0;
            for (std::size_t w = 0; w + 1 < frames / window; ++w)
                for (int ch : {0, 1}) error += std::abs(level(heard, w * window + d, ch) - level(mix, w * window, ch));
            if (error < best) best = error, shift = d;
        }
        for (std::size_t w = 0; w + 1 < frames / window; ++w)
            for (int ch : {0, 1})
                EXPECT_NEAR(level(heard, w * window + shift, ch), level(mix, w * window, ch), 0.03)
                    << "at " << double(w) / 10 << " s, " << (ch ? "right" : "left");
    }
}

} // namespace
} // namespace ferno
