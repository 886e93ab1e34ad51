#pragma once

// The home screen's Import Sprite Sheet: a picture chosen in a file panel
// becomes a sheet in the window's own dialog fields, its grid guessed (a
// large sheet's on the worker, cancellable, under a progress cover), and
// the confirmed import an artwork for a new tab. The sheet is outside
// input: its sides and byte count are checked before anything is kept, and
// a file that is refused or unreadable says why.

#include "documents/DialogState.h"
#include "export/SpriteSheetImportPort.h"
#include "shell/FilePorts.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ferno {

class BackgroundWorker;
class DocumentState;
class Scheduler;

struct HomeSpriteSheetImportPorts {
    FilePanel* panel = nullptr;
    SpriteSheetImportEngine engine;
    BackgroundWorker* worker = nullptr;
    Scheduler* scheduler = nullptr;
    // Why a file was refused: the message and the reason under it.
    std::function<void(const std::string& message, const std::string& informative)> alert;
    // Whose progress cover shows a long guess.
    std::function<DocumentState*()> progressHost;
    // The sheet is in: the window makes room for the dialog.
    std::function<void()> sheetLoaded;
};

// "Import Sprite Sheet", one png, jpg, jpeg or webp file.
FilePanelRequest homeSpriteSheetPanelRequest();
// The window size the dialog needs: at least 1140 x 960, never smaller.
std::pair<double, double> spriteSheetImportWindowSize(double width, double height);

class HomeSpriteSheetImport {
public:
    explicit HomeSpriteSheetImport(HomeSpriteSheetImportPorts ports);
    ~HomeSpriteSheetImport();
    HomeSpriteSheetImport(const HomeSpriteSheetImport&) = delete;
    HomeSpriteSheetImport& operator=(const HomeSpriteSheetImport&) = delete;

    const HomeSpriteSheetImportPorts& ports() const { return ports_; }
    // The fields the dialog shows and edits; showImportSpriteSheet opens it.
    DialogState& dialogs() { return dialogs_; }

    // The file panel, then the chosen file; a cancelled panel does nothing.
    void choose();
    // Reads, checks and decodes the file, then guesses its grid; false
    // (after the alert) when it is refused.
    bool importFile(const std::filesystem::path& file);

    // Import: the artwork and its tab's name, closing the dialog; none
    // while Import is disabled (the dialog stays) or when the grid keeps
    // no cell (the dialog closes).
    struct Imported {
        Artwork artwork;
        std::string name;
        std::int64_t cellsLeftOut = 0;
    };
    std::optional<Imported> confirm();
    // The dialog closes; the sheet stays until the next import.
    void cancel();

private:
    void openDialog(const SpriteSheetImportGuess& guess, bool described = false);

    HomeSpriteSheetImportPorts ports_;
    DialogState dialogs_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
