/*
 * Builds the three preset libraries and, when they were not read at construction, fills them
 * later: a worker reads the folders into a Read, and a posted task hands it to take(). The shared
 * self_ pointer tells that task whether the object still exists.
 */
#include "libraries/PresetLibraries.h"

#include "base/Scheduler.h"
#include "history/BackgroundWorker.h"

namespace ferno {

struct PresetLibraries::Read {
    std::optional<std::vector<BrushPreset>> brushes;
    std::optional<std::vector<GradientPreset>> gradients;
    DitherManager::FolderContents dithers;
};

// Members initialise in declaration order, so the libraries use options before it is moved from,
// and filled_ must read options_ instead.
PresetLibraries::PresetLibraries(Options options)
    : brushes(options.builtInBrushes, options.brushFolder, options.defaults, options.trash, options.readNow)
    , gradients(options.gradientFolder, options.defaults, options.readNow)
    , dithers(options.ditherFolder, options.defaults, options.ditherResources, options.readNow)
    , options_(std::move(options))
    , filled_(options_.readNow)
    , self_(std::make_shared<PresetLibraries*>(this))
{
}

PresetLibraries::~PresetLibraries()
{
    *self_ = nullptr;
}

void PresetLibraries::readInBackground(BackgroundWorker& worker, Scheduler& scheduler)
{
    if (started_ || filled_) return;
    started_ = true;
    const std::weak_ptr<PresetLibraries*> weak = self_;
    // Captures copies of the paths and not this, since the object may be gone while the worker
    // reads; scheduler is held by reference and must outlive the task.
    worker.submit([weak, &scheduler, brushFolder = options_.brushFolder, gradientFolder = options_.gradientFolder,
                      ditherFolder = options_.ditherFolder, resources = options_.ditherResources] {
        auto read = std::make_shared<Read>();
        if (brushFolder) read->brushes = BrushManager::readFolder(*brushFolder);
        if (gradientFolder) read->gradients = GradientManager::readFolder(*gradientFolder);
        read->dithers = DitherManager::readFolder(ditherFolder, resources);
        scheduler.post([weak, read] {
            if (const auto self = weak.lock(); self && *self) (*self)->take(std::move(*read));
        });
    });
}

namespace {

std::weak_ptr<PresetLibraries>& programSlot()
{
    // Weak, so the slot does not keep the set alive: program() returns null once the last owner
    // lets go.
    static std::weak_ptr<PresetLibraries> slot;
    return slot;
}

} // namespace

std::shared_ptr<PresetLibraries> PresetLibraries::program() { return programSlot().lock(); }

void PresetLibraries::setProgram(const std::shared_ptr<PresetLibraries>& libraries) { programSlot() = libraries; }

void PresetLibraries::take(Read read)
{
    brushes.fill(std::move(read.brushes));
    gradients.fill(std::move(read.gradients));
    dithers.fill(std::move(read.dithers));
    // Set before the signal, so listeners already see isFilled() as true.
    filled_ = true;
    filled();
}

} // namespace ferno
