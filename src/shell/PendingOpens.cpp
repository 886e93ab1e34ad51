/*
 * Holds back the files asked for during launch and posts them in one delayed batch; once launching
 * has finished, requests are posted directly. Each request is first stripped of repeated files and
 * cut to the limit, whichever way it then goes.
 */
#include "shell/PendingOpens.h"

#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "shell/Launch.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

namespace ferno {

PendingOpens::PendingOpens(NotificationCenter& center, Scheduler& scheduler) : center_(center), scheduler_(scheduler) {}

PendingOpens::~PendingOpens()
{
    // The delayed task uses `this`, so it must not outlive the object; 0 stands for no task
    // waiting.
    if (flushTask_) scheduler_.cancel(flushTask_);
}

std::vector<std::string> PendingOpens::bounded(const std::vector<std::string>& paths)
{
    std::vector<std::string> distinct;
    std::set<std::filesystem::path> seen;
    // Paths are compared after normalising their text, without asking the disk: "/a/./b.png" and
    // "/a/b.png" are one file, and the first spelling is kept.
    for (const std::string& path : paths)
        if (seen.insert(std::filesystem::path(path).lexically_normal()).second) distinct.push_back(path);
    if (distinct.size() > maxFilesPerRequest) {
        // Told before the cut, while the full count is still known: 40 distinct files give "the
        // first 32 of the 40".
        if (tell)
            tell("Ferno opened the first " + std::to_string(maxFilesPerRequest) + " of the "
                + std::to_string(distinct.size()) + " files it was asked to open at once.");
        distinct.resize(maxFilesPerRequest);
    }
    return distinct;
}

void PendingOpens::request(const std::vector<std::string>& paths)
{
    const std::vector<std::string> files = bounded(paths);
    if (!launched_) {
        // A file already waiting is not opened twice either.
        for (const std::string& file : files)
            if (std::find(pending_.begin(), pending_.end(), file) == pending_.end()) pending_.push_back(file);
        return;
    }
    post(files);
}

void PendingOpens::finishLaunching()
{
    // A second call must not schedule another batch.
    if (launched_) return;
    launched_ = true;
    auto queued = std::exchange(pending_, {});
    flushTask_ = scheduler_.after(pendingOpenDelay, [this, queued = std::move(queued)] {
        // Cleared once the task runs, so the destructor does not cancel a finished one.
        flushTask_ = 0;
        post(queued);
    });
}

void PendingOpens::post(const std::vector<std::string>& paths)
{
    for (const auto& path : paths) center_.post(openNotification, nullptr, {{"path", path}});
}

} // namespace ferno
