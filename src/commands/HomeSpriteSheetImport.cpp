/*
 * Brings a picture file in as a sprite sheet, has the engine guess its grid and hands the
 * confirmed import back as an artwork. importFile checks the file from the cheapest test to the
 * costliest, stores pixels, sides and name in dialogs_, then opens the card from a description
 * beside the file, from a guess made on the worker or from one made on the spot. confirm later
 * reads the same dialog fields, so they must stay filled until then. A worker's guess returns
 * through the scheduler and is dropped when this object is gone.
 */
#include "commands/HomeSpriteSheetImport.h"

#include "base/AtomicFile.h"
#include "base/Scheduler.h"
#include "commands/SpriteSheetImport.h"
#include "documents/DocumentState.h"
#include "documents/ProgressOperation.h"
#include "formats/PictureFiles.h"
#include "history/BackgroundWorker.h"
#include "platform/image/ImageCodec.h"

#include <algorithm>

namespace ferno {

namespace {

// A sheet file far larger than any 4096 x 4096 picture is not read at all.
constexpr std::uintmax_t maxSheetFileBytes = std::uintmax_t(256) << 20;

std::string refusal(const std::filesystem::path& file)
{
    return "The sprite sheet “" + file.filename().string() + "” couldn’t be imported.";
}

} // namespace

FilePanelRequest homeSpriteSheetPanelRequest()
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::open;
    request.title = "Import Sprite Sheet";
    request.extensions = pictureFileExtensions();
    request.filterName = pictureFilterName;
    return request;
}

// Each side is raised on its own: 1000 x 1200 becomes 1140 x 1200.
std::pair<double, double> spriteSheetImportWindowSize(double width, double height)
{
    return {std::max(1140.0, width), std::max(960.0, height)};
}

HomeSpriteSheetImport::HomeSpriteSheetImport(HomeSpriteSheetImportPorts ports) : ports_(std::move(ports)) {}

// Posted guesses share this flag, so one that lands after destruction returns before it uses the
// object.
HomeSpriteSheetImport::~HomeSpriteSheetImport() { *alive_ = false; }

void HomeSpriteSheetImport::choose()
{
    if (!ports_.panel) return;
    if (const auto file = ports_.panel->run(homeSpriteSheetPanelRequest())) importFile(*file);
}

