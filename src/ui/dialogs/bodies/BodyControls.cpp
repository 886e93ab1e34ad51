/*
 * Builds and paints small choice controls, taking their colours from the theme at paint time, so a
 * repaint is enough to pick up another theme. The owner pushes state in through setSelected,
 * setLocked and setOn, which return early when nothing changes and otherwise schedule a repaint.
 * Those setters emit no signal, and a click does not alter the stored state by itself: the control
 * reports the click, the owner changes its data and pushes the new state back. This one-way path
 * lets an owner redraw from its data without starting a loop.
 */
#include "ui/dialogs/bodies/BodyControls.h"

#include "ui/kit/DialogSection.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

namespace {

// The colour is named by a pointer to an AppTheme member and read from kitTheme() on the spot, so
// callers ask for it while painting and keep no copy that could go stale.
QColor themed(const QWidget* w, ThemeColor AppTheme::*color, double opacity = 1)
{
    return kitColor(w, kitTheme().*color, opacity);
}

// Fills the box, then strokes a border that lies wholly inside it. The painter's pen and brush are
// left changed, so callers set their own before drawing on.
void roundedBox(QPainter& p, const QRectF& box, double radius, const QColor& fill, const QColor& border, double line)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    if (border.alpha() == 0 || line <= 0) return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(border, line));
    // A pen is centred on its path, so half of it would fall outside the box and be cut at the
    // widget's edge. Moving the path in by half the line prevents that: a 1-point line runs 0.5
    // inside.
    const double inset = line / 2;
    p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
}

} // namespace

QWidget* bodySection(const QString& label)
{
    return new DialogSection(label);
}

QLabel* bodySecondaryText(const QString& text, double pointSize, bool monospaced)
{
    auto* label = new QLabel(text);
    styleSecondaryText(label, pointSize, monospaced);
    return label;
}

void styleSecondaryText(QLabel* label, double pointSize, bool monospaced)
{
    QFont font = kitSystemFont(pointSize);
    if (monospaced) {
        font.setFamily(kitMonospacedFamily());
        font.setStyleHint(QFont::Monospace);
    }
    label->setFont(font);
    // The font is set once above, but the colour is set inside the followed callback, which reads
    // the theme anew. Starting from the label's own palette keeps its other colour roles.
    ThemeService::follow(label, [label] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, kitColor(label, kitTheme().secondaryText));
        label->setPalette(p);
    });
}

// ---- Pills -------------------------------------------------------------------------

PillButton::PillButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy a click on a pill leaves the keyboard focus where it was, for
    // instance in a number field.
    setFocusPolicy(Qt::NoFocus);
}

void PillButton::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

// A swatch takes 15 points of the width, a 10-point square and a 5-point gap, so the layout has to
// ask for the size again besides the repaint.
void PillButton::setSwatch(std::optional<PixelColor> color)
{
    swatch_ = color;
    updateGeometry();
    update();
}

void PillButton::setPadding(int horizontal, int vertical)
{
    padX_ = horizontal;
    padY_ = vertical;
    updateGeometry();
}

void PillButton::setFontSize(double size)
{
    fontSize_ = size;
    updateGeometry();
}

// Setting a box also switches paintEvent to its wrapping branch, where neither the padding nor a
// swatch plays a part.
void PillButton::setFixedBox(QSize box)
{
    box_ = box;
    setFixedSize(box);
}

// Adds the title, the swatch's 15 points, the padding on both sides and 2 points to spare. A title
// 40 wide with padding 9 gives 40 + 18 + 2 = 60, or 75 with a swatch. paintEvent has to reserve
// the same 15 points.
QSize PillButton::sizeHint() const
{
    if (box_) return *box_;
    const QFontMetrics fm(kitSystemFont(fontSize_));
    const int swatch = swatch_ ? 15 : 0;
    return {fm.horizontalAdvance(text()) + swatch + 2 * padX_ + 2, fm.height() + 2 * padY_};
}

void PillButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double fade = isEnabled() ? 1 : 0.4;
    roundedBox(p, box, radius_,
        selected_ ? themed(this, &AppTheme::accent) : themed(this, &AppTheme::primaryText, 0.06),
        selected_ ? QColor(0, 0, 0, 0) : themed(this, &AppTheme::primaryText, 0.1), 1);
    p.setFont(kitSystemFont(fontSize_));
    const QColor textColor
        = selected_ ? themed(this, &AppTheme::onAccent) : themed(this, &AppTheme::secondaryText, fade);
    if (box_) {
        p.setPen(textColor);
        p.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
        return;
    }
    const QFontMetricsF fm(p.font());
    // Centres swatch and title as one group. In a pill 75 wide with a title of 40 the group is 55
    // wide and starts at 10: the swatch covers 10 to 20 and the title starts at 25.
    double x = (width() - (fm.horizontalAdvance(text()) + (swatch_ ? 15 : 0))) / 2;
    if (swatch_) {
        const QRectF sw(x, (height() - 10) / 2.0, 10, 10);
        roundedBox(p, sw, 2, QColor(swatch_->r, swatch_->g, swatch_->b, swatch_->a),
            themed(this, &AppTheme::primaryText, 0.2), 0.5);
        x += 15;
    }
    p.setPen(textColor);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- Lock ----------------------------------------------------------------------------

