/*
 * Turns a decoded sheet picture into the fields of the import card and, on confirmation, into a
 * new document. A request is checked, stored in the dialog state, and then given its grid by the
 * description beside the sheet, by a guess in a job or by a direct guess; all three open the card
 * through the same function. From then on the cell count, the enabled state and the cut itself are
 * read back from the dialog state. The finished artwork leaves as a posted notification.
 */
#include "commands/SpriteSheetImport.h"

#include "commands/DocumentJob.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "documents/DocumentNotifications.h"
#include "editor/EditorSession.h"
#include "export/ExportedSheetJson.h"
#include "export/SpriteSheetImportModel.h"
#include "export/SpriteSheetImportPort.h"
#include "kit/ToastCenter.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ferno {

namespace {

// Gives null both for a missing key and for a value of another type. The type must match exactly:
// a width stored as std::int64_t is not found when int is asked for. The pointer leads into the
// map, so it is valid only as long as the entry is.
template <class T> const T* infoValue(const std::map<std::string, std::any>& info, const char* key)
{
    const auto it = info.find(key);
    return it == info.end() ? nullptr : std::any_cast<T>(&it->second);
}

} // namespace

bool openDescribedSheetCard(DialogState& d, const std::filesystem::path& sheet)
{
    // Both fields are cleared before reading, so a failed read leaves no description or note from
    // an earlier sheet. The sheet's width and height must already be in the dialog state, since
    // the read takes them from there.
    d.spriteSheetDescription.set(std::nullopt);
    d.spriteSheetDescriptionNote.set({});
    SheetDescriptionRead read = sheetDescriptionBeside(sheet, d.spriteSheetWidth.get(), d.spriteSheetHeight.get());
    if (!read.description) {
        if (!read.refusal.empty()) {
            // Builds the file name for the note only: a sheet "hero.png" is reported as
            // "hero.json".
            std::filesystem::path file = sheet;
            file.replace_extension("json");
            d.spriteSheetDescriptionNote.set(spriteSheetDescriptionRefusedText(file.filename().string(), read.refusal));
        }
        return false;
    }
    const SpriteSheetDescription& described = *read.description;
    // The grid is copied out before the description is moved into the dialog state; `described`
    // refers to the moved object and must not be read after that.
    const SpriteSheetImportGuess grid {described.gridFrameWidth, described.gridFrameHeight, described.gridPaddingX,
        described.gridPaddingY, described.gridOffsetX, described.gridOffsetY, described.scale};
    d.spriteSheetDescription.set(std::move(read.description));
    openSpriteSheetCard(d, grid, true);
    return true;
}

void openSpriteSheetCard(DialogState& d, const SpriteSheetImportGuess& guess, bool described)
{
    d.spriteGridDescribed.set(described);
    d.spriteFrameWidth.set(guess.frameWidth);
    d.spriteFrameHeight.set(guess.frameHeight);
    d.spritePaddingX.set(guess.paddingX);
    d.spritePaddingY.set(guess.paddingY);
    d.spriteOffsetX.set(guess.offsetX);
    d.spriteOffsetY.set(guess.offsetY);
    // The detected scale is kept in a field of its own, while the scale used for the import starts
    // at 1 whatever was detected.
    d.spriteDetectedSourceScale.set(guess.sourceScale);
    d.spriteImportSourceScale.set(1);
    d.spriteReadOrder.set(SpriteSheetReadOrder::leftToRight);
    d.spriteSkipEmpty.set(false);
    // Shown last, when the fields above already hold the new grid.
    d.showImportSpriteSheet.set(true);
}

