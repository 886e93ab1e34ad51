#pragma once

// The settings rows of the pencil, brush, eraser and fill tools. Each is
// built once per document and kept by the tool options bar; it reads and
// writes the tool manager's settings and follows their changes, so it keeps
// no copy of a setting.

#include "base/Signal.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QHBoxLayout;

namespace ferno {

class BrushSizeDropdown;
class PixelSlider;
class Scheduler;
class ScrubNumberField;
class StyledDropdown;
class SymmetryMenuView;
class ToolManager;

// Pieces every settings row shares: the row's layout (6 points apart), the
// 1 x 16 divider and a small checkbox with a caption.
QHBoxLayout* settingsRowLayout(QWidget* row);
QWidget* settingsRowDivider(QWidget* parent);
QCheckBox* settingsRowCheckBox(const QString& title, QWidget* parent);

// The row's own follow of core settings: `refresh` runs after any of them
// changes, while the row lives.
class SettingsRowBase : public QWidget {
    Q_OBJECT
protected:
    explicit SettingsRowBase(QWidget* parent);
    void follow(std::vector<Signal<>*> sources, std::function<void()> refresh);

private:
    std::vector<ScopedConnection> watches_;
};

// Pencil: tip, size slider and field, "Pixel Perfect" (size 1 only; a size
// of 2 or more turns it off), symmetry.
class PixelSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    PixelSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent = nullptr);
    BrushSizeDropdown* tipButton() const { return tip_; }

    PixelSlider* sizeSlider() const { return slider_; }
    ScrubNumberField* sizeField() const { return field_; }
    QCheckBox* pixelPerfect() const { return pixelPerfect_; }
    SymmetryMenuView* symmetry() const { return symmetry_; }

private:
    void refresh();

    ToolManager& tools_;
    BrushSizeDropdown* tip_;
    PixelSlider* slider_;
    ScrubNumberField* field_;
    QCheckBox* pixelPerfect_;
    SymmetryMenuView* symmetry_;
};

// Brush: tip, size slider and field, opacity in percent, symmetry, the
// selected preset's dither pattern and, while selective anti-aliasing is
// on, its strength.
class BrushSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    BrushSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent = nullptr);
    BrushSizeDropdown* tipButton() const { return tip_; }

    PixelSlider* sizeSlider() const { return slider_; }
    ScrubNumberField* sizeField() const { return field_; }
    ScrubNumberField* opacityField() const { return opacity_; }
    SymmetryMenuView* symmetry() const { return symmetry_; }
    StyledDropdown* ditherPicker() const { return dither_; }
    QWidget* strengthControls() const { return strength_; }
    ScrubNumberField* strengthField() const { return strengthField_; }

private:
    void refresh();
    void refreshDither();

    ToolManager& tools_;
    BrushSizeDropdown* tip_;
    PixelSlider* slider_;
    ScrubNumberField* field_;
    ScrubNumberField* opacity_;
    SymmetryMenuView* symmetry_;
    StyledDropdown* dither_;
    QWidget* strength_;
    PixelSlider* strengthSlider_;
    ScrubNumberField* strengthField_;
};

// Eraser: the tip (always a circle; its browser lists the brush tips but
// a tip chosen there changes no eraser setting), size slider and field,
// opacity as 0...255, "Pixel Perfect" (enabled at size 1 only, never
// cleared by the row).
class EraserSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    EraserSettingsView(ToolManager& tools, QWidget* parent = nullptr);
    BrushSizeDropdown* tipButton() const { return tip_; }

    PixelSlider* sizeSlider() const { return slider_; }
    ScrubNumberField* sizeField() const { return field_; }
    ScrubNumberField* opacityField() const { return opacity_; }
    QCheckBox* pixelPerfect() const { return pixelPerfect_; }

private:
    void refresh();

    ToolManager& tools_;
    BrushSizeDropdown* tip_;
    PixelSlider* slider_;
    ScrubNumberField* field_;
    ScrubNumberField* opacity_;
    QCheckBox* pixelPerfect_;
};

// Fill: colour target, tolerance slider and field (0...128), "Contiguous"
// and "Fill All Layers".
class FillSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    FillSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent = nullptr);

    StyledDropdown* colorTarget() const { return target_; }
    PixelSlider* toleranceSlider() const { return slider_; }
    ScrubNumberField* toleranceField() const { return field_; }
    QCheckBox* contiguous() const { return contiguous_; }
    QCheckBox* allLayers() const { return allLayers_; }

private:
    void refresh();

    ToolManager& tools_;
    StyledDropdown* target_;
    PixelSlider* slider_;
    ScrubNumberField* field_;
    QCheckBox* contiguous_;
    QCheckBox* allLayers_;
};

} // namespace ferno
