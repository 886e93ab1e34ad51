#pragma once

// The settings rows of the transform tool (numbers of the pending transform,
// the lock, quarter turns, snapping, clipping, resampling, Apply and Cancel)
// and of the slice tool (name, bounds, nine-slice centre and pivot of the
// selected slice). Both read and write through their Qt-free models.

#include "tools/SliceEditSession.h"
#include "tools/TransformRowModel.h"
#include "ui/toolbar/PaintSettingsRows.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;

namespace ferno {

class EditorSession;
class ScrubNumberField;
class SettingsBarButton;

class TransformSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    TransformSettingsView(ToolManager& tools, QWidget* parent = nullptr);

    ScrubNumberField* xField() const { return x_; }
    ScrubNumberField* yField() const { return y_; }
    ScrubNumberField* widthField() const { return w_; }
    ScrubNumberField* heightField() const { return h_; }
    ScrubNumberField* angleField() const { return angle_; }
    QToolButton* lockButton() const { return lock_; }
    // Why the last scale typed was held; hidden while there is nothing to say.
    QLabel* scaleNote() const { return scaleNote_; }
    QToolButton* rotateLeftButton() const { return left_; }
    QToolButton* rotateRightButton() const { return right_; }
    QCheckBox* snap() const { return snap_; }
    QCheckBox* clip() const { return clip_; }
    QComboBox* rotationPicker() const { return rotation_; }
    QComboBox* scalingPicker() const { return scaling_; }
    // Apply and Cancel with their divider, shown while a transform is pending.
    QWidget* actions() const { return actions_; }
    SettingsBarButton* applyButton() const { return apply_; }
    SettingsBarButton* cancelButton() const { return cancel_; }

private:
    void refreshFields();
    void refreshSettings();
    void paintLock();

    ToolManager& tools_;
    TransformRowModel model_;
    ScrubNumberField* x_;
    ScrubNumberField* y_;
    ScrubNumberField* w_;
    QToolButton* lock_;
    ScrubNumberField* h_;
    QLabel* scaleNote_;
    ScrubNumberField* angle_;
    QToolButton* left_;
    QToolButton* right_;
    QCheckBox* snap_;
    QCheckBox* clip_;
    QComboBox* rotation_;
    QComboBox* scaling_;
    QWidget* actions_;
    SettingsBarButton* apply_;
    SettingsBarButton* cancel_;
};

class SliceSettingsView : public SettingsRowBase {
    Q_OBJECT
public:
    SliceSettingsView(EditorSession& session, ToolManager& tools, Scheduler& scheduler, QWidget* parent = nullptr);
    ~SliceSettingsView() override;

    SliceEditSession& edits() { return *edits_; }
    QLabel* hint() const { return hint_; }
    QWidget* editor() const { return editor_; }
    QLineEdit* nameField() const { return name_; }
    ScrubNumberField* xField() const { return x_; }
    ScrubNumberField* yField() const { return y_; }
    ScrubNumberField* widthField() const { return w_; }
    ScrubNumberField* heightField() const { return h_; }
    SettingsBarButton* nineSliceButton() const { return nineSlice_; }
    SettingsBarButton* pivotButton() const { return pivot_; }

    // Reads the selected slice again (the document or the selection changed).
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Slice* selected() const;
    ScrubNumberField* boundsField(const QString& label, SliceEditSession::Component component);
    void setBoundsRules(double canvasWidth, double canvasHeight);

    ToolManager& tools_;
    std::unique_ptr<SliceEditSession> edits_;
    QStackedLayout* stack_;
    QLabel* hint_;
    QWidget* editor_;
    QLineEdit* name_;
    ScrubNumberField* x_;
    ScrubNumberField* y_;
    ScrubNumberField* w_;
    ScrubNumberField* h_;
    SettingsBarButton* nineSlice_;
    SettingsBarButton* pivot_;
    std::optional<Uuid> shownSlice_;
    bool refreshQueued_ = false;
    std::pair<double, double> rulesFor_ {-1, -1};
    std::vector<ScopedConnection> documentWatches_;
};

} // namespace ferno
