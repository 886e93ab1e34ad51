#pragma once

#include "ui/panels/color/CompactColorPicker.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferno {

class PaletteManager;
class PersistentPopover;
class Scheduler;

// The colour swatch of the settings pages: the bound colour in a 24 × 18
// rounded rectangle with a 1-point border and no checkerboard under it. A
// click opens (or closes) a popover below it with the compact picker in
// RGBA, its fields shown and palette snapping off, and "Done". The picker
// writes the caller's colour as it changes; closing (Done, a click outside,
// Escape) undoes nothing.
class SettingsColorButton : public QWidget {
    Q_OBJECT
public:
    // `palettes` gives the palette library the picker shows; it is asked
    // for the first time a popover opens.
    SettingsColorButton(Scheduler& scheduler, PickerColorBinding color, std::function<PaletteManager&()> palettes,
        QWidget* parent = nullptr);
    ~SettingsColorButton() override;

    PixelColor color() const { return color_.get(); }
    bool isPickerShown() const { return showPicker_; }
    void setPickerShown(bool shown);
    PersistentPopover& popover() const { return *popover_; }
    CompactColorPicker* picker() const { return picker_.data(); }

    QSize sizeHint() const override { return {24, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildContent();

    Scheduler& scheduler_;
    PickerColorBinding color_;
    std::function<PaletteManager&()> palettes_;
    bool showPicker_ = false;
    PersistentPopover* popover_;
    QPointer<CompactColorPicker> picker_;
    ScopedConnection colorWatch_;
};

} // namespace ferno
