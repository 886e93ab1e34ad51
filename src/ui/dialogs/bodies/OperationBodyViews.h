/*
 * Declares the option panels shown inside the operation cards, from canvas size and scale to fill,
 * selection, stroke, quantize and slider adjustments. Each body is constructed on a DialogState
 * reference, and most also take a BodyContext with the session data they need. CanvasSizeBody and
 * CanvasScaleBody share their controls through a private base, while the fill and stroke bodies
 * both embed ColorSourcePicker. The accessors hand out the stored child pointers, so a caller can
 * reach a single control without searching the widget tree.
 */
#pragma once

// The bodies of the operation cards. Each writes only its fields of the
// dialog state, at once on every change; the card's confirm runs the apply.

#include "documents/DialogState.h"
#include "documents/dialogs/CanvasResizeBodies.h"
#include "model/ColorMode.h"
#include "model/Palette.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QCheckBox;

namespace ferno {

// The header uses these only as pointers, so forward declarations are enough. Code that calls into
// one of the controls has to include its own header first.
class CellGridView;
class LinkLockButton;
class PaletteManager;
class PillButton;
class PixelSlider;
class Scheduler;
class ScrubField;
class ScrubFieldDouble;
class ScrubNumberField;
class StrokeLocationButton;
class StyledDropdown;

// What the bodies take from the session besides the dialog state.
struct BodyContext {
    // Plain pointers that the struct never deletes. A default-made context carries no scheduler
    // and no palette manager, so both may be null.
    Scheduler* scheduler = nullptr;
    PaletteManager* palettes = nullptr;
    ColorMode colorMode = ColorMode::rgba;
    // The colours and the canvas size are held by value: a later change in the session does not
    // reach a context that was already filled in.
    PixelColor foreground {0, 0, 0, 255};
    PixelColor background {255, 255, 255, 255};
    // Zero in both means that nobody has filled in the size yet.
    int canvasWidth = 0;
    int canvasHeight = 0;
    // Empty when the session offers no palette. Otherwise the context holds its own Palette
    // object, unlike `palettes`, which only points at a manager living elsewhere.
    std::optional<Palette> activePalette;
};

// The new-size controls both size bodies have: the unit switch, the pixel
// and percent fields in their blocks, the aspect lock.
struct NewSizeControls {
    // All the pointers start as null, so an accessor such as widthField() gives null until the
    // inheriting body has assigned its control.
    QWidget* pixelFields_ = nullptr;
    QWidget* percentFields_ = nullptr;
    QWidget* px_ = nullptr;
    QWidget* pc_ = nullptr;
    ScrubField* width_ = nullptr;
    ScrubField* height_ = nullptr;
    ScrubFieldDouble* widthPercent_ = nullptr;
    ScrubFieldDouble* heightPercent_ = nullptr;
    LinkLockButton* lock_ = nullptr;
};

// QWidget has to stay first in the base list, because moc expects the QObject side there. The
// controls are inherited privately, so outside code gets at them only through the members of this
// class.
class CanvasSizeBody : public QWidget, private NewSizeControls {
    Q_OBJECT
public:
    CanvasSizeBody(DialogState& dialogs, const BodyContext& context, QWidget* parent = nullptr);
    // The reference is mutable and points into the body: a caller can change the model without
    // touching a widget, but must not keep the reference longer than the body.
    CanvasSizeBodyModel& model() { return model_; }
    ScrubField* widthField() const { return width_; }
    ScrubField* heightField() const { return height_; }
    ScrubFieldDouble* widthPercentField() const { return widthPercent_; }
    CellGridView* anchorGrid() const { return anchor_; }
    LinkLockButton* lockButton() const { return lock_; }
    QLabel* anchorName() const { return anchorName_; }
    QLabel* widthDifference() const { return dw_; }
    QLabel* heightDifference() const { return dh_; }
    QWidget* pixelsButton() const;
    QWidget* percentButton() const;

private:
    void refresh();
    // Held by reference, so the dialog state must outlive the body.
    DialogState& d_;
    // Members are constructed in declaration order, so d_ is already bound when the model is
    // built. Keep the model after it.
    CanvasSizeBodyModel model_;
    QLabel* dw_ = nullptr;
    QLabel* dh_ = nullptr;
    CellGridView* anchor_ = nullptr;
    QLabel* anchorName_ = nullptr;
};

// Has the same private base as CanvasSizeBody but offers no access to the percent fields or the
// lock. What it adds are two lists of buttons, each paired with the value it stands for.
class CanvasScaleBody : public QWidget, private NewSizeControls {
    Q_OBJECT
public:
    CanvasScaleBody(DialogState& dialogs, const BodyContext& context, QWidget* parent = nullptr);
    CanvasScaleBodyModel& model() { return model_; }
    ScrubField* widthField() const { return width_; }
    ScrubField* heightField() const { return height_; }
    PillButton* presetButton(double percent) const;
    PillButton* algorithmButton(ScalingAlgorithm algorithm) const;
    QLabel* result() const { return result_; }

private:
    void refresh();
    DialogState& d_;
    CanvasScaleBodyModel model_;
    // The key is a double, so a lookup comparing with == finds a button only for exactly the value
    // stored beside it.
    std::vector<std::pair<double, PillButton*>> presets_;
    std::vector<std::pair<ScalingAlgorithm, PillButton*>> algorithms_;
    QLabel* result_ = nullptr;
    bool refreshing_ = false;
};

// The colour-source row and custom-colour row of the fill and stroke cards.
class ColorSourcePicker : public QWidget {
    Q_OBJECT
public:
    // Takes two single fields instead of the whole dialog state, which lets one class edit
    // whichever pair its card passes in. Both are kept as references and must outlive the picker.
    ColorSourcePicker(DialogState::Field<FillSource>& source, DialogState::Field<PixelColor>& custom,
        const BodyContext& context, bool hexWithAlpha, QWidget* parent = nullptr);
    PillButton* sourceButton(FillSource source) const;
    QWidget* customRow() const { return customRow_; }
    QLabel* hexReadout() const { return hex_; }

private:
    void refresh();
    DialogState::Field<FillSource>& source_;
    DialogState::Field<PixelColor>& custom_;
    bool withAlpha_;
    std::vector<std::pair<FillSource, PillButton*>> buttons_;
    QWidget* customRow_ = nullptr;
    QLabel* hex_ = nullptr;
};

// Stores neither the dialog state nor a refresh() of its own: the one child it remembers is the
// picker, which holds the references to the edited fields.
class FillSelectionBody : public QWidget {
    Q_OBJECT
public:
    FillSelectionBody(DialogState& dialogs, const BodyContext& context, QWidget* parent = nullptr);
    ColorSourcePicker* sources() const { return sources_; }

private:
    ColorSourcePicker* sources_ = nullptr;
};

// Needs nothing from the session, so it is built from the dialog state alone, without a
// BodyContext.
class ModifySelectionBody : public QWidget {
    Q_OBJECT
public:
    ModifySelectionBody(DialogState& dialogs, QWidget* parent = nullptr);
    PillButton* modeButton(SelectionModifyMode mode) const;
    ScrubField* radiusField() const { return radius_; }
    QCheckBox* boundsToggle() const { return bounds_; }
    QLabel* description() const { return description_; }

private:
    void refresh();
    DialogState& d_;
    std::vector<std::pair<SelectionModifyMode, PillButton*>> modes_;
    ScrubField* radius_ = nullptr;
    QCheckBox* bounds_ = nullptr;
    QLabel* description_ = nullptr;
};

// Embeds the same picker as the fill body, but keeps the dialog state as well, since it has
// radius, edge, style and location controls of its own.
class StrokeSelectionBody : public QWidget {
    Q_OBJECT
public:
    StrokeSelectionBody(DialogState& dialogs, const BodyContext& context, QWidget* parent = nullptr);
    CellGridView* edgeGrid() const { return grid_; }
    QLabel* countReadout() const { return count_; }
    PillButton* quickSetButton(const QString& title) const;
    ColorSourcePicker* sources() const { return sources_; }
    ScrubField* radiusField() const { return radius_; }

private:
    void refresh();
    DialogState& d_;
    ScrubField* radius_ = nullptr;
    CellGridView* grid_ = nullptr;
    QLabel* count_ = nullptr;
    std::vector<std::pair<StrokePixelStyle, PillButton*>> styles_;
    std::vector<std::pair<StrokeLocation, StrokeLocationButton*>> locations_;
    // Stored without a paired key, unlike styles_ and locations_; the public lookup goes by title.
    std::vector<PillButton*> quickSets_;
    ColorSourcePicker* sources_ = nullptr;
};

class QuantizeBody : public QWidget {
    Q_OBJECT
public:
    // `preview` makes the picture the apply would leave with the current
    // options; without it the body shows none.
    QuantizeBody(DialogState& dialogs, const BodyContext& context, std::function<QPixmap()> preview = {},
        QWidget* parent = nullptr);
    StyledDropdown* algorithmDropdown() const { return algorithm_; }
    StyledDropdown* ditherDropdown() const { return dither_; }
    PixelSlider* slider() const { return slider_; }
    ScrubNumberField* countField() const { return field_; }
    QLabel* algorithmDescription() const { return algorithmText_; }
    QLabel* comingSoon() const { return comingSoon_; }
    // Returns a stored number and does not count widgets, so it is only as current as the last
    // write to swatches_.
    int swatchCount() const { return swatches_; }
    QLabel* preview() const { return preview_; }
    void reset();

private:
    void refresh();
    DialogState& d_;
    StyledDropdown* algorithm_ = nullptr;
    StyledDropdown* dither_ = nullptr;
    QLabel* algorithmText_ = nullptr;
    QLabel* ditherText_ = nullptr;
    QLabel* comingSoon_ = nullptr;
    PixelSlider* slider_ = nullptr;
    ScrubNumberField* field_ = nullptr;
    // May be empty, as the constructor's default is. Calling an empty std::function throws, so
    // test it before each call.
    std::function<QPixmap()> makePreview_;
    QLabel* preview_ = nullptr;
    int swatches_ = 0;
};

// The hue / saturation and lightness / contrast bodies: two slider rows
// with read-outs and a Reset.
class AdjustmentBody : public QWidget {
    Q_OBJECT
public:
    // One class serves both cards. The members are named first and second because their meaning
    // depends on this value.
    enum class Kind { hueSaturation, lightnessContrast };
    AdjustmentBody(Kind kind, DialogState& dialogs, QWidget* parent = nullptr);
    PixelSlider* firstSlider() const { return first_; }
    PixelSlider* secondSlider() const { return second_; }
    QLabel* firstReadout() const { return firstText_; }
    QLabel* secondReadout() const { return secondText_; }
    void reset();

private:
    void refresh();
    // Given at construction and without a setter: a card that changes to the other adjustment
    // needs a new body.
    Kind kind_;
    DialogState& d_;
    PixelSlider* first_ = nullptr;
    PixelSlider* second_ = nullptr;
    QLabel* firstText_ = nullptr;
    QLabel* secondText_ = nullptr;
};

} // namespace ferno
