#pragma once

#include "tools/BrushSizePreviewImage.h"

#include <QWidget>

namespace ferno {

// The tip picture of BrushSizePreview, scaled to the widget without
// smoothing (every stamp pixel a crisp square) over a 4-point checkerboard
// unless it has a background of its own, clipped and outlined by a
// 2-point rounded rectangle. The owner sets a new preview when the tip
// changes.
class BrushSizePreviewView : public QWidget {
    Q_OBJECT
public:
    explicit BrushSizePreviewView(QWidget* parent = nullptr);

    // Takes the picture at once: the preview's pointers need not outlive
    // the call.
    void setPreview(const BrushSizePreview& preview);
    const RgbaImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RgbaImage picture_;
    bool solidBackground_ = false;
};

} // namespace ferno
