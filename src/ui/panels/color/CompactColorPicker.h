#pragma once

#include "base/Signal.h"
#include "kit/ColorPickerModel.h"
#include "model/ColorMode.h"
#include "model/PixelColor.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ferno {

class NotificationCenter;
class PaletteManager;
class PickerSurface;
class Scheduler;
class ScrubLabel;
class ToolManager;

// A colour the picker edits: read, written, and (optionally) a signal for
// changes made elsewhere.
struct PickerColorBinding {
    std::function<PixelColor()> get;
    std::function<void(PixelColor)> set;
    Signal<>* changed = nullptr;
};

// The width a frameless line edit needs to show the sample in the font, and
// at least `least`: the layout's widths are pixels, the fonts real points,
// so a width drawn for the design's font cuts digits off here.
int fieldWidthFor(const QFont& font, const QString& sample, int least);
// The monospaced font of the picker's numbers, sized in the layout's own
// unit so the digits fit the picker's compact rows.
QFont pickerDigitsFont(double size, QFont::Weight weight = QFont::Normal);

struct CompactColorPickerOptions {
    ColorMode colorMode = ColorMode::rgba;
    // Drags group into one undo step of this hub; it also runs the
    // eyedropper. None: no eyedropper, no grouping.
    ToolManager* toolManager = nullptr;
    bool showValueFields = true;
    bool showsSnapToPaletteToggle = true;
    // The caller's snap switch; none: the picker's own.
    std::function<bool()> snapToPalette;
    std::function<void(bool)> setSnapToPalette;
    // A press to its release on the picture, the alpha bar or a letter's
    // scrub: true at the press, false once the drag's last colour is
    // written, so the caller can make the colours between one edit.
    std::function<void(bool editing)> onGesture;
    std::function<void(PixelColor)> onEyedropperPick;
    std::function<void()> onBeforeEyedropper;
    // Builds the widget shown in place of the preview swatch and hex field
    // (the foreground/background pair of the Color panel).
    std::function<QWidget*(QWidget* parent)> makeColorPair;
    double sidebarWidth = 262;
    // The bar beside the square (slider, brightness bar) and the gap
    // between them; the picker's width makes room for both.
    double barWidth = pickerBarWidth;
    double gap = pickerBarGap;
};

// The embeddable colour picker: the picker area for the colour mode and
// picker type (right click chooses the type), the alpha bar, and the value
// area with the channel fields, eyedropper, snap toggle and hex field.
class CompactColorPicker : public QWidget {
    Q_OBJECT
public:
    CompactColorPicker(Scheduler& scheduler, PickerColorBinding color, PaletteManager& paletteManager,
        CompactColorPickerOptions options = {}, QWidget* parent = nullptr);
    ~CompactColorPicker() override;

    ColorPickerModel& model() { return *model_; }
    void setColorMode(ColorMode mode);
    // The width of the column that shows the picker.
    void setSidebarWidth(double width);
    double sidebarWidth() const { return options_.sidebarWidth; }
    bool effectiveSnap() const;

    // The picker area's current surfaces (for the menu and tests).
    QWidget* pickerArea() const { return area_; }
    PickerSurface* mainSurface() const { return mainSurface_; }
    PickerSurface* barSurface() const { return barSurface_; }
    PickerSurface* alphaSurface() const { return alphaSurface_; }
    PickerArrangement arrangement() const { return choice_.arrangement; }
    QLineEdit* field(ColorField field) const;
    QLineEdit* hexField() const { return hexField_; }
    QWidget* valueArea() const { return valueArea_; }
    QLabel* warningLabel() const { return warning_; }
    QWidget* eyedropperButton() const { return eyedropper_; }
    QWidget* snapButton() const { return snapToggle_; }

    void toggleEyedropperPick(bool wasPicking);
    void toggleSnapToPalette();

    // Where refused entries are reported ("panelWarning"); the shared
    // centre by default.
    void setNotificationCenter(NotificationCenter& center) { center_ = &center; }

private:
    void rebuildArea();
    void applyPickerMode();
    void rebuildValueArea();
    void refresh();
    void outsideColorChanged();
    void endOwnPanelPick();
    // A drag on a surface (with the hub's grouping) or a letter's scrub.
    void gestureStarted(bool hub);
    void gestureEnded(bool hub);
    void watchScrub(ScrubLabel* label);
    void endScrub();

    Scheduler& scheduler_;
    PickerColorBinding color_;
    PaletteManager& palettes_;
    CompactColorPickerOptions options_;
    NotificationCenter* center_;
    std::unique_ptr<ColorPickerModel> model_;
    PixelColor seen_;
    // Between the picker model's unsnapped colour and the drawing colour of one commit.
    bool committing_ = false;
    PickerAreaChoice choice_;
    std::uint64_t builtToken_ = 0;
    bool startedPanelPick_ = false;
    bool refreshing_ = false;
    bool scrubbing_ = false;

    QVBoxLayout* body_ = nullptr;
    QWidget* area_ = nullptr;
    // Set while the area is built: a width change arriving from the layout
    // it sets off (a floating window fitting itself) rebuilds next turn.
    bool buildingArea_ = false;
    PickerSurface* mainSurface_ = nullptr;
    PickerSurface* barSurface_ = nullptr;
    PickerSurface* alphaSurface_ = nullptr;
    QWidget* valueArea_ = nullptr;
    QLineEdit* fields_[7] = {};
    QWidget* scrubs_[7] = {};
    QWidget* radios_[7] = {};
    QLineEdit* grayField_ = nullptr;
    QWidget* grayScrub_ = nullptr;
    QLineEdit* hexField_ = nullptr;
    QWidget* preview_ = nullptr;
    QWidget* eyedropper_ = nullptr;
    QWidget* snapToggle_ = nullptr;
    QLabel* warning_ = nullptr;

    ScopedConnection colorConnection_, paletteIndexConnection_, palettesConnection_, settingsConnection_,
        pickingConnection_;
};

} // namespace ferno
