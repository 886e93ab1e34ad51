#include "ui/canvas/PainterCanvasPresenter.h"

#include <QPainter>

namespace ferno {

bool isDarkTheme(const QWidget& widget)
{
    return widget.palette().color(QPalette::Window).lightness() < 128;
}

PainterCanvasPresenter::PainterCanvasPresenter(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PainterCanvasPresenter::redraw()
{
    countRedraw();
    update();
}

QImage PainterCanvasPresenter::grabImage()
{
    return grab().toImage();
}

void PainterCanvasPresenter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCanvasScene(painter, size(), picture(), sceneState());
    paintOverlay(painter, size());
    if (warning()) paintCanvasWarning(painter, size(), *warning(), isDarkTheme(*this));
}

} // namespace ferno
