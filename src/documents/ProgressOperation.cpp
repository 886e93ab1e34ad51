#include "documents/ProgressOperation.h"

namespace ferno {

ProgressOperation::ProgressOperation(std::string title, bool cancellable, Date startedAt)
    : title_(std::move(title))
    , cancellable_(cancellable)
    , startedAt_(startedAt)
    , now_(startedAt)
{
}

std::function<bool()> ProgressOperation::isCancelledCheck() const
{
    return [token = token_] { return token->isCancelled(); };
}

void ProgressOperation::setProgress(double progress)
{
    if (progress == progress_) return;
    progress_ = progress;
    progressChanged();
}

void ProgressOperation::setNow(Date now)
{
    if (now == now_) return;
    now_ = now;
    nowChanged();
}

} // namespace ferno
