// A day of animation kept with its whole undo history: 60 steps on a
// 128 x 128 animation that grows from 4 frames and 2 layers to 24 frames
// and 6 layers. Every other step changes the structure (Add Frame,
// Duplicate Frame, Add Layer, Duplicate Layer, Merge Down, Link Traces,
// Move Frame, a label added and renamed); the others are pencil and brush
// strokes through the canvas input and the real tools. The history is kept
// across close and reopen, under each "Structural Ops" setting.
//
// Figures, each against the document's own file in the same run:
//   - the history file's bytes beside the document file's bytes;
//   - the bytes of a structural step that changes no picture (Move Frame,
//     Rename Label) (goal: at most 1 KB), beside the document file's bytes;
//   - the time to write the history file beside the document's own save
//     (goal: at most the document's save), on the main thread alone, and,
//     as the editor saves, with the document's digests taken on the save
//     worker beside the file (that time given too); and the time a save that
//     recorded no step takes to see that the file already holds it;
//   - the time an opening with the history takes on top of an opening
//     without it (goal: at most half the document's open), read on the
//     main thread as a session without a background reader does; and, as
//     the editor opens, the main thread's share when the file is read and
//     the document's digests taken on the background reader, beside the
//     reader's own time.
// Times are medians of several runs. A memcpy of the document's pixels, and
// one of the document file's bytes, are the other same-run baselines.
#include "BenchSession.h"
#include "MemcpyBaseline.h"
#include "MovingSpritesAnimation.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/CanvasInput.h"
#include "canvas/input/CanvasInputEvents.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "commands/CelCommands.h"
#include "commands/CycleCommands.h"
#include "commands/FrameCommands.h"
#include "commands/LayerCommands.h"
#include "commands/MergeCommands.h"
#include "commands/TimelineToolbarCommands.h"
#include "editor/CommandFrame.h"
#include "formats/ArtworkFileCodec.h"
#include "formats/FileLimits.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryDiskStore.h"
#include "history/HistoryFileFormat.h"
#include "history/HistoryRestore.h"
#include "history/SavedHistory.h"
#include "sequence/SessionCanvasHost.h"
#include "tools/ToolManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ferno;

constexpr int side = 128;
constexpr int repeats = 21;

