/*
 * Paints a track's waveform and the handles at the ends of its clip. setInput computes the layout
 * once and stores it, so a repaint draws the stored shapes without measuring again. The trim
 * handle draws itself from fixed geometry and leaves its position to its owner.
 */
#include "ui/timeline/AudioWaveformCanvas.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/RectConversions.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ferno {

AudioWaveformCanvas::AudioWaveformCanvas(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AudioWaveformCanvas::setInput(const AudioWaveformInput& input, std::optional<std::vector<float>> samples)
{
    input_ = input;
    samples_ = std::move(samples);
    // Points into this object's own samples, so it is set after the move and replaces whatever
    // pointer the input carried.
    input_.samples = samples_ ? &*samples_ : nullptr;
    drawing_ = layoutAudioWaveform(input_);
    // sizeHint reads input_, so the new input must be stored first.
    setFixedSize(sizeHint());
    update();
}

QSize AudioWaveformCanvas::sizeHint() const
{
    // Counts at least one column, so artwork without frames keeps a width. Three columns of 10.5
    // make 31.5, rounded up to 32.
    const double columns = double(std::max<std::int64_t>(input_.frameCount, 1));
    return QSize(int(std::ceil(columns * input_.cellWidth)), int(std::ceil(input_.height)));
}

void AudioWaveformCanvas::paintEvent(QPaintEvent*)
{
    if (drawing_.bars.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(toQRectF(drawing_.clip));
    const ThemeColor accent = kitTheme().accent;
    // Painted before the bars so that it lies behind them.
    if (drawing_.activeColumn)
        p.fillRect(toQRectF(*drawing_.activeColumn), kitColor(this, accent, waveformActiveColumnOpacity));
    p.setPen(Qt::NoPen);
    for (const WaveformBar& bar : drawing_.bars) {
        p.setBrush(kitColor(this, accent, bar.opacity));
        p.drawRoundedRect(toQRectF(bar.rect), waveformBarCornerRadius, waveformBarCornerRadius);
    }
    QPen pen(kitColor(this, accent, drawing_.chevronOpacity), 1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const auto& c : drawing_.chevrons) {
        const QPointF pts[3] = {{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}};
        p.drawPolyline(pts, 3);
    }
}

AudioTrimHandle::AudioTrimHandle(Edge edge, QWidget* parent) : QWidget(parent), edge_(edge)
{
    const Rect hit = AudioTrimHandleGeometry::hitArea();
    setFixedSize(int(hit.size.width), int(hit.size.height));
    setAttribute(Qt::WA_TranslucentBackground);
    // Qt swaps the cursor in on hover and back out on leave.
    setCursor(Qt::SizeHorCursor);
}

void AudioTrimHandle::paintEvent(QPaintEvent*)
{
    using G = AudioTrimHandleGeometry;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widget covers the whole hit area; this shift moves the painter to the handle's frame,
    // from which the shapes are measured.
    p.translate(frameOrigin());
    p.setPen(Qt::NoPen);
    const AppTheme theme = kitTheme();
    p.setBrush(kitColor(this, theme.accent, G::barOpacity));
    p.drawRoundedRect(toQRectF(G::bar()), G::barCornerRadius, G::barCornerRadius);
    p.setBrush(kitColor(this, theme.primaryText, G::gripOpacity));
    for (const Rect& grip : G::grips())
        p.drawRoundedRect(toQRectF(grip), G::gripCornerRadius, G::gripCornerRadius);
}

} // namespace ferno
