#pragma once

#include "export/TimelapseDialogModel.h"
#include "ui/window/CardHost.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ferno {

class EditorSession;
class FernoProgressOverlay;
class PillButton;
class ScrubField;
class SegmentedToggle;
class StyledDropdown;

// The Export Timelapse dialog's body: the preview player on the left (the
// current capture rendered with the options, stepping, the frame counter
// and the duration) and the options on the right; the progress card lies
// over both while its export runs. While it shows, ← / → / Space step and
// play the preview unless a text field is being typed in.
class TimelapseExportDialog : public QWidget {
    Q_OBJECT
public:
    TimelapseExportDialog(std::shared_ptr<TimelapseDialogModel> model, Scheduler& scheduler, QWidget* parent = nullptr);
    ~TimelapseExportDialog() override;

    TimelapseDialogModel& model() { return *model_; }
    // The picture the preview shows: the export's picture (at most 4x)
    // brought down to the preview's size on screen.
    const QImage& previewImage() const { return preview_; }
    // The size of the export's picture it stands for; none without one.
    std::optional<std::pair<int, int>> previewFullSize() const { return previewFullSize_; }
    QLabel* positionLabel() const { return position_; }
    QLabel* summaryLabel() const { return summary_; }
    QLabel* messageLabel() const { return message_; }
    QLineEdit* customScaleField() const { return custom_; }
    QLabel* customScaleNote() const { return customNote_; }
    QLineEdit* nameField() const { return name_; }
    StyledDropdown* formatDropdown() const { return format_; }
    QWidget* codecSection() const { return codecSection_; }
    QWidget* overlayRows() const { return overlayRows_; }
    FernoProgressOverlay* progressCard() const { return progress_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void renderPreview();

    std::shared_ptr<TimelapseDialogModel> model_;
    Scheduler& scheduler_;
    QImage preview_;
    std::optional<std::pair<int, int>> previewFullSize_;
    QWidget* row_ = nullptr;
    QWidget* previewBox_ = nullptr;
    QToolButton* playButton_ = nullptr;
    std::vector<QToolButton*> playerButtons_;
    QLabel* position_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* duration_ = nullptr;
    QLineEdit* name_ = nullptr;
    StyledDropdown* format_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* codecSection_ = nullptr;
    StyledDropdown* codec_ = nullptr;
    ScrubField* rate_ = nullptr;
    QLabel* durationLine_ = nullptr;
    StyledDropdown* hold_ = nullptr;
    std::vector<std::pair<int, PillButton*>> scales_;
    QLineEdit* custom_ = nullptr;
    QLabel* customNote_ = nullptr;
    QLabel* outputSize_ = nullptr;
    StyledDropdown* background_ = nullptr;
    QCheckBox* overlay_ = nullptr;
    QWidget* overlayRows_ = nullptr;
    StyledDropdown* position2_ = nullptr;
    StyledDropdown* mode_ = nullptr;
    SegmentedToggle* theme_ = nullptr;
    QCheckBox* paletteAware_ = nullptr;
    QLabel* message_ = nullptr;
    FernoProgressOverlay* progress_ = nullptr;
    bool filtering_ = false;
    std::vector<ScopedConnection> watches_;
};

// The card of DialogCard::timelapseExport over the editor's recorder.
CardBuilder timelapseExportCard(std::weak_ptr<EditorSession> session);

} // namespace ferno
