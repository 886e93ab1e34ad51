#pragma once

// The audio lane's waveform: paints what layoutAudioWaveform lays out, in
// the theme's accent. The panel sets a new input whenever its inputs change.

#include "timeline/AudioLaneGeometry.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace ferno {

class AudioWaveformCanvas : public QWidget {
    Q_OBJECT
public:
    explicit AudioWaveformCanvas(QWidget* parent = nullptr);

    // Samples are copied: the store may replace its own at any time.
    void setInput(const AudioWaveformInput& input, std::optional<std::vector<float>> samples);
    const AudioWaveformDrawing& drawing() const { return drawing_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AudioWaveformInput input_;
    std::optional<std::vector<float>> samples_;
    AudioWaveformDrawing drawing_;
};

// The grip at either end of an audio region. Only draws and shows the
// resize cursor; dragging belongs to the lane. The widget is the grip's
// frame grown 4 points on every side, so the thin grip is easy to catch.
class AudioTrimHandle : public QWidget {
    Q_OBJECT
public:
    enum class Edge { leading, trailing };
    explicit AudioTrimHandle(Edge edge, QWidget* parent = nullptr);
    Edge edge() const { return edge_; }
    // Where the 6 x 40 grip frame sits inside the widget.
    static QPointF frameOrigin() { return {AudioTrimHandleGeometry::hitOutset, AudioTrimHandleGeometry::hitOutset}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Edge edge_;
};

} // namespace ferno
