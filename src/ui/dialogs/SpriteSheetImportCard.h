#pragma once

// The Import Sprite Sheet card: the sheet with its cell grid over it, and
// the grid's fields (frame size, padding, offset, source scale), the read
// order, skip empty, the import mode and the background removal, each bound
// to its dialog field. Import follows the cell limit while the card is open.

#include "export/SpriteSheetImportPort.h"
#include "ui/window/CardHost.h"

#include <functional>
#include <memory>

namespace ferno {

class EditorSession;

CardBuilder importSpriteSheetCard(std::weak_ptr<EditorSession> session, SpriteSheetImportEngine engine);

// The card's content over any set of sprite fields (the home screen's
// import keeps its own); `confirmEnabled` hears when Import may be pressed.
QWidget* makeSpriteSheetImportBody(DialogState& dialogs, std::function<void(bool)> confirmEnabled);
// The frame of the card: "square.grid.3x3", "Import", 1040 x 880.
FernoDialogOptions spriteSheetImportDialogOptions(const DialogState& dialogs);

} // namespace ferno
