#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "commands/ReplaceColorPreview.h"
#endif

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace ferno {

class DialogState;
class EditorSession;
class PixelSlider;
class StyledDropdown;

// The body of the Replace Color card: the source and replacement chips,
// the target layers' colours (a click takes the source, a right-click the
// replacement), a picker for the chip being edited, a live preview of the
// active frame with the count of pixels Replace would change, the tolerance
// and the layers searched. It edits only the card's fields.
class ReplaceColorDialogContent : public QWidget {
    Q_OBJECT
public:
    ReplaceColorDialogContent(EditorSession& session, DialogState& dialogs, QWidget* parent = nullptr);
    ~ReplaceColorDialogContent() override;

    void selectAsSource(PixelColor color);
    void selectAsReplacement(PixelColor color);
    bool isEditingReplacement() const { return editingTo_; }
    const std::vector<PixelColor>& artworkColors() const { return colors_; }
    std::int64_t affectedCount();
    const QImage& previewImage() const { return preview_; }
    int previewsShown() const { return previewsShown_; }
    QLabel* countLabel() const { return count_; }
    QLabel* hintLabel() const { return hint_; }
    PixelSlider* toleranceSlider() const { return tolerance_; }
    StyledDropdown* layerDropdown() const { return layers_; }
    QWidget* colorGrid() const { return grid_; }

private:
    ReplaceRequest request() const;
    void collectColors();
    void schedulePreview();
    void refresh();
    void rebuildPicker();

    EditorSession& session_;
    DialogState& dialogs_;
    Artwork artwork_;
    int activeLayerIndex_ = 0;
    bool editingTo_ = false;
    std::vector<PixelColor> colors_;
    ReplaceCountCache counts_;
    std::unique_ptr<ReplacePreviewQueue> queue_;
    QImage preview_;
    int previewsShown_ = 0;
    QWidget* sourceChip_ = nullptr;
    QWidget* replacementChip_ = nullptr;
    QWidget* grid_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* pickerHeader_ = nullptr;
    QWidget* pickerHolder_ = nullptr;
    QWidget* picker_ = nullptr;
    QWidget* previewBox_ = nullptr;
    QLabel* count_ = nullptr;
    PixelSlider* tolerance_ = nullptr;
    StyledDropdown* layers_ = nullptr;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
