/*
 * Shows one channel of a curves effect and edits its points with the mouse. The drawing area and
 * the channel buttons hold no curve data: they pass pointer events to the editor, which asks the
 * model to change a copy of the effect and writes the copy back through the binding. Painting
 * reads the effect afresh, so refresh() is what brings the picture, the readout and the tabs in
 * line after a change. A press, its drags and the release form one gesture, announced to the
 * binding when it takes such calls.
 */
#include "ui/panels/effects/CurveEditorView.h"

#include "ui/kit/KitStyle.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

namespace {

QColor channelColor(CurveChannel c)
{
    switch (c) {
    case CurveChannel::master: return Qt::white;
    case CurveChannel::red: return QColor(255, 59, 48);
    case CurveChannel::green: return QColor(52, 199, 89);
    case CurveChannel::blue: return QColor::fromRgbF(0.3f, 0.5f, 1.0f);
    }
    return Qt::white;
}

QFont mono(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font = kitMonospacedFont();
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

QColor secondary(const QWidget* w) { return kitColor(w, kitTheme().secondaryText); }

// Curve values run from 0 to 1 with y upwards, widget coordinates run downwards, hence the flip:
// on a grid of 220 the point (0.5, 0.75) lands at (110, 55).
QPointF viewPoint(const CurvePoint& p) { return {p.x * curveGridSize, (1 - p.y) * curveGridSize}; }

class ChannelButton : public QWidget {
public:
    ChannelButton(CurveEditorView& view, CurveChannel channel, QWidget* parent)
        : QWidget(parent), view_(view), channel_(channel)
    {
        // Just the first byte of the label is used, here and when painting, so each label must
        // begin with a plain ASCII letter. That letter also tells the buttons' object names apart.
        setObjectName(QStringLiteral("curveChannel") + QString::fromUtf8(curveChannelLabel(channel).data(), 1));
        setMinimumHeight(QFontMetrics(mono(11)).height() + 10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = view_.model().channel == channel_;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 3, 3);
        // The chosen tab is tinted with its channel's colour; its letter keeps
        // the text colour, which reads on the tint in either theme (a white or
        // saturated letter does not on a light panel).
        const QColor text = kitColor(this, kitTheme().primaryText);
        // The master channel's own colour is white, so its tab is tinted with the text colour
        // instead. Unselected tabs use the same text colour at a much lower opacity.
        QColor fill = selected && channel_ != CurveChannel::master ? channelColor(channel_) : text;
        fill.setAlphaF(selected ? 0.18f : 0.04f);
        p.fillPath(path, fill);
        p.setFont(mono(11, selected ? QFont::Bold : QFont::Normal));
        p.setPen(selected ? text : secondary(this));
        p.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(curveChannelLabel(channel_).data(), 1));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (rect().contains(event->position().toPoint())) view_.selectChannel(channel_);
    }

private:
    CurveEditorView& view_;
    CurveChannel channel_;
};

class CurveArea : public QWidget {
public:
    CurveArea(CurveEditorView& view, std::function<LayerEffect()> read, QWidget* parent)
        : QWidget(parent), view_(view), read_(std::move(read))
    {
        setObjectName(QStringLiteral("curveDrawingArea"));
        setFixedSize(int(curveGridSize), int(curveGridSize));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 4, 4);
        // Set before the background, so the grid lines and the curve are cut at the rounded
        // corners too.
        p.setClipPath(clip);
        p.fillRect(rect(), QColor(0, 0, 0, 204));
        const double g = curveGridSize;
        p.setPen(QPen(QColor(255, 255, 255, 26), 1));
        for (int k = 1; k <= 3; ++k) {
            p.drawLine(QPointF(g * k / 4, 0), QPointF(g * k / 4, g));
            p.drawLine(QPointF(0, g * k / 4), QPointF(g, g * k / 4));
        }
        p.setPen(QPen(QColor(255, 255, 255, 38), 1));
        // The diagonal from bottom left to top right is the curve that changes nothing, as a
        // reference.
        p.drawLine(QPointF(0, g), QPointF(g, 0));
        const LayerEffect effect = read_();
        const CurveEditorModel& model = view_.model();
        const QColor color = channelColor(model.channel);
        // Drawn as the canvas applies it.
        const std::array<std::uint8_t, 256> table = model.curveTable(effect);
        QPainterPath curve;
        for (int k = 0; k < 256; ++k) {
            // Dividing by 255 puts entry 0 on the left edge and entry 255 on the right one. With a
            // grid of 220, an entry 64 that holds 64 is drawn at about (55.2, 164.8).
            const QPointF at(k * g / 255, (1 - table[std::size_t(k)] / 255.0) * g);
            // The first sample has to move the pen; a lineTo would draw a stray line from the
            // path's origin at the top left corner.
            k ? curve.lineTo(at) : curve.moveTo(at);
        }
        p.setPen(QPen(color, 1.5));
        p.drawPath(curve);
        const std::vector<CurvePoint> points = model.currentPoints(effect);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The point being dragged is drawn larger. These are diameters, halved below because
            // drawEllipse takes radii.
            const double d = model.dragIndex == i ? 11 : 9;
            p.setPen(QPen(QColor(255, 255, 255, 204), 1));
            p.setBrush(color);
            p.drawEllipse(viewPoint(points[i]), d / 2, d / 2);
        }
        p.setFont(mono(8));
        // Light enough over the dark grid to read at 4.5:1.
        p.setPen(QColor(255, 255, 255, 153));
        const auto label = [&](const QString& text, QPointF centre) {
            const QRectF box(centre.x() - 15, centre.y() - 6, 30, 12);
            p.drawText(box, Qt::AlignCenter, text);
        };
        label(QStringLiteral("0"), {8, g - 6});
        label(QStringLiteral("255"), {g - 14, g - 6});
        label(QStringLiteral("255"), {14, 6});
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) view_.pressAt(event->position());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Moves also arrive while some other button is held, so the left one is checked before the
        // point follows.
        if (event->buttons() & Qt::LeftButton) view_.dragTo(event->position());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) view_.release();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) view_.doubleClickAt(event->position());
    }

