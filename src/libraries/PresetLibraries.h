#pragma once

// The brush, dither and gradient libraries of the whole program: one set,
// shared by every open document, so a folder of tips is read once, and off
// the main thread. The first window shows at once with the built-ins; the
// folders' items follow when read.

#include "libraries/BrushManager.h"
#include "libraries/DitherManager.h"
#include "libraries/GradientManager.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace ferno {

class BackgroundWorker;
class DefaultsStore;
class Scheduler;
class Trash;

class PresetLibraries {
public:
    struct Options {
        std::vector<BrushPreset> builtInBrushes;
        // Without a folder a library lives in memory only.
        std::optional<std::filesystem::path> brushFolder;
        std::optional<std::filesystem::path> ditherFolder;
        std::optional<std::filesystem::path> gradientFolder;
        DefaultsStore* defaults = nullptr;
        Trash* trash = nullptr;
        DitherPatternResources ditherResources = builtInDitherPatternResource;
        // False: nothing is read until readInBackground().
        bool readNow = true;
    };

    explicit PresetLibraries(Options options);
    ~PresetLibraries();
    PresetLibraries(const PresetLibraries&) = delete;
    PresetLibraries& operator=(const PresetLibraries&) = delete;

    BrushManager brushes;
    GradientManager gradients;
    DitherManager dithers;

    // Reads the three folders on `worker`; the libraries take what was read
    // on the main thread, through `scheduler`, and `filled` is told. Once
    // only; a library destroyed first takes nothing.
    void readInBackground(BackgroundWorker& worker, Scheduler& scheduler);
    bool isFilled() const { return filled_; }
    Signal<> filled;

    // The program's set, while whoever made it keeps it (the application);
    // none in tests, where each tool manager makes its own. Main thread only.
    static std::shared_ptr<PresetLibraries> program();
    static void setProgram(const std::shared_ptr<PresetLibraries>& libraries);

private:
    struct Read;
    void take(Read read);

    Options options_;
    bool started_ = false;
    bool filled_ = false;
    std::shared_ptr<PresetLibraries*> self_;
};

} // namespace ferno
