#pragma once

// The CPU presenter: paints the canvas with QPainter.

#include "ui/canvas/CanvasPresenter.h"

#include <QWidget>

namespace ferno {

class PainterCanvasPresenter final : public QWidget, public CanvasPresenter {
    Q_OBJECT
public:
    explicit PainterCanvasPresenter(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    bool usesGpu() const override { return false; }
    void redraw() override;
    QImage grabImage() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Whether the theme around the widget is dark (the banner's palette).
bool isDarkTheme(const QWidget& widget);

} // namespace ferno
