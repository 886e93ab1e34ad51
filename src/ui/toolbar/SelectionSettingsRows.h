#pragma once

// The settings rows of the magic wand and the selection tools, with the
// selection mode buttons they share.

#include "tools/SelectionOperation.h"
#include "ui/toolbar/PaintSettingsRows.h"

#include <QAbstractButton>

#include <array>

namespace ferno {

// One mode button: an icon on a small rounded fill, accent while it stands
// for the effective mode.
class SelectionModeButton : public QAbstractButton {
    Q_OBJECT
public:
    SelectionModeButton(SelectionOperation mode, std::string icon, const QString& help, QWidget* parent);

    SelectionOperation mode() const { return mode_; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);

    QSize sizeHint() const override { return {20, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SelectionOperation mode_;
    std::string icon_;
    bool highlighted_ = false;
};

// "New", "Add", "Subtract", "Intersect": a click stores its mode; the row
// highlights the mode the held Shift / Alt keys stand for, else the stored
// one. The keys are only shown, never stored.
class SelectionModeButtons : public SettingsRowBase {
    Q_OBJECT
public:
    explicit SelectionModeButtons(ToolManager& tools, QWidget* parent = nullptr);

    SelectionModeButton* button(SelectionOperation mode) const { return buttons_[std::size_t(mode)]; }
    // The one highlighted button's mode.
    SelectionOperation shownMode() const;

private:
    void refresh();

    ToolManager& tools_;
    std::array<SelectionModeButton*, 4> buttons_ {};
};

// Tolerance 0...255 as slider and field, "Contiguous", "Sample:".
class MagicWandSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    MagicWandSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent = nullptr);

    PixelSlider* toleranceSlider() const { return slider_; }
    ScrubNumberField* toleranceField() const { return field_; }
    QCheckBox* contiguous() const { return contiguous_; }
    StyledDropdown* sampleMode() const { return sample_; }

private:
    void refresh();

    ToolManager& tools_;
    PixelSlider* slider_;
    ScrubNumberField* field_;
    QCheckBox* contiguous_;
    StyledDropdown* sample_;
};

// Rectangle, ellipse, polygon and lasso selection: mode buttons and
// "Inverse". The pencil selection adds its size (slider and field, 1...128)
// and the hint of the keys.
class SelectionToolSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    enum class Kind { shape, pencil };
    SelectionToolSettingsView(ToolManager& tools, Kind kind, QWidget* parent = nullptr);

    SelectionModeButtons* modeButtons() const { return modes_; }
    QCheckBox* inverse() const { return inverse_; }
    // The pencil selection's size controls; null for the other tools.
    PixelSlider* sizeSlider() const { return slider_; }
    ScrubNumberField* sizeField() const { return field_; }

private:
    void refresh();

    ToolManager& tools_;
    SelectionModeButtons* modes_;
    QCheckBox* inverse_;
    PixelSlider* slider_ = nullptr;
    ScrubNumberField* field_ = nullptr;
};

} // namespace ferno
