#pragma once

// Import Sprite Sheet: the request that opens the card for a decoded sheet
// (its grid guessed by the import engine), the number of cells the card's
// grid cuts, and the apply that builds a new document from the sheet. The
// focused document is never changed and no step is recorded.

#include "export/SpriteSheetImportPort.h"

#include <any>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace ferno {

class DialogState;
class EditorSession;
struct SpriteSheetImportEngine;
struct SpriteSheetImportGuess;
struct SpriteSheetImportResult;

// The largest sheet side the card takes, and the most cells it imports.
inline constexpr std::int64_t maxSpriteSheetSide = 4096;
inline constexpr std::int64_t maxSpriteSheetCells = spriteSheetCellLimit;
// Sheets of at least this many pixels are guessed in a cancellable job
// when the engine offers one.
inline constexpr std::int64_t spriteSheetJobPixels = 1024 * 1024;

// Opens the card for "pixels" (RGBA bytes), "width", "height" and "name".
// Missing or mistyped values, sides outside 1...4096 or a byte count other
// than width x height x 4 open nothing and change no field; a side beyond
// 4096 says so in a toast (spriteSheetTooLargeMessage). A big sheet's
// grid is guessed in a cancellable job; the card opens when it lands, and
// not at all when the job is cancelled. With "path" (the sheet's file),
// the description beside it cuts the sheet when it describes this sheet
// (openDescribedSheetCard), and nothing is guessed.
bool requestSpriteSheetImport(
    EditorSession& session, const SpriteSheetImportEngine& engine, const std::map<std::string, std::any>& userInfo);

// Cells of the card's grid over the sheet (0 for a frame side below 1 or
// an offset that leaves no room).
std::int64_t spriteSheetImportFrameCount(const DialogState& dialogs);
// Import is enabled: a frame of at least 1 x 1 and at most 8192 cells.
bool spriteSheetImportEnabled(const DialogState& dialogs);

// Builds the artwork through the engine, closes the card and, when there
// is one, opens it as a new document ("pasteAsNewArtwork"); a toast says
// how many cells a layers import left out. False, with
// the card left open, while Import is disabled.
bool applySpriteSheetImport(EditorSession& session, const SpriteSheetImportEngine& engine);

// Reads the description beside the sheet file (its name with the extension
// "json") for the card's sheet: when it describes this sheet, the card
// opens cut by its frames (true); otherwise the card's note says why a
// description there was not used, and nothing opens (false).
bool openDescribedSheetCard(DialogState& dialogs, const std::filesystem::path& sheet);

// Pre-fills the grid with the guess (import scale 1, left to right, skip
// empty off) and opens the card. `described`: the grid is the sheet's own
// description, which the card keeps.
void openSpriteSheetCard(DialogState& dialogs, const SpriteSheetImportGuess& guess, bool described = false);
// Cuts the sheet of the fields through the engine; nothing else changes.
SpriteSheetImportResult runSpriteSheetImport(const DialogState& dialogs, const SpriteSheetImportEngine& engine);

// The toast after a layers import that had more cells than layers allowed.
std::string spriteSheetCellsLeftOutMessage(std::int64_t cellsLeftOut);

// Why a sheet wider or taller than 4096 pixels opens no card.
std::string spriteSheetTooLargeMessage(std::int64_t width, std::int64_t height);

// The new document's name: the sheet's, or "Imported Sprite Sheet".
std::string importedSheetName(const std::string& sheetName);

} // namespace ferno
