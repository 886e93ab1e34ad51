/*
 * Builds the compact picker from two parts: an area of drag surfaces with an alpha bar, and a
 * block of fields, scrub labels, radios and buttons. Colour edits go to one ColorPickerModel,
 * which reads and commits the colour through hooks; refresh() then brings the model's state back
 * into the widgets. Either part can be deleted and built anew while the picker lives, so the
 * pointers into it are reset each time. Drags and scrubs are bracketed by gestureStarted() and
 * gestureEnded(), and a teardown has to close them while the model still exists.
 */
#include "ui/panels/color/CompactColorPicker.h"

#include "base/NotificationCenter.h"
#include "kit/Checkerboard.h"
#include "libraries/PaletteManager.h"
#include "settings/AppSettings.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/ThemeService.h"
#include "ui/panels/color/AlphaBar.h"
#include "ui/panels/color/ColorSquare2D.h"
#include "ui/panels/color/ColorWheelView.h"
#include "ui/panels/color/IndexedPickerViews.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ferno {

namespace {

// A field that gives up editing on Escape without applying anything.
class PickerLineEdit : public QLineEdit {
public:
    PickerLineEdit(std::function<void()> onEscape, QWidget* parent)
        : QLineEdit(parent)
        , onEscape_(std::move(onEscape))
    {
        // Only a click edits: focus handed on when a card or window closes
        // must not land here and take the tool keys.
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            // Only the hex field passes a callback here; in the other fields Escape just gives up
            // the focus.
            if (onEscape_) onEscape_();
            clearFocus();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The extra block ends this painter before QLineEdit opens its own, because a widget
            // can have just one active painter at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 3, 3);
            painter.fillPath(shape, kitColor(this, kitTheme().controlFill));
            paintBevelStroke(painter, this, QRectF(rect()), 3, false);
        }
        QLineEdit::paintEvent(event);
    }

private:
    std::function<void()> onEscape_;
};

// Makes a frameless number or hex field, owned by the parent. The width is only the least one: the
// field grows when the widest text needs more in the font in use.
PickerLineEdit* makeField(
    QWidget* parent, double width, double fontSize, const QString& widest, std::function<void()> onEscape = nullptr)
{
    auto* edit = new PickerLineEdit(std::move(onEscape), parent);
    edit->setFrame(false);
    const QFont font = pickerDigitsFont(fontSize);
    edit->setFixedWidth(fieldWidthFor(font, widest, int(width)));
    edit->setFont(font);
    edit->setTextMargins(1, 0, 1, 0);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    followFieldText(edit);
    return edit;
}

// The radio of a channel row: a filled ring on the selected mode.
class ModeRadio : public QWidget {
public:
    // Holds no state. It asks whether it is selected at paint time, so after a mode change the
    // radio that lost the selection must be repainted as well as the new one.
    ModeRadio(std::function<bool()> selected, std::function<void()> choose, QWidget* parent)
        : QWidget(parent)
        , selected_(std::move(selected))
        , choose_(std::move(choose))
    {
        setFixedSize(12, 14);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool on = selected_();
        const AppTheme theme = kitTheme();
        paintTintedIcon(painter, on ? "circle.inset.filled" : "circle", QRectF(1.5, 2.5, 9, 9),
            kitColor(this, on ? theme.accent : theme.secondaryText));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) choose_();
    }

private:
    std::function<bool()> selected_;
    std::function<void()> choose_;
};

