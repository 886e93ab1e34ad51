/*
 * Builds the settings editor for one layer effect, choosing rows by the effect's type and keeping
 * each control in step with the stored effect. The builders connect widget signals to write() and
 * push closures into refreshers_; refresh() takes one snapshot from shown() and hands it to those
 * closures. write() copies the shown effect, applies one change and stores the whole copy, after
 * which the effect watch, if there is one, runs refresh() again. gesture() brackets drags and
 * typed edits. Dynamic light adds state of its own: seeded bands held outside the effect, and one
 * index that says which colour popover is open.
 */
#include "ui/panels/effects/EffectSettingsBody.h"

#include "base/Scheduler.h"
#include "libraries/PaletteManager.h"
#include "model/BlendMode.h"
#include "panels/effects/DynamicLightSection.h"
#include "panels/effects/EffectGradientStops.h"
#include "panels/effects/EffectSectionValues.h"
#include "tools/GradientTool.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/PersistentPopover.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/browsers/GradientBrowserView.h"
#include "ui/panels/color/CompactColorPicker.h"
#include "ui/panels/color/IndexedPickerViews.h"
#include "ui/panels/effects/CurveEditorView.h"
#include "ui/panels/effects/DynamicLightViews.h"
#include "ui/toolbar/GradientStopStrip.h"
#include "ui/toolbar/SettingsRowParts.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ferno {

namespace {

// Cell side and gap give the outline grid its size: three cells and two gaps make 3 * 20 + 2 * 2 =
// 64. cellRect, presetRect, presetSide and the constructor derive from these two, so painting and
// hit testing move together when one changes.
constexpr double cellSize = 20;
constexpr double cellGap = 2;
// The colour pickers of every editor: a 14-point bar 4 points beside the square.
constexpr double editorPickerBarWidth = 14;
constexpr double editorPickerGap = 4;

// The font and colour are resolved from the theme once, when the label is made. smallCaption
// builds on this and replaces the font afterwards.
QLabel* rowCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    const AppTheme theme = kitTheme();
    label->setFont(kitFont(theme.labelFont));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kitColor(label, theme.secondaryText));
    label->setPalette(pal);
    return label;
}

// Constructing the layout with an owner installs it on that widget, so the owner must not have a
// layout yet. Widgets added later become the owner's children.
QHBoxLayout* row(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The half-point inset centres the 1-wide stroke on pixel centres: a 30 by 30 box gets a path from
// 0.5 to 29.5, and the stroke covers 0 to 1 and 29 to 30 instead of blurring over two pixels.
void fillRounded(QPainter& p, const QRectF& r, const QColor& fill, const QColor& stroke)
{
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.fillPath(path, fill);
    p.setPen(QPen(stroke, 1));
    p.drawPath(path);
}

// The 3 by 3 direction cells around the pixel, then the Cross and Full presets.
class OutlineMatrixGridView : public QWidget {
public:
    std::function<OutlineMatrix()> matrix;
    // Called by apply() with the new set after a click. Left empty, a click changes only the set
    // held here.
    std::function<void(OutlineMatrix)> store;

    // The width is 64 for the cells, 4 for the gap and 30 for the presets, 98 in all; the height
    // is the cells' 64.
    explicit OutlineMatrixGridView(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("outlineMatrixGrid"));
        setFixedSize(int(3 * cellSize + 2 * cellGap + 4 + presetSide()), int(3 * cellSize + 2 * cellGap));
    }
    // Two presets and the 4 points between them fill the cells' height exactly: (60 + 4 - 4) / 2 =
    // 30, and 30 + 4 + 30 = 64.
    static double presetSide() { return (cellSize * 3 + cellGap * 2 - 4) / 2; }
    // Row and column both start at 0 at the top left: cellRect(1, 2) starts at x 44, y 22.
    // Painting and clicks share this rectangle, so what is lit is what can be hit.
    QRectF cellRect(int r, int c) const
    {
        return QRectF(c * (cellSize + cellGap), r * (cellSize + cellGap), cellSize, cellSize);
    }
    // Index 0 is the upper tile (Cross) and 1 the lower (Full), starting at y 0 and y 34. The
    // order must match the presets array in paintEvent and the two tests in mouseReleaseEvent.
    QRectF presetRect(int i) const
    {
        const double x = 3 * cellSize + 2 * cellGap + 4;
        return QRectF(x, i * (presetSide() + 4), presetSide(), presetSide());
    }
    // Replaces the set without calling store, so loading an effect's set does not write the effect
    // back. Clicks go through apply() instead.
    void setLocal(OutlineMatrix m)
    {
        local_ = std::move(m);
        update();
    }
    const OutlineMatrix& local() const { return local_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme t = kitTheme();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const std::string name(outlineMatrixGrid[std::size_t(r)][std::size_t(c)]);
                // An empty name marks a place in the table that is no direction. It is left
                // unpainted here and mouseReleaseEvent skips it too.
                if (name.empty()) continue;
                const QRectF cell = cellRect(r, c);
                p.fillRect(cell, local_.count(name) ? kitColor(this, t.accent) : kitColor(this, t.separator, 0.3));
                p.setPen(QPen(kitColor(this, t.separator), 1));
                p.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
            }
        const OutlineMatrix presets[] = {crossOutlinePreset(), fullOutlinePreset()};
        for (int i = 0; i < 2; ++i) {
            // The comparison is on the whole set, so a preset lights up only while the cells match
            // it exactly; toggling a single cell turns it off.
            const bool active = local_ == presets[i];
            const QRectF box = presetRect(i);
            fillRounded(p, box, active ? kitColor(this, t.accent, 0.15) : kitColor(this, t.controlFill),
                kitColor(this, t.border));
            const double mark = 5, step = 6;
            // Three 5-point marks at a step of 6 span 17 points. Half of that is 8.5, which is 6 *
            // 1.5 - 0.5, so the small pattern sits centred in its tile.
            const QPointF origin = box.center() - QPointF(step * 1.5 - 0.5, step * 1.5 - 0.5);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    const std::string name(outlineMatrixGrid[std::size_t(r)][std::size_t(c)]);
                    const QRectF m(origin.x() + c * step, origin.y() + r * step, mark, mark);
                    // The nameless place becomes a round dot, so the preset's picture shows the
                    // pixel that the directions surround.
                    if (name.empty()) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(active ? kitColor(this, t.accent, 0.5) : kitColor(this, t.secondaryText, 0.2));
                        p.drawEllipse(m);
                    } else if (presets[i].count(name)) {
                        p.fillRect(m, active ? kitColor(this, t.accent) : kitColor(this, t.secondaryText, 0.6));
                    }
                }
        }
    }
    // Acts on release and looks only at where the pointer ends. The cells toggle one direction,
    // the preset tiles replace the whole set, and a release in a gap or outside the widget matches
    // no rectangle and does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPointF at = event->position();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const std::string name(outlineMatrixGrid[std::size_t(r)][std::size_t(c)]);
                if (!name.empty() && cellRect(r, c).contains(at)) return apply(toggledOutlineCell(local_, name));
            }
        if (presetRect(0).contains(at)) return apply(crossOutlinePreset());
        if (presetRect(1).contains(at)) return apply(fullOutlinePreset());
    }
    bool event(QEvent* e) override
    {
        // The tooltip text is chosen just before the base class handles the same event, because
        // QWidget::event shows whatever text is set at that moment. Over the direction cells the
        // text is cleared, so a preset's name does not linger there.
        if (e->type() == QEvent::ToolTip) {
            const QPoint at = static_cast<QHelpEvent*>(e)->pos();
            if (presetRect(0).contains(at))
                setToolTip(QStringLiteral("Cross (+)"));
            else if (presetRect(1).contains(at))
                setToolTip(QStringLiteral("Full (8-way)"));
            else
                setToolTip({});
        }
        return QWidget::event(e);
    }

private:
    // The local set changes first and store then receives that same set, so the picture is right
    // even when no refresh follows the write.
    void apply(OutlineMatrix next)
    {
        setLocal(std::move(next));
        if (store) store(local_);
    }
    // The set being shown and the base for the next toggle. It is not re-read from the effect on
    // refresh; setLocal() is the way in from outside.
    OutlineMatrix local_;
};

// The gradient's colours, evenly spaced, over a checkerboard.
class GradientPreviewBar : public QWidget {
public:
    explicit GradientPreviewBar(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(14);
    }
    // Takes the stops in order; their places are not passed because paintEvent spaces them evenly.
    void setColors(std::vector<PixelColor> colors)
    {
        colors_ = std::move(colors);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 3, 3);
        p.setClipPath(clip);
        // x and y are multiples of 4, so (x + y) / 4 is the column plus the row: the square at (4,
        // 0) gives 1 and is grey, the one at (4, 4) gives 2 and is white. Squares past the right
        // or bottom edge are cut by the clip.
        for (int x = 0; x < width(); x += 4)
            for (int y = 0; y < height(); y += 4)
                p.fillRect(x, y, 4, 4, ((x + y) / 4) % 2 ? QColor(204, 204, 204) : Qt::white);
        QLinearGradient g(0, 0, width(), 0);
        const std::size_t n = colors_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const PixelColor c = colors_[i];
            // Three colours land at 0, 0.5 and 1. The n > 1 test avoids dividing by zero for a
            // single colour, which sits at 0 and fills the whole bar. Alpha is kept, so the
            // checkerboard shows through translucent stops.
            g.setColorAt(n > 1 ? double(i) / double(n - 1) : 0, QColor(c.r, c.g, c.b, c.a));
        }
        // Without stops the fill is skipped and the bare checkerboard remains; a QLinearGradient
        // that has no stops would paint its own default colours.
        if (n) p.fillRect(rect(), g);
        // The border runs along the clip path itself, so with the clip still on, the outer half of
        // its stroke would be cut at the rounded corners.
        p.setClipping(false);
        p.setPen(QPen(kitColor(this, kitTheme().border), 0.5));
        p.drawPath(clip);
    }