bool requestSpriteSheetImport(
    EditorSession& session, const SpriteSheetImportEngine& engine, const std::map<std::string, std::any>& userInfo)
{
    const auto* pixels = infoValue<std::vector<std::uint8_t>>(userInfo, "pixels");
    const auto* width = infoValue<int>(userInfo, "width");
    const auto* height = infoValue<int>(userInfo, "height");
    const auto* name = infoValue<std::string>(userInfo, "name");
    if (!pixels || !width || !height || !name || !engine.detect) return false;
    // Another process may have posted it: the sizes and bytes must agree
    // before anything is kept or scanned.
    const auto inRange = [](int side) { return side >= 1 && side <= maxSpriteSheetSide; };
    // Tested ahead of the general range check, which refuses silently. A 5000 × 100 sheet gets the
    // toast; a 0 × 100 one is dropped without a word.
    if (*width > maxSpriteSheetSide || *height > maxSpriteSheetSide) {
        // Said, not dropped: the user chose this picture.
        if (ToastCenter* toasts = session.services().toasts)
            toasts->showMessage(spriteSheetTooLargeMessage(*width, *height));
        return false;
    }
    if (!inRange(*width) || !inRange(*height)) return false;
    // Widened before multiplying, so the product is not computed in int. The largest sheet, 4096 ×
    // 4096, needs exactly 67,108,864 bytes.
    if (pixels->size() != std::size_t(*width) * std::size_t(*height) * 4) return false;

    DialogState& d = session.dialogs();
    d.spriteSheetPixels.set(*pixels);
    d.spriteSheetWidth.set(*width);
    d.spriteSheetHeight.set(*height);
    d.spriteSheetName.set(*name);
    // The description written beside the sheet cuts it.
    d.spriteSheetDescription.set(std::nullopt);
    d.spriteSheetDescriptionNote.set({});
    // The path is optional. When the description is not used, its note stays set and the grid is
    // guessed below as for a sheet without a path.
    if (const auto* path = infoValue<std::string>(userInfo, "path"))
        if (openDescribedSheetCard(d, *path)) return true;
    const EditorServices& services = session.services();
    // The job needs the cancellable detector, the task service and the scheduler; without one of
    // them even a big sheet is guessed directly. The limit is inclusive: 1024 × 1024 goes to the
    // job, 1024 × 1023 does not.
    if (engine.detectCancellable && services.tasks && services.scheduler
        && std::int64_t {*width} * *height >= spriteSheetJobPixels) {
        // A big sheet is guessed on the worker, cancellable, over its own
        // copy of the pixels; the card opens when the guess lands.
        auto sheet = std::make_shared<const std::vector<std::uint8_t>>(*pixels);
        // Shared by both callbacks: the work function fills it, and the landing function reads it
        // only when the job completed.
        auto guess = std::make_shared<SpriteSheetImportGuess>();
        const std::int64_t w = *width, h = *height;
        auto detect = engine.detectCancellable;
        startDocumentJob(
            session, "Detecting Sprite Grid",
            [sheet, guess, w, h, detect](const std::function<bool()>& isCancelled, const std::function<void(double)>&) {
                *guess = detect(*sheet, w, h, isCancelled);
                return true;
            },
            [guess](EditorSession& landed, bool completed) {
                // Uses the session handed in at landing instead of capturing the one that asked.
                if (completed) openSpriteSheetCard(landed.dialogs(), *guess);
            });
        // True here means that the guess was started; the card is not open yet.
        return true;
    }
    openSpriteSheetCard(d, engine.detect(d.spriteSheetPixels.get(), *width, *height));
    return true;
}

namespace {

SpriteSheetGrid cardGrid(const DialogState& d)
{
    return {d.spriteSheetWidth.get(), d.spriteSheetHeight.get(), d.spriteFrameWidth.get(), d.spriteFrameHeight.get(),
        d.spritePaddingX.get(), d.spritePaddingY.get(), d.spriteOffsetX.get(), d.spriteOffsetY.get(),
        d.spriteReadOrder.get()};
}

// Null means that the card's grid cuts the sheet. The choice is made anew from the current grid
// and import mode at each call, so the count, the enabled state and the import agree.
const SpriteSheetDescription* descriptionInUse(const DialogState& d)
{
    return spriteSheetDescriptionInUse(d.spriteSheetDescription.get(), cardGrid(d), d.spriteImportMode.get());
}

} // namespace

std::int64_t spriteSheetImportFrameCount(const DialogState& d)
{
    if (const SpriteSheetDescription* described = descriptionInUse(d)) return std::int64_t(described->frames.size());
    return cardGrid(d).cellCount();
}