// The eyedropper and snap buttons: an icon on a rounded fill, accented while on.
class IconToggle : public QWidget {
public:
    IconToggle(std::string icon, double side, bool outlineWhenOn, std::function<bool()> isOn,
        std::function<QString(bool)> tip, std::function<void()> action, QWidget* parent)
        : QWidget(parent)
        , icon_(std::move(icon))
        , outlineWhenOn_(outlineWhenOn)
        , isOn_(std::move(isOn))
        , tip_(std::move(tip))
        , action_(std::move(action))
    {
        setFixedSize(int(side), int(side));
        setCursor(Qt::PointingHandCursor);
        refresh();
    }
    // Rereads the state through isOn_ for both tooltip and picture. To be called when the state
    // has changed by another way than a click, such as a canvas pick that ended.
    void refresh()
    {
        setToolTip(tip_(isOn_()));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = kitTheme();
        const bool on = isOn_();
        const QRectF box(rect());
        QPainterPath shape;
        shape.addRoundedRect(box, 4, 4);
        painter.fillPath(shape, on ? kitColor(this, theme.accent, 0.18) : kitColor(this, theme.controlFill));
        if (on && outlineWhenOn_) {
            painter.setPen(QPen(kitColor(this, theme.accent, 0.65), 1));
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        paintBevelStroke(painter, this, box, 4, on);
        const double s = 12;
        paintTintedIcon(painter, icon_, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
            kitColor(this, on ? theme.accent : theme.primaryText));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        action_();
        // Comes after the action, so it shows the state the action has produced.
        refresh();
    }

private:
    std::string icon_;
    bool outlineWhenOn_;
    std::function<bool()> isOn_;
    std::function<QString(bool)> tip_;
    std::function<void()> action_;
};

// The 36-point preview of the edited colour, over the checkerboard when
// it is not opaque.
class PreviewSwatch : public QWidget {
public:
    PreviewSwatch(std::function<PixelColor()> color, QWidget* parent)
        : QWidget(parent)
        , color_(std::move(color))
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath shape;
        shape.addRoundedRect(box, 3, 3);
        painter.setClipPath(shape);
        const PixelColor c = color_();
        // The board is skipped for an opaque colour, which would cover it completely.
        if (c.a != 255) {
            const CheckerboardColors board = checkerboardColors(AppSettings::shared(), kitTheme());
            paintCheckerboard(painter, box, 3, kitColor(this, board.light), kitColor(this, board.dark));
        }
        painter.fillPath(shape, QColor(c.r, c.g, c.b, c.a));
        painter.setClipping(false);
        painter.setPen(QPen(kitColor(this, kitTheme().border, 0.5), 0.5));
        painter.setBrush(Qt::NoBrush);
        // The pen is 0.5 points wide, so a quarter-point inset keeps the line inside the box.
        painter.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 3, 3);
    }

private:
    std::function<PixelColor()> color_;
};

QLabel* suffixLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    const QFont font = pickerDigitsFont(8);
    label->setFont(font);
    // Secondary, yet as readable as any text: no extra fading.
    followTextColor(label, &AppTheme::secondaryText);
    return label;
}

// One channel row of the value area. The mode must be set, because makeColumn() dereferences it; a
// null suffix means no label after the field.
struct RowSpec {
    ColorField field;
    std::optional<ColorPickerMode> mode;
    const char* letter;
    const char* suffix;
};

} // namespace

QFont pickerDigitsFont(double size, QFont::Weight weight)
{
    QFont font = kitSystemFont(size, weight);
    // The hint steers Qt to another fixed-pitch font if the named family is not installed.
    font.setStyleHint(QFont::Monospace);
    font.setFamily(kitMonospacedFamily());
    // Replaces the size set above with whole pixels, so 9.5 becomes 10.
    font.setPixelSize(int(std::lround(size)));
    return font;
}

// Gives the width at which the sample fits without scrolling, but not less than the given one. If
// "888" is 18 pixels wide, 18 + 4 + 2 + 1 = 25 are needed, so a least width of 22 gives 25.
int fieldWidthFor(const QFont& font, const QString& sample, int least)
{
    // The line edit's own 2-pixel inner margins, the 1-pixel text margins
    // and the cursor.
    const int needed = QFontMetrics(font).horizontalAdvance(sample) + 2 * 2 + 2 * 1 + 1;
    return std::max(least, needed);
}

