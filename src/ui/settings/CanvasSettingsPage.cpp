/*
 * Builds the canvas and editor settings page, with controls that write to the settings as soon as
 * they are edited. The two-way switches, sliders and integer fields read the setting back when the
 * settings report a change, each guarding against overwriting itself needlessly or during an edit.
 * The colour swatches work differently: they edit page-owned copies, which are loaded once and
 * written through to the settings. A final pass hides the rows and the swatch that the current
 * settings make irrelevant, and repeats after each reported change.
 */
#include "shell/SettingsPageModels.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/ThemeService.h"
#include "ui/settings/SettingsColorButton.h"
#include "ui/settings/SettingsPageKit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferno {

namespace {

// The platform's grey of the sliders' tracks.
constexpr ThemeColor sliderGrey = ThemeColor::rgb(0.557, 0.557, 0.576);

// The four colour copies of the page: loaded from the settings when the page
// is built, then changed only by their swatches and Reset. Loading writes
// nothing; an edit writes its setting.
struct ColorCopies : QObject {
    // The parent owns the copies, so they live as long as the page whose swatches point at them.
    explicit ColorCopies(QObject* parent, AppSettings& s) : QObject(parent), settings(s)
    {
        customColor = loadBorderColor(s);
        checkerLight = loadCheckerboardLight(s);
        checkerDark = loadCheckerboardDark(s);
        overlay = loadSelectionOverlayColor(s);
    }
    AppSettings& settings;
    PixelColor customColor, checkerLight, checkerDark, overlay;
    // Tells the swatches that copies were changed from outside them. The setter in copyBinding
    // does not raise it, so code that sets a copy on its own, as Reset does, has to.
    Signal<> changed;
};

// Ties one copy to a swatch: the member pointer picks the copy, and store is the function that
// writes its setting. The binding keeps a plain pointer to the copies and to their signal, so it
// must not be used after they are gone.
PickerColorBinding copyBinding(ColorCopies* copies, PixelColor ColorCopies::*copy,
    void (*store)(AppSettings&, PixelColor))
{
    return {[copies, copy] { return copies->*copy; },
        [copies, copy, store](PixelColor c) {
            // Setting the colour already held writes nothing to the settings.
            if (copies->*copy == c) return;
            // The copy is updated before the setting, so anything that runs in answer to the write
            // and reads the copy finds the new colour.
            copies->*copy = c;
            store(copies->settings, c);
        },
        &copies->changed};
}

// A switch between two labels for one boolean, where trailingMeans is the value that the second
// label stands for. With "Zoom" and "Pan" and trailingMeans false, a true setting selects index 0,
// Zoom, and choosing Pan writes false. With "Cursor" and "Center" and trailingMeans true, a true
// setting selects index 1, Center.
SegmentedToggle* boolSwitch(SettingsPageContext& context, const QString& leading, const QString& trailing,
    bool trailingMeans, BoolGetter get, BoolSetter set)
{
    AppSettings& settings = context.settings;
    auto* toggle = SegmentedToggle::binary(leading, trailing, (settings.*get)() == trailingMeans);
    toggle->setFixedWidth(120);
    QObject::connect(toggle, &SegmentedToggle::selectedChanged, toggle, [&settings, set, trailingMeans](int index) {
        (settings.*set)(index == 1 ? trailingMeans : !trailingMeans);
    });
    // Runs for a change of any property, so it compares first and leaves the switch alone when it
    // already shows the right side. That also ends the round trip after the switch's own write.
    followSettings(toggle, settings, [toggle, &settings, get, trailingMeans](AppSettings::Property) {
        const int shown = (settings.*get)() == trailingMeans ? 1 : 0;
        if (toggle->selected() != shown) toggle->setSelected(shown);
    });
    return toggle;
}

using RealGetter = const double& (AppSettings::*)() const;
using RealSetter = void (AppSettings::*)(double);

// Binds a slider to a real setting in both directions. The settings object is held by reference
// and must outlive the slider.
PixelSlider* fractionSlider(SettingsPageContext& context, RealGetter get, RealSetter set)
{
    AppSettings& settings = context.settings;
    auto* slider = new PixelSlider((settings.*get)(), sliderGrey, std::nullopt, false);
    slider->setFixedWidth(120);
    QObject::connect(slider, &PixelSlider::valueChanged, slider, [&settings, set](double v) { (settings.*set)(v); });
    followSettings(slider, settings, [slider, &settings, get](AppSettings::Property) {
        // While the user is editing, the slider is not moved from here, since each value it
        // reports comes back as a settings change. Outside an edit it is only set when the value
        // differs.
        if (!slider->isEditing() && slider->value() != (settings.*get)()) slider->setValue((settings.*get)());
    });
    return slider;
}

// A boxed integer field in the user's number format, read when the edit is
// committed (Return or leaving the field); text that is no whole number
// leaves the setting as it was.
class LocaleIntField : public QLineEdit {
public:
    using Getter = std::function<std::int64_t()>;
    using Setter = std::function<void(std::int64_t)>;
    // The getter and setter are the field's only link to its value, so it keeps no number of its
    // own. The default range covers the whole 64-bit span and so limits nothing.
    LocaleIntField(Getter get, Setter set, int width, NumberFieldRange range = {INT64_MIN, INT64_MAX},
        QWidget* parent = nullptr)
        : QLineEdit(parent), get_(std::move(get)), set_(std::move(set)), range_(range)
    {
        setFrame(false);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setFixedWidth(width);
        setTextMargins(4, 2, 4, 2);
        // The line edit's own background and frame are switched off, because paintEvent draws the
        // box beneath the text.
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
        ThemeService::follow(this, [this] {
            setFont(kitFont(kitTheme().valueFont));
            QPalette pal = palette();
            pal.setColor(QPalette::Text, kitColor(this, kitTheme().primaryText));
            setPalette(pal);
        });
        // Qt emits this on Return and on loss of focus, so one edit can be committed twice; the
        // second pass parses the text the first one wrote.
        connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
        showSetting();
    }
    void showSetting()
    {
        // A field with focus may hold a half typed number, so it is left alone; commit brings its
        // text up to date later. The default locale writes the number, which can add group
        // separators, such as 1,024 in US English.
        if (!hasFocus()) setText(QLocale().toString(static_cast<qlonglong>(get_())));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before the base class paints, because a widget may
            // have only one active painter at a time. The box must also come first, or it would
            // cover the text.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath shape;
            shape.addRoundedRect(box, 3, 3);
            painter.fillPath(shape, kitColor(this, kitTheme().controlFill));
            painter.setPen(QPen(kitColor(this, kitTheme().border), 1));
            painter.drawPath(shape);
        }
        QLineEdit::paintEvent(event);
    }

private:
    // Turns the typed text into a setting, then shows what is stored. With a range of 1 to 100, a
    // typed 250 is stored as 100, while "abc", "12.5" or an empty field fails to parse and calls
    // no setter.
    void commit()
    {
        bool ok = false;
        // Parsed with the same default locale that formats the number, so the field's own output,
        // group separators included, can be read back.
        const qlonglong typed = QLocale().toLongLong(text().trimmed(), &ok);
        // The clamp needs a range whose lower bound is not above its upper one.
        if (ok) set_(std::clamp<std::int64_t>(typed, range_.lower, range_.upper));
        // Reads the value back through the getter, so a rejected text is replaced and a clamped
        // one corrected. The text is set directly because after Return the field still has focus,
        // and showSetting would then do nothing.
        setText(QLocale().toString(static_cast<qlonglong>(get_())));
    }
    Getter get_;
    Setter set_;
    NumberFieldRange range_;
};

