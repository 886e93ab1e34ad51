#pragma once

// The ink row shown after the pencil's and the brush's own settings: the
// paint-logic, blend and (read-only) algorithm boxes and, while the paint
// logic is Shade Ramp, the ramp strip, "Set from Selection", the active
// ramp's name and "Reset". It writes only in-memory tool settings.

#include "model/PixelColor.h"
#include "ui/toolbar/PaintSettingsRows.h"

#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;

namespace ferno {

class PaletteManager;
class InkRampStrip;
class SettingsBarButton;

class InkSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    InkSettingsView(ToolManager& tools, PaletteManager& palettes, Scheduler& scheduler, QWidget* parent = nullptr);

    StyledDropdown* paintLogic() const { return paint_; }
    StyledDropdown* blendMode() const { return blend_; }
    QWidget* algorithm() const { return algorithm_; }
    StyledDropdown* algorithmBox() const { return algorithmBox_; }
    QWidget* rampSection() const { return rampSection_; }
    InkRampStrip* rampStrip() const { return strip_; }
    QLabel* noRamp() const { return noRamp_; }
    SettingsBarButton* setFromSelection() const { return fromSelection_; }
    QLabel* rampName() const { return rampName_; }
    QAbstractButton* reset() const { return reset_; }

private:
    void refresh();

    ToolManager& tools_;
    PaletteManager& palettes_;
    StyledDropdown* paint_;
    StyledDropdown* blend_;
    QWidget* algorithm_;
    StyledDropdown* algorithmBox_;
    QWidget* rampSection_;
    InkRampStrip* strip_;
    QLabel* noRamp_;
    SettingsBarButton* fromSelection_;
    QLabel* rampName_;
    QAbstractButton* reset_;
};

// The ramp's swatches: 8 x 14 each, 1 apart, on a framed rounded strip.
class InkRampStrip : public QWidget {
    Q_OBJECT
public:
    explicit InkRampStrip(QWidget* parent = nullptr);
    void setSwatches(std::vector<std::optional<PixelColor>> swatches);
    const std::vector<std::optional<PixelColor>>& swatches() const { return swatches_; }
    QSize sizeHint() const override;
    // Four swatches (or all, when fewer): how narrow a row wider than its
    // bar may make the strip.
    QSize minimumSizeHint() const override;
    // The swatches drawn at the strip's width. Narrower than the ramp, the
    // strip gives its last slot to a mark that more colours follow.
    int shownSwatches() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncToolTip();

    std::vector<std::optional<PixelColor>> swatches_;
};

} // namespace ferno