// The steps build on each other: the model is made first, as both parts read their mode, channels
// and texts from it; the layout comes next, then the watches, and the two parts last.
CompactColorPicker::CompactColorPicker(Scheduler& scheduler, PickerColorBinding color, PaletteManager& paletteManager,
    CompactColorPickerOptions options, QWidget* parent)
    : QWidget(parent)
    , scheduler_(scheduler)
    , color_(std::move(color))
    , palettes_(paletteManager)
    , options_(std::move(options))
    , center_(&NotificationCenter::shared())
{
    // The hooks are matched by position, so their order has to follow the fields of
    // ColorPickerHooks.
    model_ = std::make_unique<ColorPickerModel>(scheduler_,
        ColorPickerHooks {
            [this] { return color_.get(); },
            [this](PixelColor c) {
                color_.set(c);
                // Read back through the getter instead of taken from c, since the owner may have
                // stored something else. set() may already have raised the change signal and run
                // outsideColorChanged() by now.
                seen_ = color_.get();
                // Only a commit of the picker's own colour has an unsnapped one.
                palettes_.continuousPickerResult = committing_ ? std::optional(c) : std::nullopt;
                // The flag counts for one commit. The next one that is not announced by the
                // continuous colour hook clears continuousPickerResult.
                committing_ = false;
            },
            [this] { return palettes_.activePalette(); },
            [this](PixelColor c) {
                // Publishes the picker's colour before snapping and raises the flag that the next
                // commit uses up.
                palettes_.continuousPickerColor.set(c);
                committing_ = true;
            },
            [this] {
                center_->post("panelWarning", nullptr,
                    {{"object", std::string("Color Picker")}, {"message", std::string("Numbers only")}});
            },
            [this] { refresh(); },
        },
        options_.colorMode);
    seen_ = color_.get();

    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(6);
    body_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // The signal is optional in the binding; without it, changes made outside are not noticed by
    // themselves.
    if (color_.changed)
        colorConnection_
            = ScopedConnection(*color_.changed, color_.changed->connect([this] { outsideColorChanged(); }));
    paletteIndexConnection_
        = ScopedConnection(palettes_.activePaletteIndex.changed, palettes_.activePaletteIndex.changed.connect([this] {
              // The reset goes first, because the new area takes its mode and token from the
              // model.
              model_->resetPicker();
              rebuildArea();
          }));
    palettesConnection_ = ScopedConnection(palettes_.palettes.changed, palettes_.palettes.changed.connect([this] {
        if (pickerAreaChoice(model_->colorMode(), palettes_.activePalette().has_value(),
                AppSettings::shared().colorPickerAreaStyle(), AppSettings::shared().colorWheelHarmony())
                .arrangement
            != choice_.arrangement)
            rebuildArea();
        else
            refresh();
    }));
    auto& settings = AppSettings::shared();
    settingsConnection_ = ScopedConnection(settings.changed, settings.changed.connect([this](AppSettings::Property p) {
        // Next turn: the change may come from this picker's own menu, whose
        // rows the rebuild destroys.
        if (p == AppSettings::Property::colorPickerAreaStyle || p == AppSettings::Property::colorWheelHarmony)
            QTimer::singleShot(0, this, [this] { rebuildArea(); });
    }));
    if (options_.toolManager) {
        auto& picking = options_.toolManager->isPickingColorFromPanel;
        pickingConnection_ = ScopedConnection(picking.changed, picking.changed.connect([this] {
            // eyedropper_ is declared as a plain widget but only ever set to an IconToggle, so the
            // static cast holds. It is null while there is no value area or no tool manager.
            if (auto* button = static_cast<IconToggle*>(eyedropper_)) button->refresh();
        }));
    }

    model_->appear();
    rebuildArea();
    rebuildValueArea();
    refresh();
}

CompactColorPicker::~CompactColorPicker()
{
    // Stops outside colour changes from reaching a picker that is partly taken down.
    colorConnection_.reset();
    endOwnPanelPick();
    // The surfaces end their drags (and so the hub's drag) as they go,
    // while the model they report to is still here; no later turn will
    // end them.
    delete area_;
    area_ = nullptr;
    mainSurface_ = barSurface_ = alphaSurface_ = nullptr;
    // A scrub may still be running; its gesture is closed here, before its label is deleted.
    endScrub();
    delete valueArea_;
    valueArea_ = nullptr;
    // gestureEnded() only leaves its closing calls with the model. Running what waits now makes
    // endColorDrag() and onGesture(false) happen although the picker has no later turn.
    model_->runWaitingNow();
}

// The hub flag decides whether the tool manager treats the gesture as one colour drag. Scrubs and
// the indexed square and strip pass false; onGesture is told in both cases. Begin and end must be
// given the same flag, or a drag opened in the tool manager stays open.
void CompactColorPicker::gestureStarted(bool hub)
{
    if (hub && options_.toolManager) options_.toolManager->beginColorDrag();
    if (options_.onGesture) options_.onGesture(true);
}

void CompactColorPicker::gestureEnded(bool hub)
{
    ToolManager* tm = hub ? options_.toolManager : nullptr;
    // The end waits for the model's commit, so the last colour of a drag still falls inside the
    // gesture. The lambda holds the tool manager and a copy of the callback instead of the picker,
    // so it does not depend on the picker's members when it runs.
    model_->whenCommitted([tm, onGesture = options_.onGesture] {
        if (tm) tm->endColorDrag();
        if (onGesture) onGesture(false);
    });
}

void CompactColorPicker::watchScrub(ScrubLabel* label)
{
    connect(label->caption(), &ScrubCaption::dragChanged, this, [this] {
        // The caption reports every move. The exchange lets the first one open the gesture and the
        // others pass.
        if (std::exchange(scrubbing_, true)) return;
        gestureStarted(false);
    });
    connect(label->caption(), &ScrubCaption::dragEnded, this, [this] { endScrub(); });
}

void CompactColorPicker::endScrub()
{
    // Also called on teardown and rebuild. The flag makes the call do nothing when no scrub runs,
    // so a gesture is closed once.
    if (std::exchange(scrubbing_, false)) gestureEnded(false);
}

void CompactColorPicker::endOwnPanelPick()
{
    ToolManager* tm = options_.toolManager;
    // The flag limits this to a pick begun here, so closing a picker that never started one leaves
    // the tool manager alone. The check further down skips a pick that has already ended.
    if (!startedPanelPick_ || !tm) return;
    startedPanelPick_ = false;
    if (tm->isPickingColorFromPanel()) tm->endPanelColorPick();
}

