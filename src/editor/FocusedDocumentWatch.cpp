/*
 * Funnels the document's own signal, its four slices and the notification center into
 * documentChanged, and rebuilds these subscriptions when the focus moves. Nothing merges them: a
 * change that reaches two sources is told twice.
 */
#include "editor/FocusedDocumentWatch.h"

#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"

namespace ferno {

FocusedDocumentWatch::FocusedDocumentWatch(FocusHolder& focus)
{
    // The holder signals even when the same session is set again; the comparison keeps the watches
    // and tells no move.
    focusWatch_ = ScopedConnection(focus.changed, focus.changed.connect([this, &focus] {
        if (focus.state() != session_) follow(focus.state());
    }));
    // Emits sessionChanged before anyone can have connected, so the owner reads session() itself
    // after construction.
    follow(focus.state());
}

FocusedDocumentWatch::~FocusedDocumentWatch()
{
    focusWatch_.reset();
    watches_.clear();
}

void FocusedDocumentWatch::follow(std::shared_ptr<EditorSession> session)
{
    // Cleared while session_ still holds the old session: the assignment below may release it,
    // along with the signals these connections refer to.
    watches_.clear();
    session_ = std::move(session);
    if (session_) {
        DocumentState& state = session_->document();
        const auto tell = [this] { documentChanged(); };
        watches_.emplace_back(state.changed, state.changed.connect([tell](DocumentState::Property p) {
            if (p == DocumentState::Property::document || p == DocumentState::Property::hasDocument) tell();
        }));
        for (RevisionSlice* slice : {&state.canvas(), &state.layers(), &state.frames(), &state.meta()})
            watches_.emplace_back(slice->changed, slice->changed.connect(tell));
        NotificationCenter& center = session_->notifications();
        watches_.push_back(
            center.observe(std::string(documentMutatedNotification), [this, id = state.id()](const Notification& n) {
                if (concernsDocument(n, id)) documentChanged();
            }));
    }
    sessionChanged();
}

} // namespace ferno
