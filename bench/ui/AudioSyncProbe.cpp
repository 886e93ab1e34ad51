// How closely the heard audio follows the frames. A 10 s click track (one
// click per frame at 12 fps) plays as a looping track of a 12-frame
// document; at every display tick (60 Hz) the probe syncs the engine with
// the frame under the playhead and logs |player currentTime - the file
// position of the playhead|, then reports the mean and maximum drift, the
// drift reseeks (none in a steady run) and the restarts at the end of the
// looping region (one per pass of the document, by design).
//
// Baseline, same run: the same probe with an ideal output that consumes
// exactly in step with the ticks (the mixer pulled by hand on a manual
// clock): what the engine and player add on their own. The device run needs
// a real audio output; without one it says so and skips.
//
// Set FERNO_AUDIO_PROBE_LOG=1 to print the drift of every tick.
#include "base/ManualScheduler.h"
#include "model/AudioTrackFile.h"
#include "platform/media/FfmpegAudioPlayer.h"
#include "platform/qt/QtAudioOutput.h"
#include "timeline/TimelineAudioEngine.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace ferno {
namespace {

constexpr double fps = 12;
constexpr std::int64_t documentFrames = 12;
constexpr double runSeconds = 10;
constexpr double tick = 1.0 / 60;

// The one application object of the bench run, shared with the view benches.
void application()
{
    static int argc = 1;
    static char name[] = "ferno_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QApplication(argc, argv); // lives for the whole run
}

// 16-bit mono WAV at 48 kHz: a 5 ms click at the start of every 1/12 s.
std::string clickTrack()
{
    const auto path = (std::filesystem::temp_directory_path() / ("ferno-clicks-" + std::to_string(::getpid()) + ".wav")).string();
    const int rate = 48000;
    const auto frames = std::size_t(runSeconds * rate);
    std::vector<std::uint8_t> b;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF"); u32(std::uint32_t(36 + frames * 2)); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    tag("data"); u32(std::uint32_t(frames * 2));
    const auto period = std::size_t(rate / fps);
    for (std::size_t i = 0; i < frames; ++i) {
        const bool click = i % period < std::size_t(rate * 0.005);
        u16(std::uint16_t(std::int16_t(click ? 12000 * std::sin(double(i) * 0.3) : 0)));
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return path;
}

AudioTrack probeTrack(const std::string& path)
{
    AudioTrack t;
    t.fileBookmark = makeAudioTrackBookmark(path);
    t.durationInSeconds = runSeconds;
    t.loopMode = AudioLoopMode::loop;
    t.trimEnd = double(documentFrames) / fps; // the document's second loops
    return t;
}

struct Drift {
    double sum = 0, max = 0;
    int ticks = 0;
    void add(double d)
    {
        sum += d;
        max = std::max(max, d);
        ++ticks;
    }
};

// The file position under the playhead at t seconds of playing.
double playheadPosition(double t, const AudioTrack& track)
{
    const double frames = t * fps;
    const auto frame = std::int64_t(std::floor(frames)) % documentFrames;
    const double within = (frames - std::floor(frames)) / fps;
    return *TimelineAudioEngine::audioTime(frame, track, fps) + within;
}

double loopDistance(double a, double b, double length)
{
    const double d = std::fmod(std::abs(a - b), length);
    return std::min(d, length - d);
}

void report(benchmark::State& state, const Drift& drift, const TimelineAudioEngine& engine)
{
    state.counters["region_restarts"] = engine.restartCount();
    state.counters["mean_drift_ms"] = drift.ticks ? 1000 * drift.sum / drift.ticks : 0;
    state.counters["max_drift_ms"] = 1000 * drift.max;
    state.counters["reseeks"] = engine.reseekCount();
    state.counters["ticks"] = drift.ticks;
}

void BM_AudioSyncIdealOutput(benchmark::State& state)
{
    const std::string path = clickTrack();
    const bool log = std::getenv("FERNO_AUDIO_PROBE_LOG") != nullptr;
    for (auto _ : state) {
        ManualScheduler clock;
        auto mixer = std::make_shared<AudioMixer>(clock);
        FfmpegAudioPlayerFactory factory(mixer);
        TimelineAudioEngine engine(factory, clock);
        const std::vector<AudioTrack> tracks{probeTrack(path)};
        engine.player(tracks[0]);
        engine.play(0, tracks, fps);
        std::vector<float> out(800 * AudioMixer::channels);
        Drift drift;
        for (int i = 1; i <= int(runSeconds / tick); ++i) {
            mixer->render(out.data(), 800);
            mixer->setHeardFrames(mixer->renderedFrames());
            clock.advance(tick);
            const double t = i * tick;
            engine.sync(std::int64_t(std::floor(t * fps)) % documentFrames, tracks, fps);
            const double d
                = loopDistance(engine.player(tracks[0])->currentTime(), playheadPosition(t, tracks[0]), tracks[0].trimEnd);
            drift.add(d);
            if (log)
                std::printf("ideal tick %d drift %.4f\n", i, d);
        }
        report(state, drift, engine);
        engine.teardown();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_AudioSyncIdealOutput)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AudioSyncDevice(benchmark::State& state)
{
    application();
    if (!QtAudioOutput::hasOutputDevice()) {
        state.SkipWithError("no audio output device on this machine: the device probe is skipped");
        for (auto _ : state) {
        }
        return;
    }
    const std::string path = clickTrack();
    const bool log = std::getenv("FERNO_AUDIO_PROBE_LOG") != nullptr;
    for (auto _ : state) {
        auto mixer = std::make_shared<AudioMixer>();
        QtAudioOutput output(mixer);
        if (!output.isAvailable()) {
            state.SkipWithError("the audio output refused 48 kHz stereo float: skipped");
            break;
        }
        FfmpegAudioPlayerFactory factory(mixer);
        ManualScheduler scheduler; // only the delayed stop uses it
        TimelineAudioEngine engine(factory, scheduler);
        const std::vector<AudioTrack> tracks{probeTrack(path)};
        auto player = engine.player(tracks[0]);
        const auto start = std::chrono::steady_clock::now();
        engine.play(0, tracks, fps);
        Drift drift;
        for (int i = 1; i <= int(runSeconds / tick); ++i) {
            std::this_thread::sleep_until(start + std::chrono::duration<double>(i * tick));
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            engine.sync(std::int64_t(std::floor(t * fps)) % documentFrames, tracks, fps);
            const double d = loopDistance(player->currentTime(), playheadPosition(t, tracks[0]), tracks[0].trimEnd);
            drift.add(d);
            if (log)
                std::printf("device tick %d drift %.4f\n", i, d);
        }
        report(state, drift, engine);
        engine.teardown();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_AudioSyncDevice)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace ferno