private:
    std::vector<PixelColor> colors_;
};

// A tile that is one of a few choices: drawn chosen or not, a click picks it.
class ChoiceTile : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onClick;
    // Only changes the look. A click does not select the tile by itself: onClick writes the
    // effect, and the refresher that follows calls this with the stored state.
    void setSelected(bool selected)
    {
        selected_ = selected;
        update();
    }
    bool isSelected() const { return selected_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the tile and released elsewhere is dropped, which lets the
        // user back out of a click.
        if (rect().contains(event->position().toPoint()) && onClick) onClick();
    }

    bool selected_ = false;
};

// "Outside" or "Inside": a 30-point tile with the body square and the mark.
class OutlinePositionTile : public ChoiceTile {
public:
    // The flag picks the name, the tooltip and which way the mark is offset from the body;
    // behaviour on click is given by onClick from outside.
    OutlinePositionTile(bool outside, QWidget* parent)
        : ChoiceTile(parent)
        , outside_(outside)
    {
        setObjectName(outside ? QStringLiteral("outlineOutside") : QStringLiteral("outlineInside"));
        setToolTip(outside ? QStringLiteral("Outside") : QStringLiteral("Inside"));
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme t = kitTheme();
        fillRounded(p, QRectF(rect()), selected_ ? kitColor(this, t.accent, 0.15) : kitColor(this, t.controlFill),
            kitColor(this, t.border));
        const QColor c = selected_ ? kitColor(this, t.accent) : kitColor(this, t.secondaryText, 0.45);
        // The body square runs from 6 to 24 in the 30-point tile, which leaves 6 points on each
        // side for the outer mark.
        const QRectF body(6, 6, 18, 18);
        QColor tint = c;
        // Scales the colour's own alpha instead of setting a fixed one, because the unselected
        // colour may already be translucent.
        tint.setAlphaF(tint.alphaF() * (selected_ ? 0.08f : 0.05f));
        p.fillRect(body, tint);
        QColor edge = c;
        edge.setAlphaF(edge.alphaF() * 0.3f);
        p.setPen(QPen(edge, 0.5));
        p.drawRect(body);
        p.setPen(QPen(c, 2));
        // Moving the edges by 3 gives a square from 3 to 27 when outside and from 9 to 21 when
        // inside. With the 2-wide pen the outer one reaches 2 to 28, still within the tile.
        p.drawRect(outside_ ? body.adjusted(-3, -3, 3, 3) : body.adjusted(3, 3, -3, -3));
    }

private:
    bool outside_;
};

// A mirror direction: its arrow on a 24 by 20 tile, accent while chosen.
class AxisButton : public ChoiceTile {
public:
    // The icon name is kept as a view, not copied, so its characters must outlive the button.
    // buildMirror passes string literals, which do.
    AxisButton(const QString& axis, std::string_view icon, QWidget* parent)
        : ChoiceTile(parent)
        , icon_(icon)
    {
        setObjectName(QStringLiteral("mirrorAxis") + axis);
        setToolTip(QStringLiteral("Mirror ") + axis);
        setFixedSize(24, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme t = kitTheme();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 3, 3);
        p.fillPath(path, selected_ ? kitColor(this, t.accent) : kitColor(this, t.controlFill));
        p.setPen(QPen(kitColor(this, t.border), 0.5));
        p.drawPath(path);
        const double side = t.minorIconSize;
        // The glyph is made for the device's pixel ratio and then drawn from its full pixel
        // rectangle into a square of logical size, so it stays sharp on dense screens.
        const QPixmap glyph = tintedPanelIcon(
            icon_, side, devicePixelRatioF(), kitColor(this, selected_ ? t.onAccent : t.secondaryText));
        // A null glyph is skipped; the tile and its border still show and still take clicks.
        if (!glyph.isNull())
            p.drawPixmap(QRectF((width() - side) / 2, (height() - side) / 2, side, side), glyph, QRectF(glyph.rect()));
    }

private:
    std::string_view icon_;
};

} // namespace

// The dynamic light's widgets that follow the effect.
struct EffectSettingsBody::LightSection {
    SegmentedToggle* mode = nullptr;
    LightSectionButton* help = nullptr;
    // Stays null without a scheduler, as do shadowBlend and shadowPopover, so each use checks for
    // null first.
    PersistentPopover* helpPopover = nullptr;
    // The mode at the last refresh. refreshLight compares it with the effect's mode to notice a
    // switch.
    bool diffuse = false;
    QGridLayout* grid = nullptr;
    // The mode the number fields were built for. It starts empty, which equals neither true nor
    // false, so the first refresh is sure to build them.
    std::optional<bool> fieldsDiffuse;
    // These closures hold plain pointers to the current fields, so the list must be emptied
    // whenever those fields are thrown away.
    std::vector<std::function<void(const LayerEffect&)>> fieldRefreshers;
    QLabel* count = nullptr;
    QWidget* swatchRow = nullptr;
    // The number of tiles now laid out. The starting -1 can match no real count, so the first
    // refresh builds the row even for an empty list.
    int tiles = -1;
    // Whether the row ends in an add tile. Together with tiles it describes the layout; when both
    // are unchanged the tiles are kept and repainted.
    bool addTile = false;
    std::vector<QPointer<LightBandSwatch>> swatches;
    // One popover for each tile, in the same order, filled only with a scheduler. A QPointer turns
    // null when its popover is destroyed, so a late pass over the list skips it.
    std::vector<QPointer<PersistentPopover>> bandPopovers;
    LightRampPreview* preview = nullptr;
    LightSectionButton* minus = nullptr;
    LightSectionButton* plus = nullptr;
    // A child of the whole body and not of the swatch row, because the row's fixed height would
    // cut off a tile dragged down out of it.
    LightSwatchGhost* ghost = nullptr;
    QCheckBox* cast = nullptr;
    QWidget* shadowRows = nullptr;
    StyledDropdown* shadowBlend = nullptr;
    LightSectionButton* shadowSwatch = nullptr;
    PersistentPopover* shadowPopover = nullptr;
};

// The type is read once, so a body serves one type of effect for its whole life; a change of type
// needs a new body. The builders run first, then one refresh fills the controls, and only then is
// the watch set up, so no callback finds the section half built.
EffectSettingsBody::EffectSettingsBody(EffectBodyInputs inputs, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , type_(inputs_.effect.read().type)
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("effectSettingsBody"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    switch (type_) {
    case LayerEffectType::blur:
        buildBlur();
        break;
    case LayerEffectType::outline:
        buildOutline();
        break;
    case LayerEffectType::dropShadow:
        buildDropShadow();
        break;
    case LayerEffectType::fill:
        buildFill();
        break;
    case LayerEffectType::hueSaturation:
        buildSliders({int(EffectSlider::hue), int(EffectSlider::saturation), int(EffectSlider::brightness)});
        break;
    case LayerEffectType::lightnessContrast:
        buildSliders({int(EffectSlider::lightness), int(EffectSlider::contrast)});
        break;
    case LayerEffectType::mirror:
        buildMirror();
        break;
    case LayerEffectType::gradient:
        buildGradient();
        break;
    // The curve editor reads and writes through the effect binding itself, so it ignores the
    // snapshot and is only told to refresh.
    case LayerEffectType::colorCurves: {
        auto* curves = new CurveEditorView(inputs_.effect, this);
        refreshers_.push_back([curves](const LayerEffect&) { curves->refresh(); });
        column_->addWidget(curves);
        break;
    }
    case LayerEffectType::indexShift:
        buildIndexShift();
        break;
    case LayerEffectType::dynamicLight:
        buildDynamicLight();
        break;
    default: {
        auto* later = rowCaption(QStringLiteral("Not available yet"), this);
        later->setObjectName(QStringLiteral("effectSectionNotAvailable"));
        column_->addWidget(later);
        break;
    }
    }
    // Several builders leave their controls at placeholder states, such as dropdowns at index 0
    // and unselected tiles. This pass puts the effect's values into them.
    refresh();
    if (inputs_.watchEffect)
        effectWatch_ = inputs_.watchEffect([this] {
            // A palette edit recolours the bands a light without any is painted with.
            if (type_ == LayerEffectType::dynamicLight) seedLightBands();
            // Must come after the seeding above, since refresh() takes its snapshot through
            // shown(), which reads the seeded bands.
            refresh();
        });
}

// The order matters. The watches go first so that no change can call into a body being taken down,
// then the views, then an open gesture is closed.
EffectSettingsBody::~EffectSettingsBody()
{
    effectWatch_.reset();
    stopWatch_.reset();
    // The views (the stop strip) go while the stop list they edit still lives.
    // Guarded: a child may take another with it (a popover's pane).
    std::vector<QPointer<QWidget>> children;
    // The children are listed before any is deleted, because deleting one alters the list Qt would
    // be walking. An entry whose widget went along with another has turned null, and deleting null
    // does nothing.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) children.emplace_back(child);
    for (const QPointer<QWidget>& child : children) delete child.data();
    // A body can be closed in the middle of a drag. Ending the gesture here gives the host the
    // false that matches the true it has already received.
    if (inGesture_) gesture(false);
    // The tool manager must not stay on an eyedropper no panel waits for.
    if (inputs_.endColorPick) inputs_.endColorPick();
}

void EffectSettingsBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Bands are seeded again on each show, so a palette that changed while the editor was hidden
    // is picked up even if no watch reported it.
    if (type_ == LayerEffectType::dynamicLight) {
        seedLightBands();
        refresh();
    }
    // The choosers take the document's colour mode each time the editor shows.
    stopColorMode_ = outlineColorMode_ = shadowColorMode_ = fillColorMode_ = inputs_.documentColorMode;
    // The modes were just reset in the members; this passes them on to the pickers that already
    // exist. Pickers built later read the members themselves.
    for (const auto& adopt : modeRefreshers_) adopt();
    colorChanged_();
}

