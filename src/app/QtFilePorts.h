#pragma once

// The File menu's ports in the program: QFileDialog panels, the system
// clipboard through QClipboard (images as PNG), and message boxes.

#include "documents/SelectionClipboard.h"
#include "shell/FilePorts.h"

#include "tools/TextPasteboard.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

namespace ferno {

class QtFilePanel : public FilePanel {
public:
    // Modal over the active window; the program's own dialog, so that a
    // message line can be shown on every desktop.
    std::optional<std::filesystem::path> run(const FilePanelRequest& request) override;
    // The panel's filters: the request's files, then every file when it opens one.
    static QStringList nameFilters(const FilePanelRequest& request);
};

class QtImageClipboard : public QObject, public ImageClipboard {
    Q_OBJECT
public:
    explicit QtImageClipboard(QObject* parent = nullptr);

    // Updated when the clipboard changes, from the formats it offers.
    bool hasImage() const override { return hasImage_; }
    std::optional<ClipboardBitmap> readImage() const override;
    void writePng(std::vector<std::uint8_t> png) override;

    // Told when hasImage may have changed (the menus refresh).
    std::function<void()> onChange;

private:
    void clipboardChanged();
    bool hasImage_ = false;
};

// The system clipboard as the editor's copy and paste use it: a count of
// changes, PNG or else TIFF bytes through our own decoders (any other image
// Qt can draw as a fallback), and PNG and TIFF written together.
class QtSystemPasteboard : public QObject, public SystemPasteboard, public TextPasteboard {
    Q_OBJECT
public:
    explicit QtSystemPasteboard(QObject* parent = nullptr);
    std::int64_t changeCount() const override { return changeCount_; }
    std::optional<RgbaImage> readImage() const override;
    std::optional<RgbaImagePart> readImagePart(
        const std::function<PixelRect(int width, int height)>& part) const override;
    bool writeImage(std::vector<std::uint8_t> png, std::vector<std::uint8_t> tiff) override;
    std::optional<std::string> readText() const override;
    void writeText(const std::string& text) override;

private:
    std::int64_t changeCount_ = 0;
    bool writing_ = false;
};

class QtFileAlerts : public FileAlerts {
public:
    bool confirm(const std::string& message, const std::string& informative, const std::string& confirmTitle) override;
    void showError(const std::string& message) override;
    // A warning with an explanation under it, modal over parent (the active
    // window when none), until the user dismisses it.
    void showFailure(const std::string& message, const std::string& informative, QWidget* parent = nullptr);
};

} // namespace ferno
