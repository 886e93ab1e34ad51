#pragma once

// A long job over a copy of a document (colour-mode conversion,
// quantising): it runs on the session's worker while the document's
// progress operation covers the window, and its result is handed back on
// the main thread. The job never touches the document; the finish step
// decides what to write.

#include "model/Artwork.h"

#include <functional>
#include <string>

namespace ferno {

class EditorSession;

// A job's progress as the overlay shows it: held within 0...1 (not a number: 0).
double clampedJobProgress(double value);

// Whether two artworks hold the same content, as far as a job's result
// could overwrite it: size, mode, palettes, the layers and every cel's
// picture (compared by shared storage, so this costs no pixel reads).
bool sameDocumentContent(const Artwork& a, const Artwork& b);

using JobWork = std::function<bool(const std::function<bool()>& isCancelled, const std::function<void(double)>& report)>;
// completed is false when the job was cancelled or gave up.
using JobFinish = std::function<void(EditorSession& session, bool completed)>;

// Shows a cancellable operation with the title, runs the work on the
// session's worker and, on the main thread, clears the operation and calls
// finish while the session lives. Progress reports reach the operation on
// the main thread, clamped.
void startDocumentJob(EditorSession& session, std::string title, JobWork work, JobFinish finish);

} // namespace ferno
