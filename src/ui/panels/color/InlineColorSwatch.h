#pragma once

#include "base/Signal.h"
#include "model/ColorMode.h"
#include "ui/panels/color/CompactColorPicker.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ferno {

class PaletteManager;
class Scheduler;

// A small swatch of a colour option in a dialog. A click opens, modal to its
// window, the full compact picker bound to the colour, with "Apply" to
// close it; the picker writes the colour as it changes, so closing by any
// means keeps what was picked.
class InlineColorSwatch : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // The palettes the picker offers; none: the swatch's own manager.
        PaletteManager* paletteManager = nullptr;
        QSize size {28, 18};
        // The mode of the document the colour is for; none: the picker keeps
        // its own (rgba at first).
        std::optional<ColorMode> documentColorMode;
        // After the picker's window has closed, however it closed.
        std::function<void()> onClosed;
    };
    InlineColorSwatch(Scheduler& scheduler, PickerColorBinding color, Options options, QWidget* parent = nullptr);
    ~InlineColorSwatch() override;

    PixelColor color() const { return color_.get(); }
    ColorMode colorMode() const { return colorMode_; }
    PaletteManager& paletteManager() const;
    // The picker's window and its parts while it is open.
    QDialog* pickerDialog() const { return dialog_.data(); }
    CompactColorPicker* picker() const { return picker_.data(); }
    QPushButton* applyButton() const { return apply_.data(); }

    void openPicker();
    // Closes the picker's window (what "Apply" does).
    void closePicker();
    // Takes the document's mode when one is given.
    void setDocumentColorMode(std::optional<ColorMode> mode) { options_.documentColorMode = mode; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void pickerClosed();

    Scheduler& scheduler_;
    PickerColorBinding color_;
    Options options_;
    std::unique_ptr<PaletteManager> fallback_;
    ColorMode colorMode_ = ColorMode::rgba;
    QPointer<QDialog> dialog_;
    QPointer<CompactColorPicker> picker_;
    QPointer<QPushButton> apply_;
    ScopedConnection colorWatch_;
};

} // namespace ferno
