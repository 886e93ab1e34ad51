#pragma once

// The program's background threads, by the kind of work they do. What a
// person waits for has a thread of its own: a save never queues behind a
// picture Recent Work is reading, nor behind layer thumbnails or a saved
// history (files a person opens have theirs in the application).

#include "history/BackgroundWorker.h"

namespace ferno {

class ProgramWorkers {
public:
    ProgramWorkers() = default;
    ProgramWorkers(const ProgramWorkers&) = delete;
    ProgramWorkers& operator=(const ProgramWorkers&) = delete;

    // Document saves, one at a time in the order asked.
    BackgroundWorker& saving() { return saving_; }
    // Recent Work's canvas sizes and pictures.
    BackgroundWorker& recentWork() { return recentWork_; }
    // The rest: layer thumbnails, sprite-sheet imports, saved histories.
    BackgroundWorker& tasks() { return tasks_; }
    // The Export dialog's size estimates, each stopped by the next: they
    // never queue in front of an export or a preview.
    BackgroundWorker& estimates() { return estimates_; }

private:
    ThreadPoolWorker tasks_ {1};
    ThreadPoolWorker estimates_ {1};
    ThreadPoolWorker saving_ {1};
    // Last, so it is joined first: its reading is given up by then.
    ThreadPoolWorker recentWork_ {1};
};

} // namespace ferno
