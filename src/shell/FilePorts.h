#pragma once

// What the File menu needs of the desktop: file panels, the system
// clipboard's image and the user's answers. The program gives QFileDialog,
// QClipboard and message boxes; tests give fakes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class PaletteLibrary;
class ShellDocument;

struct FilePanelRequest {
    enum class Kind { open, save, chooseFolder };
    Kind kind = Kind::open;
    std::string title;
    std::string message;
    // The default button's text ("Export Here"); empty for the panel's own.
    std::string prompt;
    // The file name a save panel proposes.
    std::string proposedName;
    // The folder the panel shows first; empty for the panel's own choice.
    std::filesystem::path folder;
    // Lower-case extensions without the dot; empty admits any file.
    std::vector<std::string> extensions;
    // A short description of the files, such as "Ferno Document".
    std::string filterName;
};

// The name a save panel writes for a typed one: kept when it ends in one of
// the request's extensions (in any case); a picture's or movie's extension
// that names another format is replaced by the first requested one; any
// other name gains it. So "b.mp4" under a GIF export writes "b.gif".
std::string savedFileName(const FilePanelRequest& request, const std::string& typed);

// An open, save or folder panel, run to its end: the chosen file or folder,
// none when cancelled.
class FilePanel {
public:
    virtual ~FilePanel() = default;
    virtual std::optional<std::filesystem::path> run(const FilePanelRequest& request) = 0;
};

// The first image on the system clipboard as drawn into RGBA bytes with
// premultiplied alpha, rows from the top.
struct ClipboardBitmap {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> premultiplied;
};

class ImageClipboard {
public:
    virtual ~ImageClipboard() = default;
    // Whether the clipboard offers an image: a flag the clipboard keeps, so
    // reading it never decodes anything.
    virtual bool hasImage() const = 0;
    virtual std::optional<ClipboardBitmap> readImage() const = 0;
    // Replaces everything on the clipboard by this PNG.
    virtual void writePng(std::vector<std::uint8_t> png) = 0;
};

class FileAlerts {
public:
    virtual ~FileAlerts() = default;
    // A warning with a default button (confirmTitle) and "Cancel": true for
    // the default button.
    virtual bool confirm(const std::string& message, const std::string& informative, const std::string& confirmTitle)
        = 0;
    virtual void showError(const std::string& message) = 0;
};

// Everything the File menu reaches outside the core.
struct FileMenuPorts {
    FilePanel& panel;
    ImageClipboard& clipboard;
    FileAlerts& alerts;
};

} // namespace ferno
