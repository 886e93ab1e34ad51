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
    // `window` is the key the window's frames are stored under.
    CanvasFrameReport(QWidget* canvasArea, QWidget* root, EffectPanelManager& manager, const void* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    QPointer<QWidget> canvasArea_;
    QPointer<QWidget> root_;
    EffectPanelManager& manager_;
    const void* window_;
};

} // namespace ferno