bool CompactColorPicker::effectiveSnap() const
{
    // The owner's getter wins over the model's own switch.
    return options_.snapToPalette ? options_.snapToPalette() : model_->snapToPaletteState;
}

void CompactColorPicker::toggleSnapToPalette()
{
    const bool next = !effectiveSnap();
    // The setter is tested apart from the getter in effectiveSnap(). An owner has to give both or
    // neither, or the value written and the value read would live in different places.
    if (options_.setSnapToPalette)
        options_.setSnapToPalette(next);
    else
        model_->snapToPaletteState = next;
    // The square keeps its own copy of the switch and has to be told. With a wheel or an indexed
    // square in the slot the cast gives null and nothing more is needed.
    if (auto* square = dynamic_cast<ColorSquare2D*>(mainSurface_)) square->setSnapToPalette(next);
    if (auto* button = static_cast<IconToggle*>(snapToggle_)) button->refresh();
}

// The caller passes the state as it was at the click. Starting a pick runs the owner's callback
// first and then marks the pick as this picker's own, which endOwnPanelPick() relies on.
void CompactColorPicker::toggleEyedropperPick(bool wasPicking)
{
    ToolManager* tm = options_.toolManager;
    if (!tm) return;
    if (!wasPicking) {
        if (options_.onBeforeEyedropper) options_.onBeforeEyedropper();
        startedPanelPick_ = true;
        tm->beginPanelColorPick(options_.onEyedropperPick);
    } else if (tm->temporaryToolReturn() || tm->isPickingColorFromPanel()) {
        tm->endPanelColorPick();
    }
}

void CompactColorPicker::setColorMode(ColorMode mode)
{
    if (mode == model_->colorMode()) return;
    // Worked out before the model is changed, as the old mode is gone afterwards.
    const bool layoutChanges = (mode == ColorMode::grayscale) != (model_->colorMode() == ColorMode::grayscale);
    model_->setColorMode(mode);
    rebuildArea();
    if (layoutChanges) rebuildValueArea();
    refresh();
}

void CompactColorPicker::setSidebarWidth(double width)
{
    if (width == options_.sidebarWidth) return;
    options_.sidebarWidth = width;
    // rebuildArea() turns away a call made while it is running, so a width that arrives during a
    // build would be lost. The queued call picks it up on the next turn.
    if (buildingArea_) {
        QTimer::singleShot(0, this, [this] { rebuildArea(); });
        return;
    }
    rebuildArea();
}

void CompactColorPicker::outsideColorChanged()
{
    const PixelColor now = color_.get();
    const PixelColor old = seen_;
    // The change signal brings no old value, so seen_ keeps the last colour read. It is updated
    // before the model is told, so a change nested in that call is compared with the right colour.
    seen_ = now;
    model_->selectedColorChanged(old, now);
    refresh();
}

// Gives null for a field that is not shown: all of them without a value area, and all but alpha in
// grayscale.
QLineEdit* CompactColorPicker::field(ColorField f) const
{
    return fields_[static_cast<int>(f)];
}

// Passes the model's mode to the surfaces in place, without a rebuild. The slots hold different
// types by arrangement, and the casts find those that have a mode; a wheel and its brightness bar
// are left as they are.
void CompactColorPicker::applyPickerMode()
{
    const ColorPickerMode mode = model_->pickerMode();
    if (auto* square = dynamic_cast<ColorSquare2D*>(mainSurface_)) square->setMode(mode);
    if (auto* strip = dynamic_cast<ColorSlider1D*>(barSurface_)) strip->setMode(mode);
    if (auto* square = dynamic_cast<IndexedColorSquare2D*>(mainSurface_)) square->setMode(mode);
    if (auto* strip = dynamic_cast<IndexedColorSlider1D*>(barSurface_)) strip->setMode(mode);
    refresh();
}

