/*
 * Runs work on a background worker while the document shows a progress operation, then lands the
 * outcome through the scheduler. Progress reports take the same route, so the worker never touches
 * the session or the operation's display directly. A finish callback can use sameDocumentContent
 * to learn whether the document was edited meanwhile, as the colour mode conversion does before
 * writing its result.
 */
#include "commands/DocumentJob.h"

#include "base/Date.h"
#include "base/Scheduler.h"
#include "documents/DocumentState.h"
#include "documents/ProgressOperation.h"
#include "editor/EditorSession.h"
#include "history/BackgroundWorker.h"

#include <cmath>
#include <memory>

namespace ferno {

double clampedJobProgress(double value)
{
    // Written as a negation so that NaN also becomes 0.
    if (!(value > 0)) return 0;
    return value > 1 ? 1 : value;
}

// The selection is not compared, so changing it during a job does not count as an edit.
bool sameDocumentContent(const Artwork& a, const Artwork& b)
{
    if (a.width != b.width || a.height != b.height || a.colorMode != b.colorMode || a.palettes != b.palettes
        || a.activePaletteIndex != b.activePaletteIndex || a.layers.size() != b.layers.size()
        || a.frames.size() != b.frames.size())
        return false;
    for (std::size_t i = 0; i < a.layers.size(); ++i) {
        const ArtworkLayer& x = a.layers[i];
        const ArtworkLayer& y = b.layers[i];
        if (x.id != y.id || x.name != y.name || x.isVisible != y.isVisible || x.isLocked != y.isLocked
            || x.opacity != y.opacity)
            return false;
    }
    for (std::size_t f = 0; f < a.frames.size(); ++f) {
        const auto& x = a.frames[f].traces;
        const auto& y = b.frames[f].traces;
        if (x.size() != y.size()) return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i->first != j->first || i->second.id != j->second.id || i->second.position != j->second.position)
                return false;
            const PixelBuffer& p = i->second.image;
            const PixelBuffer& q = j->second.image;
            // No pixel values are compared here: a buffer has to share its storage and match in
            // generation.
            if (!p.sharesPixelsWith(q) || !p.sharesTileListWith(q) || p.generation() != q.generation()) return false;
            if (i->second.tilemapGrid != j->second.tilemapGrid) return false;
        }
    }
    return true;
}

void startDocumentJob(EditorSession& session, std::string title, JobWork work, JobFinish finish)
{
    auto operation = std::make_shared<ProgressOperation>(std::move(title), true);
    session.document().setCurrentOperation(operation);
    // The scheduler and worker are used unchecked, so callers must ensure both exist, as
    // convertColorMode does.
    Scheduler* scheduler = session.services().scheduler;
    BackgroundWorker* worker = session.services().tasks;

    // Held weakly so that a late report does nothing once the operation is gone.
    std::weak_ptr<ProgressOperation> weakOperation = operation;
    auto report = [scheduler, weakOperation](double value) {
        scheduler->post([weakOperation, value] {
            if (auto shown = weakOperation.lock()) {
                shown->setProgress(clampedJobProgress(value));
                shown->setNow(Date::now());
            }
        });
    };
    std::weak_ptr<EditorSession> weakSession = session.weak_from_this();
    // Runs on the main thread; everything it holds is released there too.
    std::function<void(bool)> land = [weakSession, operation, finish = std::move(finish)](bool completed) {
        auto alive = weakSession.lock();
        if (!alive) return;
        // Cleared only if it is still this job's operation, and before finish, so one that finish
        // sets is kept.
        if (alive->document().currentOperation() == operation) alive->document().setCurrentOperation(nullptr);
        // Asked again because a cancel may arrive between the end of the work and this landing.
        finish(*alive, completed && !operation->token().isCancelled());
    };
    worker->submit([work = std::move(work), isCancelled = operation->isCancelledCheck(), report = std::move(report),
                       scheduler, land = std::move(land)]() mutable {
        // Work that returns true despite a cancel still counts as not completed.
        const bool completed = work(isCancelled, report) && !isCancelled();
        // The work is released here, on its own thread; the landing moves on.
        work = nullptr;
        scheduler->post([land = std::move(land), completed] { land(completed); });
    });
}

} // namespace ferno
