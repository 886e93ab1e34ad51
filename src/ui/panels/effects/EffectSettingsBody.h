#pragma once

#include "base/Signal.h"
#include "model/ColorMode.h"
#include "model/LayerEffect.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QVBoxLayout;

namespace ferno {

class PaletteManager;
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
    ColorMode documentColorMode = ColorMode::rgba;
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::function<void()> onBeforeEyedropper;
    // The width the editor has (the panel's, less its insets).
    double contentWidth = 196;
    // Ends an eyedropper pick the editor started (the editor is going).
    std::function<void()> endColorPick;
    // Calls back after each change of the document the effect lives in.
    std::function<ScopedConnection(std::function<void()>)> watchEffect;
};

// The editor inside the effect panel: the one section of the effect's kind
// (blur, outline, drop shadow, fill, hue and saturation, lightness and
// contrast, mirror, index shift; the other kinds read "Not available yet"). Every control shows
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
    Signal<> colorChanged_; // the colour pickers follow the effect
    ScopedConnection effectWatch_;
};

} // namespace ferno
