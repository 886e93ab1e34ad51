#pragma once

// The editor window's Import Sprite Sheet card: the import dialog content
// over the window's sprite fields, its detections on the session's worker.
// Import follows the cell limit while the card is open.

#include "export/SpriteSheetImportModel.h"
#include "export/SpriteSheetImportPort.h"
#include "ui/window/CardHost.h"

#include <functional>
#include <memory>

namespace ferno {

class EditorSession;

CardBuilder importSpriteSheetCard(std::weak_ptr<EditorSession> session, SpriteSheetImportEngine engine);

// The card's content over any set of sprite fields (the home screen's
// import keeps its own); `confirmEnabled` hears when Import may be pressed.
QWidget* makeSpriteSheetImportBody(
    DialogState& dialogs, SpriteSheetImportModel::Services services, std::function<void(bool)> confirmEnabled);
// The frame of the card: "square.grid.3x3", "Import", 1040 x 880.
FernoDialogOptions spriteSheetImportDialogOptions(const DialogState& dialogs);

} // namespace ferno