// True means the sheet was accepted, not that the card is open: a guess on the worker is still
// running then. dialogs_ is first written after the last check, so a refused file leaves the
// previous sheet in place.
bool HomeSpriteSheetImport::importFile(const std::filesystem::path& file)
{
    const auto refuse = [&](const std::string& reason) {
        if (ports_.alert) ports_.alert(refusal(file), reason);
        return false;
    };
    // Required even when a cancellable detector is there, since detect is the way left when the
    // worker path can't be taken.
    if (!ports_.engine.detect) return refuse("Sprite sheets cannot be imported here.");
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // The error is tested before the size is compared, because a failed file_size returns the
    // largest possible number.
    if (error || !std::filesystem::is_regular_file(file, error)) return refuse("The file could not be read.");
    if (size > maxSheetFileBytes) return refuse("The file is too large for a sprite sheet.");
    RgbaImage sheet;
    try {
        const std::string bytes = readFile(file);
        ImageDecodeLimits limits;
        // Refused before its pixels are made.
        limits.maxDimension = int(maxSpriteSheetSide);
        sheet = decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), limits);
    } catch (const ImageCodingError& e) {
        // This reason is shown as it stands; other decoding errors get a lead-in saying the
        // picture can't be read.
        if (e.kind() == ImageCodingError::Kind::tooLarge) return refuse(e.what());
        return refuse(std::string("The file is not a picture that can be read: ") + e.what());
    } catch (const std::exception&) {
        return refuse("The file could not be read.");
    }
    // Also turns away a side of zero, which the decoder's upper limit does not cover.
    const auto inRange = [](std::int64_t side) { return side >= 1 && side <= maxSpriteSheetSide; };
    if (!inRange(sheet.width) || !inRange(sheet.height))
        return refuse(spriteSheetTooLargeMessage(sheet.width, sheet.height));
    // Four bytes per pixel, multiplied as size_t: a 64 x 32 sheet must hold exactly 8192 bytes.
    if (sheet.pixels.size() != std::size_t(sheet.width) * std::size_t(sheet.height) * 4)
        return refuse("The picture's size does not match its pixels.");

    const std::int64_t width = sheet.width, height = sheet.height;
    // The pixels are moved, so from here on the detectors read them from the dialog field and no
    // longer from sheet.
    dialogs_.spriteSheetPixels.set(std::move(sheet.pixels));
    dialogs_.spriteSheetWidth.set(width);
    dialogs_.spriteSheetHeight.set(height);
    dialogs_.spriteSheetName.set(file.stem().string());
    // Runs before any card opens, so the window can have its new size by then.
    if (ports_.sheetLoaded) ports_.sheetLoaded();

    // The description written beside the sheet cuts it.
    dialogs_.spriteImportMode.set(SpriteSheetImportMode::animation);
    if (openDescribedSheetCard(dialogs_, file)) return true;
    // If any of these is absent, even a big sheet is guessed right here and the caller waits for
    // it.
    DocumentState* host = ports_.progressHost ? ports_.progressHost() : nullptr;
    if (ports_.engine.detectCancellable && ports_.worker && ports_.scheduler && host
        && width * height >= spriteSheetJobPixels) {
        // A big sheet is guessed on the worker, over its own copy, under
        // the window's progress cover; Cancel opens nothing.
        auto operation = std::make_shared<ProgressOperation>("Detecting Sprite Grid", true);
        host->setCurrentOperation(operation);
        auto pixels = std::make_shared<const std::vector<std::uint8_t>>(dialogs_.spriteSheetPixels.get());
        auto detect = ports_.engine.detectCancellable;
        const std::function<bool()> cancelled = operation->isCancelledCheck();
        // The job works on its captured values alone; `this` is only passed along to the posted
        // step, which checks alive first.
        ports_.worker->submit([pixels, width, height, detect, cancelled, operation, alive = alive_, this,
                                  scheduler = ports_.scheduler, hostGetter = ports_.progressHost]() {
            auto guess = std::make_shared<SpriteSheetImportGuess>(detect(*pixels, width, height, cancelled));
            scheduler->post([guess, cancelled, operation, alive, this, hostGetter] {
                if (!*alive) return;
                DocumentState* landed = hostGetter ? hostGetter() : nullptr;
                // Takes down only this import's cover; an operation that has replaced it in the
                // meantime stays.
                if (landed && landed->currentOperation() == operation) landed->setCurrentOperation(nullptr);
                // Tested after the cover is down, so a cancelled guess clears the cover too.
                if (!cancelled()) openDialog(*guess);
            });
        });
        return true;
    }
    openDialog(ports_.engine.detect(dialogs_.spriteSheetPixels.get(), width, height));
    return true;
}

void HomeSpriteSheetImport::openDialog(const SpriteSheetImportGuess& guess, bool described)
{
    // Every import starts as an animation; the background removal carries over.
    dialogs_.spriteImportMode.set(SpriteSheetImportMode::animation);
    openSpriteSheetCard(dialogs_, guess, described);
}

std::optional<HomeSpriteSheetImport::Imported> HomeSpriteSheetImport::confirm()
{
    if (!spriteSheetImportEnabled(dialogs_)) return std::nullopt;
    SpriteSheetImportResult result = runSpriteSheetImport(dialogs_, ports_.engine);
    // Closed only after the import has read the fields, and closed even when no artwork came out.
    dialogs_.showImportSpriteSheet.set(false);
    if (!result.artwork) return std::nullopt;
    return Imported {std::move(*result.artwork), importedSheetName(dialogs_.spriteSheetName.get()), result.cellsLeftOut};
}

void HomeSpriteSheetImport::cancel() { dialogs_.showImportSpriteSheet.set(false); }

} // namespace ferno
