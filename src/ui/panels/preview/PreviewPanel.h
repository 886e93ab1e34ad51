#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "base/Signal.h"
#endif

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

namespace ferno {

class CanvasViewModel;
class DocumentState;

// A document's picture outside its canvas: the active frame, composited as
// exports see it, fitted to the view (whole zooms while the picture fits at
// 1:1 or more) over the checkerboard, and redrawn after every change of the
// document. It keeps the document alive while it shows it.
class PreviewPanel : public QWidget {
public:
    PreviewPanel(std::shared_ptr<DocumentState> document, CanvasViewModel* canvasViewModel, QWidget* parent = nullptr);
    ~PreviewPanel() override;

    // The picture it shows now (composited on demand).
    const QImage& picture();
    // The scale the picture is drawn at in the current size.
    double fitZoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void invalidate();

    std::shared_ptr<DocumentState> document_;
    std::vector<ScopedConnection> watches_;
    QImage picture_;
    bool stale_ = true;
};

} // namespace ferno
