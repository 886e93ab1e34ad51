#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "kit/MenuModels.h"
#include "model/Palette.h"
#endif

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

namespace ferno {

class EditorSession;
class FocusHolder;
class PaletteManager;
class Scheduler;
struct Artwork;
class PixelSlider;
class RampStripView;
class SettingsBarButton;
class ToolManager;

class RampsPanel;

// One ramp of the list: the active dot, the name (or its field while it is
// renamed), the colour count, the four buttons shown while hovered or
// active, and the colour strip.
class RampRow : public QWidget {
    Q_OBJECT
public:
    RampRow(RampsPanel& panel, ColorRamp ramp, bool isActive, bool isRenaming, QWidget* parent);

    const ColorRamp& ramp() const { return ramp_; }
    bool isActive() const { return isActive_; }
    RampStripView* strip() const { return strip_; }
    QLineEdit* renameField() const { return field_; }
    QLabel* nameLabel() const { return name_; }
    QAbstractButton* addButton() const { return add_; }
    QAbstractButton* reverseButton() const { return reverse_; }
    QAbstractButton* shadeButton() const { return shade_; }
    QAbstractButton* deleteButton() const { return delete_; }
    // The menu the right button opens, as rows.
    std::vector<StyledMenuRow> menuRows();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showButtons(bool shown);

    RampsPanel& panel_;
    ColorRamp ramp_;
    bool isActive_;
    bool hovered_ = false;
    QLabel* name_ = nullptr;
    QLineEdit* field_ = nullptr;
    QWidget* buttons_ = nullptr;
    QAbstractButton* add_ = nullptr;
    QAbstractButton* reverse_ = nullptr;
    QAbstractButton* shade_ = nullptr;
    QAbstractButton* delete_ = nullptr;
    RampStripView* strip_ = nullptr;
};

// The Ramps panel: ramp painting on and off with its tolerance, the section
// that creates ramps (from the palette selection, the canvas selection, the
// swatch samples, or interpolated between two selected colours) and the
// ramps of the active palette, of the window's focused document.
class RampsPanel : public QWidget {
    Q_OBJECT
public:
    explicit RampsPanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~RampsPanel() override;

    PaletteManager* paletteManager() const;
    ToolManager* toolManager() const;
    Scheduler* scheduler() const;

    QWidget* indexNote() const { return note_; }
    QLabel* statusLabel() const { return status_; }
    QWidget* headerPreview() const { return preview_; }
    PixelSlider* toleranceSlider() const { return tolerance_; }
    QAbstractButton* disableButton() const { return disable_; }
    QLineEdit* nameField() const { return nameField_; }
    SettingsBarButton* paletteButton() const { return fromPalette_; }
    SettingsBarButton* canvasButton() const { return fromCanvas_; }
    SettingsBarButton* swatchesButton() const { return fromSwatches_; }
    QWidget* interpolationRow() const { return interpolation_; }
    SettingsBarButton* generateButton() const { return generate_; }
    QSpinBox* stepsBox() const { return steps_; }
    QWidget* emptyState() const { return empty_; }
    std::vector<RampRow*> rows() const;
    // The rows are rebuilt a turn after a change, never inside a row's own
    // handler; tests run the scheduler or call this.
    void refreshNow();

    // Row state and actions (the rows call these).
    std::optional<Uuid> renamingID() const { return renamingID_; }
    void beginRename(const ColorRamp& ramp);
    void commitRename(const ColorRamp& ramp, const QString& text);
    void cancelRename();
    void setHovered(const ColorRamp& ramp, bool hovering);
    std::optional<Uuid> hoveredRampID() const { return hoveredRampID_; }

private:
    void follow(const std::shared_ptr<EditorSession>& session);
    void scheduleRefresh();
    void refreshHeader();
    void refreshCreation();
    void rebuildRows();
    const Artwork* artwork() const;
    void afterCreate(bool created);

    FocusHolder& focus_;
    std::shared_ptr<EditorSession> session_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool refreshPending_ = false;
    std::optional<Uuid> renamingID_;
    std::optional<Uuid> hoveredRampID_;
    QWidget* note_ = nullptr;
    QWidget* dot_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* preview_ = nullptr;
    QWidget* toleranceBox_ = nullptr;
    PixelSlider* tolerance_ = nullptr;
    QAbstractButton* disable_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    SettingsBarButton* fromPalette_ = nullptr;
    SettingsBarButton* fromCanvas_ = nullptr;
    SettingsBarButton* fromSwatches_ = nullptr;
    QWidget* interpolation_ = nullptr;
    SettingsBarButton* generate_ = nullptr;
    QSpinBox* steps_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QWidget* empty_ = nullptr;
    std::vector<ScopedConnection> watches_;
    ScopedConnection focusWatch_;
};

} // namespace ferno
