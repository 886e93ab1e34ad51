#pragma once

#include <QWidget>

class QPainter;

namespace ferno {

// The ordered pattern of one density over a rectangle (whole points from its
// top left corner), filled cells in the colour.
void paintDitherPattern(QPainter& painter, const QRect& area, int density, const QColor& color);

// A swatch of one ordered-dither density: the 4 x 4 threshold tile repeated
// over the whole area, one point per cell, filled cells in the text colour.
class DitherPatternView : public QWidget {
    Q_OBJECT
public:
    explicit DitherPatternView(int density, QWidget* parent = nullptr);
    int density() const { return density_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int density_;
};

} // namespace ferno
