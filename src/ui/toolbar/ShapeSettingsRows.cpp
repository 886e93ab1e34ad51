/*
 * Builds the option rows of the line, rectangle, ellipse and move tools. Widgets write straight to
 * the ToolManager's settings, and each setting's changed signal then runs refresh(), which brings
 * sliders, readouts and boxes up to date. The move row has two further paths: its align buttons
 * act on the EditorSession at once, and the ToolOptionsBar tells it when the active layer's kind
 * changes, which swaps its target dropdown. The tools, and for the move row the session, are used
 * by reference and must outlive the rows.
 */
#include "ui/toolbar/ShapeSettingsRows.h"

#include "commands/AlignCommand.h"
#include "kit/ToolValueMappings.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/SettingsRowParts.h"
#include "ui/toolbar/ToolOptionsBar.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace ferno {

namespace vm = valueMappings;

namespace {

// A whole number in the monospaced caption style, trailing-aligned in a
// fixed frame.
QLabel* readout(int width, QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = kitMonospacedFont();
    font.setPointSizeF(10);
    label->setFont(font);
    // A fixed width keeps the widgets to the right in place while the number gains or loses
    // digits.
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QString wholeText(std::int64_t value, const char* suffix = "")
{
    // A width of 3 with the suffix "px" reads "3px"; the corner radius is shown without a unit.
    return QString::number(value) + QString::fromUtf8(suffix);
}

void setDimmed(QWidget* widget, bool dimmed)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    // The effect is reused on later calls, since a refresh may come here many times. An effect of
    // another kind fails the cast and is replaced, as a widget holds one effect and
    // setGraphicsEffect() deletes the one before it.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    // Dimming changes the looks alone; whether the widget takes input is up to setEnabled().
    effect->setOpacity(dimmed ? 0.4 : 1.0);
}

void setChecked(QCheckBox* box, bool on)
{
    // The boxes' toggled signals are connected to a setting's set(), so showing a stored value
    // must not emit them. The box still repaints, as blocking stops its signals and not its
    // drawing.
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

} // namespace

// ---- Line -------------------------------------------------------------------------

LineSettingsView::LineSettingsView(ToolManager& tools, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , slider_(rowSlider(60, this))
    , readout_(readout(30, this))
    , antiAliasing_(captionCheckBox(QStringLiteral("AA"), this))
{
    setObjectName(QStringLiteral("lineSettings"));
    auto* row = rowLayout(this);
    row->addWidget(captionText(QStringLiteral("Width:"), this));
    row->addWidget(slider_);
    row->addWidget(readout_);
    row->addWidget(new RowDivider(this));
    row->addWidget(antiAliasing_);
    row->addWidget(new RowDivider(this));
    row->addWidget(hintText(QStringLiteral("Shift = 45° snap"), this));
    // Anti-aliased lines are not drawn yet: the box stays off and disabled.
    antiAliasing_->setChecked(false);
    antiAliasing_->setEnabled(false);
    antiAliasing_->setToolTip(QStringLiteral("Anti-aliasing (coming soon)"));
    setDimmed(antiAliasing_, true);
    // The readout is not touched here: the new width reaches it through the changed signal and
    // refresh(), the same way as a change made elsewhere.
    connect(slider_, &PixelSlider::valueChanged, this,
        [this](double v) { tools_.lineWidth.set(static_cast<int>(vm::strokeWidthSlider.stored(v))); });
    follow({&tools.lineWidth.changed}, [this] { refresh(); });
    refresh();
}

void LineSettingsView::refresh()
{
    slider_->setValue(vm::strokeWidthSlider.shown(tools_.lineWidth()));
    readout_->setText(wholeText(tools_.lineWidth(), "px"));
}

// ---- Rectangle and ellipse --------------------------------------------------------

ShapeToolSettingsView::ShapeToolSettingsView(ToolManager& tools, Shape shape, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , filledSetting_(shape == Shape::rectangle ? tools.rectangleFilled : tools.ellipseFilled)
    , widthSetting_(shape == Shape::rectangle ? tools.rectangleLineWidth : tools.ellipseLineWidth)
    , filled_(captionCheckBox(QStringLiteral("Filled"), this))
    , widthGroup_(new QWidget(this))
    , widthSlider_(rowSlider(50, widthGroup_))
    , widthReadout_(readout(30, widthGroup_))
    , hint_(hintText(
          shape == Shape::rectangle ? QStringLiteral("Shift = square") : QStringLiteral("Shift = circle"), this))
{
    // filledSetting_ and widthSetting_ were bound above to the settings of the chosen shape, so
    // the code below uses them without asking which shape it serves. A reference cannot be bound
    // again, so each shape needs a row of its own.
    setObjectName(shape == Shape::rectangle ? QStringLiteral("rectangleSettings") : QStringLiteral("ellipseSettings"));
    // Divider, caption, slider and readout share one parent so that refresh() can hide or show the
    // whole outline group with one call.
    auto* group = rowLayout(widthGroup_);
    // The outline's divider takes the desktop's own separator colour.
    auto* outlineDivider = new QWidget(widthGroup_);
    outlineDivider->setFixedSize(1, 16);
    outlineDivider->setAutoFillBackground(true);
    outlineDivider->setBackgroundRole(QPalette::Mid);
    group->addWidget(outlineDivider);
    group->addWidget(captionText(QStringLiteral("Width:"), widthGroup_));
    group->addWidget(widthSlider_);
    group->addWidget(widthReadout_);

    auto* row = rowLayout(this);
    row->addWidget(filled_);
    row->addWidget(widthGroup_);
    row->addWidget(new RowDivider(this));
    // The radius widgets are made for rectangles alone, and refresh() takes a null radiusSlider_
    // to mean a row without them.
    if (shape == Shape::rectangle) {
        radiusSlider_ = rowSlider(40, this);
        radiusReadout_ = readout(20, this);
        row->addWidget(captionText(QStringLiteral("Radius:"), this));
        row->addWidget(radiusSlider_);
        row->addWidget(radiusReadout_);
        row->addWidget(new RowDivider(this));
        connect(radiusSlider_, &PixelSlider::valueChanged, this,
            [this](double v) { tools_.rectangleCornerRadius.set(static_cast<int>(vm::cornerRadiusSlider.stored(v))); });
    }
    row->addWidget(hint_);
    connect(filled_, &QCheckBox::toggled, this, [this](bool on) { filledSetting_.set(on); });
    connect(widthSlider_, &PixelSlider::valueChanged, this,
        [this](double v) { widthSetting_.set(static_cast<int>(vm::lineWidthSlider.stored(v))); });
    // The corner radius is followed in the ellipse row too, where a change just repeats the
    // refresh with the same values.
    follow(
        {&filledSetting_.changed, &widthSetting_.changed, &tools.rectangleCornerRadius.changed}, [this] { refresh(); });
    refresh();
}

void ShapeToolSettingsView::refresh()
{
    setChecked(filled_, filledSetting_());
    // A filled shape shows no outline width. The slider and readout below are still updated while
    // hidden, so they are right as soon as "Filled" is turned off.
    widthGroup_->setVisible(!filledSetting_());
    widthSlider_->setValue(vm::lineWidthSlider.shown(widthSetting_()));
    widthReadout_->setText(wholeText(widthSetting_(), "px"));
    if (radiusSlider_) {
        radiusSlider_->setValue(vm::cornerRadiusSlider.shown(tools_.rectangleCornerRadius()));
        radiusReadout_->setText(wholeText(tools_.rectangleCornerRadius()));
    }
}

// ---- Move -------------------------------------------------------------------------

namespace {

// The icon name picks the bundled picture and also becomes the button's object name.
struct AlignEntry {
    AlignDirection direction;
    const char* icon;
    const char* help;
};

// alignButton() looks a button up by the enum value of its direction, while the buttons are stored
// in the order they are built: this table, then the vertical one. The entries must therefore
// follow the enum's values. The top button, for instance, is built fourth and lands at index 3, so
// AlignDirection::top has to be 3.
constexpr AlignEntry horizontalAligns[] = {
    {AlignDirection::left, "align.horizontal.left.fill", "Align left edge to canvas (or selection)"},
    {AlignDirection::centerH, "align.horizontal.center.fill", "Center horizontally"},
    {AlignDirection::right, "align.horizontal.right.fill", "Align right edge"},
};
constexpr AlignEntry verticalAligns[] = {
    {AlignDirection::top, "align.vertical.top.fill", "Align top edge"},
    {AlignDirection::centerV, "align.vertical.center.fill", "Center vertically"},
    {AlignDirection::bottom, "align.vertical.bottom.fill", "Align bottom edge"},
};

// The upper bound of the threshold field. The tool tip set in the constructor spells out the same
// number, so change both together.
constexpr int snapThresholdLimit = 128;

// The one source of the option lists: the dropdowns, their write connections and refresh() all
// call it, so an index means the same text in each.
std::vector<QString> targetOptions(bool tilemap)
{
    std::vector<QString> options {QStringLiteral("Layer"), QStringLiteral("Group")};
    if (tilemap) options.push_back(QStringLiteral("Tile"));
    return options;
}

// The tip is dereferenced and must not be null; an empty one leaves the box without a tool tip.
// Returning the box lets the call sit inside the constructor's initialiser list.
QCheckBox* tipped(QCheckBox* box, const char* tip)
{
    if (*tip) box->setToolTip(QString::fromUtf8(tip));
    return box;
}

} // namespace

// The bar may be null: the row then starts as for an ordinary layer and stays so until
// setActiveLayerTilemap() is called. Both target dropdowns are built up front, each with its own
// list, and refresh() shows the one that fits the layer.
MoveSettingsView::MoveSettingsView(
    EditorSession& session, ToolManager& tools, Scheduler& scheduler, ToolOptionsBar* bar, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , tilemap_(bar && bar->isActiveLayerTilemap())
    , allLayers_(tipped(captionCheckBox(QStringLiteral("All Layers"), this), "Move all layers together"))
    , autoSelect_(captionCheckBox(QStringLiteral("Autoselect:"), this))
    , layerTargets_(new StyledDropdown(targetOptions(false), 0, scheduler, {}, this))
    , tileTargets_(new StyledDropdown(targetOptions(true), 0, scheduler, {}, this))
    , moveAlpha_(
          tipped(captionCheckBox(QStringLiteral("Move Alpha"), this), "When off, transparent pixels are not moved"))
    , weighted_(tipped(captionCheckBox(QStringLiteral("Weighted"), this),
          "Center alignment uses center of mass (where most pixels are) instead of geometric center"))
    , distances_(
          tipped(captionCheckBox(QStringLiteral("Distances"), this), "Show distance from layer edges to canvas edges"))
    , snap_(tipped(captionCheckBox(QStringLiteral("Snap"), this), "Snap to canvas edges and center when moving"))
    , threshold_(new ScrubNumberField({},
          {[&tools] { return double(tools.moveSnapThreshold()); },
              [&tools](double v) { tools.moveSnapThreshold.set(int(std::lround(v))); }},
          ScrubNumberRules(0, snapThresholdLimit, 1, "px"), settingsRow::fieldWidth, this))
{
    setObjectName(QStringLiteral("moveSettings"));
    threshold_->setToolTip(QString::fromUtf8("Snap threshold in pixels (0–128)"));

    // Builds one group of buttons and appends them to alignButtons_, so each call also settles
    // their index positions. It captures by reference, which holds because it is called only
    // within this constructor.
    auto alignGroup = [&](const auto& entries) {
        auto* group = new QWidget(this);
        auto* layout = rowLayout(group);
        layout->setSpacing(2);
        for (const AlignEntry& entry : entries) {
            auto* button = new QToolButton(group);
            button->setObjectName(QString::fromUtf8(entry.icon));
            button->setToolTip(QString::fromUtf8(entry.help));
            button->setAutoRaise(true);
            button->setFixedSize(18, 18);
            button->setIconSize(QSize(13, 13));
            button->setFocusPolicy(Qt::NoFocus);
            button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
            button->setIcon(tintedIcon(entry.icon, kitColor(this, kitTheme().primaryText), 13));
            // The direction is copied into the handler because the loop variable is gone by the
            // time of a click. The session is kept by reference and used at each click.
            connect(button, &QToolButton::clicked, this,
                [&session, direction = entry.direction] { alignActiveLayer(session, direction); });
            layout->addWidget(button);
            alignButtons_.push_back(button);
        }
        return group;
    };

    auto* row = rowLayout(this);
    row->addWidget(allLayers_);
    row->addWidget(new RowDivider(this));
    row->addWidget(autoSelect_);
    row->addWidget(layerTargets_);
    row->addWidget(tileTargets_);
    row->addWidget(new RowDivider(this));
    // This group must be made before the vertical one, as alignButtons_ is filled in call order.
    row->addWidget(alignGroup(horizontalAligns));
    row->addWidget(new RowDivider(this));
    row->addWidget(alignGroup(verticalAligns));
    row->addWidget(new RowDivider(this));
    row->addWidget(moveAlpha_);
    row->addWidget(new RowDivider(this));
    row->addWidget(weighted_);
    row->addWidget(new RowDivider(this));
    row->addWidget(distances_);
    row->addWidget(snap_);
    row->addWidget(threshold_);

    // The writing half of each box; refresh() is the reading half. The captured reference leads to
    // a setting inside the ToolManager, so it stays valid after the constructor returns.
    auto bindBox = [this](QCheckBox* box, ToolSetting<bool>& setting) {
        connect(box, &QCheckBox::toggled, this, [&setting](bool on) { setting.set(on); });
    };
    bindBox(allLayers_, tools.moveAllLayers);
    bindBox(autoSelect_, tools.moveAutoSelect);
    bindBox(moveAlpha_, tools.moveAlpha);
    bindBox(weighted_, tools.moveWeightedCenter);
    bindBox(distances_, tools.moveShowEdgeDistances);
    bindBox(snap_, tools.moveSnapToEdges);
    // Both dropdowns write the same setting, so a target picked on one kind of layer carries over
    // to the other.
    writeTextChoices(layerTargets_, targetOptions(false), tools.moveAutoSelectTarget);
    writeTextChoices(tileTargets_, targetOptions(true), tools.moveAutoSelectTarget);
    if (bar) connect(bar, &ToolOptionsBar::activeLayerKindChanged, this, &MoveSettingsView::setActiveLayerTilemap);
    // Every setting that refresh() reads is listed here. One left out would still be written by
    // its widget, but a change from elsewhere would not show until something else caused a
    // refresh.
    follow({&tools.moveAllLayers.changed, &tools.moveAutoSelect.changed, &tools.moveAutoSelectTarget.changed,
               &tools.moveAlpha.changed, &tools.moveWeightedCenter.changed, &tools.moveShowEdgeDistances.changed,
               &tools.moveSnapToEdges.changed, &tools.moveSnapThreshold.changed},
        [this] { refresh(); });
    refresh();
}

StyledDropdown* MoveSettingsView::targetDropdown() const
{
    return tilemap_ ? tileTargets_ : layerTargets_;
}

QToolButton* MoveSettingsView::alignButton(AlignDirection direction) const
{
    // The index is not checked, so the direction must be one of the six in the tables.
    return alignButtons_[std::size_t(direction)];
}

void MoveSettingsView::setActiveLayerTilemap(bool tilemap)
{
    // The flag is set first because refresh() picks the dropdown and its options from it. The
    // stored target is left alone.
    tilemap_ = tilemap;
    refresh();
}

void MoveSettingsView::refresh()
{
    // A change of any followed setting refreshes the whole row. The boxes go through the quiet
    // setChecked() above, so showing them causes no write.
    setChecked(allLayers_, tools_.moveAllLayers());
    setChecked(autoSelect_, tools_.moveAutoSelect());
    setChecked(moveAlpha_, tools_.moveAlpha());
    setChecked(weighted_, tools_.moveWeightedCenter());
    setChecked(distances_, tools_.moveShowEdgeDistances());
    setChecked(snap_, tools_.moveSnapToEdges());
    // A stored target the list does not offer (say "Tile" off a tilemap
    // layer) is shown as it is and kept.
    layerTargets_->setVisible(!tilemap_);
    tileTargets_->setVisible(tilemap_);
    // Only the visible dropdown is brought up to date. The hidden one may hold an older choice,
    // but the refresh that reveals it also updates it. On an ordinary layer a stored "Tile"
    // matches neither "Layer" nor "Group" and is passed on as the unlisted choice.
    showTextChoice(targetDropdown(), targetOptions(tilemap_), tools_.moveAutoSelectTarget());
    // The field reads the setting through its binding, which rounds to the nearest whole number
    // when writing: 7.6 is stored as 8, where a plain cast would give 7.
    threshold_->refresh();
    // Without snapping the threshold can be neither edited nor lost: the field is disabled and
    // faded, and the stored number stays for when snapping is turned on again.
    threshold_->setEnabled(tools_.moveSnapToEdges());
    setDimmed(threshold_, !tools_.moveSnapToEdges());
}

} // namespace ferno