// Replaces the surfaces and the alpha bar to fit the model, the settings, the palette and the
// sidebar width. They are children of area_, so deleting it removes them together. The value area
// below is not touched.
void CompactColorPicker::rebuildArea()
{
    // Deleting and making surfaces can run callbacks that ask for another rebuild; this flag keeps
    // such a call from deleting the area that is being built.
    if (buildingArea_) return;
    buildingArea_ = true;
    // Clears the flag however the function is left. If it stayed true, no later rebuild would get
    // through.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done {buildingArea_};
    const double s = pickerSquareSide(options_.sidebarWidth, options_.barWidth, options_.gap);
    const double w = pickerWidth(options_.sidebarWidth, options_.barWidth, options_.gap);
    setFixedWidth(int(w));
    const auto palette = palettes_.activePalette();
    auto& settings = AppSettings::shared();
    choice_ = pickerAreaChoice(
        model_->colorMode(), palette.has_value(), settings.colorPickerAreaStyle(), settings.colorWheelHarmony());
    builtToken_ = model_->pickerToken();

    // The old surfaces end any drag as they go.
    delete area_;
    mainSurface_ = barSurface_ = alphaSurface_ = nullptr;
    area_ = new QWidget(this);
    auto* column = new QVBoxLayout(area_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(int(options_.gap));
    row->setContentsMargins(0, 0, 0, 0);

    // The surfaces share this binding to the model, so a drag on one changes the channels that the
    // other paints from. It refers to the picker, which is why the area is deleted before the
    // model goes.
    ChannelBinding binding {
        [this] { return model_->channels(); }, [this](const ColorChannels& c) { model_->setChannels(c); }};
    auto hook = [this](PickerSurface& surface, bool hub = true) {
        surface.onDragStart = [this, hub] { gestureStarted(hub); };
        surface.onDragEnd = [this, hub] { gestureEnded(hub); };
    };
    const ColorPickerMode mode = model_->pickerMode();
    switch (choice_.arrangement) {
    case PickerArrangement::square: {
        auto* square = new ColorSquare2D(binding, mode, area_);
        // The square gets the palette whether or not snapping is on, because it also marks the
        // colours on its slice.
        if (palette) square->setPalette(palette->colors);
        square->setSnapToPalette(effectiveSnap());
        auto* strip = new ColorSlider1D(binding, mode, area_);
        mainSurface_ = square;
        barSurface_ = strip;
        break;
    }
    case PickerArrangement::wheel: {
        // This arrangement needs choice_.wheel to be set, as the indexed one needs a palette; both
        // are dereferenced directly.
        mainSurface_ = new ColorWheelView(binding, *choice_.wheel, choice_.harmony, area_);
        barSurface_ = new WheelBrightnessBar(binding, area_);
        break;
    }
    case PickerArrangement::indexed: {
        // Takes the committed colour as well as the channels, through a getter that is read when
        // needed.
        auto* square = new IndexedColorSquare2D(
            binding, [this] { return color_.get(); }, mode, area_);
        square->setPalette(palette->colors);
        auto* strip = new IndexedColorSlider1D(binding, mode, area_);
        strip->setPalette(palette->colors);
        mainSurface_ = square;
        barSurface_ = strip;
        break;
    }
    case PickerArrangement::grayscale:
        break;
    }
    // Both slots are filled together or, for grayscale, left null together, so testing one is
    // enough.
    if (mainSurface_) {
        // An indexed pick is a palette colour of its own: no hub grouping.
        const bool hub = choice_.arrangement != PickerArrangement::indexed;
        hook(*mainSurface_, hub);
        hook(*barSurface_, hub);
        mainSurface_->setFixedSize(int(s), int(s));
        barSurface_->setFixedSize(int(options_.barWidth), int(s));
        row->addWidget(mainSurface_);
        row->addWidget(barSurface_);
        column->addLayout(row);
    } else {
        // The row was never added to a layout, so no parent would free it.
        delete row;
        auto* grey = new GrayscalePanel([this] { return model_->channels().brightness; },
            [this](double level) {
                // Changes brightness within the current channels, so hue and saturation are
                // written back as they were.
                ColorChannels c = model_->channels();
                c.brightness = level;
                model_->setChannels(c);
            },
            grayscaleBands, area_);
        // With no strip beside it, the panel takes the full width and is as high as it is wide.
        grey->setFixedSize(int(w), int(w));
        column->addWidget(grey);
    }
    const bool grey = choice_.arrangement == PickerArrangement::grayscale;
    auto* alpha = new AlphaBar([this] { return model_->alpha(); }, [this](double a) { model_->setAlpha(a); },
        [this, grey] {
            const ColorChannels& c = model_->channels();
            // Grayscale ignores hue and saturation and uses the brightness as three equal bytes,
            // so leftover values there cannot tint the bar: a brightness of 1 gives 255, 255, 255.
            if (grey) {
                const std::uint8_t v = saturatingByte(c.brightness * 255.0);
                return RGBBytes {v, v, v};
            }
            return hsbToRGB(c.hue * 360.0, c.saturation, c.brightness);
        },
        area_);
    // The alpha bar keeps the default and is grouped in the tool manager for every arrangement,
    // the indexed one included.
    hook(*alpha);
    alpha->setFixedSize(int(w), 14);
    alphaSurface_ = alpha;
    column->addWidget(alpha);

    installStyledContextMenu(area_, scheduler_, [this](StyledMenuFrame& frame) {
        auto& prefs = AppSettings::shared();
        // A row may be chosen after the picker has gone, so the style row holds a guarded pointer
        // and tests it first.
        QPointer<CompactColorPicker> self(this);
        addStyledMenuRows(frame,
            pickerTypeMenuRows(
                model_->colorMode(), prefs.colorPickerAreaStyle(), prefs.colorWheelHarmony(),
                [self](std::string style) {
                    if (!self) return;
                    self->model_->renewPickerToken();
                    // A fresh area even when the style is the one shown; built
                    // next turn, after the menu that runs this has closed.
                    QTimer::singleShot(0, self.data(), [picker = self.data()] { picker->rebuildArea(); });
                    AppSettings::shared().setColorPickerAreaStyle(style);
                },
                [](std::string harmony) { AppSettings::shared().setColorWheelHarmony(harmony); }));
    });
    // Put in at the front, so a rebuilt area stays above the value area, which is added at the
    // end.
    body_->insertWidget(0, area_);
    area_->show();
}

// Rebuilds the fields, labels and buttons for the current colour mode. Grayscale gets one level
// row and alpha; the other modes get two columns with mode radios. The new widgets are connected
// to the model here.
void CompactColorPicker::rebuildValueArea()
{
    delete valueArea_;
    valueArea_ = nullptr;
    // The label that would report the end of a running scrub has just been deleted, so the gesture
    // is closed here.
    endScrub();
    // These pointers led into the deleted area. refresh() takes null as not shown, so whatever the
    // new layout leaves out has to stay null.
    for (auto& f : fields_) f = nullptr;
    for (auto& s : scrubs_) s = nullptr;
    for (auto& r : radios_) r = nullptr;
    grayField_ = nullptr;
    grayScrub_ = nullptr;
    hexField_ = nullptr;
    preview_ = eyedropper_ = snapToggle_ = nullptr;
    warning_ = nullptr;
    if (!options_.showValueFields) return;

    valueArea_ = new QWidget(this);
    auto* stack = new QVBoxLayout(valueArea_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(top);
    const bool grey = model_->colorMode() == ColorMode::grayscale;
    ToolManager* tm = options_.toolManager;

    auto channelField = [this](ColorField f, QWidget* parent) {
        auto* edit = makeField(parent, 22, 10, QStringLiteral("888"));
        fields_[static_cast<int>(f)] = edit;
        connect(edit, &QLineEdit::textEdited, this, [this, f, edit](const QString& text) {
            model_->editText(f, text.toStdString());
            // The model may keep a text other than the one typed, and the field then shows the
            // model's. textEdited is sent for typing and not for setText(), so this does not loop;
            // writing only on a difference leaves the cursor where the user had it.
            const QString shown = QString::fromStdString(model_->text(f));
            if (edit->text() != shown) edit->setText(shown);
        });
        connect(edit, &QLineEdit::returnPressed, this, [this, f] { model_->submit(f); });
        return edit;
    };
    auto scrub = [this](ColorField f, const char* letter, QWidget* parent) {
        // A label scrubs whole numbers from 0 to the field's maximum and starts from the model's
        // text, the same source refresh() uses later.
        auto* label = new ScrubLabel(QString::fromUtf8(letter), int(ColorPickerModel::integerValue(model_->text(f))), 0,
            ColorPickerModel::maximum(f), 8, parent);
        scrubs_[static_cast<int>(f)] = label;
        watchScrub(label);
        connect(label, &ScrubLabel::valueChanged, this, [this, f](int v) { model_->scrub(f, v); });
        return label;
    };

    if (!grey) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(4);
        columns->setContentsMargins(0, 4, 0, 0);
        const RowSpec left[] = {{ColorField::red, ColorPickerMode::red, "R", nullptr},
            {ColorField::green, ColorPickerMode::green, "G", nullptr},
            {ColorField::blue, ColorPickerMode::blue, "B", nullptr}};
        const RowSpec right[] = {{ColorField::hue, ColorPickerMode::hue, "H", "\u00B0"},
            {ColorField::saturation, ColorPickerMode::saturation, "S", "%"},
            {ColorField::brightness, ColorPickerMode::brightness, "V", "%"}};
        auto makeColumn = [&](std::span<const RowSpec> rows) {
            auto* col = new QVBoxLayout;
            col->setSpacing(4);
            for (const RowSpec& spec : rows) {
                auto* line = new QHBoxLayout;
                line->setSpacing(1);
                const ColorPickerMode mode = *spec.mode;
                auto* radio = new ModeRadio([this, mode] { return model_->pickerMode() == mode; },
                    [this, mode] {
                        // The model is set first, because applyPickerMode() reads the new mode
                        // from it.
                        model_->setPickerMode(mode);
                        applyPickerMode();
                    },
                    valueArea_);
                radios_[static_cast<int>(spec.field)] = radio;
                line->addWidget(radio);
                auto* label = scrub(spec.field, spec.letter, valueArea_);
                // At least 9 wide, so the fields of a column line up unless a letter needs more
                // room.
                label->setFixedWidth(std::max(9, label->sizeHint().width()));
                line->addWidget(label);
                line->addWidget(channelField(spec.field, valueArea_));
                if (spec.suffix) line->addWidget(suffixLabel(QString::fromUtf8(spec.suffix), valueArea_));
                line->addStretch();
                col->addLayout(line);
            }
            return col;
        };
        auto* leftColumn = makeColumn(left);
        auto* tint = new QHBoxLayout;
        tint->setSpacing(1);
        tint->setContentsMargins(0, 3, 0, 0);
        // This radio belongs to no channel field and so has no slot in radios_; refresh() reaches
        // it by searching the value area.
        tint->addWidget(new ModeRadio([this] { return model_->pickerMode() == ColorPickerMode::tintShade; },
            [this] {
                model_->setPickerMode(ColorPickerMode::tintShade);
                applyPickerMode();
            },
            valueArea_));
        auto* tst = new QLabel(QStringLiteral("TST"), valueArea_);
        const QFont tstFont = pickerDigitsFont(9, QFont::Medium);
        tst->setFont(tstFont);
        tst->setToolTip(QStringLiteral("Tint / Shade / Tone"));
        followTextColor(tst, &AppTheme::secondaryText);
        tint->addWidget(tst);
        tint->addStretch();
        leftColumn->addLayout(tint);
        auto* rightColumn = makeColumn(right);
        auto* alphaRow = new QHBoxLayout;
        alphaRow->setSpacing(0);
        // Alpha has no picker mode, so a space stands where the other rows have their 12-point
        // radio.
        alphaRow->addSpacing(14);
        auto* a = scrub(ColorField::alpha, "A", valueArea_);
        a->setFixedWidth(std::max(9, a->sizeHint().width()));
        alphaRow->addWidget(a);
        alphaRow->addWidget(channelField(ColorField::alpha, valueArea_));
        alphaRow->addStretch();
        rightColumn->addLayout(alphaRow);
        columns->addLayout(leftColumn);
        columns->addLayout(rightColumn);
        top->addLayout(columns);
    } else {
        auto* rows = new QVBoxLayout;
        rows->setSpacing(6);
        rows->setContentsMargins(0, 4, 0, 0);
        auto* levelRow = new QHBoxLayout;
        levelRow->setSpacing(2);
        auto* level = new ScrubLabel(QStringLiteral("L"), model_->grayLevel(), 0, 255, 8, valueArea_);
        level->setFixedWidth(18);
        grayScrub_ = level;
        watchScrub(level);
        connect(level, &ScrubLabel::valueChanged, this, [this](int v) { model_->setGrayLevel(v); });
        levelRow->addWidget(level);
        grayField_ = makeField(valueArea_, 25, 10, QStringLiteral("888"));
        connect(grayField_, &QLineEdit::textEdited, this, [this](const QString& text) {
            model_->applyGrayLevelText(text.toStdString());
            const QString shown = QString::number(model_->grayLevel());
            // An emptied field is left empty, so the user can clear it and type a new level.
            // Otherwise the level would be written back at once.
            if (!text.isEmpty() && grayField_->text() != shown) grayField_->setText(shown);
        });
        // Typing has already applied the level, so Return only has to give up the focus.
        connect(grayField_, &QLineEdit::returnPressed, grayField_, [edit = grayField_] { edit->clearFocus(); });
        levelRow->addWidget(grayField_);
        levelRow->addStretch();
        rows->addLayout(levelRow);
        auto* alphaRow = new QHBoxLayout;
        alphaRow->setSpacing(2);
        auto* a = scrub(ColorField::alpha, "A", valueArea_);
        a->setFixedWidth(18);
        alphaRow->addWidget(a);
        alphaRow->addWidget(channelField(ColorField::alpha, valueArea_));
        alphaRow->addStretch();
        rows->addLayout(alphaRow);
        top->addLayout(rows);
        top->addStretch();
    }

    // The button column.
    auto* buttonsRow = new QHBoxLayout;
    buttonsRow->setSpacing(6);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->setContentsMargins(0, grey ? 2 : 4, 0, 0);
    buttons->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    if (tm) {
        auto* dropper = new IconToggle(
            "eyedropper", grey ? 24 : 22, grey, [tm] { return tm->isPickingColorFromPanel(); },
            [](bool picking) {
                return picking ? QStringLiteral("Cancel color pick") : QStringLiteral("Pick color from canvas");
            },
            [this, tm] { toggleEyedropperPick(tm->isPickingColorFromPanel()); }, valueArea_);
        eyedropper_ = dropper;
        buttons->addWidget(dropper);
    }
    if (model_->colorMode() == ColorMode::rgba && options_.showsSnapToPaletteToggle) {
        auto* snap = new IconToggle(
            "paintpalette", 22, false, [this] { return effectiveSnap(); },
            [](bool on) {
                return on ? QStringLiteral("Snap to palette (on)") : QStringLiteral("Snap to palette (off)");
            },
            [this] { toggleSnapToPalette(); }, valueArea_);
        snapToggle_ = snap;
        buttons->addWidget(snap);
    }
    buttons->addStretch();
    buttonsRow->addLayout(buttons);
    // A pair supplied by the owner takes the place of the preview and the hex field. Grayscale
    // without a pair shows neither, and both pointers stay null.
    if (options_.makeColorPair) {
        auto* pair = options_.makeColorPair(valueArea_);
        buttonsRow->addWidget(pair, 0, Qt::AlignTop);
    } else if (!grey) {
        auto* previewColumn = new QVBoxLayout;
        previewColumn->setSpacing(4);
        previewColumn->setContentsMargins(0, 4, 0, 0);
        preview_ = new PreviewSwatch([this] { return color_.get(); }, valueArea_);
        previewColumn->addWidget(preview_, 0, Qt::AlignHCenter);
        // Typing only edits the hex text held by the model and Return applies it, so Escape has
        // the model go back before the focus is dropped.
        hexField_ = makeField(valueArea_, 38, 10, QStringLiteral("888888"), [this] { model_->revertHexText(); });
        connect(hexField_, &QLineEdit::textEdited, this, [this](const QString& text) {
            model_->editHexText(text.toStdString());
            const QString shown = QString::fromStdString(model_->displayedHexText(false));
            if (hexField_->text() != shown) hexField_->setText(shown);
        });
        connect(hexField_, &QLineEdit::returnPressed, this, [this] {
            model_->applyHexText(model_->hexText());
            hexField_->clearFocus();
        });
        previewColumn->addWidget(hexField_, 0, Qt::AlignHCenter);
        previewColumn->addStretch();
        buttonsRow->addLayout(previewColumn);
    }
    top->addLayout(buttonsRow);

    warning_ = new QLabel(QStringLiteral("Numbers only"), valueArea_);
    warning_->setFont(kitSystemFont(12, QFont::DemiBold));
    // Orange text would not read on a light panel; the panel's orange
    // outline marks the warning.
    followTextColor(warning_, &AppTheme::primaryText);
    // Stays hidden until refresh() finds the model's numeric warning set.
    warning_->setVisible(false);
    stack->addWidget(warning_);
    body_->addWidget(valueArea_);
}

// Brings the widgets up to date with the model. A call can come from the model's hook while this
// is running, or before the constructor has made the layout; the first test ends both.
void CompactColorPicker::refresh()
{
    if (refreshing_ || !body_) return;
    refreshing_ = true;
    // The surfaces read the channels when they paint, so a repaint is all they need.
    if (area_)
        for (QWidget* child : area_->findChildren<QWidget*>()) child->update();
    // The index is the numeric value of ColorField, the same one used to fill the three arrays.
    for (int i = 0; i < 7; ++i) {
        const auto f = static_cast<ColorField>(i);
        if (auto* edit = fields_[i]) {
            const QString text = QString::fromStdString(model_->text(f));
            // Written only on a difference, as setText() moves the cursor to the end and would
            // disturb typing.
            if (edit->text() != text) edit->setText(text);
        }
        if (auto* scrubLabel = static_cast<ScrubLabel*>(scrubs_[i])) {
            // Without the block, setValue() could emit valueChanged and send the whole-number
            // value back to the model as if the user had scrubbed.
            const QSignalBlocker block(scrubLabel);
            scrubLabel->setValue(int(ColorPickerModel::integerValue(model_->text(f))));
        }
        if (radios_[i]) radios_[i]->update();
    }
    // Skipped while the user is typing, so a refresh caused by the edit does not refill a field
    // just emptied.
    if (grayField_ && !grayField_->hasFocus()) grayField_->setText(QString::number(model_->grayLevel()));
    if (auto* level = static_cast<ScrubLabel*>(grayScrub_)) {
        const QSignalBlocker block(level);
        level->setValue(model_->grayLevel());
    }
    if (hexField_) {
        const QString hex = QString::fromStdString(model_->displayedHexText(false));
        if (hexField_->text() != hex) hexField_->setText(hex);
    }
    if (preview_) preview_->update();
    if (warning_) warning_->setVisible(model_->numericWarning());
    // Repaints the radios through the area as well, which takes in the tint/shade one that radios_
    // does not hold.
    if (valueArea_)
        for (auto* radio : valueArea_->findChildren<ModeRadio*>()) radio->update();
    refreshing_ = false;
}

} // namespace ferno
