#pragma once

// "repeatLastExport": makes the last export again on the focused document,
// with its settings and onto its file, without a dialog. It runs as a
// cancellable job on a copy of the document; the file is written whole, so
// a failure leaves the old file as it was and is told in a toast.
//
// The stored record is outside input: a destination whose extension is not
// the recorded format's is never written (the record is dropped and the
// user told), and a file this run of the program did not write itself is
// replaced only when the user agrees.

#include <functional>
#include <string>

namespace ferno {

class CommandRoutes;
class EditorSession;

// Asks before an existing file is replaced: the question, the detail;
// true to replace.
using ConfirmReplace = std::function<bool(const std::string& message, const std::string& informative)>;

// False when nothing was started: no record, a record that does not decode
// or is not replayed (those end silently), a destination that does not fit
// the format, or a replacement the user declined. Without `confirm` a file
// not written in this run is not replaced.
bool repeatLastExport(EditorSession& session, const ConfirmReplace& confirm);

void receiveRepeatLastExport(CommandRoutes& routes, ConfirmReplace confirm);

} // namespace ferno