// "Reset": plain accent text.
QPushButton* linkButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Inside a dialog an auto-default button can be pressed by Return, the key that also commits
    // the number fields.
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 0 0 8px; background: transparent; }"));
    // Font and accent colour come from the kit, so they are set in the theme callback, not once at
    // creation.
    ThemeService::follow(button, [button] {
        button->setFont(kitSystemFont(10));
        QPalette pal = button->palette();
        pal.setColor(QPalette::ButtonText, kitColor(button, kitTheme().accent));
        button->setPalette(pal);
    });
    return button;
}

} // namespace

// The field's class is local to this file, so callers get it through this function and refresh it
// through the one below. The field is created without a parent; the caller has to place it in a
// layout or give it an owner.
LocaleIntFieldPtr makeLocaleIntField(std::function<std::int64_t()> get, std::function<void(std::int64_t)> set,
    int width, NumberFieldRange range)
{
    return new LocaleIntField(std::move(get), std::move(set), width, range);
}

void refreshLocaleIntField(QLineEdit* field)
{
    // A null pointer or any other kind of line edit is passed over. The class has no Q_OBJECT
    // macro, so qobject_cast could not be used to tell it apart.
    if (auto* f = dynamic_cast<LocaleIntField*>(field)) f->showSetting();
}

QWidget* buildCanvasEditorPage(SettingsPageContext& context)
{
    AppSettings& settings = context.settings;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("canvasSettingsPage"));
    // Made a child of the page because the swatches and the Reset handler keep plain pointers to
    // it.
    auto* copies = new ColorCopies(page, settings);
    QVBoxLayout* column = settingsPageColumn(page, QStringLiteral("Canvas & Editor"),
        QStringLiteral("Configure interaction, grid overlays, and background."));
    // Adds a bound toggle at the column's current end, so the order of the calls is the order on
    // the page. It captures locals by reference and must not be kept beyond this function.
    auto toggle = [&](const char* label, BoolGetter get, BoolSetter set) {
        column->addWidget(settingsSpaced(boundToggle(context, QString::fromUtf8(label), get, set)));
    };
    // Sets the object name and hands the widget back, so a control can be named inside the
    // expression that places it.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    column->addWidget(new SettingsSectionHeader(QStringLiteral("Editor & Input")));
    column->addWidget(new SettingsRow(QStringLiteral("Scroll Wheel:"),
        named(boolSwitch(context, QStringLiteral("Zoom"), QStringLiteral("Pan"), false, &AppSettings::zoomWithScrollWheel,
                  &AppSettings::setZoomWithScrollWheel),
            "scrollWheel")));
    column->addWidget(new SettingsRow(QStringLiteral("Zoom Center:"),
        named(boolSwitch(context, QStringLiteral("Cursor"), QStringLiteral("Center"), true, &AppSettings::zoomFromCenter,
                  &AppSettings::setZoomFromCenter),
            "zoomCenter")));
    column->addWidget(new SettingsRow(QStringLiteral("Right Click:"),
        enumDropdown(context, &AppSettings::pencilRightClickBehavior, &AppSettings::setPencilRightClickBehavior,
            QStringLiteral("Paint BG Color"))));
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Eyedropper")));
    toggle("Sample Alpha", &AppSettings::eyedropperSampleAlpha, &AppSettings::setEyedropperSampleAlpha);
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Cursors")));
    column->addWidget(new SettingsRow(QStringLiteral("Crosshair Type:"),
        enumDropdown(
            context, &AppSettings::crosshairType, &AppSettings::setCrosshairType, QStringLiteral("Outline on Sprite"))));
    // Nothing snaps the cursor to the grid yet: the stored value is kept, the box is not offered.
    auto* snapCursor = boundToggle(context, QStringLiteral("Snap Cursor to Grid (coming soon)"),
        &AppSettings::snapCursorToGrid, &AppSettings::setSnapCursorToGrid);
    snapCursor->setObjectName(QStringLiteral("snapCursorToGrid"));
    snapCursor->setEnabled(false);
    snapCursor->setToolTip(QStringLiteral("Not available yet"));
    column->addWidget(settingsSpaced(snapCursor));
    toggle("Show Tool Instructions", &AppSettings::showToolInstructions, &AppSettings::setShowToolInstructions);
    toggle("Show Panel Instructions", &AppSettings::showPanelInstructions, &AppSettings::setShowPanelInstructions);
    toggle("Show File Paths in Recent Work", &AppSettings::showRecentFilePath, &AppSettings::setShowRecentFilePath);

    column->addWidget(new SettingsSectionHeader(QStringLiteral("Background")));
    toggle("Use App Theme Colors", &AppSettings::useThemeCheckerboard, &AppSettings::setUseThemeCheckerboard);
    auto* light = new SettingsColorButton(context.scheduler,
        copyBinding(copies, &ColorCopies::checkerLight, &storeCheckerboardLight), context.palettes);
    light->setObjectName(QStringLiteral("checkerLight"));
    auto* dark = new SettingsColorButton(context.scheduler,
        copyBinding(copies, &ColorCopies::checkerDark, &storeCheckerboardDark), context.palettes);
    dark->setObjectName(QStringLiteral("checkerDark"));
    auto* reset = linkButton(QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("checkerReset"));
    QObject::connect(reset, &QPushButton::clicked, reset, [copies] {
        // The settings are reset first, then the copies. A copy that already holds its default
        // skips its write, so this call is what resets the setting in that case.
        resetCheckerboardColors(copies->settings);
        // The copies follow; a copy that changes writes its setting again.
        copyBinding(copies, &ColorCopies::checkerLight, &storeCheckerboardLight).set(defaultCheckerboardLight);
        copyBinding(copies, &ColorCopies::checkerDark, &storeCheckerboardDark).set(defaultCheckerboardDark);
        // Raised once, after both copies hold their defaults, so a swatch that reads its copy in
        // answer never sees a half finished reset.
        copies->changed();
    });
    auto* checkerRow = new SettingsRow(QStringLiteral("Colors:"), controlRow({light, dark, reset}, 4));
    checkerRow->setObjectName(QStringLiteral("checkerColorsRow"));
    column->addWidget(checkerRow);
    column->addWidget(new SettingsRow(QStringLiteral("Checker Size:"),
        enumDropdown(context, &AppSettings::checkerboardSize, &AppSettings::setCheckerboardSize)));

    column->addWidget(new SettingsSectionHeader(QStringLiteral("Tiled Mode")));
    column->addWidget(new SettingsRow(QStringLiteral("Alpha Background:"),
        enumDropdown(context, &AppSettings::tiledAlphaBackground, &AppSettings::setTiledAlphaBackground,
            QStringLiteral("Editor Background"))));
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Performance")));
    toggle("Live Preview Panel Updates", &AppSettings::livePreviewPanelUpdates,
        &AppSettings::setLivePreviewPanelUpdates);

    column->addWidget(new SettingsSectionHeader(QStringLiteral("Grid")));
    toggle("Visible Grid", &AppSettings::gridVisible, &AppSettings::setGridVisible);
    // Within the range the stored sizes are read into.
    QLineEdit* gridWidth = makeLocaleIntField([&settings] { return settings.gridWidth(); },
        [&settings](std::int64_t v) { settings.setGridWidth(v); }, 40, settingRanges::gridSize);
    gridWidth->setObjectName(QStringLiteral("gridWidth"));
    // Width and height are separate settings with the same range; committing one field does not
    // write the other.
    QLineEdit* gridHeight = makeLocaleIntField([&settings] { return settings.gridHeight(); },
        [&settings](std::int64_t v) { settings.setGridHeight(v); }, 40, settingRanges::gridSize);
    gridHeight->setObjectName(QStringLiteral("gridHeight"));
    column->addWidget(new SettingsRow(QStringLiteral("Grid Size:"),
        controlRow({smallNote(QStringLiteral("W:")), gridWidth, smallNote(QStringLiteral("H:")), gridHeight}, 8)));
    auto* gridOpacity = fractionSlider(context, &AppSettings::gridOpacity, &AppSettings::setGridOpacity);
    gridOpacity->setObjectName(QStringLiteral("gridOpacity"));
    column->addWidget(new SettingsRow(QStringLiteral("Opacity"), gridOpacity));
    column->addWidget(settingsSpaced(boundToggle(context, QStringLiteral("Visible Pixel Grid (at high zoom)"),
                                         &AppSettings::pixelGridVisible, &AppSettings::setPixelGridVisible),
        10, 6));

    column->addWidget(new SettingsSectionHeader(QStringLiteral("Selection")));
    column->addWidget(new SettingsRow(QStringLiteral("Display Style:"),
        named(enumDropdown(context, &AppSettings::selectionDisplayStyle, &AppSettings::setSelectionDisplayStyle,
                  QStringLiteral("Marching Ants")),
            "displayStyle")));
    auto* overlaySwatch = new SettingsColorButton(context.scheduler,
        copyBinding(copies, &ColorCopies::overlay, &storeSelectionOverlayColor), context.palettes);
    overlaySwatch->setObjectName(QStringLiteral("overlayColor"));
    auto* overlayColorRow = new SettingsRow(QStringLiteral("Overlay Color:"), overlaySwatch);
    overlayColorRow->setObjectName(QStringLiteral("overlayColorRow"));
    // Unlike the overlay colour, the opacity has no page copy: the slider writes the setting
    // directly and follows changes made elsewhere.
    auto* overlayOpacity
        = fractionSlider(context, &AppSettings::selectionOverlayOpacity, &AppSettings::setSelectionOverlayOpacity);
    overlayOpacity->setObjectName(QStringLiteral("overlayOpacity"));
    auto* overlayOpacityRow = new SettingsRow(QStringLiteral("Overlay Opacity"), overlayOpacity);
    overlayOpacityRow->setObjectName(QStringLiteral("overlayOpacityRow"));
    column->addWidget(overlayColorRow);
    column->addWidget(overlayOpacityRow);

    column->addWidget(new SettingsSectionHeader(QStringLiteral("Canvas Bounds")));
    auto* borderSwatch = new SettingsColorButton(context.scheduler,
        copyBinding(copies, &ColorCopies::customColor, &storeBorderCustomColor), context.palettes);
    borderSwatch->setObjectName(QStringLiteral("borderColor"));
    // The swatch shares this row with the preset dropdown, so the swatch alone is hidden and the
    // dropdown stays reachable.
    column->addWidget(new SettingsRow(QStringLiteral("Border Color:"),
        controlRow({named(enumDropdown(context, &AppSettings::canvasBorderPreset, &AppSettings::setCanvasBorderPreset),
                        "borderPreset"),
                       borderSwatch},
            8)));

    // Both overlay rows depend on one flag and so appear and vanish together. The widgets are
    // captured as plain pointers, which hold while the page exists.
    auto rows = [&settings, checkerRow, overlayColorRow, overlayOpacityRow, borderSwatch] {
        const CanvasRowVisibility shown = canvasRowVisibility(settings);
        checkerRow->setVisible(shown.checkerboardColors);
        overlayColorRow->setVisible(shown.selectionOverlay);
        overlayOpacityRow->setVisible(shown.selectionOverlay);
        borderSwatch->setVisible(shown.borderSwatch);
    };
    // Sets the first visibility without waiting for a change. It comes after the widgets have been
    // placed, because in Qt showing a widget that has no parent opens it as a window of its own.
    rows();
    // Runs for a change of any property, so a new condition for a row needs no new case here. The
    // number fields are refreshed from here because, unlike the switches and sliders, they do not
    // follow the settings themselves. The colour copies are not reloaded.
    followSettings(page, settings, [rows, gridWidth, gridHeight](AppSettings::Property) {
        rows();
        refreshLocaleIntField(gridWidth);
        refreshLocaleIntField(gridHeight);
    });
    return page;
}

} // namespace ferno