// The caches and application-support folders of this run, removed at exit.
struct BenchHome {
    fs::path root = fs::temp_directory_path() / ("ferno-history-day-bench-" + std::to_string(::getpid()));
    BenchHome()
    {
        fs::create_directories(root);
        ::setenv("FERNO_CACHE_HOME", (root / "cache").c_str(), 1);
        ::setenv("FERNO_DATA_HOME", (root / "data").c_str(), 1);
    }
    ~BenchHome()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

BenchHome& benchHome()
{
    static BenchHome home;
    return home;
}

std::vector<std::uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void putBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

template <class F, class Before> double medianMs(F&& run, Before&& before)
{
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        before();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + repeats / 2, ms.end());
    return ms[repeats / 2];
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double>& ms)
{
    std::nth_element(ms.begin(), ms.begin() + std::ptrdiff_t(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

template <class F> double medianMs(F&& run)
{
    return medianMs(std::forward<F>(run), [] {});
}

enum class Structure {
    addFrame,
    duplicateFrame,
    addLayer,
    duplicateLayer,
    mergeDown,
    linkTraces,
    moveFrame,
    addLabel,
    renameLabel
};

// The structural half of the day, in order: 13 frames added and 7
// duplicated (4 to 24), 4 layers added, 1 duplicated and 1 merged down
// (2 to 6), two cels linked, a frame moved, a label added and renamed.
constexpr Structure structuralSteps[30] = {Structure::addFrame, Structure::addLayer, Structure::addFrame,
    Structure::duplicateFrame, Structure::addFrame, Structure::linkTraces, Structure::addFrame,
    Structure::duplicateFrame, Structure::addLayer, Structure::addFrame, Structure::addLabel, Structure::addFrame,
    Structure::duplicateFrame, Structure::duplicateLayer, Structure::addFrame, Structure::moveFrame,
    Structure::addFrame, Structure::duplicateFrame, Structure::addLayer, Structure::addFrame, Structure::mergeDown,
    Structure::addFrame, Structure::duplicateFrame, Structure::renameLabel, Structure::addFrame, Structure::addLayer,
    Structure::duplicateFrame, Structure::addFrame, Structure::duplicateFrame, Structure::addFrame};

struct DayFigures {
    std::string failure; // empty when every step recorded one undo step and the history came back
    std::size_t documentBytes = 0;
    std::size_t historyBytes = 0;
    std::size_t steps = 0;
    std::size_t stepsNotKept = 0;
    std::size_t restoredSteps = 0;
    std::size_t moveFrameBytes = 0;
    std::size_t renameLabelBytes = 0;
    std::size_t frames = 0;
    std::size_t layers = 0;
    double documentSaveMs = 0;
    double historySaveMs = 0; // the file written
    // As the editor saves: the document's digests taken on the save worker
    // beside the file, the main thread then writes the history with them.
    double historySaveMainThreadMs = 0;
    double saveWorkerDigestsMs = 0;
    double unchangedSaveMs = 0; // a save that recorded no step: the file already holds it
    double saveWithHistoryMs = 0;
    double documentOpenMs = 0;
    double openWithHistoryMs = 0;
    // The editor's route: the history read on its background reader, the
    // main thread's share (the opening and the install) and the reader's.
    double mainThreadWithReaderMs = 0;
    double readerMs = 0;
    double historyReadMs = 0; // reading and checking the file, which the editor does off the main thread
    double contentDigestMs = 0; // the digest of the document's content that the save writes and the restore checks
};

class Day {
public:
    explicit Day(StructuralOpGranularity granularity)
        : path_(
            benchHome().root / (granularity == StructuralOpGranularity::fullDiff ? "day-full.frn" : "day-delta.frn"))
    {
        b_.settings.setPersistSessionHistory(true);
        b_.settings.setStructuralOpGranularity(granularity);
        // Room for the whole day: the default keeps the last 50 steps.
        b_.settings.setMaxHistoryActions(100);
        putBytes(path_, ArtworkFileCodec::standard().encode(bench::movingSpritesAnimation(side, 4)));
        state_ = b_.load(path_);
        session_ = b_.edit(state_);
        host_ = std::make_unique<editsequence::SessionCanvasHost>(*state_);
        source_ = std::make_unique<ToolManagerToolSource>(session_->toolManager());
        session_->canvasViewModel().zoomLevel = 1; // view points are canvas pixels
        input_ = std::make_unique<CanvasInput>(*host_, session_->canvasViewModel(), *source_,
            CanvasInput::Environment {&b_.scheduler, &b_.center, &b_.settings}, session_->id());
        // The day's colour, chosen before its first step.
        session_->toolManager().setForegroundColor({236, 96, 64, 255});
        state_->historyManager().clear();
    }

    DayFigures run()
    {
        DayFigures f;
        HistoryManager& history = state_->historyManager();
        for (int i = 0; i < 30 && f.failure.empty(); ++i) {
            const auto count = history.entryCount();
            stroke(i);
            if (history.entryCount() != count + 1) {
                f.failure = "stroke " + std::to_string(i) + " made " + std::to_string(history.entryCount() - count)
                    + " steps";
            } else if (!structure(structuralSteps[i]) || history.entryCount() != count + 2) {
                f.failure = "structural step " + std::to_string(i) + " made "
                    + std::to_string(history.entryCount() - count - 1) + " steps";
            }
        }
        if (!f.failure.empty()) return f;
        f.steps = std::size_t(history.entryCount());
        f.stepsNotKept = HistoryRestore::stepsNotKept(history).size();
        const Artwork& art = state_->shownArtwork();
        f.frames = art.frames.size();
        f.layers = art.layers.size();

        state_->write();
        const fs::path historyFile = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(path_));
        const auto saved = fileBytes(historyFile);
        f.documentBytes = std::size_t(fs::file_size(path_));
        f.historyBytes = saved.size();
        try {
            const auto decoded = HistoryFileFormat::decodeFile(historyFile);
            for (const auto& entry : decoded.entries) {
                HistoryFileFormat::Bytes record;
                HistoryFileFormat::encodeEntry(entry, record);
                if (entry.actionName == "Move Frame") f.moveFrameBytes = record.size();
                if (entry.actionName == "Rename Label") f.renameLabelBytes = record.size();
            }
        } catch (const std::exception& e) {
            f.failure = std::string("the saved history does not read: ") + e.what();
            return f;
        }

        // The document's own save, and the history's save beside it.
        b_.settings.setPersistSessionHistory(false);
        f.documentSaveMs = medianMs([&] { state_->write(); });
        b_.settings.setPersistSessionHistory(true);
        // Each timed save writes the file: with it in place and nothing
        // recorded since, the save only sees that the file holds it.
        bool written = true;
        f.historySaveMs
            = medianMs([&] { written = SavedHistory::saveHistory(history, state_->shownArtwork()) && written; },
                [&] { fs::remove(historyFile); });
        const auto digests = SavedHistory::contentDigests(state_->shownArtwork());
        f.historySaveMainThreadMs = medianMs(
            [&] { written = SavedHistory::saveHistory(history, state_->shownArtwork(), &digests) && written; },
            [&] { fs::remove(historyFile); });
        f.saveWorkerDigestsMs
            = medianMs([&] { benchmark::DoNotOptimize(SavedHistory::contentDigests(state_->shownArtwork())); });
        if (!written
            || !SavedHistory::recordedOn(HistoryFileFormat::decodeFile(historyFile).header, state_->shownArtwork())) {
            f.failure = "a save of the history did not write its file, recorded on the document";
            return f;
        }
        bool rewritten = false;
        f.unchangedSaveMs
            = medianMs([&] { rewritten = SavedHistory::saveHistory(history, state_->shownArtwork()) || rewritten; });
        if (rewritten) {
            f.failure = "a save that recorded no step wrote the history again";
            return f;
        }
        f.saveWithHistoryMs = medianMs([&] { state_->write(); });

        // Openings without and with the history; the document opened stays
        // open past the timing, and the history file is put back each time.
        // Taken in turn, so that what else the machine runs weighs on each
        // kind of opening alike.
        std::vector<double> without, with, main, reader;
        for (int i = 0; i < repeats; ++i) {
            for (const bool withHistory : {false, true}) {
                b_.settings.setPersistSessionHistory(withHistory);
                putBytes(historyFile, saved);
                const auto t0 = std::chrono::steady_clock::now();
                const auto reopened = b_.load(path_);
                (withHistory ? with : without).push_back(msSince(t0));
                if (withHistory) f.restoredSteps = std::size_t(reopened->historyManager().entryCount());
            }
            putBytes(historyFile, saved);
            ManualWorker worker;
            DocumentEnvironment env = b_.environment();
            env.historyReader = &worker;
            auto reopened = std::make_shared<DocumentState>(env);
            auto t0 = std::chrono::steady_clock::now();
            reopened->load(path_);
            const double opening = msSince(t0);
            t0 = std::chrono::steady_clock::now();
            worker.runAll();
            reader.push_back(msSince(t0));
            t0 = std::chrono::steady_clock::now();
            b_.scheduler.advance(DocumentState::loadGracePeriod);
            b_.scheduler.runPending();
            main.push_back(opening + msSince(t0));
            if (reopened->historyManager().entryCount() != std::int64_t(f.steps)) {
                f.failure = "the history read on the reader did not come back";
                return f;
            }
        }
        f.documentOpenMs = median(without);
        f.openWithHistoryMs = median(with);
        f.mainThreadWithReaderMs = median(main);
        f.readerMs = median(reader);
        const auto limits = SavedHistory::readLimits(
            state_->shownArtwork(), b_.settings.maxHistoryActions(), fileLimits::pixelMemoryBudget());
        f.historyReadMs
            = medianMs([&] { benchmark::DoNotOptimize(HistoryFileFormat::decodeFile(historyFile, limits)); });
        f.contentDigestMs
            = medianMs([&] { benchmark::DoNotOptimize(SavedHistory::contentDigest(state_->shownArtwork())); });
        if (f.restoredSteps != f.steps)
            f.failure = std::to_string(f.restoredSteps) + " of " + std::to_string(f.steps) + " steps came back";
        return f;
    }

private:
    // A pencil or brush stroke across the active cel.
    void stroke(int i)
    {
        ToolManager& tools = session_->toolManager();
        tools.setCurrentTool(i % 2 ? static_cast<Tool&>(tools.brushTool) : static_cast<Tool&>(tools.pencilTool));
        const double x0 = 8 + (i * 37) % 96, y0 = 10 + (i * 23) % 90;
        const auto at = [](double x, double y) {
            PointerEvent e;
            e.location = {x + 0.5, y + 0.5};
            e.pressure = 1;
            return e;
        };
        input_->mouseDown(at(x0, y0));
        for (int s = 1; s <= 12; ++s) input_->mouseDragged(at(x0 + s * 2, y0 + (s % 4) * 3));
        input_->mouseUp(at(x0 + 24, y0));
        b_.scheduler.advance(0);
        state_->historyManager().flushPendingStrokes();
    }

    bool structure(Structure kind)
    {
        EditorSession& s = *session_;
        const Artwork art = CommandFrame::read(s);
        const int frame = int(art.activeFrameIndex);
        const int layer = s.toolManager().activeLayerIndex();
        switch (kind) {
        case Structure::addFrame:
            return addFrame(s, frame + 1, 100);
        case Structure::duplicateFrame:
            return duplicateFrame(s, frame);
        case Structure::addLayer:
            return addLayer(s);
        case Structure::duplicateLayer:
            return duplicateLayer(s);
        case Structure::mergeDown:
            return mergeDownAt(s, std::max(layer, 1));
        case Structure::linkTraces:
            return linkTraces(s, {{0, {0, 1}}});
        case Structure::moveFrame:
            return moveFrames(s, {2}, 0);
        case Structure::addLabel:
            return addLabel(s);
        case Structure::renameLabel:
            return !art.cycles.empty() && renameCycle(s, art.cycles.back().id, "Walk cycle");
        }
        return false;
    }

    fs::path path_;
    bench::BenchSession b_;
    std::shared_ptr<DocumentState> state_;
    std::shared_ptr<EditorSession> session_;
    std::unique_ptr<editsequence::SessionCanvasHost> host_;
    std::unique_ptr<ToolManagerToolSource> source_;
    std::unique_ptr<CanvasInput> input_;
};

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

void BM_HistoryDay60Steps(benchmark::State& state)
{
    const auto granularity
        = state.range(0) ? StructuralOpGranularity::surgicalDelta : StructuralOpGranularity::fullDiff;
    DayFigures f;
    for (auto _ : state) {
        Day day(granularity);
        f = day.run();
    }
    if (!f.failure.empty()) {
        state.SkipWithError(f.failure.c_str());
        return;
    }
    const double doc = double(f.documentBytes);
    const double still = double(std::max(f.moveFrameBytes, f.renameLabelBytes));
    constexpr double stillGoalBytes = 1024;
    const double restoreAddedMs = f.openWithHistoryMs - f.documentOpenMs;
    state.counters["frames"] = double(f.frames);
    state.counters["layers"] = double(f.layers);
    state.counters["steps"] = double(f.steps);
    state.counters["steps_not_kept"] = double(f.stepsNotKept);
    state.counters["restored_steps"] = double(f.restoredSteps);
    state.counters["document_bytes"] = doc;
    state.counters["history_bytes"] = double(f.historyBytes);
    state.counters["history_per_document"] = double(f.historyBytes) / doc;
    state.counters["move_frame_bytes"] = double(f.moveFrameBytes);
    state.counters["rename_label_bytes"] = double(f.renameLabelBytes);
    state.counters["still_step_bytes"] = still;
    state.counters["document_save_ms"] = f.documentSaveMs;
    state.counters["history_save_ms"] = f.historySaveMs;
    state.counters["history_save_main_thread_ms"] = f.historySaveMainThreadMs;
    state.counters["save_worker_digests_ms"] = f.saveWorkerDigestsMs;
    state.counters["unchanged_save_ms"] = f.unchangedSaveMs;
    state.counters["save_with_history_ms"] = f.saveWithHistoryMs;
    state.counters["document_open_ms"] = f.documentOpenMs;
    state.counters["open_with_history_ms"] = f.openWithHistoryMs;
    state.counters["restore_added_ms"] = restoreAddedMs;
    state.counters["history_read_ms"] = f.historyReadMs;
    state.counters["main_thread_with_reader_ms"] = f.mainThreadWithReaderMs;
    state.counters["reader_ms"] = f.readerMs;
    state.counters["content_digest_ms"] = f.contentDigestMs;

    const char* setting = granularity == StructuralOpGranularity::fullDiff ? "Full Artwork Diff" : "Surgical Delta";
    std::printf("History day, \"%s\": %zu steps (%zu not kept, %zu back after reopening), %zu frames, %zu layers;"
                " document %zu bytes, history %zu bytes\n",
        setting, f.steps, f.stepsNotKept, f.restoredSteps, f.frames, f.layers, f.documentBytes, f.historyBytes);
    std::printf("  goal: a step that changes no picture <= 1 KB: Move Frame %zu, Rename Label %zu bytes"
                " (the document %zu bytes) -> %s\n",
        f.moveFrameBytes, f.renameLabelBytes, f.documentBytes, verdict(still <= stillGoalBytes));
    std::printf("  goal: saving the history <= the document's save: %.3f ms vs %.3f ms -> %s\n", f.historySaveMs,
        f.documentSaveMs, verdict(f.historySaveMs <= f.documentSaveMs));
    std::printf("  in the editor, the document's digests taken on the save worker beside the file: the main thread's"
                " history save %.3f ms (-> %s), the worker's %.3f ms more\n",
        f.historySaveMainThreadMs, verdict(f.historySaveMainThreadMs <= f.documentSaveMs), f.saveWorkerDigestsMs);
    std::printf("  a save that recorded no step leaves the file as it is: %.3f ms to see that\n", f.unchangedSaveMs);
    std::printf(
        "  goal: restoring adds <= half the document's open: %.3f ms (%.3f with, %.3f without) vs %.3f ms -> %s\n",
        restoreAddedMs, f.openWithHistoryMs, f.documentOpenMs, f.documentOpenMs / 2,
        verdict(restoreAddedMs <= f.documentOpenMs / 2));
    std::printf("  of which reading and checking the file (the editor's background reader) %.3f ms, installing the"
                " steps about %.3f ms\n",
        f.historyReadMs, restoreAddedMs - f.historyReadMs);
    std::printf("  in the editor, the file read and the document's digests taken on its background reader:"
                " the main thread's share adds %.3f ms (%.3f with, %.3f without), the reader's %.3f ms\n",
        f.mainThreadWithReaderMs - f.documentOpenMs, f.mainThreadWithReaderMs, f.documentOpenMs, f.readerMs);
    std::printf("  of both, the content digest (SHA-256 of every cel's pixels) that the save writes and the restore"
                " checks: %.3f ms\n",
        f.contentDigestMs);
    std::fflush(stdout);
}
BENCHMARK(BM_HistoryDay60Steps)->ArgName("surgical")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The pixels the day's document holds at its end, 24 frames of 6 layers.
void BM_HistoryDayMemcpyPixels(benchmark::State& state)
{
    bench::memcpyBaseline(state, std::size_t(side) * side * 4 * 24 * 6);
}
BENCHMARK(BM_HistoryDayMemcpyPixels)->Unit(benchmark::kMillisecond);

// The document file's bytes at the day's end (about 9 KB), the least a save
// or an open moves.
void BM_HistoryDayMemcpyDocumentFile(benchmark::State& state)
{
    bench::memcpyBaseline(state, 9 * 1024);
}
BENCHMARK(BM_HistoryDayMemcpyDocumentFile)->Unit(benchmark::kMicrosecond);

} // namespace
