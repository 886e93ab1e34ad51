/*
 * Paints a strip of labelled segments by hand and turns left-button releases into a selection.
 * Painting and hit testing both take their geometry from segmentRect(), so what is drawn and what
 * is clicked agree. That geometry is worked out afresh from the current width and the label
 * widths, so nothing has to be invalidated on a resize.
 */
#include "ui/kit/SegmentedToggle.h"

#include "ui/kit/KitStyle.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ferno {

namespace {
QFont segmentFont() { return kitSystemFont(9, QFont::DemiBold); }
} // namespace

SegmentedToggle::SegmentedToggle(std::vector<QString> labels, int selected, QWidget* parent)
    : QWidget(parent)
    , labels_(std::move(labels))
    , selected_(selected)
{
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

SegmentedToggle* SegmentedToggle::binary(const QString& leading, const QString& trailing, bool trailingSelected, QWidget* parent)
{
    return new SegmentedToggle({leading, trailing}, trailingSelected ? 1 : 0, parent);
}

// Emits no signal, unlike a click, so an owner can call it from its own change handler without a
// loop. An index outside the labels leaves every segment drawn as unselected.
void SegmentedToggle::setSelected(int index)
{
    selected_ = index;
    update();
}

namespace {
// Each label's natural width with its 8-point insets.
std::vector<int> labelWidths(const std::vector<QString>& labels)
{
    const QFontMetrics metrics(segmentFont());
    std::vector<int> widths;
    widths.reserve(labels.size());
    for (const QString& label : labels) widths.push_back(metrics.horizontalAdvance(label) + 16);
    return widths;
}
} // namespace

// Gives every segment the widest label's width plus one point per separator: labels of 40 and 60
// give 2 * 60 + 1 = 121.
QSize SegmentedToggle::sizeHint() const
{
    int width = 0;
    for (int w : labelWidths(labels_)) width = std::max(width, w);
    return {int(labels_.size()) * width + std::max(int(labels_.size()) - 1, 0), 24};
}

QSize SegmentedToggle::minimumSizeHint() const
{
    // Narrower than its labels' own widths the text would be cut.
    int width = std::max(int(labels_.size()) - 1, 0);
    // Lets each label fall back to half its insets: widths of 40 and 60 give 1 + 32 + 52 = 85.
    for (int w : labelWidths(labels_)) width += w - 8;
    return {width, 24};
}

// Both edges are truncated from the running position, not summed from rounded widths, so rounding
// does not pile up and the last segment ends at the right edge. Three equal segments in 102 points
// share 100 and span 0 to 33, 34 to 67 and 68 to 102. Adding `index` skips the separators to the
// left.
QRect SegmentedToggle::segmentRect(int index) const
{
    const int n = int(labels_.size());
    if (n == 0) return {};
    const int separators = n - 1;
    const int available = width() - separators;
    const double share = double(available) / n;
    const std::vector<int> widths = labelWidths(labels_);
    if (share >= *std::max_element(widths.begin(), widths.end())) {
        const int left = int(index * share) + index;
        const int right = int((index + 1) * share) + index;
        return QRect(left, 0, right - left, height());
    }
    // Too narrow for equal segments: each gets the share its label needs,
    // so a long label ("Animation") is not cut while short ones have room.
    long total = 0;
    for (int w : widths) total += w;
    long before = 0;
    for (int i = 0; i < index; ++i) before += widths[std::size_t(i)];
    // Multiplies before dividing to keep the fraction until the end. Label widths 40 and 60 in 91
    // points share 90: the first spans 0 to 36, the second 37 to 91. `total` cannot be zero, as
    // each label counts at least its 16 points of insets.
    const int left = int(before * available / total) + index;
    const int right = int((before + widths[std::size_t(index)]) * available / total) + index;
    return QRect(left, 0, right - left, height());
}

void SegmentedToggle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // Separator points lie in no segment, so a release on one selects nothing.
    for (int i = 0; i < int(labels_.size()); ++i)
        if (segmentRect(i).contains(event->position().toPoint())) {
            // Stored before the signal, so a listener that reads selected() sees the new index.
            selected_ = i;
            update();
            emit selectedChanged(i);
            return;
        }
}

void SegmentedToggle::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 5, 5);
    // The segments are filled as plain rectangles; this clip rounds the strip's outer corners.
    painter.setClipPath(clip);
    painter.fillRect(rect(), kitColor(this, theme.controlFill));
    const int n = int(labels_.size());
    painter.setFont(segmentFont());
    for (int i = 0; i < n; ++i) {
        const QRect segment = segmentRect(i);
        const bool active = i == selected_;
        if (active) painter.fillRect(segment, kitColor(this, theme.accent));
        const QColor edge = kitColor(this, active ? theme.accentShadow : theme.bevelShadow);
        painter.fillRect(QRect(segment.left(), 0, segment.width(), 1), edge);
        painter.fillRect(QRect(segment.left(), height() - 1, segment.width(), 1), edge);
        if (i == 0) painter.fillRect(QRect(0, 0, 1, height()), edge);
        if (i == n - 1) painter.fillRect(QRect(width() - 1, 0, 1, height()), edge);
        // Fills the one-point column that segmentRect() leaves free before this segment.
        if (i > 0) painter.fillRect(QRect(segment.left() - 1, 0, 1, height()), kitColor(this, theme.bevelShadow));
        painter.setPen(kitColor(this, active ? theme.onAccent : theme.secondaryText));
        painter.drawText(segment, Qt::AlignCenter, labels_[std::size_t(i)]);
    }
    painter.setClipping(false);
    painter.setPen(QPen(kitColor(this, theme.bevelHighlight), 1));
    painter.setBrush(Qt::NoBrush);
    // An inset of 1.5 centres the one-point pen on the second pixel from the edge, just inside the
    // edge lines.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
}

} // namespace ferno
