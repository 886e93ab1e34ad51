#pragma once

// The content of a window without a document: the header with the
// program's name and version, Recent Work, and the side column of Start
// (new artwork, open, import), Quick Presets and What's New; New Artwork
// replaces the content with the new-canvas sheet. It hands back what the
// user chose through three handlers and keeps nothing else: a home screen
// shown again starts afresh (only the two stored choices stay).

#include "base/Signal.h"
#include "model/Artwork.h"
#include "shell/home/RecentWork.h"

#include <QAbstractButton>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ferno {

class AppSettings;
class BackgroundWorker;
class CanvasPreset;
class DefaultsStore;
class FernoDialog;
class FilePanel;
class FontManager;
class HomeNetworkFeatures;
class NewCanvasSheet;
class NotificationCenter;
class PaletteManager;
class RecentDocuments;
class Scheduler;
class ToastCenter;

// A button drawn by the home screen: `paint` draws it whole; hover and
// press are the button's own.
class HomeButton : public QAbstractButton {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const HomeButton&)>;
    HomeButton(Painter paint, QSize size, QWidget* parent = nullptr);
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override { return size_; }
    void setHint(QSize size);

    std::function<void(bool)> onHover;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Painter paint_;
    QSize size_;
    bool hovered_ = false;
};

// Tiles laid out in as many columns of 164 to 220 points as fit.
class HomeTileGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int minColumn = 164;
    static constexpr int maxColumn = 220;
    static constexpr int gap = 14;
    explicit HomeTileGrid(QWidget* parent = nullptr);
    void setTiles(std::vector<QWidget*> tiles);
    const std::vector<QWidget*>& tiles() const { return tiles_; }
    // Columns and their width for a width.
    static std::pair<int, int> columns(int width);
    static int tileHeight(int columnWidth);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    std::vector<QWidget*> tiles_;
};

class HomeView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        Scheduler* scheduler = nullptr;
        NotificationCenter* notifications = nullptr;
        AppSettings* settings = nullptr;
        // Where the two stored choices live.
        DefaultsStore* defaults = nullptr;
        FilePanel* filePanel = nullptr;
        FontManager* fonts = nullptr;
        ToastCenter* toasts = nullptr;
        // The new-canvas sheet's palettes (none: the sheet offers none).
        PaletteManager* palettes = nullptr;
        // The clipboard image's size, asked each time the sheet opens (none:
        // no image).
        std::function<std::optional<std::pair<double, double>>()> clipboardImageSize;
        RecentDocuments* recents = nullptr;
        BackgroundWorker* worker = nullptr;
        std::shared_ptr<const RecentFileSystem> files;
        std::filesystem::path home;
        // The release notes, What's New and feedback; none: not offered.
        std::function<std::unique_ptr<HomeNetworkFeatures>()> makeNetworkFeatures;
    };
    struct Handlers {
        std::function<void(Artwork, std::optional<std::string>)> onCreate;
        std::function<void(const std::filesystem::path&)> onOpenFile;
        // None: "Sprite Sheet..." is not available yet.
        std::function<void()> onImportSpriteSheet;
    };

    static constexpr const char* recentViewModeKey = "home.recentViewMode";
    static constexpr int sideColumnWidth = 300;

    HomeView(Services services, Handlers handlers, QWidget* parent = nullptr);
    ~HomeView() override;

    // The version line of the header.
    QString versionText() const;
    bool isShowingNewArtwork() const { return showNewArtwork_; }
    bool recentListMode() const;
    const std::vector<RecentFile>& recentFiles() const;
    RecentWorkLoader& recentLoader() const { return *loader_; }

    // What the buttons do.
    void startNewArtwork(std::optional<std::pair<int, int>> size);
    void leaveNewArtwork();
    void presentOpenPanel();
    void toggleImportMenu();
    bool isImportMenuOpen() const { return importMenuOpen_; }
    void importImage();
    void importSpriteSheet();
    void importFont();
    void setRecentListMode(bool list);
    void clearRecent();
    FernoDialog* showQuickPresetPicker();

    // Test probes.
    QLabel* versionLabel() const { return version_; }
    NewCanvasSheet* sheet() const { return sheet_; }
    HomeButton* newArtworkButton() const { return newArtwork_; }
    HomeButton* openButton() const { return open_; }
    HomeButton* importButton() const { return import_; }
    QWidget* importMenu() const { return importMenu_; }
    std::vector<HomeButton*> importRows() const { return importRows_; }
    HomeButton* backButton() const { return back_; }
    std::vector<HomeButton*> headerButtons() const { return headerButtons_; }
    std::vector<HomeButton*> quickPresetButtons() const { return presetButtons_; }
    HomeButton* presetChooserButton() const { return chooser_; }
    std::vector<HomeButton*> recentEntries() const { return recentEntries_; }
    HomeButton* viewSwitchButton() const { return viewSwitch_; }
    HomeButton* clearButton() const { return clear_; }
    HomeButton* emptyStateButton() const { return emptyCreate_; }
    HomeTileGrid* recentGrid() const { return grid_; }
    QWidget* whatsNewSlot() const { return whatsNewSlot_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildMain();
    QWidget* buildHeader();
    QWidget* buildRecentPane();
    QWidget* buildSideColumn();
    QWidget* buildStartSection();
    QWidget* buildNewArtworkView();
    void rebuildQuickPresets();
    void rebuildRecent();
    void placeImportMenu();
    void refreshVersion();
    void openFile(const std::filesystem::path& file);
    QWidget* makeRecentTile(const RecentFile& file);
    QWidget* makeRecentRow(const RecentFile& file);

    Services services_;
    Handlers handlers_;
    std::unique_ptr<RecentWorkLoader> loader_;
    std::unique_ptr<HomeNetworkFeatures> network_;
    bool showNewArtwork_ = false;
    bool importMenuOpen_ = false;
    std::optional<std::pair<int, int>> initialCanvasSize_;
    QString sheetIdentity_;

    QStackedWidget* stack_ = nullptr;
    QLabel* version_ = nullptr;
    std::vector<HomeButton*> headerButtons_;
    QWidget* startBlock_ = nullptr;
    HomeButton* newArtwork_ = nullptr;
    HomeButton* open_ = nullptr;
    HomeButton* import_ = nullptr;
    QWidget* importMenu_ = nullptr;
    QWidget* dismissLayer_ = nullptr;
    std::vector<HomeButton*> importRows_;
    QVBoxLayout* presetRows_ = nullptr;
    std::vector<HomeButton*> presetButtons_;
    HomeButton* chooser_ = nullptr;
    QWidget* whatsNewSlot_ = nullptr;
    QWidget* recentButtons_ = nullptr;
    HomeButton* viewSwitch_ = nullptr;
    HomeButton* clear_ = nullptr;
    QStackedWidget* recentContent_ = nullptr;
    HomeButton* emptyCreate_ = nullptr;
    QScrollArea* gridScroll_ = nullptr;
    HomeTileGrid* grid_ = nullptr;
    QScrollArea* listScroll_ = nullptr;
    QVBoxLayout* listRows_ = nullptr;
    std::vector<HomeButton*> recentEntries_;
    QWidget* newArtworkView_ = nullptr;
    HomeButton* back_ = nullptr;
    QVBoxLayout* sheetSlot_ = nullptr;
    NewCanvasSheet* sheet_ = nullptr;
    ScopedConnection recentWatch_;
    ScopedConnection settingsWatch_;
};

} // namespace ferno
