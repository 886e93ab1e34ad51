#pragma once

#include "base/Signal.h"
#include "model/BrushShape.h"
#include "tools/BrushSizePreviewImage.h"
#include "tools/ToolSetting.h"

#include <QAbstractButton>

#include <vector>

namespace ferno {

class ToolManager;

// The tip button of the pencil, brush, eraser and selection-pencil rows: a
// chevron segment and a picture of the tip (the shape setting, and the
// custom tip pixels of the brush settings). It would open the brush tip
// browser; until that browser exists the button shows the tip and stays
// disabled, saying so in its tooltip.
class BrushSizeDropdown : public QAbstractButton {
    Q_OBJECT
public:
    BrushSizeDropdown(ToolSetting<BrushShape>& shape, ToolManager* toolManager, QWidget* parent = nullptr);
    // A tip of one fixed shape that follows a size setting, with no tool
    // manager: the selection pencil's square stamp.
    BrushSizeDropdown(BrushShape fixedShape, ToolSetting<int>& size, QWidget* parent = nullptr);
    ~BrushSizeDropdown() override;

    // What the button pictures, as handed to the preview.
    BrushSizePreview preview() const;

    QSize sizeHint() const override { return {32, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp();

    ToolSetting<BrushShape>* shape_ = nullptr;
    BrushShape fixedShape_ = BrushShape::square;
    ToolSetting<int>* size_ = nullptr;
    ToolManager* tools_ = nullptr;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
