#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "libraries/browse/GradientBrowser.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;

namespace ferno {

class AnchoredPopupHost;
class DefaultsStore;
class NamePrompt;
class PresetBrowserFrame;
class Scheduler;
class ToolManager;

// One gradient: name, star, lock or trash, the stop count and a strip
// through its colours; a click elsewhere on it applies the gradient.
class GradientRowView : public QWidget {
    Q_OBJECT
public:
    explicit GradientRowView(GradientBrowserRow row, QWidget* parent = nullptr);
    const GradientBrowserRow& row() const { return row_; }
    QRectF starRect() const;
    // The trash of an unlocked gradient (none for a locked one).
    std::optional<QRectF> trashRect() const;
    QRectF lockRect() const;

    std::function<void()> onApply;
    std::function<void()> onStar;
    std::function<void()> onDelete;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    GradientBrowserRow row_;
};

// The card of "Palette Locked" or "Predefined Palette" over a dimming of the
// whole browser; only its own two buttons close it.
class GradientPromptLayer : public QWidget {
    Q_OBJECT
public:
    enum class Kind { lockedPalette, predefinedPalette };
    GradientPromptLayer(Kind kind, std::function<void()> onCancel, std::function<void()> onConfirm, QWidget* parent);
    Kind kind() const { return kind_; }
    QWidget* card() const { return card_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QAbstractButton* confirmButton() const { return confirm_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Kind kind_;
    QWidget* card_;
    QAbstractButton* cancel_;
    QAbstractButton* confirm_;
};

// The gradient browser: the active palette's gradients and the library
// ("Browse"), favourites, recent and the rest ("Library"), applying a
// gradient to the tool (one "Set Gradient" step) or to the caller's
// callback, and saving the tool's stops as a preset through the palette
// prompts. Follows the libraries and the colours as they change.
class GradientBrowserView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        PaletteManager* palettes = nullptr;
        // Given: a chosen gradient's colours go here, not to the tool.
        std::function<void(const std::vector<PixelColor>&)> onApplyColors;
        // With onApplyColors: what "Cancel" hands back.
        std::optional<std::vector<PixelColor>> initialColors;
        DefaultsStore* defaults = nullptr;
        Scheduler* scheduler = nullptr;
        // The name dialog, shown over the window rather than the popup;
        // shared, so it outlives a browser closed while it runs.
        std::shared_ptr<NamePrompt> prompt;
        // "Cancel" and "Done" close the presenter's popover.
        std::function<void()> onDismiss;
    };
    static constexpr int popoverWidth = 336;
    static constexpr int popoverHeight = 458;

    GradientBrowserView(ToolManager& tools, Options options, QWidget* parent = nullptr);
    ~GradientBrowserView() override;

    GradientBrowser& browser() { return browser_; }
    PresetBrowserFrame* frame() const { return frame_; }
    std::vector<GradientRowView*> rows() const;
    std::vector<QString> sectionTitles() const;
    QLabel* emptyMessage() const;
    QWidget* saveButton() const { return save_; }
    bool showsSaveSuccess() const { return flash_ && flash_->isShown(); }
    QWidget* reloadButton() const { return reload_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QWidget* doneButton() const { return done_; }
    // The open prompt, if any.
    GradientPromptLayer* promptLayer() const;

    void rebuild();
    void saveCurrent();
    void apply(const GradientBrowserRow& row);

private:
    void promptAndSave();
    void showPrompt(GradientPromptLayer::Kind kind);
    void closePrompt();
    void refreshSaveButton();

    ToolManager& tools_;
    Options options_;
    GradientBrowser browser_;
    std::unique_ptr<SavedFlash> flash_;
    PresetBrowserFrame* frame_;
    QWidget* save_ = nullptr;
    QWidget* reload_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    QWidget* done_ = nullptr;
    GradientPromptLayer* prompt_ = nullptr;
    std::vector<ScopedConnection> watches_;
};

// Opens the browser in the host's popup beside the anchor, focusable, or
// closes it when it is open; "Cancel" and "Done" close it.
void toggleGradientBrowserPopup(
    AnchoredPopupHost& popups, QWidget* anchor, ToolManager& tools, GradientBrowserView::Options options);
inline constexpr const char* gradientBrowserPopupID = "gradient.browser";

// The chevron that opens the gradient browser for a caller's own colours
// (a gradient effect's presets): a chosen gradient goes to `apply`, and
// "Cancel" hands back the colours it had when the browser opened.
class GradientPresetsButton : public QWidget {
    Q_OBJECT
public:
    GradientPresetsButton(ToolManager& tools, PaletteManager* palettes, Scheduler& scheduler,
        std::function<std::vector<PixelColor>()> current, std::function<void(const std::vector<PixelColor>&)> apply,
        QWidget* parent = nullptr);
    AnchoredPopupHost* popups() const { return popups_; }
    void toggleBrowser();
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ToolManager& tools_;
    PaletteManager* palettes_;
    Scheduler& scheduler_;
    std::function<std::vector<PixelColor>()> current_;
    std::function<void(const std::vector<PixelColor>&)> apply_;
    AnchoredPopupHost* popups_;
    std::shared_ptr<NamePrompt> prompt_;
};

} // namespace ferno
