#pragma once

#include "ui/toolbar/PaintSettingsRows.h"

#include <memory>

class QCheckBox;
class QToolButton;

namespace ferno {

class AnchoredPopupHost;
class DefaultsStore;
class GradientStopEditor;
class NamePrompt;
class PaletteManager;
class GradientStopStrip;
class Scheduler;
class ScrubNumberField;
class StyledDropdown;
class ToolManager;

// The gradient preview: a chevron and a bar through the gradient's colours.
// Given the browser's services, a click on either opens the gradient
// browser beside it (and closes it again); without them it only shows the
// gradient and stays disabled.
class GradientPreviewControl : public QWidget {
    Q_OBJECT
public:
    GradientPreviewControl(ToolManager& tools, const GradientStopEditor& editor, QWidget* parent = nullptr);
    ~GradientPreviewControl() override;

    struct BrowserServices {
        Scheduler* scheduler = nullptr;
        DefaultsStore* defaults = nullptr;
        PaletteManager* palettes = nullptr;
    };
    void setBrowser(BrowserServices services);
    AnchoredPopupHost* popups() const { return popups_; }
    void toggleBrowser();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ToolManager& tools_;
    const GradientStopEditor& editor_;
    BrowserServices services_;
    AnchoredPopupHost* popups_ = nullptr;
    std::shared_ptr<NamePrompt> prompt_;
    std::vector<ScopedConnection> watches_;
};

// The density levels the "Other" dither pattern uses, dimmed where unused;
// disabled until the dither browser it opens is there.
class DitherDensityButton : public QWidget {
    Q_OBJECT
public:
    DitherDensityButton(ToolManager& tools, QWidget* parent = nullptr);
    ~DitherDensityButton() override;

    // The shown opacity of density 0...16.
    double cellOpacity(int density) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ToolManager& tools_;
    std::vector<QWidget*> cells_;
    std::vector<ScopedConnection> watches_;
};

// Gradient: preview, the stop strip and "Reverse Direction", "Dither" with
// its pattern and the pattern's own setting, "Preview:" and "Mode:".
class GradientSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    GradientSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent = nullptr);

    GradientPreviewControl* preview() const { return preview_; }
    GradientStopStrip* stopStrip() const { return strip_; }
    QToolButton* reverseButton() const { return reverse_; }
    QCheckBox* ditherBox() const { return dither_; }
    QWidget* ditherSettings() const { return ditherSettings_; }
    StyledDropdown* patternDropdown() const { return pattern_; }
    ScrubNumberField* stopsField() const { return stops_; }
    ScrubNumberField* intensityField() const { return intensity_; }
    DitherDensityButton* densityButton() const { return density_; }
    StyledDropdown* previewDropdown() const { return previewMode_; }
    StyledDropdown* modeDropdown() const { return mode_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    ToolManager& tools_;
    GradientStopStrip* strip_;
    GradientPreviewControl* preview_;
    QToolButton* reverse_;
    QCheckBox* dither_;
    QWidget* ditherSettings_;
    StyledDropdown* pattern_;
    ScrubNumberField* stops_;
    ScrubNumberField* intensity_;
    DitherDensityButton* density_;
    StyledDropdown* previewMode_;
    StyledDropdown* mode_;
};

} // namespace ferno