LinkLockButton::LinkLockButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(24, 24);
    setToolTip(QStringLiteral("Lock aspect ratio"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void LinkLockButton::setLocked(bool locked)
{
    if (locked == locked_) return;
    locked_ = locked;
    update();
}

void LinkLockButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    roundedBox(p, QRectF(rect()), 4,
        locked_ ? themed(this, &AppTheme::accent) : themed(this, &AppTheme::primaryText, 0.08), QColor(0, 0, 0, 0), 0);
    // Moving the origin to the middle of the 24-point square makes the rotation turn the glyph
    // about its own centre. It comes after the background, which would otherwise be turned too.
    p.translate(12, 12);
    p.rotate(45);
    paintTintedIcon(
        p, "link", QRectF(-7, -7, 14, 14), locked_ ? QColor(Qt::white) : themed(this, &AppTheme::secondaryText));
}

// ---- Grids ---------------------------------------------------------------------------

CellGridView::CellGridView(Kind kind, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
{
    setFixedSize(60, 60);
    setCursor(Qt::PointingHandCursor);
}

void CellGridView::setOn(std::set<int> cells)
{
    if (cells == on_) return;
    on_ = std::move(cells);
    update();
}

// Painting and hit testing both use this rectangle, so they cannot drift apart. The step of 21 is
// a cell of 18 plus a gap of 3: cell 5 is row 1, column 2 and lies at (42, 21).
QRect CellGridView::cellRect(int cell) const
{
    return QRect((cell % 3) * 21, (cell / 3) * 21, 18, 18);
}

// A left release inside a cell is reported; one in the gap between cells matches no rectangle and
// is dropped. The grid does not change on_ itself but waits for setOn.
void CellGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    for (int cell = 0; cell < 9; ++cell)
        if (cellRect(cell).contains(event->position().toPoint())) {
            // The edge grid's centre stands for the selection: it reacts to nothing.
            if (kind_ == Kind::edges && cell == 4) return;
            emit cellClicked(cell);
            return;
        }
}

void CellGridView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int cell = 0; cell < 9; ++cell) {
        const QRectF box = QRectF(cellRect(cell));
        const int r = cell / 3, c = cell % 3;
        const bool centre = cell == 4;
        if (kind_ == Kind::edges && centre) {
            roundedBox(
                p, box, 2, themed(this, &AppTheme::primaryText, 0.04), themed(this, &AppTheme::primaryText, 0.08), 1);
            p.setPen(Qt::NoPen);
            p.setBrush(themed(this, &AppTheme::secondaryText, 0.5));
            p.drawEllipse(box.center(), 2, 2);
            continue;
        }
        const bool on = on_.contains(cell);
        roundedBox(p, box, 2, on ? themed(this, &AppTheme::accent) : themed(this, &AppTheme::primaryText, 0.07),
            on ? themed(this, &AppTheme::accent, 0.6) : themed(this, &AppTheme::primaryText, 0.12), 1);
        p.setPen(Qt::NoPen);
        const double offDot = kind_ == Kind::edges ? 0.6 : 0.7;
        if (centre) {
            p.setBrush(on ? themed(this, &AppTheme::onAccent) : themed(this, &AppTheme::secondaryText));
            p.drawEllipse(box.center(), 2, 2);
        } else {
            p.setBrush(on ? themed(this, &AppTheme::onAccent) : themed(this, &AppTheme::secondaryText, offDot));
            // The dot moves 4 points from the cell's middle towards its side. Cell 0 has it at (5,
            // 5) within the cell, cell 5 at (13, 9).
            p.drawEllipse(QPointF(box.left() + 9 + (c - 1) * 4, box.top() + 9 + (r - 1) * 4), 1.5, 1.5);
        }
    }
}

// ---- Stroke location -----------------------------------------------------------------

StrokeLocationButton::StrokeLocationButton(bool outside, QWidget* parent)
    : QAbstractButton(parent)
    , outside_(outside)
{
    setFixedSize(52, 28);
    setToolTip(outside ? QStringLiteral("Outside") : QStringLiteral("Inside"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void StrokeLocationButton::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

void StrokeLocationButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor drawing = selected_ ? themed(this, &AppTheme::accent) : themed(this, &AppTheme::secondaryText, 0.45);
    roundedBox(p, QRectF(rect()), 3,
        selected_ ? themed(this, &AppTheme::accent, 0.12) : themed(this, &AppTheme::primaryText, 0.04),
        selected_ ? themed(this, &AppTheme::accent, 0.5) : themed(this, &AppTheme::primaryText, 0.1), 1);
    const QRectF selection(7, 7, width() - 14, height() - 14);
    QColor fill = drawing;
    fill.setAlphaF(drawing.alphaF() * (selected_ ? 0.08 : 0.05));
    p.fillRect(selection, fill);
    QColor outline = drawing;
    outline.setAlphaF(drawing.alphaF() * 0.3);
    p.setPen(QPen(outline, 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(selection);
    // Both pictures share the selection rectangle of 38 x 14 at (7, 7). Growing it by 3 puts the
    // stroke around it, 44 x 20 at (4, 4); shrinking it by 3 puts the stroke within, 32 x 8 at
    // (10, 10).
    const double grow = outside_ ? 3 : -3;
    p.setPen(QPen(drawing, 2));
    p.drawRect(selection.adjusted(-grow, -grow, grow, grow));
}

} // namespace ferno
