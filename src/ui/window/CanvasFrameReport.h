#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace ferno {

class EffectPanelManager;

// Tells the effect panel where a window's canvas area lies, in the
// coordinates of the window's content, when it appears and whenever it
// moves or changes size (a sidebar resized, the window resized), so the
// floating panel stays over the canvas.
class CanvasFrameReport : public QObject {
public:
    CanvasFrameReport(QWidget* canvasArea, QWidget* root, EffectPanelManager& manager);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    QPointer<QWidget> canvasArea_;
    QPointer<QWidget> root_;
    EffectPanelManager& manager_;
};

} // namespace ferno