// The effect as the editor presents it: the stored one, except that a dynamic light without bands
// gets the seeded ones. Nothing is stored here. Light code should read through this and not
// read(), or it would see an empty ramp while swatches are on screen.
LayerEffect EffectSettingsBody::shown() const
{
    LayerEffect effect = read();
    if (type_ == LayerEffectType::dynamicLight && lightBandsOf(effect).empty() && !dlSeededBands_.empty())
        effect.dlBands = dlSeededBands_;
    return effect;
}

// All refreshers get the same snapshot, so the controls cannot disagree with each other. The
// colour signal comes last, when the other controls already show the new values.
void EffectSettingsBody::refresh()
{
    const LayerEffect effect = shown();
    for (const auto& refresher : refreshers_) refresher(effect);
    colorChanged_();
}

// The one path from the common controls into the effect: copy, change, store the whole. Starting
// from a fresh copy on each call keeps values that other controls wrote in between.
void EffectSettingsBody::write(const std::function<void(LayerEffect&)>& change)
{
    // The seeded bands go in with the section's first edit, in its step.
    LayerEffect effect = shown();
    // The change runs on the local copy, before anything is stored, so one that sets several
    // fields still reaches the effect as a single write.
    change(effect);
    inputs_.effect.write(effect);
    // Without a document to watch the section follows its own writes.
    if (type_ == LayerEffectType::dynamicLight && !inputs_.watchEffect) refresh();
}

// Callers may repeat themselves: a number field asks for true on each value change. Only a real
// switch is passed on, so five changes and a commit reach the host as one true and one false.
void EffectSettingsBody::gesture(bool editing)
{
    if (editing == inGesture_) return;
    inGesture_ = editing;
    if (inputs_.effect.gesture) inputs_.effect.gesture(editing);
}

// The slider works in positions, not in effect values. position maps the effect to the slider,
// store maps a position back into the effect, and text labels a position. position and store
// should undo each other, or the handle moves when the next refresh reads the stored value back. A
// null into puts the slider in the body's own column.
PixelSlider* EffectSettingsBody::addSlider(const QString& caption, const QString& name,
    std::function<double(const LayerEffect&)> position, std::function<void(LayerEffect&, double)> store,
    std::function<std::string(double)> text, QBoxLayout* into)
{
    auto* slider = new PixelSlider(position(read()), settingsRow::sliderGrey, caption, true, this);
    slider->setObjectName(name);
    slider->setValueFormatter([text](double p) { return QString::fromStdString(text(p)); });
    connect(slider, &PixelSlider::editingChanged, this, [this](bool editing) { gesture(editing); });
    connect(slider, &PixelSlider::valueChanged, this,
        [this, store](double p) { write([&](LayerEffect& e) { store(e, p); }); });
    refreshers_.push_back([slider, position](const LayerEffect& e) {
        // While the user drags, the handle belongs to the pointer. If the stored value maps back
        // to a slightly different position, setting it here would make the handle jump.
        if (slider->isEditing()) return;
        // Without the blocker setValue could emit valueChanged, and a mere refresh would write the
        // effect again.
        const QSignalBlocker quiet(slider);
        slider->setValue(position(e));
    });
    (into ? into : column_)->addWidget(slider);
    return slider;
}

void EffectSettingsBody::buildBlur()
{
    addSlider(
        QStringLiteral("Radius"), QStringLiteral("blurRadius"), blurSliderPosition,
        [](LayerEffect& e, double p) { e.blurRadius = blurRadiusAt(p); }, blurValueText);
}

// One captioned whole-number row. lower and upper bound the field, shown reads the value and store
// writes it. The line is returned without being placed, so the caller chooses the layout.
QWidget* EffectSettingsBody::intRow(const QString& caption, const QString& unit, int lower, int upper,
    std::function<std::int64_t(const LayerEffect&)> shown, std::function<void(LayerEffect&, int)> store)
{
    auto* line = new QWidget(this);
    QHBoxLayout* layout = row(line, 4);
    auto* label = rowCaption(caption, line);
    // One column of at least 64 for the short captions; a longer one stays whole.
    label->setFixedWidth(std::max(64, label->sizeHint().width()));
    layout->addWidget(label);
    layout->addStretch(1);
    auto* field = new ScrubField(unit, int(shown(read())), lower, upper, 8, line);
    field->setObjectName(caption);
    // The row's caption scrubs the value too, as a numeric caption does.
    field->scrubsFrom(label);
    // 52 wide, or as wide as the unit and the range's longest value need.
    const QString low = QString::number(lower), high = QString::number(upper);
    // The longer text decides the width: for -16 to 16 that is the lower bound with its minus
    // sign, three characters against two.
    field->fitWidth(low.size() > high.size() ? low : high, 52);
    layout->addWidget(field);
    // The gesture opens before the write, so the first change of a scrub already falls inside it.
    // Later changes find it open and only write.
    connect(field, &ScrubField::valueChanged, this, [this, store](int v) {
        gesture(true);
        write([&](LayerEffect& e) { store(e, v); });
    });
    // A drag's release or a typed commit ends the gesture.
    connect(field, &ScrubFieldBase::committed, this, [this] { gesture(false); });
    refreshers_.push_back([field, shown](const LayerEffect& e) {
        // A focused line edit may hold a half-typed number, which a refresh must not replace.
        if (field->lineEdit()->hasFocus()) return;
        const QSignalBlocker quiet(field);
        // The effect's value is 64 bits wide and the field takes an int. Clamping first turns
        // 5000000000 into 2147483647; a bare cast would give an unrelated number.
        field->setValue(int(std::clamp<std::int64_t>(shown(e), INT32_MIN, INT32_MAX)));
    });
    return line;
}

// Blend choice for the effect as a whole. The list follows allBlendModes, so positions in it are
// the indices that effectBlendIndex returns. It dereferences the scheduler, which must be present.
QWidget* EffectSettingsBody::blendRow(bool withCaption)
{
    auto* line = new QWidget(this);
    QHBoxLayout* layout = row(line, 6);
    if (withCaption) {
        layout->addWidget(rowCaption(QStringLiteral("Blend"), line));
        layout->addStretch(1);
    }
    std::vector<QString> names;
    for (BlendMode mode : allBlendModes)
        names.push_back(QString::fromUtf8(displayName(mode).data(), qsizetype(displayName(mode).size())));
    auto* dropdown = new StyledDropdown(names, effectBlendIndex(read()), *inputs_.scheduler, {}, line);
    dropdown->setObjectName(QStringLiteral("effectBlendDropdown"));
    dropdown->setToolTip(QStringLiteral("Per-effect blend mode"));
    layout->addWidget(dropdown);
    connect(dropdown, &StyledDropdown::selectionChosen, this, [this, names](int index) {
        if (index < 0 || std::size_t(index) >= names.size()) return;
        const std::string text = names[std::size_t(index)].toStdString();
        // The choice travels as its display name. A name that matches no blend mode is ignored, so
        // no write and no step of history comes from it.
        if (blendModeShownAs(text)) write([&](LayerEffect& e) { selectEffectBlendMode(e, text); });
    });
    refreshers_.push_back([dropdown](const LayerEffect& e) {
        // Setting the selection from the effect must not look like a choice by the user, which
        // would write the effect in the middle of a refresh.
        const QSignalBlocker quiet(dropdown);
        dropdown->setSelection(effectBlendIndex(e));
    });
    return line;
}

// Adapts a colour stored in the effect to the general chooser below. The getter reads the effect
// anew on each call, so the picker never works from a stale copy.
void EffectSettingsBody::addColorChooser(ColorMode& mode, int& tab, std::function<PixelColor(const LayerEffect&)> shown,
    std::function<void(LayerEffect&, PixelColor)> store, bool divider)
{
    addColorChooser(
        mode, tab, [this, shown] { return shown(read()); },
        [this, store](PixelColor c) { write([&](LayerEffect& e) { store(e, c); }); }, divider);
}

