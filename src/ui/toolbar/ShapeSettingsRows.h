#pragma once

// The settings rows of the line, rectangle, ellipse and move tools.

#include "tools/ToolManager.h"
#include "ui/toolbar/PaintSettingsRows.h"

#include <QAbstractButton>

class QLabel;
class QToolButton;

namespace ferno {

class EditorSession;
class ScrubNumberField;
class ToolOptionsBar;
enum class AlignDirection : int;

// Line: width 1...20 with its readout, the disabled "AA" and the Shift hint.
class LineSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    explicit LineSettingsView(ToolManager& tools, QWidget* parent = nullptr);

    PixelSlider* widthSlider() const { return slider_; }
    QLabel* widthReadout() const { return readout_; }
    QCheckBox* antiAliasing() const { return antiAliasing_; }

private:
    void refresh();

    ToolManager& tools_;
    PixelSlider* slider_;
    QLabel* readout_;
    QCheckBox* antiAliasing_;
};

// Rectangle and ellipse: "Filled", the outline width group (shown only while
// not filled), the rectangle's corner radius and the Shift hint.
class ShapeToolSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    enum class Shape { rectangle, ellipse };
    ShapeToolSettingsView(ToolManager& tools, Shape shape, QWidget* parent = nullptr);

    QCheckBox* filled() const { return filled_; }
    QWidget* widthGroup() const { return widthGroup_; }
    PixelSlider* widthSlider() const { return widthSlider_; }
    QLabel* widthReadout() const { return widthReadout_; }
    // Null on the ellipse row.
    PixelSlider* radiusSlider() const { return radiusSlider_; }
    QLabel* radiusReadout() const { return radiusReadout_; }
    QLabel* hint() const { return hint_; }

private:
    void refresh();

    ToolManager& tools_;
    ToolSetting<bool>& filledSetting_;
    ToolSetting<int>& widthSetting_;
    QCheckBox* filled_;
    QWidget* widthGroup_;
    PixelSlider* widthSlider_;
    QLabel* widthReadout_;
    PixelSlider* radiusSlider_ = nullptr;
    QLabel* radiusReadout_ = nullptr;
    QLabel* hint_;
};

// Move: all layers, auto-select and its target ("Tile" only on tilemap
// layers), the six align buttons, transparent pixels, the weighted centre,
// edge distances and snapping with its threshold.
class MoveSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    MoveSettingsView(EditorSession& session, ToolManager& tools, Scheduler& scheduler, ToolOptionsBar* bar,
        QWidget* parent = nullptr);

    QCheckBox* allLayers() const { return allLayers_; }
    QCheckBox* autoSelect() const { return autoSelect_; }
    // The target dropdown that shows for the active layer's kind.
    StyledDropdown* targetDropdown() const;
    QToolButton* alignButton(AlignDirection direction) const;
    QCheckBox* moveAlpha() const { return moveAlpha_; }
    QCheckBox* weighted() const { return weighted_; }
    QCheckBox* distances() const { return distances_; }
    QCheckBox* snap() const { return snap_; }
    ScrubNumberField* threshold() const { return threshold_; }
    void setActiveLayerTilemap(bool tilemap);

private:
    void refresh();

    ToolManager& tools_;
    bool tilemap_ = false;
    QCheckBox* allLayers_;
    QCheckBox* autoSelect_;
    StyledDropdown* layerTargets_;
    StyledDropdown* tileTargets_;
    std::vector<QToolButton*> alignButtons_;
    QCheckBox* moveAlpha_;
    QCheckBox* weighted_;
    QCheckBox* distances_;
    QCheckBox* snap_;
    ScrubNumberField* threshold_;
};

} // namespace ferno
