#pragma once

#include "export/ExportDialogModel.h"
#include "ui/window/CardHost.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ferno {

class ElidedLabel;

class EditorSession;
class PillButton;
class PixelSlider;
class ScrubField;
class SegmentedToggle;
class StyledDropdown;

// The Export dialog's body: the preview column (the picture playing at the
// export's timing, its counter, the output size and the estimate) and the
// settings column (name, mode, format, scale, speed, the options, the frame
// range, the sheet with its slices). It shows and edits the model; the
// card's confirm exports.
class AdvancedExportDialog : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedExportDialog(std::shared_ptr<ExportDialogModel> model, QWidget* parent = nullptr);
    ~AdvancedExportDialog() override;

    ExportDialogModel& model() { return *model_; }
    QLineEdit* nameField() const { return name_; }
    SegmentedToggle* modeToggle() const { return mode_; }
    StyledDropdown* formatDropdown() const { return format_; }
    PillButton* scaleButton(int scale) const;
    QWidget* optionsSection() const { return options_; }
    QCheckBox* losslessBox() const { return lossless_; }
    QCheckBox* audioBox() const { return audio_; }
    QLabel* estimateLabel() const { return estimate_; }
    QLabel* sizeProblemLabel() const { return problem_; }
    QWidget* framesSection() const { return frames_; }
    QWidget* sheetSection() const { return sheet_; }
    QWidget* preview() const { return preview_; }
    QLabel* errorLabel() const { return error_; }
    // A message of a failed export, shown under the settings.
    void showError(const QString& message);
    // The overlay's Cancel while an export runs: stops the job.
    std::function<void()> onCancelExport;
    class FernoProgressOverlay* exportingOverlay() const { return overlay_; }

    // As high as the tallest set of rows its modes can show, so the card
    // keeps its height and its buttons their place through every choice.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void measureTallest();
    void rebuildFormats();
    void rebuildSlices();

    std::shared_ptr<ExportDialogModel> model_;
    QWidget* preview_ = nullptr;
    QWidget* playback_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* speedNote_ = nullptr;
    QLabel* size_ = nullptr;
    QLabel* estimate_ = nullptr;
    QLabel* problem_ = nullptr;
    QLabel* error_ = nullptr;
    QLineEdit* name_ = nullptr;
    QWidget* modeRow_ = nullptr;
    SegmentedToggle* mode_ = nullptr;
    QVBoxLayout* formatBox_ = nullptr;
    StyledDropdown* format_ = nullptr;
    ExportMode formatsFor_ = ExportMode::currentFrame;
    std::vector<std::pair<int, PillButton*>> scales_;
    QWidget* speedRow_ = nullptr;
    StyledDropdown* speed_ = nullptr;
    QWidget* options_ = nullptr;
    QWidget* loopRows_ = nullptr;
    QWidget* loopRow_ = nullptr;
    StyledDropdown* loop_ = nullptr;
    StyledDropdown* hold_ = nullptr;
    QWidget* losslessRow_ = nullptr;
    QCheckBox* lossless_ = nullptr;
    QWidget* qualityRow_ = nullptr;
    PixelSlider* quality_ = nullptr;
    QLabel* qualityText_ = nullptr;
    QWidget* audioRow_ = nullptr;
    QCheckBox* audio_ = nullptr;
    QWidget* frames_ = nullptr;
    ScrubField* from_ = nullptr;
    ScrubField* to_ = nullptr;
    ScrubField* start_ = nullptr;
    ScrubField* pad_ = nullptr;
    ElidedLabel* example_ = nullptr;
    QWidget* sheet_ = nullptr;
    StyledDropdown* layout_ = nullptr;
    QWidget* colsRow_ = nullptr;
    ScrubField* cols_ = nullptr;
    QCheckBox* trim_ = nullptr;
    QCheckBox* pot_ = nullptr;
    QCheckBox* extrude_ = nullptr;
    ScrubField* inner_ = nullptr;
    ScrubField* outer_ = nullptr;
    QWidget* slicesGroup_ = nullptr;
    QLabel* sliceCount_ = nullptr;
    QVBoxLayout* sliceList_ = nullptr;
    std::optional<SliceList> shownSlices_;
    QCheckBox* json_ = nullptr;
    QWidget* jsonRows_ = nullptr;
    SegmentedToggle* jsonStyle_ = nullptr;
    QCheckBox* tags_ = nullptr;
    QWidget* content_ = nullptr;
    int tallest_ = 0;
    class FernoProgressOverlay* overlay_ = nullptr;
    ScopedConnection modelWatch_;
};

// The card of the Export dialog over a session: the dialog's state lives
// while the card is asked for, across the re-showing of the card after a
// cancelled panel; Cancel and a finished export close it.
CardBuilder exportDialogCard(std::weak_ptr<EditorSession> session);

} // namespace ferno
