#pragma once

#include "base/Signal.h"
#include "model/ColorMode.h"
#include "model/LayerEffect.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QVBoxLayout;

namespace ferno {

class EffectEditSession;
class EffectGradientStops;
class PaletteManager;
class PersistentPopover;
class PixelSlider;
class Scheduler;
class ToolManager;

// The effect an editor shows and where its changes go: the effect panel
// writes through its edit session (live, with a step per gesture), the
// Effects menu's card into its draft.
struct EffectBodyBinding {
    std::function<LayerEffect()> read;
    std::function<void(const LayerEffect&)> write;
    // A press to its release on a control; none: each write stands alone.
    std::function<void(bool editing)> gesture;
};

struct EffectBodyInputs {
    EffectBodyBinding effect;
    Scheduler* scheduler = nullptr;
    ToolManager* toolManager = nullptr;
    // None leaves the colour choosers out.
    PaletteManager* paletteManager = nullptr;
    // The colours the document's effects render with (its active palette);
    // a dynamic light without bands is painted, and so shown, through them.
    std::function<std::optional<std::vector<PixelColor>>()> effectPalette;
    ColorMode documentColorMode = ColorMode::rgba;
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::function<void()> onBeforeEyedropper;
    // The width the editor has (the panel's, less its insets).
    double contentWidth = 196;
    // Ends an eyedropper pick the editor started (the editor is going).
    std::function<void()> endColorPick;
    // The effect panel's live edit (none for the Effects menu's draft): the
    // gradient's stop edits record their own steps through it.
    std::shared_ptr<EffectEditSession> edit;
    // Calls back after each change of the document the effect lives in.
    std::function<ScopedConnection(std::function<void()>)> watchEffect;
};

// The editor inside the effect panel: the one section of the effect's kind
// (blur, outline, drop shadow, fill, hue and saturation, lightness and
// contrast, mirror, index shift, gradient, colour curves, dynamic light). Every control shows
// an absent field as its default and writes nothing until it is changed.
class EffectSettingsBody : public QWidget {
    Q_OBJECT
public:
    explicit EffectSettingsBody(EffectBodyInputs inputs, QWidget* parent = nullptr);
    ~EffectSettingsBody() override;

    // Shows the effect as the binding reads it now (after an undo, say).
    void refresh();
    LayerEffectType type() const { return type_; }
    // The colour modes of the colour choosers, the document's once shown.
    ColorMode outlineColorMode() const { return outlineColorMode_; }
    ColorMode shadowColorMode() const { return shadowColorMode_; }
    ColorMode fillColorMode() const { return fillColorMode_; }
    ColorMode stopColorMode() const { return stopColorMode_; }
    // The dynamic light's one open popover: a band's editor, or the shadow
    // colour's (tag 101); and whether its help shows.
    std::optional<int> lightPopoverIndex() const { return dlEditingBandIndex_; }
    void setLightPopoverIndex(std::optional<int> index);
    bool lightHelpShown() const { return showDynamicLightHelp_; }
    // The bands shown while the effect has none; written with the first edit.
    const std::vector<PixelColor>& seededLightBands() const { return dlSeededBands_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct ChooserState;
    LayerEffect read() const { return inputs_.effect.read(); }
    void write(const std::function<void(LayerEffect&)>& change);
    void gesture(bool editing);
    void buildBlur();
    void buildOutline();
    void buildDropShadow();
    void buildFill();
    void buildSliders(std::initializer_list<int> sliders);
    void buildMirror();
    void buildIndexShift();
    PixelSlider* addSlider(const QString& caption, const QString& name,
        std::function<double(const LayerEffect&)> position, std::function<void(LayerEffect&, double)> store,
        std::function<std::string(double)> text, QBoxLayout* into = nullptr);
    QWidget* intRow(const QString& caption, const QString& unit, int lower, int upper,
        std::function<std::int64_t(const LayerEffect&)> shown, std::function<void(LayerEffect&, int)> store);
    QWidget* blendRow(bool withCaption);
    void addColorChooser(ColorMode& mode, int& tab, std::function<PixelColor(const LayerEffect&)> shown,
        std::function<void(LayerEffect&, PixelColor)> store, bool divider = true);
    void addColorChooser(ColorMode& mode, int& tab, std::function<PixelColor()> get,
        std::function<void(PixelColor)> set, bool divider);
    void buildGradient();
    struct LightSection;
    LayerEffect shown() const;
    void seedLightBands();
    void buildDynamicLight();
    void rebuildLightFields(const LayerEffect& effect);
    void rebuildLightSwatches(const LayerEffect& effect);
    void refreshLight(const LayerEffect& effect);
    void writeLightBands(const std::function<std::optional<std::vector<PixelColor>>(const std::vector<PixelColor>&)>& op);
    QWidget* lightColourPopover(int index, bool bandEditor);

    EffectBodyInputs inputs_;
    LayerEffectType type_;
    QVBoxLayout* column_;
    std::vector<std::function<void(const LayerEffect&)>> refreshers_;
    std::vector<std::function<void()>> modeRefreshers_;
    bool inGesture_ = false;
    ColorMode outlineColorMode_ = ColorMode::rgba;
    ColorMode shadowColorMode_ = ColorMode::rgba;
    ColorMode fillColorMode_ = ColorMode::rgba;
    ColorMode stopColorMode_ = ColorMode::rgba;
    int outlineColorPickerTab_ = 0;
    int shadowColorPickerTab_ = 0;
    int fillColorPickerTab_ = 0;
    int colorPickerTab_ = 0;
    std::unique_ptr<EffectGradientStops> gradientStops_;
    bool showDynamicLightHelp_ = false;
    std::optional<int> dlEditingBandIndex_;
    // Kept for the editor's life, not taken from the document.
    ColorMode dlColorMode_ = ColorMode::rgba;
    std::vector<PixelColor> dlSeededBands_;
    std::unique_ptr<LightSection> light_;
    Signal<> colorChanged_; // the colour pickers follow the effect
    ScopedConnection effectWatch_;
    ScopedConnection stopWatch_;
};

} // namespace ferno
