#pragma once

#include "base/Signal.h"
#include "model/BrushShape.h"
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
    ~BrushSizeDropdown() override;

    QSize sizeHint() const override { return {32, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolSetting<BrushShape>& shape_;
    ToolManager* tools_;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
