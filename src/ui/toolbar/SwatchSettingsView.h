#pragma once

// The swatch tool's settings row: how the tool samples, the strip of the
// colours it collected with their count and sort order, merging similar
// colours, and turning the collection into a ramp, a palette or colours of
// the active palette. Only the palette actions record steps (the palette
// library's own).

#include "tools/SwatchStrip.h"
#include "ui/toolbar/PaintSettingsRows.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace ferno {

class DropdownPresenter;
class PaletteManager;
class Scheduler;
class ScrubNumberField;
class SettingsBarButton;
class StyledDropdown;
class ToolManager;

// The 16 slots of the collected colours with the handle that sets how many
// are in use. Double-click: foreground colour; click, Shift-click and
// Ctrl-click mark; Alt-click removes (the right button's "Delete Swatch"
// too, since window managers often take Alt-clicks).
class SwatchStripView : public QWidget {
    Q_OBJECT
public:
    SwatchStripView(ToolManager& tools, Scheduler& scheduler, QWidget* parent = nullptr);
    ~SwatchStripView() override;

    SwatchStripModel& model() { return model_; }
    QRectF slotRect(int slot) const;
    QRectF handleRect() const;
    DropdownPresenter& contextMenu() const { return *menu_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<int> slotAt(const QPointF& at) const;
    void openContextMenu(int index, const QPoint& globalAt);

    ToolManager& tools_;
    SwatchStripModel model_;
    DropdownPresenter* menu_;
    std::optional<double> dragPressX_;
    std::vector<ScopedConnection> watches_;
};

class SwatchSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    SwatchSettingsView(ToolManager& tools, PaletteManager& palettes, Scheduler& scheduler, QWidget* parent = nullptr);

    StyledDropdown* areaSize() const { return area_; }
    StyledDropdown* sampleMode() const { return sample_; }
    StyledDropdown* sortBy() const { return sort_; }
    QLabel* count() const { return count_; }
    SwatchStripView* strip() const { return strip_; }
    ScrubNumberField* toleranceField() const { return tolerance_; }
    SettingsBarButton* createRamp() const { return createRamp_; }
    SettingsBarButton* limit() const { return limit_; }
    SettingsBarButton* paletteFromSwatches() const { return fromSwatches_; }
    SettingsBarButton* addToPalette() const { return addToPalette_; }
    SettingsBarButton* clear() const { return clear_; }

private:
    void refresh();

    ToolManager& tools_;
    StyledDropdown* area_;
    StyledDropdown* sample_;
    QLabel* count_;
    SwatchStripView* strip_;
    SettingsBarButton* createRamp_;
    StyledDropdown* sort_;
    ScrubNumberField* tolerance_;
    SettingsBarButton* limit_;
    SettingsBarButton* fromSwatches_;
    SettingsBarButton* addToPalette_;
    SettingsBarButton* clear_;
};

} // namespace ferno
