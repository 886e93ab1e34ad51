#pragma once

// The body of the "Import Sprite Sheet" dialog: the header (tools, zoom,
// source scale, Reset View), the content bands, the preview with the grid
// and its six guides, and the three settings columns. It writes the host's
// fields at once through the bindings; the host owns the frame, the
// confirm button and the import. Any host with the seventeen fields (the
// editor window's dialog state, the home screen's own) can show it.

#include "export/SpriteSheetImportModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace ferno {

class FernoSpinner;
class ScrubField;
class SegmentedToggle;

class ImportSpriteSheetDialogContent : public QWidget {
    Q_OBJECT
public:
    ImportSpriteSheetDialogContent(
        SpriteSheetImportBindings bindings, SpriteSheetImportModel::Services services, QWidget* parent = nullptr);
    ~ImportSpriteSheetDialogContent() override;

    SpriteSheetImportModel& model() const { return *model_; }
    QWidget* preview() const { return preview_; }
    // Told after every change, so a host can follow its confirm rule.
    std::function<void()> onChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildHeader(QHBoxLayout* row);
    QWidget* buildSourceColumn();
    QWidget* buildPaddingColumn();
    QWidget* buildOptionsColumn();
    ScrubField* boundField(const QString& label, ObservableValue<std::int64_t>& bound, int lower, int upper, int width);
    void rebuildRegions();
    void refresh();
    void installFilters();
    void removeFilters();

    std::unique_ptr<SpriteSheetImportModel> model_;
    ScopedConnection modelWatch_;
    ScopedConnection watchPixels_;
    std::vector<ScopedConnection> fieldWatches_;
    bool filtersInstalled_ = false;

    QWidget* preview_ = nullptr;
    QPushButton* panTool_ = nullptr;
    QPushButton* zoomTool_ = nullptr;
    SegmentedToggle* zoomChoice_ = nullptr;
    QPushButton* resetView_ = nullptr;
    QWidget* regionsRow_ = nullptr;
    QHBoxLayout* regionButtons_ = nullptr;
    FernoSpinner* regionSpinner_ = nullptr;
    std::vector<QPushButton*> bandButtons_;
    std::vector<SheetRowBand> shownBands_;
    QWidget* layerWarning_ = nullptr;
    QWidget* limitWarning_ = nullptr;
    QWidget* toleranceRow_ = nullptr;
    QLabel* gridSize_ = nullptr;
    QLabel* frameCount_ = nullptr;
    QLabel* skipped_ = nullptr;
    QWidget* descriptionNote_ = nullptr; // why the sheet's description was not used
    QLabel* descriptionNoteText_ = nullptr;
    SegmentedToggle* importMode_ = nullptr;
    SegmentedToggle* readOrder_ = nullptr;
    SegmentedToggle* skipEmpty_ = nullptr;
    SegmentedToggle* removeBackground_ = nullptr;
    SegmentedToggle* sourceScale_ = nullptr;
};

} // namespace ferno
