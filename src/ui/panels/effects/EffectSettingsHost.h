#pragma once

#include "editor/EffectPanelManager.h"

#include <memory>
#include <vector>

class QWidget;

namespace ferno {

class EditorSession;
struct EffectBodyInputs;

// The editor of the effect panel for a presentation of one of these
// documents (a window's), writing through the presentation's edit session;
// none for a presentation of any other document.
QWidget* makeEffectSettingsBody(
    const std::vector<std::shared_ptr<EditorSession>>& sessions, const EffectPanelManager::Presentation& presentation);

} // namespace ferno