// mode and tab are captured by reference in closures that live as long as the body, so they must
// be members of it, never locals. The colour comes and goes through get and setColor, which lets
// gradient stops use the same chooser as plain effect colours.
void EffectSettingsBody::addColorChooser(
    ColorMode& mode, int& tab, std::function<PixelColor()> get, std::function<void(PixelColor)> setColor, bool divider)
{
    // Without a palette manager neither picker can be made, so the row is left out altogether,
    // divider included.
    if (!inputs_.paletteManager) return;
    if (divider) column_->addWidget(kitSeparatorLine(this));
    auto* toggle = SegmentedToggle::binary(QStringLiteral("Color"), QStringLiteral("Palette"), tab != 0, this);
    toggle->setObjectName(QStringLiteral("effectColorTab"));
    column_->addWidget(toggle);
    auto* holder = new QWidget(this);
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(holder);
    // Shared between the builder, which sets it, and the mode refresher, which reads it; closures
    // are copied, so a plain pointer would differ between them. On the Palette tab the picker is
    // gone, the inner pointer is null and the mode update is skipped.
    auto shownPicker = std::make_shared<QPointer<CompactColorPicker>>();
    modeRefreshers_.push_back([shownPicker, &mode] {
        if (*shownPicker) (*shownPicker)->setColorMode(mode);
    });
    // Rebuilds the holder's content for the current tab. It runs once now and again on each
    // switch, so only one of the two pickers exists at a time.
    const auto build = [this, holder, holderColumn, &mode, &tab, get, setColor, shownPicker] {
        // takeAt hands over the layout item but not its widget, so both are deleted. Deleting at
        // once works because the switch comes from the toggle, which sits outside the holder.
        while (QLayoutItem* item = holderColumn->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (tab == 0) {
            PickerColorBinding binding {get, setColor, &colorChanged_};
            CompactColorPickerOptions options;
            options.colorMode = mode;
            options.toolManager = inputs_.toolManager;
            options.showValueFields = true;
            options.showsSnapToPaletteToggle = true;
            // A colour taken from the canvas goes through the same setter as one chosen in the
            // picker, and so is written to the same place.
            options.onEyedropperPick = setColor;
            options.onGesture = [this](bool editing) { gesture(editing); };
            options.onBeforeEyedropper = inputs_.onBeforeEyedropper;
            options.sidebarWidth = inputs_.contentWidth;
            options.barWidth = editorPickerBarWidth;
            options.gap = editorPickerGap;
            auto* picker = new CompactColorPicker(*inputs_.scheduler, binding, *inputs_.paletteManager, options, holder);
            picker->setObjectName(QStringLiteral("effectColorPicker"));
            *shownPicker = picker;
            holderColumn->addWidget(picker);
        } else {
            auto* picker = new CompactPalettePicker(*inputs_.paletteManager, get, setColor, 19, holder);
            picker->setObjectName(QStringLiteral("effectPalettePicker"));
            holderColumn->addWidget(picker);
        }
    };
    build();
    connect(toggle, &SegmentedToggle::selectedChanged, this, [&tab, build](int index) {
        // The tab must be stored before build(), which reads it to decide which picker to make.
        tab = index;
        build();
    });
}

void EffectSettingsBody::buildOutline()
{
    auto* top = new QWidget(this);
    QHBoxLayout* topRow = row(top, 4);
    topRow->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* grid = new OutlineMatrixGridView(top);
    // The grid hands over its full set after each click, so the effect's matrix is replaced as a
    // whole and not merged.
    grid->store = [this](OutlineMatrix m) { write([&](LayerEffect& e) { e.outlineMatrix = m; }); };
    topRow->addWidget(grid, 0, Qt::AlignTop);
    // Made without a parent; addLayout below gives it to the row, which then owns it.
    auto* positions = new QVBoxLayout;
    positions->setSpacing(4);
    auto* outside = new OutlinePositionTile(true, top);
    auto* inside = new OutlinePositionTile(false, top);
    outside->onClick = [this] { write([](LayerEffect& e) { e.outlineOutsideOnly = true; }); };
    inside->onClick = [this] { write([](LayerEffect& e) { e.outlineOutsideOnly = false; }); };
    positions->addWidget(outside);
    positions->addWidget(inside);
    topRow->addLayout(positions);
    topRow->addStretch(1);
    column_->addWidget(top);
    // The grid keeps its own set while shown, as loaded.
    grid->setLocal(outlineMatrixShown(read()));
    // Both tiles derive from the same test, one negated, so exactly one is lit, also when the
    // effect has no explicit setting.
    refreshers_.push_back([outside, inside](const LayerEffect& e) {
        outside->setSelected(outlineOutsideShown(e));
        inside->setSelected(!outlineOutsideShown(e));
    });
    // The field shows and stores through a pair of conversions. Keep the two of a pair together:
    // changing one alone would make the number shift when the effect is read back.
    column_->addWidget(intRow(QStringLiteral("Width"), QStringLiteral("px"), 1, 16, outlineWidthShown,
        [](LayerEffect& e, int v) { e.outlineThickness = outlineWidthWritten(v); }));
    column_->addWidget(intRow(QStringLiteral("Tolerance"), QStringLiteral("%"), 0, 100, outlineTolerancePercentShown,
        [](LayerEffect& e, int v) { e.outlineTolerance = outlineToleranceWritten(v); }));
    column_->addWidget(blendRow(true));
    addColorChooser(outlineColorMode_, outlineColorPickerTab_, outlineColorShown,
        [](LayerEffect& e, PixelColor c) { e.outlineColor = c; });
}

void EffectSettingsBody::buildDropShadow()
{
    column_->addWidget(intRow(QStringLiteral("X Offset"), QStringLiteral("px"), -16, 16, shadowOffsetXShown,
        [](LayerEffect& e, int v) { e.shadowOffsetX = v; }));
    column_->addWidget(intRow(QStringLiteral("Y Offset"), QStringLiteral("px"), -16, 16, shadowOffsetYShown,
        [](LayerEffect& e, int v) { e.shadowOffsetY = v; }));
    column_->addWidget(intRow(QStringLiteral("Blur"), QStringLiteral("px"), 0, 16, shadowBlurShown,
        [](LayerEffect& e, int v) { e.shadowBlur = v; }));
    auto* line = new QWidget(this);
    QHBoxLayout* layout = row(line, 8);
    auto* cast = captionCheckBox(QStringLiteral("Cast"), line);
    cast->setObjectName(QStringLiteral("shadowCast"));
    cast->setToolTip(QString::fromUtf8(shadowCastTooltip.data(), qsizetype(shadowCastTooltip.size())));
    // clicked comes only from the user, while setChecked in the refresher would raise toggled.
    // That keeps refreshes from being written as edits.
    connect(cast, &QCheckBox::clicked, this, [this](bool on) { write([on](LayerEffect& e) { e.shadowCast = on; }); });
    refreshers_.push_back([cast](const LayerEffect& e) {
        const QSignalBlocker quiet(cast);
        cast->setChecked(shadowCastShown(e));
    });
    layout->addWidget(cast);
    layout->addWidget(rowCaption(QStringLiteral("Blend"), line));
    // Without its own caption, because this line has already placed the Blend label next to the
    // checkbox.
    layout->addWidget(blendRow(false));
    layout->addStretch(1);
    column_->addWidget(line);
    // The divider shows with or without the chooser.
    column_->addWidget(kitSeparatorLine(this));
    addColorChooser(
        shadowColorMode_, shadowColorPickerTab_, shadowColorShown,
        [](LayerEffect& e, PixelColor c) { e.shadowColor = c; }, false);
}

void EffectSettingsBody::buildFill()
{
    // Alpha is edited as a percentage from 0 to 100, and writeFillAlphaPercent puts it into the
    // effect. Colour is written separately by writeFillColor through the chooser below.
    column_->addWidget(intRow(QStringLiteral("Alpha"), QStringLiteral("%"), 0, 100, fillAlphaPercentShown,
        [](LayerEffect& e, int v) { writeFillAlphaPercent(e, v); }));
    column_->addWidget(blendRow(true));
    addColorChooser(fillColorMode_, fillColorPickerTab_, fillColorShown, writeFillColor);
}

// The ints are EffectSlider values, cast back one by one. Each slider serves as both caption and
// object name, and kind is captured by value because the closures outlive the loop.
void EffectSettingsBody::buildSliders(std::initializer_list<int> sliders)
{
    std::vector<PixelSlider*> built;
    int column = 0;
    for (int which : sliders) {
        const auto kind = EffectSlider(which);
        const std::string_view caption = effectSliderCaption(kind);
        const QString name = QString::fromUtf8(caption.data(), qsizetype(caption.size()));
        built.push_back(addSlider(
            name, name, [kind](const LayerEffect& e) { return effectSliderPosition(e, kind); },
            [kind](LayerEffect& e, double p) { writeEffectSlider(e, kind, p); },
            [kind](double p) { return effectSliderText(kind, p); }));
        // Collects the widest caption: label widths of 30, 58 and 41 would give all sliders a
        // column of 58. It can only be applied after the loop, when the last width is known.
        column = std::max(column, built.back()->fullLabelWidth());
    }
    // One caption column, so the tracks line up.
    for (PixelSlider* slider : built) slider->setLabelColumn(column);
}

// The stop controls need a way to edit the effect; without inputs_.edit only dithering, angle and
// blend are built. gradientStops_ owns the stop list, and the widgets and closures below hold
// plain pointers to it, so it has to outlive them.
void EffectSettingsBody::buildGradient()
{
    if (inputs_.edit) {
        gradientStops_ = std::make_unique<EffectGradientStops>(inputs_.edit, inputs_.toolManager);
        EffectGradientStops* stops = gradientStops_.get();
        // The stop colour editor follows the selected stop.
        stopWatch_ = ScopedConnection(stops->changed, stops->changed.connect([this] { colorChanged_(); }));
        auto* preview = new GradientPreviewBar(this);
        preview->setObjectName(QStringLiteral("gradientEffectPreview"));
        // The preset button dereferences both managers, so it is built only when both are there;
        // otherwise the preview takes the full line alone.
        if (inputs_.toolManager && inputs_.paletteManager) {
            // The presets: the gradient browser, its choice one step of the effect.
            auto* presetLine = new QWidget(this);
            QHBoxLayout* presetRow = row(presetLine, 0);
            auto* presets = new GradientPresetsButton(
                *inputs_.toolManager, inputs_.paletteManager, *inputs_.scheduler,
                [this] { return read().gradientColors.value_or(std::vector<PixelColor> {}); },
                [stops](const std::vector<PixelColor>& colors) { stops->applyColors(colors); }, presetLine);
            presetRow->addWidget(presets);
            presetRow->addWidget(preview, 1);
            column_->addWidget(presetLine);
        } else {
            column_->addWidget(preview);
        }
        auto* line = new QWidget(this);
        QHBoxLayout* layout = row(line, 4);
        auto* strip = new GradientStopStrip(*stops, stops->changed, *inputs_.scheduler, line);
        strip->setObjectName(QStringLiteral("gradientEffectStrip"));
        layout->addWidget(strip);
        layout->addStretch(1);
        auto* add = new QPushButton(QStringLiteral("+"), line);
        add->setObjectName(QStringLiteral("gradientAddStop"));
        add->setFlat(true);
        add->setToolTip(QStringLiteral("Add stop"));
        add->setFixedSize(18, 18);
        connect(add, &QPushButton::clicked, this, [stops] { stops->insertStopAfterSelection(); });
        auto* reverse = new QPushButton(QStringLiteral("\u21C4"), line);
        reverse->setObjectName(QStringLiteral("gradientReverse"));
        reverse->setFlat(true);
        reverse->setToolTip(QStringLiteral("Reverse"));
        reverse->setFixedSize(18, 18);
        connect(reverse, &QPushButton::clicked, this, [stops] { stops->reverseStops(); });
        layout->addWidget(add);
        layout->addWidget(reverse);
        column_->addWidget(line);
        refreshers_.push_back([preview, strip, add](const LayerEffect& e) {
            const std::vector<PixelColor> colors = e.gradientColors.value_or(std::vector<PixelColor> {});
            preview->setColors(colors);
            // The button works up to 15 colours and is off at 16, so pressing it can bring the
            // list to 16 and no further.
            add->setEnabled(colors.size() <= 15);
            // The strip draws from the stop list and not from this snapshot, so it is only asked
            // to repaint.
            strip->update();
        });
        addColorChooser(
            stopColorMode_, colorPickerTab_,
            [stops] {
                // With no stop selected the picker shows opaque white instead of having no colour
                // at all.
                return stops->selectedStopColor().value_or(PixelColor {255, 255, 255, 255});
            },
            [stops](PixelColor c) { stops->setSelectedStopColor(c); }, true);
    }
    column_->addWidget(kitSeparatorLine(this));
    auto* ditherLine = new QWidget(this);
    QHBoxLayout* ditherRow = row(ditherLine, 6);
    auto* dither = captionCheckBox(QStringLiteral("Dither"), ditherLine);
    dither->setObjectName(QStringLiteral("gradientDither"));
    connect(dither, &QCheckBox::clicked, this,
        [this](bool on) { write([on](LayerEffect& e) { e.gradientUseDithering = on; }); });
    ditherRow->addWidget(dither);
    // The captions are the raw values themselves. The text chosen is what gets stored, and the
    // refresher finds the selection by comparing the same strings.
    std::vector<QString> patterns;
    for (auto pattern : {GradientTool::DitherPattern::bayer4x4, GradientTool::DitherPattern::bayer8x8,
             GradientTool::DitherPattern::noise, GradientTool::DitherPattern::smooth,
             GradientTool::DitherPattern::other}) {
        const std::string_view raw = GradientTool::rawValue(pattern);
        patterns.push_back(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    }
    auto* pattern = new StyledDropdown(patterns, 0, *inputs_.scheduler, {}, ditherLine);
    pattern->setObjectName(QStringLiteral("gradientDitherPattern"));
    connect(pattern, &StyledDropdown::selectionChosen, this, [this, patterns](int index) {
        if (index < 0 || std::size_t(index) >= patterns.size()) return;
        const std::string raw = patterns[std::size_t(index)].toStdString();
        write([&](LayerEffect& e) { e.gradientDitherPattern = raw; });
    });
    ditherRow->addWidget(pattern);
    // Stays null without a tool manager; the refresher captures it by value and checks it.
    QWidget* browser = nullptr;
    if (inputs_.toolManager) {
        auto* grid = new QPushButton(QStringLiteral("\u25A6"), ditherLine);
        grid->setObjectName(QStringLiteral("gradientDitherBrowser"));
        grid->setFlat(true);
        grid->setEnabled(false);
        grid->setToolTip(QStringLiteral("Dither Browser (coming soon)"));
        // The opacity effect fades the button visibly below a normal disabled one.
        // setGraphicsEffect hands it to the button, which deletes it.
        auto* faded = new QGraphicsOpacityEffect(grid);
        faded->setOpacity(0.4);
        grid->setGraphicsEffect(faded);
        ditherRow->addWidget(grid);
        browser = grid;
    }
    ditherRow->addStretch(1);
    column_->addWidget(ditherLine);
    refreshers_.push_back([dither, pattern, patterns, browser](const LayerEffect& e) {
        // An effect without a dithering value counts as dithered, so the box starts checked and
        // the pattern list is visible.
        const bool on = e.gradientUseDithering.value_or(true);
        const QSignalBlocker quiet(dither);
        dither->setChecked(on);
        pattern->setVisible(on);
        const QString shown = QString::fromStdString(e.gradientDitherPattern.value_or("Bayer 4\u00D74"));
        const auto it = std::find(patterns.begin(), patterns.end(), shown);
        const QSignalBlocker quietPattern(pattern);
        // A stored pattern that is not in the list is shown under its own name. Falling back to an
        // entry of the list would show the user a pattern the effect does not have.
        if (it != patterns.end())
            pattern->setSelection(int(it - patterns.begin()));
        else
            pattern->setUnlistedChoice(shown);
        // The browser button appears only for the pattern Other and only while dithering is on,
        // since it belongs to the hidden list.
        if (browser) browser->setVisible(on && shown == QStringLiteral("Other"));
    });
    addSlider(
        QStringLiteral("Angle"), QStringLiteral("gradientAngle"), gradientAngleFraction,
        [](LayerEffect& e, double p) { writeGradientAngle(e, p); }, gradientAngleText);
    column_->addWidget(blendRow(true));
}

void EffectSettingsBody::buildMirror()
{
    column_->setSpacing(10);
    auto* axisLine = new QWidget(this);
    QHBoxLayout* axisRow = row(axisLine, 6);
    axisRow->addWidget(rowCaption(QStringLiteral("Axis"), axisLine));
    axisRow->addStretch(1);
    // Paired with mirrorAxes by position, so the order must be the same and mirrorAxes may not
    // have more than these four entries, or the loop would read past the end.
    constexpr std::string_view icons[] = {"arrow.left", "arrow.right", "arrow.up", "arrow.down"};
    for (std::size_t i = 0; i < mirrorAxes.size(); ++i) {
        const std::string axis(mirrorAxes[i]);
        auto* button = new AxisButton(QString::fromStdString(axis), icons[i], axisLine);
        // The axis is captured as an owned string, because the click comes long after the loop has
        // ended.
        button->onClick = [this, axis] { write([&](LayerEffect& e) { e.mirrorAxis = axis; }); };
        refreshers_.push_back(
            [button, axis](const LayerEffect& e) { button->setSelected(mirrorAxisShown(e) == axis); });
        axisRow->addWidget(button);
    }
    column_->addWidget(axisLine);
    addSlider(
        QStringLiteral("Alpha"), QStringLiteral("mirrorAlpha"), mirrorOpacityPosition,
        [](LayerEffect& e, double p) { e.mirrorOpacity = p; }, percentValueText);
    column_->addWidget(kitSeparatorLine(this));
    auto* palettize = captionCheckBox(QStringLiteral("Follow Palette"), this);
    palettize->setObjectName(QStringLiteral("mirrorPalettize"));
    palettize->setToolTip(QStringLiteral("Snap reflected pixels to the nearest palette color"));
    connect(palettize, &QCheckBox::clicked, this,
        [this](bool on) { write([on](LayerEffect& e) { e.mirrorPalettize = on; }); });
    refreshers_.push_back([palettize](const LayerEffect& e) {
        const QSignalBlocker quiet(palettize);
        palettize->setChecked(mirrorPalettizeShown(e));
    });
    column_->addWidget(palettize);
    column_->addWidget(kitSeparatorLine(this));
    auto* fadeLine = new QWidget(this);
    QHBoxLayout* fadeRow = row(fadeLine, 6);
    fadeRow->addWidget(rowCaption(QStringLiteral("Fade"), fadeLine));
    fadeRow->addStretch(1);
    const std::vector<QString> fades {QStringLiteral("None"), QStringLiteral("Linear")};
    auto* fade = new StyledDropdown(fades, 0, *inputs_.scheduler, {}, fadeLine);
    fade->setObjectName(QStringLiteral("mirrorFade"));
    fadeRow->addWidget(fade);
    column_->addWidget(fadeLine);
    connect(fade, &StyledDropdown::selectionChosen, this, [this, fades](int index) {
        if (index < 0 || std::size_t(index) >= fades.size()) return;
        // The effect stores the curve in lower case: choosing Linear writes linear. The refresher
        // goes the other way with titleCased to find the entry again.
        const std::string curve = fades[std::size_t(index)].toLower().toStdString();
        write([&](LayerEffect& e) { e.mirrorFadeCurve = curve; });
    });
    // Built before the refresher that captures it, which shows or hides it according to the fade
    // curve.
    PixelSlider* length = addSlider(
        QStringLiteral("Length"), QStringLiteral("mirrorLength"), mirrorFadeLengthPosition,
        [](LayerEffect& e, double p) { e.mirrorFadeLength = mirrorFadeLengthWritten(p); }, percentValueText);
    refreshers_.push_back([fade, fades, length](const LayerEffect& e) {
        const QString shown = QString::fromStdString(titleCased(mirrorFadeCurveShown(e)));
        const QSignalBlocker quiet(fade);
        const auto it = std::find(fades.begin(), fades.end(), shown);
        if (it != fades.end())
            fade->setSelection(int(it - fades.begin()));
        else
            fade->setUnlistedChoice(shown);
        length->setVisible(mirrorShowsLength(e));
    });
}

void EffectSettingsBody::buildIndexShift()
{
    column_->setSpacing(10);
    // Decided once while building. The warning line is not in a refresher, so a later change of
    // the document's mode does not add or remove it in this body.
    if (inputs_.documentColorMode != ColorMode::indexed) {
        auto* warning = new QWidget(this);
        warning->setObjectName(QStringLiteral("indexShiftWarning"));
        QHBoxLayout* line = row(warning, 6);
        auto* icon = new QLabel(warning);
        icon->setPixmap(tintedPanelIcon("exclamationmark.triangle.fill", 10, devicePixelRatioF(), QColor(255, 149, 0)));
        line->addWidget(icon, 0, Qt::AlignTop);
        auto* text
            = new QLabel(QString::fromUtf8(indexShiftWarning.data(), qsizetype(indexShiftWarning.size())), warning);
        text->setWordWrap(true);
        text->setFont(kitSystemFont(10));
        QPalette pal = text->palette();
        pal.setColor(QPalette::WindowText, kitColor(text, kitTheme().secondaryText));
        text->setPalette(pal);
        line->addWidget(text, 1);
        column_->addWidget(warning);
    }
    const std::pair<IndexShiftSlider, const char*> sliders[]
        = {{IndexShiftSlider::shift, "Shift"}, {IndexShiftSlider::from, "From"}, {IndexShiftSlider::to, "To"}};
    for (const auto& [kind, caption] : sliders) {
        // The structured binding is copied into a plain variable because lambdas cannot capture
        // structured bindings before C++20.
        const IndexShiftSlider which = kind;
        addSlider(
            QString::fromUtf8(caption), QString::fromUtf8(caption),
            [which](const LayerEffect& e) { return indexShiftPosition(e, which); },
            [which](LayerEffect& e, double p) { writeIndexShift(e, which, p); },
            [which](double p) { return indexShiftText(which, p); });
    }
}

// ---- Dynamic light -----------------------------------------------------

namespace {

// The length is passed along because a string view need not end in a null character.
QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Keeps rowCaption's colour and swaps only the font, for captions that need a fixed size instead
// of the theme's label font.
QLabel* smallCaption(const QString& text, double size, QWidget* parent, QFont::Weight weight = QFont::Normal)
{
    QLabel* label = rowCaption(text, parent);
    label->setFont(kitSystemFont(size, weight));
    return label;
}

} // namespace

// Prepares the bands to show for a light that stores none. It must run before shown() is used for
// drawing, which is why the constructor, the watch and showEvent call it ahead of their refresh.
void EffectSettingsBody::seedLightBands()
{
    // Seeds stay in the editor: only a real edit writes them.
    if (!lightBandsOf(read()).empty()) {
        // Once the effect has bands of its own the seeds are dropped, so removing those bands
        // later does not bring back colours from an old palette.
        dlSeededBands_.clear();
        return;
    }
    std::optional<std::vector<PixelColor>> palette;
    if (inputs_.effectPalette) palette = inputs_.effectPalette();
    // A null pointer tells the seeding that there is no palette, which is different from a palette
    // with no colours in it.
    dlSeededBands_ = ferno::seededLightBands(palette ? &*palette : nullptr);
}

// Holds a band's index, lightShadowColorTag for the shadow colour, or nothing. Since there is only
// one value, opening one editor closes the others: each popover's binding compares it with its own
// index when updated.
void EffectSettingsBody::setLightPopoverIndex(std::optional<int> index)
{
    if (index == dlEditingBandIndex_) return;
    dlEditingBandIndex_ = index;
    if (!light_) return;
    // The index is stored before this loop, so the popover that should close and the one that
    // should open both see the new value.
    for (const QPointer<PersistentPopover>& popover : light_->bandPopovers)
        if (popover) popover->update();
    if (light_->shadowPopover) light_->shadowPopover->update();
}

// The operation receives the bands as shown, seeds included, and returns the new list, or nothing
// to refuse. A refusal ends here without a write, so a click that cannot change the list leaves no
// trace in the effect.
void EffectSettingsBody::writeLightBands(
    const std::function<std::optional<std::vector<PixelColor>>(const std::vector<PixelColor>&)>& op)
{
    const std::optional<std::vector<PixelColor>> next = op(lightBandsOf(shown()));
    if (!next) return;
    write([&](LayerEffect& e) { e.dlBands = *next; });
}

// Makes the content of a colour popover; it has no parent yet and passes to the popover that asked
// for it. Band editors get a palette above the picker, the shadow editor only the picker with its
// value fields. index is used for bands alone.
QWidget* EffectSettingsBody::lightColourPopover(int index, bool bandEditor)
{
    auto* content = new QWidget;
    content->setObjectName(bandEditor ? QStringLiteral("lightBandEditor") : QStringLiteral("lightShadowColorEditor"));
    // The popover still needs a widget to show, so an empty one is returned instead of null.
    if (!inputs_.paletteManager || !inputs_.scheduler) return content;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(8);
    std::function<PixelColor()> get;
    std::function<void(PixelColor)> set;
    if (bandEditor) {
        // Bands are looked up anew by index on each call, because the list can shrink while the
        // editor is open. Index 4 in a list of 3 yields the fallback colour, and a negative index
        // does too, since the cast makes it huge.
        get = [this, index] {
            const std::vector<PixelColor> bands = lightBandsOf(shown());
            return std::size_t(index) < bands.size() ? bands[std::size_t(index)] : lightBandFallback;
        };
        // Recolouring goes through writeLightBands, so touching a seeded band stores the entire
        // seeded list with that one colour changed.
        set = [this, index](PixelColor c) {
            writeLightBands([&](const std::vector<PixelColor>& b) { return recolouredLightBand(b, index, c); });
        };
        auto* palette = new CompactPalettePicker(*inputs_.paletteManager, get, set, 19, content);
        palette->setObjectName(QStringLiteral("lightBandPalette"));
        stack->addWidget(palette);
        stack->addWidget(kitSeparatorLine(content));
    } else {
        get = [this] { return lightShadowColorShown(shown()); };
        set = [this](PixelColor c) { write([c](LayerEffect& e) { e.dlShadowColor = c; }); };
    }
    CompactColorPickerOptions options;
    options.colorMode = dlColorMode_;
    options.showValueFields = !bandEditor;
    options.showsSnapToPaletteToggle = false;
    options.onGesture = [this](bool editing) { gesture(editing); };
    options.sidebarWidth = 200;
    options.barWidth = editorPickerBarWidth;
    options.gap = editorPickerGap;
    auto* picker = new CompactColorPicker(
        *inputs_.scheduler, PickerColorBinding {get, set, &colorChanged_}, *inputs_.paletteManager, options, content);
    picker->setObjectName(
        bandEditor ? QStringLiteral("lightBandColorPicker") : QStringLiteral("lightShadowColorPicker"));
    stack->addWidget(picker);
    return content;
}

// Creates the fixed parts of the light section. The number fields and swatches are not made here:
// their containers stay empty until refreshLight, called by the constructor's first refresh, fills
// them. Seeding comes first because shown() is read a few lines below.
void EffectSettingsBody::buildDynamicLight()
{
    column_->setSpacing(10);
    seedLightBands();
    light_ = std::make_unique<LightSection>();
    // A shorthand for this function only. The closures reach the section through this and light_,
    // so none of them holds a reference to a local name.
    LightSection& L = *light_;
    const LayerEffect now = shown();
    // Set ahead of the first refresh so that it does not count as a switch of mode.
    L.diffuse = dynamicLightIsDiffuse(now);

    // Mode and help.
    auto* modeLine = new QWidget(this);
    QHBoxLayout* modeRow = row(modeLine, 6);
    L.mode = SegmentedToggle::binary(QStringLiteral("Directional"), QStringLiteral("Diffuse"), L.diffuse, modeLine);
    L.mode->setObjectName(QStringLiteral("dynamicLightMode"));
    connect(L.mode, &SegmentedToggle::selectedChanged, this,
        [this](int index) { write([index](LayerEffect& e) { setDynamicLightMode(e, index); }); });
    modeRow->addWidget(L.mode);
    modeRow->addStretch(1);
    L.help = new LightSectionButton(LightSectionButton::Face::icon, QSize(18, 18), modeLine);
    L.help->setObjectName(QStringLiteral("dynamicLightHelp"));
    L.help->setToolTip(fromView(dynamicLightHelpTooltip));
    L.help->icon = "questionmark.circle";
    L.help->iconSide = 13;
    modeRow->addWidget(L.help);
    column_->addWidget(modeLine);
    if (inputs_.scheduler) {
        L.helpPopover = new PersistentPopover(L.help, *inputs_.scheduler,
            PresentedBinding {[this] { return showDynamicLightHelp_; },
                [this](bool presented) {
                    // The popover reports both opening and closing here, but opening is started by
                    // the button, which has already set the flag. Only a dismissal needs handling:
                    // the flag falls and the button loses its accent.
                    if (presented) return;
                    showDynamicLightHelp_ = false;
                    light_->help->highlighted = false;
                    light_->help->update();
                }},
            PopoverEdge::bottom, PopoverAttachmentStrategy::nearestScrollView, [this] {
                auto* content = new QWidget;
                content->setObjectName(QStringLiteral("dynamicLightHelpPopover"));
                content->setFixedWidth(260);
                auto* lines = new QVBoxLayout(content);
                lines->setContentsMargins(12, 12, 12, 12);
                lines->setSpacing(8);
                const QColor ink = content->palette().color(QPalette::WindowText);
                // The lines are picked from the effect each time the content is made, which is how
                // the help can follow the mode.
                for (const LightHelpLine& line : dynamicLightHelpLines(shown())) {
                    auto* holder = new QWidget(content);
                    QHBoxLayout* lineRow = row(holder, 6);
                    auto* icon = new QLabel(holder);
                    icon->setPixmap(tintedPanelIcon(line.icon, 11, devicePixelRatioF(), ink));
                    lineRow->addWidget(icon, 0, Qt::AlignTop);
                    auto* text = new QLabel(fromView(line.text), holder);
                    text->setFont(kitSystemFont(11));
                    text->setWordWrap(true);
                    lineRow->addWidget(text, 1);
                    lines->addWidget(holder);
                }
                lines->addWidget(kitSeparatorLine(content));
                auto* note = new QLabel(fromView(dynamicLightHelpNote), content);
                note->setObjectName(QStringLiteral("dynamicLightHelpNote"));
                note->setFont(kitSystemFont(11));
                note->setWordWrap(true);
                QPalette pal = note->palette();
                pal.setColor(QPalette::WindowText, pal.color(QPalette::PlaceholderText));
                note->setPalette(pal);
                lines->addWidget(note);
                return content;
            });
    }
    // The flag flips first, because the popover's binding reads it when update() asks whether to
    // be open. Without a scheduler there is no popover and only the highlight changes.
    L.help->onClick = [this] {
        showDynamicLightHelp_ = !showDynamicLightHelp_;
        light_->help->highlighted = showDynamicLightHelp_;
        light_->help->update();
        if (light_->helpPopover) light_->helpPopover->update();
    };

    // The position, light and falloff fields.
    auto* fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("dynamicLightFields"));
    L.grid = new QGridLayout(fields);
    L.grid->setContentsMargins(0, 0, 0, 0);
    L.grid->setHorizontalSpacing(8);
    L.grid->setVerticalSpacing(6);
    L.grid->setColumnStretch(0, 1);
    L.grid->setColumnStretch(1, 1);
    // A small minimum lets both columns shrink, while the equal stretch factors above share the
    // remaining width between them.
    L.grid->setColumnMinimumWidth(0, 10);
    L.grid->setColumnMinimumWidth(1, 10);
    column_->addWidget(fields);

    column_->addWidget(blendRow(true));

    // The light ramp: header, swatches, preview, footer.
    auto* ramp = new QWidget(this);
    auto* rampColumn = new QVBoxLayout(ramp);
    rampColumn->setContentsMargins(0, 0, 0, 0);
    rampColumn->setSpacing(6);
    auto* header = new QWidget(ramp);
    QHBoxLayout* headerRow = row(header, 6);
    auto* title = smallCaption(QStringLiteral("LIGHT RAMP"), 10, header, QFont::DemiBold);
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    title->setFont(titleFont);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    L.count = smallCaption({}, 10, header);
    L.count->setObjectName(QStringLiteral("lightRampCount"));
    headerRow->addWidget(L.count);
    rampColumn->addWidget(header);
    // Has no layout: rebuildLightSwatches moves the tiles into place itself. The height of 36
    // leaves 3 points above and below a 30-point tile.
    L.swatchRow = new QWidget(ramp);
    L.swatchRow->setObjectName(QStringLiteral("lightRampSwatches"));
    L.swatchRow->setFixedHeight(36);
    rampColumn->addWidget(L.swatchRow);
    L.preview = new LightRampPreview(ramp);
    rampColumn->addWidget(L.preview);
    auto* footer = new QWidget(ramp);
    QHBoxLayout* footerRow = row(footer, 8);
    L.minus = new LightSectionButton(LightSectionButton::Face::icon, QSize(18, 18), footer);
    L.minus->setObjectName(QStringLiteral("lightBandRemove"));
    L.minus->icon = "minus";
    L.minus->onClick = [this] {
        // Removes the last band: three bands give index 2. For an empty list 0 is passed, so that
        // size() - 1 never turns into -1.
        writeLightBands([](const std::vector<PixelColor>& b) {
            return removedLightBand(b, b.empty() ? 0 : std::int64_t(b.size()) - 1);
        });
    };
    L.plus = new LightSectionButton(LightSectionButton::Face::icon, QSize(18, 18), footer);
    L.plus->setObjectName(QStringLiteral("lightBandAdd"));
    L.plus->icon = "plus";
    L.plus->onClick = [this] { writeLightBands(addedLightBand); };
    footerRow->addWidget(L.minus);
    footerRow->addWidget(L.plus);
    footerRow->addStretch(1);
    footerRow->addWidget(smallCaption(QStringLiteral("Drag a swatch down to remove it."), 9, footer));
    rampColumn->addWidget(footer);
    column_->addWidget(ramp);
    // Sits in no layout and is placed freely over the section by showAt while a swatch is dragged.
    L.ghost = new LightSwatchGhost(this);

    column_->addWidget(kitSeparatorLine(this));

    // The cast shadow.
    L.cast = new QCheckBox(QStringLiteral("Cast Shadow"), this);
    L.cast->setObjectName(QStringLiteral("dlCastShadow"));
    L.cast->setFont(kitFont(kitTheme().labelFont));
    L.cast->setFocusPolicy(Qt::NoFocus);
    connect(
        L.cast, &QCheckBox::clicked, this, [this](bool on) { write([on](LayerEffect& e) { e.dlCastShadow = on; }); });
    column_->addWidget(L.cast);
    // Groups the rows that matter only with a shadow, so that refreshLight can hide them with one
    // call.
    L.shadowRows = new QWidget(this);
    auto* shadowColumn = new QVBoxLayout(L.shadowRows);
    shadowColumn->setContentsMargins(0, 0, 0, 0);
    shadowColumn->setSpacing(10);
    // intRow creates its line under the body, and adding it to this layout moves it under
    // shadowRows. It therefore hides together with the others.
    shadowColumn->addWidget(intRow(QStringLiteral("Length"), QStringLiteral("px"), 1, 128, lightShadowLengthShown,
        [](LayerEffect& e, int v) { e.dlShadowLength = lightShadowLengthWritten(v); }));
    auto* blendLine = new QWidget(L.shadowRows);
    QHBoxLayout* blendLayout = row(blendLine, 6);
    blendLayout->addWidget(rowCaption(QStringLiteral("Shadow Blend"), blendLine));
    blendLayout->addStretch(1);
    std::vector<QString> names;
    for (BlendMode mode : allBlendModes) names.push_back(fromView(displayName(mode)));
    if (inputs_.scheduler) {
        L.shadowBlend = new StyledDropdown(names, lightShadowBlendIndex(now), *inputs_.scheduler, {}, blendLine);
        L.shadowBlend->setObjectName(QStringLiteral("dlShadowBlend"));
        connect(L.shadowBlend, &StyledDropdown::selectionChosen, this, [this, names](int index) {
            if (index < 0 || std::size_t(index) >= names.size()) return;
            const std::string text = names[std::size_t(index)].toStdString();
            if (blendModeShownAs(text)) write([&](LayerEffect& e) { selectShadowBlendMode(e, text); });
        });
        blendLayout->addWidget(L.shadowBlend);
    }
    shadowColumn->addWidget(blendLine);
    auto* colourLine = new QWidget(L.shadowRows);
    QHBoxLayout* colourLayout = row(colourLine, 6);
    colourLayout->addWidget(rowCaption(QStringLiteral("Shadow Color"), colourLine));
    colourLayout->addStretch(1);
    L.shadowSwatch = new LightSectionButton(LightSectionButton::Face::colourSwatch, QSize(34, 18), colourLine);
    L.shadowSwatch->setObjectName(QStringLiteral("dlShadowColor"));
    L.shadowSwatch->colour = [this] { return lightShadowColorShown(shown()); };
    // Acts as a switch: a click while the shadow editor is open closes it, a click at any other
    // time opens it and closes a band editor.
    L.shadowSwatch->onClick = [this] {
        setLightPopoverIndex(
            dlEditingBandIndex_ == lightShadowColorTag ? std::nullopt : std::optional<int>(lightShadowColorTag));
    };
    colourLayout->addWidget(L.shadowSwatch);
    if (inputs_.scheduler)
        L.shadowPopover = new PersistentPopover(L.shadowSwatch, *inputs_.scheduler,
            PresentedBinding {[this] { return dlEditingBandIndex_ == lightShadowColorTag; },
                [this](bool presented) {
                    // The index is cleared only if it still names this editor. When another editor
                    // takes over, the index already points to that one, and this popover's closing
                    // must not wipe it.
                    if (!presented && dlEditingBandIndex_ == lightShadowColorTag) dlEditingBandIndex_.reset();
                }},
            PopoverEdge::leading, PopoverAttachmentStrategy::nearestScrollView,
            [this] { return lightColourPopover(lightShadowColorTag, false); });
    shadowColumn->addWidget(colourLine);
    column_->addWidget(L.shadowRows);

    refreshers_.push_back([this](const LayerEffect& e) { refreshLight(e); });
}

// Directional and diffuse lights have different fields, so a switch of mode replaces them all. In
// the same mode it returns at once and the fields stay, which keeps focus and a running scrub
// alive; their values come from fieldRefreshers.
void EffectSettingsBody::rebuildLightFields(const LayerEffect& effect)
{
    LightSection& L = *light_;
    const bool diffuse = dynamicLightIsDiffuse(effect);
    if (L.fieldsDiffuse == diffuse) return;
    L.fieldsDiffuse = diffuse;
    while (QLayoutItem* item = L.grid->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater removes the field only when control is back in the event loop, so a
            // field still handling a signal stays valid. Hiding it now keeps it from showing over
            // its replacement in the meantime.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old closures point to the fields just given up and would be called by the very next line
    // of refreshLight.
    L.fieldRefreshers.clear();
    const int w = inputs_.canvasWidth, h = inputs_.canvasHeight;
    const std::vector<LightFieldCell> cells = dynamicLightCells(effect, w, h);
    QWidget* holder = L.grid->parentWidget();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Copied, because the closures below keep the cell's range and kind long after the vector
        // is gone.
        const LightFieldCell cell = cells[i];
        // The field's own caption names it (and scrubs it): a second one
        // above would say it twice. The field is as wide as its caption and
        // the range's longest value.
        const QString caption = fromView(cell.caption);
        const double value = lightFieldShown(effect, cell.field, w, h);
        // The longer of the two bounds as text sets the field's width: from -100 to 100 the lower
        // one wins with four characters. Decimals are counted as they will be displayed.
        const QString widest = [&] {
            const auto shownAs = [&](double v) {
                return cell.integer ? QString::number(std::int64_t(v)) : QString::number(v, 'f', cell.decimals);
            };
            const QString low = shownAs(cell.lower), high = shownAs(cell.upper);
            return low.size() > high.size() ? low : high;
        }();
        ScrubFieldBase* added = nullptr;
        // Shared by both kinds of field. The gesture opens before the write, and the committed
        // handlers close it.
        const auto store = [this, field = cell.field](double v) {
            gesture(true);
            write([&](LayerEffect& e) { writeLightField(e, field, v); });
        };
        if (cell.integer) {
            auto* field = new ScrubField(caption, int(std::clamp(value, cell.lower, cell.upper)), int(cell.lower),
                int(cell.upper), cell.sensitivity, holder);
            added = field;
            field->setObjectName(caption);
            connect(field, &ScrubField::valueChanged, this, [store](int v) { store(v); });
            // With typing true, used by refreshes, a focused field is left alone. With false, used
            // on commit, the stored value is forced in even though the field still has focus, so
            // it displays what the effect really took.
            const auto show = [this, field, cell](const LayerEffect& e, bool typing) {
                if (typing && field->lineEdit()->hasFocus()) return;
                const QSignalBlocker quiet(field);
                field->setValue(
                    int(std::clamp(lightFieldShown(e, cell.field, inputs_.canvasWidth, inputs_.canvasHeight),
                        cell.lower, cell.upper)));
            };
            connect(field, &ScrubFieldBase::committed, this, [this, show] {
                // The gesture ends before the field is read back, so the display follows the
                // finished edit.
                gesture(false);
                show(shown(), false);
            });
            L.fieldRefreshers.push_back([show](const LayerEffect& e) { show(e, true); });
        } else {
            auto* field = new ScrubFieldDouble(caption, std::clamp(value, cell.lower, cell.upper), cell.lower,
                cell.upper, cell.sensitivity, cell.decimals, holder);
            added = field;
            field->setObjectName(caption);
            connect(field, &ScrubFieldDouble::valueChanged, this, [store](double v) { store(v); });
            // The same rule as for the whole-number field: skip a focused field on refresh,
            // overwrite it on commit.
            const auto show = [this, field, cell](const LayerEffect& e, bool typing) {
                if (typing && field->lineEdit()->hasFocus()) return;
                const QSignalBlocker quiet(field);
                field->setValue(std::clamp(
                    lightFieldShown(e, cell.field, inputs_.canvasWidth, inputs_.canvasHeight), cell.lower, cell.upper));
            };
            connect(field, &ScrubFieldBase::committed, this, [this, show] {
                gesture(false);
                show(shown(), false);
            });
            L.fieldRefreshers.push_back([show](const LayerEffect& e) { show(e, true); });
        }
        added->fitWidth(widest);
        // Fills two columns row by row: cell 3 goes to row 1, column 1. An odd count leaves the
        // last right-hand place empty.
        L.grid->addWidget(added, int(i / 2), int(i % 2), Qt::AlignLeft | Qt::AlignTop);
    }
}

// Lays out the ramp's tiles, and rebuilds them only when the number of tiles or the add tile
// changes. Other edits only repaint, because each tile fetches its colour when it paints; that
// also lets a dragged tile and an open editor live through a recolouring.
void EffectSettingsBody::rebuildLightSwatches(const LayerEffect& effect)
{
    LightSection& L = *light_;
    const std::size_t n = lightBandsOf(effect).size();
    // The row is cut at the panel's width, however long the list.
    const double width = std::max(inputs_.contentWidth, lightSwatchSide);
    const double step = lightSwatchSide + lightSwatchSpacing;
    // Counts tiles whose left edge lies within the width, so the last may be cut at the right.
    // With a step of 34 and a width of 200, tile 5 starts at 170 and is kept, tile 6 would start
    // at 204 and is not, giving 6 tiles.
    int tiles = 0;
    while (std::size_t(tiles) < n && tiles * step < width) ++tiles;
    // The add tile comes only when no band was left out and there is still room after the last
    // one; otherwise it would seem to follow the wrong band.
    const bool add = showsLightAddTile(n) && std::size_t(tiles) == n && tiles * step < width;
    if (tiles == L.tiles && add == L.addTile) {
        for (const QPointer<LightBandSwatch>& tile : L.swatches)
            if (tile) tile->update();
        return;
    }
    L.tiles = tiles;
    L.addTile = add;
    // A tile may be the one being released: it goes on the next turn.
    for (QWidget* old : L.swatchRow->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        // The old widgets live on until the event loop runs. Without the name cleared, a search by
        // object name could return the old add tile in place of the new one.
        old->setObjectName({});
        old->deleteLater();
    }
    L.swatches.clear();
    L.bandPopovers.clear();
    for (int i = 0; i < tiles; ++i) {
        // The tile gets a getter and not a colour, so a plain repaint is enough after a
        // recolouring. The fallback covers a repaint that happens after the list has become
        // shorter.
        auto* tile = new LightBandSwatch(
            i,
            [this, i] {
                const std::vector<PixelColor> bands = lightBandsOf(shown());
                return std::size_t(i) < bands.size() ? bands[std::size_t(i)] : lightBandFallback;
            },
            L.swatchRow);
        tile->move(int(i * step), 3);
        // A second tap closes the editor: nothing else in the section would.
        tile->onTap = [this](int index) {
            setLightPopoverIndex(dlEditingBandIndex_ == index ? std::nullopt : std::optional<int>(index));
        };
        // A change of the list can replace the tiles while a drag is under way. The guard turns
        // null once this tile is destroyed, and the handlers check it before touching the tile.
        QPointer<LightBandSwatch> guard = tile;
        tile->onDrag = [this, guard](int index, Point t) {
            if (!guard) return;
            guard->setLifted(true);
            // The ghost is a child of the body, so the tile's position is converted from the
            // swatch row's coordinates to the body's before the drag offset is added.
            const QRect place(guard->mapTo(this, QPoint(0, 0)), guard->size());
            const std::vector<PixelColor> bands = lightBandsOf(shown());
            light_->ghost->showAt(place.translated(int(std::lround(t.x)), int(std::lround(t.y))),
                std::size_t(index) < bands.size() ? bands[std::size_t(index)] : lightBandFallback, lightSwatchArmed(t));
        };
        tile->onRelease = [this, guard](int index, Point t) {
            // The ghost is hidden and the tile put back before a removal, because the write can
            // rebuild the row and discard this tile.
            light_->ghost->hide();
            if (guard) guard->setLifted(false);
            // The release point and the current number of bands decide together, so a drag far
            // enough down can still be refused for the sake of the count.
            if (lightSwatchReleaseRemoves(t, lightBandsOf(shown()).size()))
                writeLightBands([index](const std::vector<PixelColor>& b) { return removedLightBand(b, index); });
        };
        // Qt does not show a child added to a parent that is already visible, so tiles made on a
        // later refresh would stay hidden without this.
        tile->show();
        L.swatches.push_back(tile);
        if (inputs_.scheduler)
            L.bandPopovers.push_back(new PersistentPopover(tile, *inputs_.scheduler,
                PresentedBinding {[this, i] { return dlEditingBandIndex_ == i; },
                    [this, i](bool presented) {
                        // Clears the index only while it still names this band. If a tap on
                        // another swatch has moved it on, closing this popover must not close that
                        // editor.
                        if (!presented && dlEditingBandIndex_ == i) dlEditingBandIndex_.reset();
                    }},
                PopoverEdge::bottom, PopoverAttachmentStrategy::nearestScrollView,
                [this, i] { return lightColourPopover(i, true); }));
    }
    if (add) {
        auto* plus = new LightSectionButton(
            LightSectionButton::Face::addTile, QSize(int(lightSwatchSide), int(lightSwatchSide)), L.swatchRow);
        plus->setObjectName(QStringLiteral("lightRampAddTile"));
        plus->icon = "plus";
        plus->iconSide = 11;
        plus->onClick = [this] { writeLightBands(addedLightBand); };
        // Takes the place right after the last band, at the same step and height as the swatches.
        plus->move(int(tiles * step), 3);
        plus->show();
    }
    // The open editor stays open across a change of the list.
    for (const QPointer<PersistentPopover>& popover : L.bandPopovers)
        if (popover) popover->update();
}

// Brings the whole light section in line with one snapshot, which may contain seeded bands. The
// fields are rebuilt before their refreshers run, so that the closures called are those of the new
// fields.
void EffectSettingsBody::refreshLight(const LayerEffect& e)
{
    LightSection& L = *light_;
    const bool diffuse = dynamicLightIsDiffuse(e);
    // Worked out before L.diffuse is overwritten on the next line, since afterwards the two would
    // be equal.
    const bool modeChanged = diffuse != L.diffuse;
    L.diffuse = diffuse;
    L.mode->setSelected(diffuse ? 1 : 0);
    rebuildLightFields(e);
    for (const auto& show : L.fieldRefreshers) show(e);
    // The help's lines follow the mode while it is open.
    if (modeChanged && L.helpPopover && L.helpPopover->isShown()) L.helpPopover->update();
    const std::size_t n = lightBandsOf(e).size();
    L.count->setText(QString::fromStdString(lightBandCountText(n)));
    rebuildLightSwatches(e);
    // Handed the same snapshot as the swatches, so the schematic also shows seeded bands that are
    // not stored yet.
    L.preview->setEffect(e);
    // Both buttons follow the count of bands and not the count of tiles, so bands cut off at the
    // panel's edge are included.
    L.minus->setEnabled(canRemoveLightBand(n));
    L.plus->setEnabled(canAddLightBand(n));
    // An effect without a value counts as casting no shadow, so the shadow rows start hidden.
    const bool cast = e.dlCastShadow.value_or(false);
    {
        const QSignalBlocker quiet(L.cast);
        L.cast->setChecked(cast);
    }
    L.shadowRows->setVisible(cast);
    if (L.shadowBlend) {
        const QSignalBlocker quiet(L.shadowBlend);
        L.shadowBlend->setSelection(lightShadowBlendIndex(e));
    }
    // The swatch reads its colour through its getter while painting, so a repaint is all it needs.
    L.shadowSwatch->update();
}

} // namespace ferno
