#pragma once

#include "documents/newcanvas/NewCanvasModel.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ferno {

class DefaultsStore;
class DialogButton;
class FilePanel;
class InlineColorSwatch;
class NotificationCenter;
class PaletteBrowserView;
class PaletteManager;
class Scheduler;
class SegmentedToggle;
class StyledDropdown;

// The preview column's drawing: rulers, the canvas at the stepped zoom with
// its background or tile pattern, and the size and zoom read-outs.
class NewCanvasPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit NewCanvasPreviewView(const NewCanvasModel& model, QWidget* parent = nullptr);
    // The scale for the current size of the view.
    double scale() const;
    QString magnificationText() const;
    QSize minimumSizeHint() const override { return {360, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF drawingArea() const;
    const NewCanvasModel& model_;
    ScopedConnection settingsWatch_;
};

// The sheet every new blank artwork is made in: presets on the left, name,
// size, colour mode and background in the middle, the preview on the right,
// and Cancel, Open and Create below. It makes nothing itself: Create hands
// the artwork and its name to `onCreate`, Open posts "openDocumentInTab"
// with the chosen file, Cancel calls `onCancel`. Its owner closes it.
class NewCanvasSheet : public QDialog {
    Q_OBJECT
public:
    struct Services {
        Scheduler* scheduler = nullptr;
        NotificationCenter* notifications = nullptr;
        // The window's palette library (never one of the sheet's own).
        PaletteManager* palettes = nullptr;
        FilePanel* filePanel = nullptr;
        // The clipboard image's size when the sheet is made.
        std::optional<std::pair<double, double>> clipboardImageSize;
        // Where the palette browser keeps its tab.
        DefaultsStore* defaults = nullptr;
    };
    // The palette browser of indexed colour: tall enough for a few palettes
    // with the column's other sections above it.
    static constexpr int paletteBrowserHeight = 400;
    struct Options {
        bool hideCancel = false;
        std::optional<int> initialWidth;
        std::optional<int> initialHeight;
    };

    NewCanvasSheet(Services services, Options options, QWidget* parent = nullptr);
    ~NewCanvasSheet() override;

    NewCanvasModel& model() { return model_; }
    // The clipboard image's size as it is now (none: no image); a sheet kept
    // between openings is told again each time it opens.
    void setClipboardImageSize(std::optional<std::pair<double, double>> size);

    std::function<void(Artwork, std::optional<std::string>)> onCreate;
    std::function<void()> onCancel;

    // What the buttons do.
    void createArtwork();
    void openFile();
    void cancelSheet();

    // Test probes.
    QAbstractButton* presetButton(const QString& name) const;
    QAbstractButton* categoryButton(PresetCategory category) const;
    QAbstractButton* clipboardButton() const;
    QLineEdit* nameField() const { return name_; }
    QLineEdit* sizeField(Dimension d) const { return d == Dimension::width ? widthEdit_ : heightEdit_; }
    QLabel* sizeNote() const { return sizeNote_; }
    QWidget* sizeCaption(Dimension d) const { return d == Dimension::width ? widthCaption_ : heightCaption_; }
    QAbstractButton* lockButton() const { return lock_; }
    SegmentedToggle* colorModeToggle() const { return modeToggle_; }
    StyledDropdown* backgroundDropdown() const { return background_; }
    // The palette browser; none outside indexed colour.
    PaletteBrowserView* paletteBrowser() const;
    DialogButton* createButton() const { return create_; }
    DialogButton* openButton() const { return open_; }
    DialogButton* cancelButton() const { return cancel_; }
    QString readoutText() const;
    QString colorModeDescription() const;
    NewCanvasPreviewView* preview() const { return preview_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    QWidget* buildPresetsColumn();
    QWidget* buildSettingsColumn();
    QWidget* buildPreviewColumn();
    QWidget* buildFooter();
    QWidget* buildDimensionField(Dimension d, const QString& label);
    void refresh();
    void showPaletteBrowser(bool shown);
    QString clipboardSizeText() const;

    Services services_;
    Options options_;
    NewCanvasModel model_;
    std::vector<std::pair<PresetCategory, QAbstractButton*>> categoryButtons_;
    std::vector<std::pair<const CanvasPreset*, QAbstractButton*>> presetButtons_;
    QAbstractButton* clipboard_ = nullptr;
    QWidget* clipboardDivider_ = nullptr;
    QVBoxLayout* presetLayout_ = nullptr;
    QLineEdit* name_ = nullptr;
    // What a typed size was clamped to, or that it was refused.
    QLabel* sizeNote_ = nullptr;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QWidget* widthCaption_ = nullptr;
    QWidget* heightCaption_ = nullptr;
    QAbstractButton* lock_ = nullptr;
    QLabel* pixelReadout_ = nullptr;
    QLabel* ratioReadout_ = nullptr;
    SegmentedToggle* modeToggle_ = nullptr;
    QWidget* modeIcon_ = nullptr;
    QLabel* modeText_ = nullptr;
    QVBoxLayout* colorModeLayout_ = nullptr;
    QPointer<PaletteBrowserView> paletteBrowser_;
    // The choice the browser's rows last showed.
    std::optional<Uuid> shownPaletteId_;
    StyledDropdown* background_ = nullptr;
    QWidget* backgroundSwatch_ = nullptr;
    InlineColorSwatch* customSwatch_ = nullptr;
    NewCanvasPreviewView* preview_ = nullptr;
    DialogButton* cancel_ = nullptr;
    DialogButton* open_ = nullptr;
    DialogButton* create_ = nullptr;
    Signal<> customColorChanged_;
    bool answered_ = false;
};

} // namespace ferno
