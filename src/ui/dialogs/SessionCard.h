#pragma once

// A card over one editor session: its frame from the card table, its body
// from the session's dialog state, and a confirm that runs one apply of the
// session (held weakly: a card outliving its document does nothing).

#include "ui/window/CardHost.h"

#include <functional>
#include <memory>

namespace ferno {

class EditorSession;

using SessionCardBody = std::function<QWidget*(EditorSession& session, DialogState& dialogs)>;

CardBuilder sessionCard(
    std::weak_ptr<EditorSession> weak, DialogCard card, void (*apply)(EditorSession&), SessionCardBody body);

// Keeps the shown dialog's confirm button in step with the card's enable
// rule whenever the field changes, while the body lives.
void followConfirmRule(QWidget* body, CardHost& host, DialogCard card, Signal<>& field);

} // namespace ferno