private:
    CurveEditorView& view_;
    std::function<LayerEffect()> read_;
};

QLabel* monoLabel(const QString& text, double size, QWidget* parent, QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(text, parent);
    label->setFont(mono(size, weight));
    return label;
}

void setTextColor(QLabel* label, const QColor& color)
{
    // Works on a copy of the label's palette, so its other colour roles stay as they are.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace

CurveEditorView::CurveEditorView(EffectBodyBinding effect, QWidget* parent)
    : QWidget(parent)
    , effect_(std::move(effect))
{
    setObjectName(QStringLiteral("curveEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* channels = new QHBoxLayout;
    channels->setSpacing(2);
    for (CurveChannel c : curveChannels) {
        auto* button = new ChannelButton(*this, c, this);
        buttons_.push_back(button);
        channels->addWidget(button, 1);
    }
    column->addLayout(channels);
    // The parameter has been moved from by now, so the reader must come from the member. The area
    // gets its own copy of it.
    area_ = new CurveArea(*this, effect_.read, this);
    column->addWidget(area_, 0, Qt::AlignHCenter);

    auto* readout = new QHBoxLayout;
    readout->setContentsMargins(2, 0, 2, 0);
    readout->setSpacing(12);
    // Each caption is paired with the address of a member pointer, so the loop body builds both
    // readouts and stores the labels in in_ and out_.
    for (const auto& [caption, value] : {std::pair {QStringLiteral("In"), &in_}, std::pair {QStringLiteral("Out"), &out_}}) {
        auto* group = new QHBoxLayout;
        group->setSpacing(4);
        auto* name = monoLabel(caption, 9, this);
        setTextColor(name, secondary(this));
        group->addWidget(name);
        *value = monoLabel(QStringLiteral("0"), 11, this, QFont::Medium);
        (*value)->setFixedWidth(30);
        group->addWidget(*value);
        readout->addLayout(group);
    }
    readout->addStretch(1);
    count_ = monoLabel(QStringLiteral("2 pts"), 9, this);
    count_->setObjectName(QStringLiteral("curvePointCount"));
    setTextColor(count_, secondary(this));
    readout->addWidget(count_);
    column->addLayout(readout);

    auto* help = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("Click to add  \u2022  drag to move  \u2022  double-click to remove"), this);
    hint->setFont(kitSystemFont(9));
    hint->setWordWrap(true);
    setTextColor(hint, secondary(this));
    help->addWidget(hint, 1);
    auto* resetButton = new QPushButton(QStringLiteral("Reset"), this);
    resetButton->setObjectName(QStringLiteral("curveReset"));
    resetButton->setFlat(true);
    resetButton->setFont(kitSystemFont(10));
    // Flat, it stands on the panel: the theme's text colour, as the labels beside it.
    QPalette resetPalette = resetButton->palette();
    resetPalette.setColor(QPalette::ButtonText, kitColor(this, kitTheme().primaryText));
    resetButton->setPalette(resetPalette);
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    help->addWidget(resetButton);
    column->addLayout(help);
    // Has to come last: it uses the labels, the area and the buttons made above.
    refresh();
}

// The buttons were added in the order of curveChannels and are found by the channel's numeric
// value, so both orders must agree when a channel is added.
QWidget* CurveEditorView::channelButton(CurveChannel channel) const { return buttons_[std::size_t(channel)]; }

void CurveEditorView::refresh()
{
    const LayerEffect effect = effect_.read();
    const std::optional<CurvePoint> shown = model_.displayPoint();
    // Turns a curve value into an 8-bit level, rounding halves up: 0.5 gives 127.5 and shows as
    // 128.
    const auto level = [](double v) { return QString::number(std::lround(v * 255)); };
    in_->setText(shown ? level(shown->x) : QStringLiteral("0"));
    out_->setText(shown ? level(shown->y) : QStringLiteral("0"));
    const QColor color = shown ? channelColor(model_.channel) : secondary(this);
    setTextColor(in_, color);
    setTextColor(out_, color);
    count_->setText(QString::number(model_.currentPoints(effect).size()) + QStringLiteral(" pts"));
    area_->update();
    for (QWidget* b : buttons_) b->update();
}

// The one path by which the editor changes the effect: it reads a copy, lets the change work on it
// and writes it back only if the change returns true. The refresh runs either way, since the
// model's own state, such as the dragged point, may have moved without a write.
void CurveEditorView::store(const std::function<bool(LayerEffect&)>& change)
{
    LayerEffect effect = effect_.read();
    if (change(effect)) effect_.write(effect);
    refresh();
}

void CurveEditorView::pressAt(QPointF at)
{
    // Announced before the first change, so that the write made by the press already belongs to
    // the gesture.
    if (effect_.gesture) effect_.gesture(true);
    dragTo(at);
}

void CurveEditorView::dragTo(QPointF at)
{
    store([&](LayerEffect& e) { return model_.dragChanged(e, Point {at.x(), at.y()}); });
}

void CurveEditorView::release()
{
    // The drag ends in the model before the refresh, so the repaint no longer shows an enlarged
    // point.
    model_.dragEnded();
    if (effect_.gesture) effect_.gesture(false);
    refresh();
}

void CurveEditorView::doubleClickAt(QPointF at)
{
    // The press of the double click picked the point: end that first.
    model_.dragEnded();
    const std::vector<CurvePoint> points = model_.currentPoints(effect_.read());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF p = viewPoint(points[i]);
        // A point is hit within 11 units of its centre, and the first match in list order wins.
        // For a point at (110, 110) a double click at (117, 118) is about 10.6 away and hits; one
        // at (118, 118) is about 11.3 away and misses.
        if (std::hypot(p.x() - at.x(), p.y() - at.y()) <= 11) {
            store([&](LayerEffect& e) { return model_.removePoint(e, i); });
            // Stops at once: the list was copied before the removal, so its later indexes may no
            // longer fit the effect.
            return;
        }
    }
}

void CurveEditorView::selectChannel(CurveChannel channel)
{
    // The channel is a state of the editor, not of the effect, so nothing is written.
    model_.channel = channel;
    refresh();
}

void CurveEditorView::reset()
{
    store([&](LayerEffect& e) {
        model_.resetCurve(e);
        // A reset is written back unconditionally, even when the curve was already at its default.
        return true;
    });
}

} // namespace ferno