bool spriteSheetImportEnabled(const DialogState& d)
{
    // A description in use enables Import by itself; the frame size and the cell limit are tested
    // only for a plain grid.
    if (descriptionInUse(d)) return true;
    return d.spriteFrameWidth.get() >= 1 && d.spriteFrameHeight.get() >= 1
        && spriteSheetImportFrameCount(d) <= maxSpriteSheetCells;
}

std::string spriteSheetCellsLeftOutMessage(std::int64_t cellsLeftOut)
{
    // The verb follows the count: 1 gives "1 cell was left out", 3 gives "3 cells were left out".
    return "A document holds at most 50 layers: " + std::to_string(cellsLeftOut)
        + (cellsLeftOut == 1 ? " cell was" : " cells were") + " left out";
}

std::string spriteSheetTooLargeMessage(std::int64_t width, std::int64_t height)
{
    return "The sprite sheet is " + std::to_string(width) + " \u00d7 " + std::to_string(height)
        + " px, which exceeds the maximum canvas size of 4096 \u00d7 4096 px. Resize the image before importing, "
          "or use a smaller source.";
}

std::string importedSheetName(const std::string& sheetName)
{
    return sheetName.empty() ? "Imported Sprite Sheet" : sheetName;
}

bool applySpriteSheetImport(EditorSession& session, const SpriteSheetImportEngine& engine)
{
    DialogState& d = session.dialogs();
    // The button is disabled then; the bound keeps a grid of millions of
    // cells from being cut at all.
    if (!spriteSheetImportEnabled(d) || (!engine.importTilesetImage && !engine.importSheet)) return false;
    // Cut before the card is closed, from the fields as they stand.
    SpriteSheetImportResult result = runSpriteSheetImport(d, engine);
    d.showImportSpriteSheet.set(false);
    // True although no document opens: the result tells that the import ran and the card was
    // closed, not that there was artwork.
    if (!result.artwork) return true;
    // The artwork is moved into the notification, so it must not be read from the result
    // afterwards; the count of left-out cells is a separate member and still holds.
    session.notifications().post(std::string(command::pasteAsNewArtwork), nullptr,
        {{std::string(infoKey::artwork), std::move(*result.artwork)},
            {std::string(infoKey::name), importedSheetName(d.spriteSheetName.get())}});
    if (result.cellsLeftOut > 0 && session.services().toasts)
        session.services().toasts->showMessage(spriteSheetCellsLeftOutMessage(result.cellsLeftOut));
    return true;
}

// Copies the card's fields into one request, so the engine needs no access to the dialog state.
SpriteSheetImportResult runSpriteSheetImport(const DialogState& d, const SpriteSheetImportEngine& engine)
{
    SpriteSheetImportRequest request;
    request.pixels = d.spriteSheetPixels.get();
    request.width = d.spriteSheetWidth.get();
    request.height = d.spriteSheetHeight.get();
    request.frameWidth = d.spriteFrameWidth.get();
    request.frameHeight = d.spriteFrameHeight.get();
    request.paddingX = d.spritePaddingX.get();
    request.paddingY = d.spritePaddingY.get();
    request.offsetX = d.spriteOffsetX.get();
    request.offsetY = d.spriteOffsetY.get();
    request.sourceScale = d.spriteImportSourceScale.get();
    request.topToBottom = d.spriteReadOrder.get() == SpriteSheetReadOrder::topToBottom;
    request.skipEmpty = d.spriteSkipEmpty.get();
    request.mode = d.spriteImportMode.get();
    request.removeBackground = d.spriteRemoveBackground.get();
    request.backgroundTolerance = d.spriteBackgroundTolerance.get();
    // Null when the grid is to cut the sheet.
    request.description = descriptionInUse(d);
    SpriteSheetImportResult result;
    // The sheet importer is preferred when both are set. The tileset importer yields artwork only,
    // so the count of left-out cells keeps its default; with neither, the result stays empty.
    if (engine.importSheet) result = engine.importSheet(request);
    else if (engine.importTilesetImage) result.artwork = engine.importTilesetImage(request);
    return result;
}

} // namespace ferno
