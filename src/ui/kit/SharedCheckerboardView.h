#pragma once

#include "base/Signal.h"
#include "kit/Checkerboard.h"

#include <QWidget>

#include <optional>

class QPainter;

namespace ferno {

// Fills `area` with a checkerboard: one fill of the light colour, then one
// path of the dark squares that can show (within the painter's clip, the
// region being painted and the device).
void paintCheckerboard(
    QPainter& painter, const QRectF& area, double squareSize, const QColor& light, const QColor& dark);
// The part of `area` that painting with `painter` can change, in its
// logical coordinates.
QRectF paintedPart(const QPainter& painter, const QRectF& area);

// The checkerboard behind transparent colours in panels and dialogs. Its
// colours follow the checkerboard preferences (redrawing when they change)
// unless the caller fixes them.
class SharedCheckerboardView : public QWidget {
    Q_OBJECT
public:
    explicit SharedCheckerboardView(double squareSize = 4, std::optional<ThemeColor> light = std::nullopt,
        std::optional<ThemeColor> dark = std::nullopt, QWidget* parent = nullptr);

    CheckerboardColors colors() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double squareSize_;
    std::optional<ThemeColor> light_;
    std::optional<ThemeColor> dark_;
    ScopedConnection settingsConnection_;
};

} // namespace ferno
