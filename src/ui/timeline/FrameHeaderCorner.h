#pragma once

// The two retiming views of the timeline's header corner: the readout of
// the active frame, the frame rate and the active frame's duration (the
// rate and the duration drag to retime), and the grip beside it that adds
// the same time to every frame. Both write the document live and hand the
// durations from before the drag to `onCommit` at the end.

#include "base/Signal.h"
#include "timeline/FrameRetiming.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ferno {

class EditorSession;

class FrameHeaderInfoCorner : public QWidget {
    Q_OBJECT
public:
    FrameHeaderInfoCorner(EditorSession& session, std::function<void(const FrameDurationMap&)> onCommit,
        QWidget* parent = nullptr);
    ~FrameHeaderInfoCorner() override;

    // The texts as shown: frame, rate, duration.
    QString frameText() const;
    QString rateText() const;
    QString durationText() const;
    // Where the rate and duration readouts sit.
    QRectF rateRect() const;
    QRectF durationRect() const;
    FrameRetiming& retiming() { return retiming_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Drag { none, rate, duration };
    double fps() const;
    void layoutTexts();

    EditorSession& session_;
    FrameRetiming retiming_;
    std::vector<ScopedConnection> connections_;
    QRectF frameRect_, rateRect_, durationRect_;
    Drag press_ = Drag::none;
    QPointF pressAt_;
    bool dragging_ = false;
};

class AllFramesDurationHandle : public QWidget {
    Q_OBJECT
public:
    AllFramesDurationHandle(EditorSession& session, std::function<void(const FrameDurationMap&)> onCommit,
        QWidget* parent = nullptr);

    FrameRetiming& retiming() { return retiming_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    FrameRetiming retiming_;
    QPointF pressAt_;
    bool pressed_ = false;
    bool dragging_ = false;
};

} // namespace ferno
