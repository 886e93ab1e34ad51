/*
 * Asks for the name, size, colour mode and background of a new artwork, with preset rows on the
 * left and a live preview on the right. One model holds the state: the controls call it, its
 * change signal runs refresh, and refresh writes the state back into the widgets and repaints the
 * preview. The columns and footer must therefore be built before the first refresh, which reads
 * their widgets without checking them. The sheet ends by handing the artwork to onCreate or by
 * calling onCancel, and the answered_ flag lets this happen once per opening. The small widgets at
 * the top serve this sheet and keep little more than what they need to paint.
 */
#include "ui/dialogs/NewCanvasSheet.h"

#include "base/NotificationCenter.h"
#include "documents/newcanvas/NewCanvasPreview.h"
#include "formats/PictureFiles.h"
#include "kit/Checkerboard.h"
#include "kit/DragTracker.h"
#include "libraries/PaletteChoice.h"
#include "libraries/PaletteManager.h"
#include "settings/AppSettings.h"
#include "shell/FilePorts.h"
#include "shell/PendingOpens.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/kit/ThemeService.h"
#include "ui/panels/browsers/PaletteBrowserView.h"
#include "ui/panels/color/InlineColorSwatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// The length is passed explicitly because a string_view need not end in a null character.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A label in the secondary text colour, following the theme.
QLabel* secondaryLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // The colour is looked up inside the callback, so each run reads the theme of that moment
    // instead of one captured when the label was made.
    ThemeService::follow(label, [label] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, kitColor(label, kitTheme().secondaryText));
        label->setPalette(p);
    });
    return label;
}

// A title in upper case, 11 points bold, in the secondary text colour.
QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    return secondaryLabel(text.toUpper(), kitSystemFont(11, QFont::Bold), parent);
}

// The colour is chosen by pointer to member, for example &AppTheme::separator, so the callback can
// read the same field from whichever theme is current when it runs. A colour passed by value would
// stay that of the theme at construction.
void fillBackground(QWidget* widget, ThemeColor AppTheme::*color)
{
    // A plain QWidget doesn't paint its Window colour by itself; without this flag the palette set
    // below would have no visible effect.
    widget->setAutoFillBackground(true);
    ThemeService::follow(widget, [widget, color] {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, kitColor(widget, kitTheme().*color));
        widget->setPalette(p);
    });
}

QWidget* separatorLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    fillBackground(line, &AppTheme::separator);
    return line;
}

// A row of the presets column: an optional icon, a title with an optional
// subtitle, and an optional size at the trailing edge, on a rounded fill
// while selected.
class SheetRow : public QAbstractButton {
public:
    SheetRow(QString icon, QString title, QString subtitle, QString size, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(std::move(icon))
        , subtitle_(std::move(subtitle))
        , size_(std::move(size))
    {
        setText(title);
        // The row takes no keyboard focus, so clicking it leaves the focus where it was. A size
        // field being edited gets no FocusOut from such a click, and the commit in eventFilter
        // doesn't run because of it.
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // refresh calls this for the category and preset rows on each model change, so an unchanged
    // value returns early and causes no repaint. The tooltip is worked out again because selection
    // makes the title demi-bold, and a title that fitted before may now be cut.
    void setSelected(bool selected)
    {
        if (selected == selected_) return;
        selected_ = selected;
        refreshToolTip();
        update();
    }
    bool isSelected() const { return selected_; }
    // The clipboard row: always on a faint accent fill.
    void setTinted(bool tinted) { tinted_ = tinted; }
    // This setter and its neighbours for the tint and the title size neither repaint nor refresh
    // the tooltip. They are meant for a row still being built, as buildPresetsColumn uses them; a
    // later call would need an update of its own.
    void setRadius(double radius) { radius_ = radius; }
    void setTitleFontSize(double size) { titleSize_ = size; }
    void setSubtitle(QString subtitle)
    {
        if (subtitle == subtitle_) return;
        subtitle_ = std::move(subtitle);
        refreshToolTip();
        // The height hint depends on whether there is a subtitle, 30 without and 38 with one, so
        // the layout has to ask again when the text changes.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override { return {200, subtitle_.isEmpty() ? 30 : 38}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        // The tint wins over the selection, so a row with both keeps the faint accent fill.
        if (tinted_) {
            p.setPen(Qt::NoPen);
            p.setBrush(kitColor(this, theme.accent, 0.1));
            p.drawRoundedRect(box, radius_, radius_);
        } else if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(kitColor(this, theme.rowSelectedFill));
            p.drawRoundedRect(box, radius_, radius_);
        }
        const double x = textLeft();
        if (!icon_.isEmpty()) {
            const QColor tint = kitColor(this, (selected_ || tinted_) ? theme.accent : theme.secondaryText);
            paintTintedIcon(p, icon_.toStdString(), QRectF(10, (height() - 16) / 2.0, 16, 16), tint);
        }
        const QFont titleFont = this->titleFont();
        // A row without an icon, as the presets are, has its title in the primary colour at all
        // times. A category row has an icon, so its title stays in the secondary colour until it
        // is selected.
        const bool plainTitle = icon_.isEmpty();
        const QColor titleColor
            = kitColor(this, (selected_ || plainTitle || tinted_) ? theme.primaryText : theme.secondaryText);
        p.setFont(titleFont);
        p.setPen(titleColor);
        const double room = textRoom();
        const QString title = QFontMetricsF(titleFont).elidedText(text(), Qt::ElideRight, room);
        if (subtitle_.isEmpty()) {
            p.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        } else {
            const QFontMetricsF fm(titleFont);
            const QFont small = kitSystemFont(9);
            // Title, a gap of 1 and subtitle are centred as one block. With a title 14 high and a
            // subtitle 11 high in a row of 38, the total is 26, the title starts at 6 and the
            // subtitle at 6 + 14 + 1 = 21.
            const double total = fm.height() + 1 + QFontMetricsF(small).height();
            const double top = (height() - total) / 2;
            p.drawText(QRectF(x, top, room, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
            p.setFont(small);
            p.setPen(kitColor(this, theme.secondaryText));
            p.drawText(QRectF(x, top + fm.height() + 1, room, QFontMetricsF(small).height()),
                Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(small).elidedText(subtitle_, Qt::ElideRight, room));
        }
        if (!size_.isEmpty()) {
            p.setFont(sizeFont());
            p.setPen(kitColor(this, theme.secondaryText));
            p.drawText(QRectF(0, 0, width() - 10, height()), Qt::AlignVCenter | Qt::AlignRight, size_);
        }
    }

    // A title or subtitle too long for the row shows whole as the tooltip.
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        refreshToolTip();
    }

private:
    void refreshToolTip()
    {
        // This measures with the same fonts and the same room as paintEvent, so the tooltip
        // appears when the painted text is elided. Change a font or a margin in one place and the
        // other must follow. An empty subtitle measures 0 and counts as fitting.
        const double room = textRoom();
        const bool whole = QFontMetricsF(titleFont()).horizontalAdvance(text()) <= room
            && QFontMetricsF(kitSystemFont(9)).horizontalAdvance(subtitle_) <= room;
        const QString full = subtitle_.isEmpty() ? text() : text() + QStringLiteral("\n") + subtitle_;
        setToolTip(whole ? QString() : full);
    }
    QFont titleFont() const { return kitSystemFont(titleSize_, selected_ || tinted_ ? QFont::DemiBold : QFont::Normal); }
    static QFont sizeFont()
    {
        QFont mono(kitMonospacedFamily());
        mono.setStyleHint(QFont::Monospace);
        mono.setPointSizeF(10);
        return mono;
    }
    // With an icon the text starts at 34: the icon's left edge at 10, its width of 16 and a gap of
    // 8.
    double textLeft() const { return icon_.isEmpty() ? 10 : 34; }
    // The title's and subtitle's width: up to the size text, a gap before it.
    double textRoom() const
    {
        // A preset row 224 wide whose size text measures 40 leaves 224 - 10 - 10 - 48 = 156 for
        // the title, the 48 being the size text and a gap of 8. The maximum with 0 keeps a very
        // narrow row from passing a negative width on to the elision.
        const double size = size_.isEmpty() ? 0 : QFontMetricsF(sizeFont()).horizontalAdvance(size_) + 8;
        return std::max(0.0, width() - textLeft() - 10 - size);
    }

    QString icon_;
    QString subtitle_;
    QString size_;
    bool selected_ = false;
    bool tinted_ = false;
    double radius_ = 4;
    double titleSize_ = 11;
};

// A field's caption: dragging it sideways scrubs the size.
class DimensionCaption : public QWidget {
public:
    DimensionCaption(const QString& text, NewCanvasModel& model, Dimension d, QWidget* parent)
        : QWidget(parent)
        , text_(text)
        , model_(model)
        , dimension_(d)
    {
        setCursor(Qt::SizeHorCursor);
        setFont(kitFont(kitTheme().captionFont));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // The width is at least 40, so that a short caption still offers enough to grab for a
        // drag.
        return {std::max(fm.horizontalAdvance(text_), 40), fm.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(kitColor(this, kitTheme().secondaryText));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        // The press point is recorded and the model told which dimension is being scrubbed before
        // a move can arrive; scrub counts on both. Other buttons return above and start neither.
        drag_.press(event->position().x(), event->position().y());
        model_.beginScrub(dimension_);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Mouse tracking is off by default in a QWidget, so moves come only while a button is
        // held. The tracker may return nothing for a move, and the model is then left alone;
        // otherwise it receives the offsets in both directions.
        if (const auto t = drag_.move(event->position().x(), event->position().y()))
            model_.scrub(dimension_, t->x, t->y);
    }
    void mouseReleaseEvent(QMouseEvent* event) override { drag_.release(event->position().x(), event->position().y()); }

private:
    QString text_;
    NewCanvasModel& model_;
    Dimension dimension_;
    DragTracker drag_ {1};
};

// The aspect lock: a link glyph turned 45 degrees on a small rounded square,
// accent while on.
class LockButton : public QAbstractButton {
public:
    explicit LockButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setFixedSize(20, 20);
        setToolTip(QStringLiteral("Lock aspect ratio"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kitColor(this, isChecked() ? theme.accent : theme.controlFill));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        // The origin moves to the middle of the 20 x 20 button before the rotation, so the glyph
        // turns about its own centre. Its rectangle then runs from -6 to 6 in both directions.
        p.translate(10, 10);
        p.rotate(45);
        paintTintedIcon(
            p, "link", QRectF(-6, -6, 12, 12), kitColor(this, isChecked() ? theme.onAccent : theme.secondaryText));
    }
};

// A small icon drawn in the secondary text colour.
class IconView : public QWidget {
public:
    IconView(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(14, 14);
    }
    void setIcon(std::string name)
    {
        name_ = std::move(name);
        update();
    }
    const std::string& icon() const { return name_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintTintedIcon(p, name_, QRectF(rect()), kitColor(this, kitTheme().secondaryText));
    }

private:
    std::string name_;
};

// The outlined 24 x 18 swatch of the white and black backgrounds.
class FixedSwatch : public QWidget {
public:
    explicit FixedSwatch(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(24, 18);
    }
    void setColor(QColor color)
    {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(color_);
        p.setPen(QPen(kitColor(this, kitTheme().border), 1));
        // The inset of half a point puts the 1-point outline on whole pixels and inside the
        // widget: the rectangle runs from 0.5 to 23.5 across and from 0.5 to 17.5 down.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

private:
    QColor color_ = Qt::white;
};

// The cast isn't checked at run time. It holds only for buttons made as SheetRow, as the entries
// of categoryButtons_ and presetButtons_ are in buildPresetsColumn; don't add another kind of
// button to those lists.
SheetRow* rowOf(QAbstractButton* button)
{
    return static_cast<SheetRow*>(button);
}

// The alpha is passed on as it is, so a translucent custom background is blended with the panel
// fill that the preview paints beneath the canvas.
QColor opaque(const PixelColor& c)
{
    return QColor(c.r, c.g, c.b, c.a);
}

} // namespace

// ---- Preview -------------------------------------------------------------------

NewCanvasPreviewView::NewCanvasPreviewView(const NewCanvasModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The checkerboard follows its preferences.
    auto& settings = AppSettings::shared();
    // The settings object is shared by the application and the callback captures this view, so the
    // connection is kept in a member and goes when the view does.
    settingsWatch_
        = ScopedConnection(settings.changed, settings.changed.connect([this](AppSettings::Property) { update(); }));
}

// The space above the two read-out lines (and the 8 points between).
QRectF NewCanvasPreviewView::drawingArea() const
{
    // The 44 is the gap of 8, the size line of 18, a gap of 2 and the magnification line of 16. In
    // a view 600 high the area ends at 556 and the lines take 564 to 582 and 584 to 600. A view
    // lower than 44 gets an empty area, not a negative one.
    return QRectF(0, 0, width(), std::max(0, height() - 44));
}

double NewCanvasPreviewView::scale() const
{
    const QRectF area = drawingArea();
    const auto& s = model_.state();
    // Two ruler thicknesses are taken off in each direction although one ruler is drawn there,
    // because the left ruler may grow to twice its thickness. If the thickness were 20, an area
    // 400 wide would leave 360 for the canvas, and the widest ruler of 40 still fits beside it.
    return previewFitScale(
        area.width() - 2 * previewRulerThickness, area.height() - 2 * previewRulerThickness, s.width, s.height);
}

QString NewCanvasPreviewView::magnificationText() const
{
    return qs(previewMagnificationText(scale()));
}

void NewCanvasPreviewView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    const auto& s = model_.state();
    // The same scale() feeds the painted size and the magnification text, so the figure under the
    // preview agrees with what is drawn.
    const double k = scale();
    const double dw = k * s.width, dh = k * s.height;
    const double ruler = previewRulerThickness;
    const auto topLabels = previewRulerLabels(s.width), leftLabels = previewRulerLabels(s.height);
    const QFont labelFont = kitSystemFont(8);
    const QFontMetricsF fm(labelFont);
    // The left ruler widens for labels of four digits and more (the fit
    // leaves a ruler's width spare).
    double widestLeft = 0;
    for (const auto label : leftLabels) widestLeft = std::max(widestLeft, fm.horizontalAdvance(QString::number(label)));
    // The added 10 is the longest tick, and the 4 is a gap of 2 on each side of the label. A
    // widest label of 22.3 gives 23 + 14 = 37, which is then held between one and two ruler
    // thicknesses.
    const double leftRuler = std::clamp(std::ceil(widestLeft) + 10 + 4, ruler, 2 * ruler);
    const QRectF area = drawingArea();
    // Rulers and canvas are centred together as one block, so the canvas itself sits slightly
    // right of and below the middle of the area.
    const QRectF block(
        area.center().x() - (leftRuler + dw) / 2, area.center().y() - (ruler + dh) / 2, leftRuler + dw, ruler + dh);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bordered block: rounded but for its bottom-right corner.
    QPainterPath shape;
    {
        const double r = 4;
        shape.moveTo(block.left() + r, block.top());
        shape.lineTo(block.right() - r, block.top());
        shape.quadTo(block.topRight(), QPointF(block.right(), block.top() + r));
        // This corner stays square because the canvas reaches right into it; the path is also the
        // clip, and a curve here would cut off a corner of the artwork. The other three corners
        // belong to the rulers or touch them.
        shape.lineTo(block.bottomRight());
        shape.lineTo(block.left() + r, block.bottom());
        shape.quadTo(block.bottomLeft(), QPointF(block.left(), block.bottom() - r));
        shape.lineTo(block.left(), block.top() + r);
        shape.quadTo(block.topLeft(), QPointF(block.left() + r, block.top()));
        shape.closeSubpath();
    }
    p.save();
    // The clip holds for the rulers, the canvas and its border, and ends with the restore below.
    p.setClipPath(shape);
    p.fillRect(block, kitColor(this, theme.panelBackground));
    p.fillRect(QRectF(block.topLeft(), QSizeF(leftRuler, ruler)), kitColor(this, theme.rulerBackground));

    const QRectF top(block.left() + leftRuler, block.top(), dw, ruler);
    const QRectF left(block.left(), block.top() + ruler, leftRuler, dh);
    const QRectF canvas(block.left() + leftRuler, block.top() + ruler, dw, dh);
    const QColor tick = kitColor(this, theme.secondaryText, 0.6);
    const QColor labelColor = kitColor(this, theme.secondaryText);
    p.setFont(labelFont);
    // Rulers: ticks at the quarters with their pixel labels.
    p.fillRect(top, kitColor(this, theme.rulerBackground));
    p.fillRect(left, kitColor(this, theme.rulerBackground));
    // Five ticks stand at 0, 1/4, 1/2, 3/4 and 1 of each side, the two end ones longer; on a
    // canvas drawn 400 wide they are 100 apart. Both label lists are indexed by the same i, so
    // they need at least five entries each.
    for (int i = 0; i < 5; ++i) {
        const double t = i / 4.0;
        const double length = (i == 0 || i == 4) ? 10 : 6;
        p.setPen(QPen(tick, 0.5));
        const double x = top.left() + t * top.width();
        p.drawLine(QPointF(x, top.bottom() - length), QPointF(x, top.bottom()));
        const double y = left.top() + t * left.height();
        p.drawLine(QPointF(left.right() - length, y), QPointF(left.right(), y));
        p.setPen(labelColor);
        const QString tl = QString::number(topLabels[std::size_t(i)]);
        const double tw = fm.horizontalAdvance(tl);
        // The first label starts 2 after its tick and the last one ends 2 before its own, which
        // keeps both over the canvas and inside the clip; those between are centred on their
        // ticks. A last label 20 wide with its tick at 400 starts at 378.
        const double tx = i == 0 ? x + 2 : i == 4 ? x - 2 - tw : x - tw / 2;
        p.drawText(QPointF(tx, top.top() + 2 + fm.ascent()), tl);
        const QString ll = QString::number(leftLabels[std::size_t(i)]);
        const double lx = left.right() - length - 2 - fm.horizontalAdvance(ll);
        // drawText takes the baseline, not the top. The first label hangs below its tick and the
        // last one stands above it, so neither leaves the ruler. The others are centred: with an
        // ascent of 8, a descent of 2 and a tick at 100, the baseline is 103 and the text spans 95
        // to 105.
        const double ly = i == 0 ? y + 2 + fm.ascent()
            : i == 4             ? y - 2 - fm.descent()
                                 : y + (fm.ascent() - fm.descent()) / 2;
        p.drawText(QPointF(lx, ly), ll);
    }

    // The canvas: the tile pattern, or the background.
    const CheckerboardColors board = checkerboardColors(AppSettings::shared(), theme);
    auto checkerboard
        = [&] { paintCheckerboard(p, canvas, 6, kitColor(this, board.light), kitColor(this, board.dark)); };
    // A preset that fills tiles takes precedence here: its pattern is drawn over the checkerboard
    // and the chosen background content isn't consulted.
    if (model_.selectedPresetFillsTiles()) {
        checkerboard();
        const auto [columns, rows] = previewTileCounts(s.width, s.height);
        const double cw = canvas.width() / columns, ch = canvas.height() / rows;
        QPainterPath tiles;
        // The starting column (r + 1) % 2 makes the filled cells alternate. With four columns, row
        // 0 fills columns 1 and 3 and row 1 fills 0 and 2, so the top-left cell stays
        // checkerboard. The cells are gathered in one path and filled at once.
        for (int r = 0; r < rows; ++r)
            for (int c = (r + 1) % 2; c < columns; c += 2)
                tiles.addRect(canvas.left() + c * cw, canvas.top() + r * ch, cw, ch);
        p.fillPath(tiles, QColor(127, 127, 127));
    } else {
        switch (s.backgroundContent) {
        case BackgroundContent::transparent:
            checkerboard();
            break;
        case BackgroundContent::white:
            p.fillRect(canvas, Qt::white);
            break;
        case BackgroundContent::black:
            p.fillRect(canvas, Qt::black);
            break;
        case BackgroundContent::custom:
            p.fillRect(canvas, opaque(s.customBackgroundColor));
            break;
        }
    }
    p.setPen(QPen(kitColor(this, theme.separator), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(canvas);
    // The clip must go before the outline is drawn, because half of the pen's width lies outside
    // the shape and would be cut away. Restoring also brings back the painter's initial empty
    // brush, so drawPath strokes the outline without filling over the canvas.
    p.restore();
    p.setPen(QPen(kitColor(this, theme.separator), 1));
    p.drawPath(shape);

    // The read-outs under the drawing area.
    QFont mono(kitMonospacedFamily());
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(11);
    p.setFont(mono);
    p.setPen(kitColor(this, theme.secondaryText));
    const double y0 = area.bottom() + 8;
    p.drawText(QRectF(0, y0, width(), 18), Qt::AlignHCenter | Qt::AlignVCenter, qs(previewSizeText(s.width, s.height)));
    mono.setPointSizeF(9);
    p.setFont(mono);
    p.setPen(kitReadableColor(kitColor(this, theme.secondaryText, 0.7), kitColor(this, theme.contentBackground)));
    p.drawText(QRectF(0, y0 + 20, width(), 16), Qt::AlignHCenter | Qt::AlignVCenter, magnificationText());
}

// The scheduler must be given, since the builders dereference it unchecked. The palettes, the file
// panel and the notification centre may be null; the code that uses them tests for that and does
// without.
NewCanvasSheet::NewCanvasSheet(Services services, Options options, QWidget* parent)
    : QDialog(parent)
    , services_(std::move(services))
    , options_(options)
{
    setWindowTitle(QStringLiteral("New Artwork"));
    setWindowModality(Qt::WindowModal);
    // The width of 960 holds the fixed 240 of the presets column, the settings column at its
    // widest, 320, and the preview's minimum of 400.
    setMinimumSize(960, 640);
    fillBackground(this, &AppTheme::windowBackground);
    // When the model calls this with a palette, the selection in the shared palette manager moves
    // to the one with the same id. Without a manager the call does nothing.
    model_.syncPaletteSelection = [this](const Palette& palette) {
        if (services_.palettes) selectPaletteWithId(*services_.palettes, palette.id);
    };

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(buildPresetsColumn());
    columns->addWidget(buildSettingsColumn());
    columns->addWidget(buildPreviewColumn(), 1);
    root->addLayout(columns, 1);
    root->addWidget(buildFooter());

    // The initial size and the clipboard size go in before the change signal is connected, so
    // setting up doesn't run refresh for each of them. The single call at the end then shows the
    // result.
    model_.applyInitialDimensions(options_.initialWidth, options_.initialHeight);
    setClipboardImageSize(services_.clipboardImageSize);
    // The model goes with the sheet, so the connection needs no undoing.
    model_.changed.connect([this] { refresh(); });
    refresh();
}

NewCanvasSheet::~NewCanvasSheet() = default;

QString NewCanvasSheet::clipboardSizeText() const
{
    const auto& size = services_.clipboardImageSize;
    if (!size) return {};
    // The fraction is cut, not rounded: 1920.7 by 1080 reads 1920×1080. The clamp keeps a huge
    // value within what qlonglong can hold, as converting a double beyond that range is undefined
    // in C++, and infinities and NaN read as 0.
    auto truncated = [](double v) {
        return std::isfinite(v) ? QString::number(qlonglong(std::clamp(std::trunc(v), -1e15, 1e15))) : QString("0");
    };
    return truncated(size->first) + QStringLiteral("×") + truncated(size->second);
}

void NewCanvasSheet::setClipboardImageSize(std::optional<std::pair<double, double>> size)
{
    // The stored size changes first because clipboardSizeText reads it from there. The subtitle
    // comes next and the model last, so a refresh set off by the model shows the row with its new
    // text already in place. An empty size clears the subtitle, and refresh hides the row.
    services_.clipboardImageSize = size;
    static_cast<SheetRow*>(clipboard_)->setSubtitle(clipboardSizeText());
    model_.setClipboardImageSize(size);
}

QWidget* NewCanvasSheet::buildPresetsColumn()
{
    auto* column = new QWidget(this);
    column->setFixedWidth(240);
    fillBackground(column, &AppTheme::panelBackground);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* categories = new QWidget(column);
    auto* list = new QVBoxLayout(categories);
    list->setContentsMargins(8, 10, 8, 10);
    list->setSpacing(2);
    auto* clip = new SheetRow(
        QStringLiteral("doc.on.clipboard"), QStringLiteral("Clipboard"), clipboardSizeText(), {}, categories);
    clip->setTinted(true);
    clip->setRadius(5);
    clip->setTitleFontSize(12);
    connect(clip, &QAbstractButton::clicked, this, [this] { model_.useClipboardSize(); });
    clipboard_ = clip;
    list->addWidget(clip);
    clipboardDivider_ = separatorLine(categories);
    list->addSpacing(4);
    list->addWidget(clipboardDivider_);
    list->addSpacing(4);
    for (PresetCategory category : allPresetCategories) {
        auto* row = new SheetRow(qs(iconName(category)), qs(rawValue(category)), {}, {}, categories);
        row->setRadius(5);
        row->setTitleFontSize(12);
        connect(row, &QAbstractButton::clicked, this, [this, category] { model_.selectCategory(category); });
        // The category is kept beside its row so that refresh can mark the selected one by
        // comparing values.
        categoryButtons_.emplace_back(category, row);
        list->addWidget(row);
    }
    layout->addWidget(categories);
    layout->addWidget(separatorLine(column));

    auto* scroll = new QScrollArea(column);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* presets = new QWidget(scroll);
    fillBackground(presets, &AppTheme::contentBackground);
    presetLayout_ = new QVBoxLayout(presets);
    presetLayout_->setContentsMargins(8, 8, 8, 8);
    presetLayout_->setSpacing(2);
    // Rows for the presets of all categories are made once, here, and refresh shows only those of
    // the selected category. Switching category therefore creates and deletes no widgets.
    for (const CanvasPreset& preset : CanvasPreset::all()) {
        auto* row = new SheetRow({}, qs(preset.name), preset.subtitle ? qs(*preset.subtitle) : QString(),
            QString::number(preset.width) + QStringLiteral("×") + QString::number(preset.height), presets);
        // The preset's address is kept by this handler and by presetButtons_, so the list behind
        // CanvasPreset::all() must live, and stay where it is, for as long as the sheet does.
        connect(row, &QAbstractButton::clicked, this, [this, p = &preset] { model_.selectPreset(*p); });
        presetButtons_.emplace_back(&preset, row);
        presetLayout_->addWidget(row);
    }
    // The stretch takes up the spare height, so a category with few presets keeps its rows
    // together at the top.
    presetLayout_->addStretch(1);
    scroll->setWidget(presets);
    layout->addWidget(scroll, 1);
    return column;
}

QWidget* NewCanvasSheet::buildDimensionField(Dimension d, const QString& label)
{
    auto* field = new QWidget(this);
    auto* layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new DimensionCaption(label, model_, d, field);
    auto* edit = new QLineEdit(field);
    edit->setFixedWidth(90);
    QFont mono(kitMonospacedFamily());
    mono.setStyleHint(QFont::Monospace);
    edit->setFont(mono);
    edit->setText(qs(model_.editText(d)));
    // The filter gives the field its commit on loss of focus and its own handling of Return and
    // Escape; see eventFilter.
    edit->installEventFilter(this);
    // textEdited is sent for the user's typing but not for setText, so when refresh writes a
    // corrected value into the field it isn't sent back to the model as typed text.
    connect(
        edit, &QLineEdit::textEdited, this, [this, d](const QString& text) { model_.typeText(d, text.toStdString()); });
    layout->addWidget(caption);
    layout->addWidget(edit);
    (d == Dimension::width ? widthEdit_ : heightEdit_) = edit;
    (d == Dimension::width ? widthCaption_ : heightCaption_) = caption;
    return field;
}

QWidget* NewCanvasSheet::buildSettingsColumn()
{
    auto* column = new QWidget(this);
    column->setMinimumWidth(280);
    column->setMaximumWidth(320);
    fillBackground(column, &AppTheme::contentBackground);
    auto* outer = new QVBoxLayout(column);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(separatorLine(column));
    auto* scroll = new QScrollArea(column);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    fillBackground(content, &AppTheme::contentBackground);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto section = [&](int top, int bottom) {
        auto* box = new QWidget(content);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(24, top, 24, bottom);
        layout->setSpacing(10);
        stack->addWidget(box);
        return std::pair(box, layout);
    };

    // Name.
    {
        auto [box, layout] = section(24, 16);
        layout->addWidget(sectionTitle(QStringLiteral("Name"), box));
        name_ = new QLineEdit(box);
        name_->setPlaceholderText(QStringLiteral("Untitled"));
        name_->setFont(kitFont(kitTheme().stickerFont));
        connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setArtworkName(text.toStdString()); });
        connect(name_, &QLineEdit::returnPressed, this, [this] { createArtwork(); });
        layout->addWidget(name_);
    }
    stack->addWidget(separatorLine(content));
    // Dimensions.
    {
        auto [box, layout] = section(16, 16);
        layout->addWidget(sectionTitle(QStringLiteral("Dimensions"), box));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(buildDimensionField(Dimension::width, QStringLiteral("Width")), 0, Qt::AlignBottom);
        lock_ = new LockButton(box);
        // Qt flips the button's check before clicked is sent; refresh then sets it from
        // constrainProportions, so the model has the last word. clicked, unlike toggled, isn't
        // sent by setChecked, and so that refresh can't toggle the lock again.
        connect(lock_, &QAbstractButton::clicked, this, [this] { model_.toggleAspectLock(); });
        row->addWidget(lock_, 0, Qt::AlignBottom);
        row->addWidget(buildDimensionField(Dimension::height, QStringLiteral("Height")), 0, Qt::AlignBottom);
        row->addStretch(1);
        layout->addLayout(row);
        sizeNote_ = secondaryLabel({}, kitSystemFont(10), box);
        sizeNote_->setObjectName(QStringLiteral("sizeNote"));
        sizeNote_->setVisible(false);
        layout->addWidget(sizeNote_);
        auto* readout = new QHBoxLayout;
        readout->setSpacing(16);
        readout->setContentsMargins(0, 2, 0, 0);
        pixelReadout_ = secondaryLabel({}, kitSystemFont(10), box);
        ratioReadout_ = secondaryLabel({}, kitSystemFont(10), box);
        readout->addWidget(pixelReadout_);
        readout->addWidget(ratioReadout_);
        readout->addStretch(1);
        layout->addLayout(readout);
    }
    stack->addWidget(separatorLine(content));
    // Colour mode.
    {
        auto [box, layout] = section(16, 16);
        layout->addWidget(sectionTitle(QStringLiteral("Color Mode"), box));
        std::vector<QString> labels;
        for (ColorMode mode : allColorModes) labels.push_back(qs(rawValue(mode)));
        modeToggle_ = new SegmentedToggle(labels, 0, box);
        // The labels were made by walking allColorModes, so a segment's index is also the index of
        // its mode. The two must keep the same order; the background dropdown below relies on the
        // same match with its own list.
        connect(modeToggle_, &SegmentedToggle::selectedChanged, this,
            [this](int index) { model_.setColorMode(allColorModes[std::size_t(index)]); });
        layout->addWidget(modeToggle_);
        auto* info = new QHBoxLayout;
        info->setSpacing(6);
        modeIcon_ = new IconView(box);
        modeText_ = secondaryLabel({}, kitSystemFont(10), box);
        // Wrapped rather than cut when the column is narrow.
        modeText_->setWordWrap(true);
        info->addWidget(modeIcon_, 0, Qt::AlignTop);
        info->addWidget(modeText_, 1);
        layout->addLayout(info);
        // The layout is kept because the palette browser is added to the end of this section
        // later, when indexed colour is chosen.
        colorModeLayout_ = layout;
    }
    stack->addWidget(separatorLine(content));
    // Background.
    {
        auto [box, layout] = section(16, 16);
        layout->addWidget(sectionTitle(QStringLiteral("Background"), box));
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        std::vector<QString> options;
        for (BackgroundContent content : allBackgroundContents) options.push_back(qs(rawValue(content)));
        background_ = new StyledDropdown(options, 0, *services_.scheduler, QStringLiteral("Transparent"), box);
        connect(background_, &StyledDropdown::selectionChosen, this,
            [this](int index) { model_.setBackgroundContent(allBackgroundContents[std::size_t(index)]); });
        row->addWidget(background_);
        backgroundSwatch_ = new FixedSwatch(box);
        row->addWidget(backgroundSwatch_);
        // The custom colour is any RGBA colour, whatever the sheet's mode.
        PickerColorBinding binding {[this] { return model_.state().customBackgroundColor; },
            [this](PixelColor c) {
                // The model takes the colour before the signal goes out, so a listener that reads
                // the binding in response gets the new value and not the one before it.
                model_.setCustomBackgroundColor(c);
                customColorChanged_();
            },
            &customColorChanged_};
        InlineColorSwatch::Options swatchOptions;
        swatchOptions.paletteManager = services_.palettes;
        swatchOptions.size = QSize(24, 18);
        customSwatch_ = new InlineColorSwatch(*services_.scheduler, std::move(binding), swatchOptions, box);
        // Both swatches share this row, and refresh shows at most one: the plain one for white and
        // black, this one for a custom colour, none for transparent.
        row->addWidget(customSwatch_);
        row->addStretch(1);
        layout->addLayout(row);
    }
    stack->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    outer->addWidget(separatorLine(column));
    return column;
}

QWidget* NewCanvasSheet::buildPreviewColumn()
{
    auto* column = new QWidget(this);
    column->setMinimumWidth(400);
    fillBackground(column, &AppTheme::contentBackground);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(sectionTitle(QStringLiteral("Preview"), column));
    // The preview reads the sheet's model by reference and has no state of its own to keep in
    // step; refresh only has to ask it to repaint.
    preview_ = new NewCanvasPreviewView(model_, column);
    layout->addWidget(preview_, 1);
    return column;
}

QWidget* NewCanvasSheet::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* outer = new QVBoxLayout(footer);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(separatorLine(footer));
    auto* bar = new QWidget(footer);
    fillBackground(bar, &AppTheme::panelBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 14, 20, 14);
    Scheduler& scheduler = *services_.scheduler;
    // With hideCancel set there is neither a button nor a shortcut, so cancel_ may be used only
    // where the option is off. cancelSheet tests the option again for its other callers.
    if (!options_.hideCancel) {
        cancel_ = new DialogButton(QStringLiteral("Cancel"), DialogButtonStyle::secondary, scheduler, bar);
        connect(cancel_, &DialogButton::activated, this, [this] { cancelSheet(); });
        row->addWidget(cancel_);
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this);
        connect(shortcut, &QShortcut::activated, this, [this] { cancelSheet(); });
    }
    row->addStretch(1);
    open_ = new DialogButton(QStringLiteral("Open"), DialogButtonStyle::secondary, scheduler, bar);
    connect(open_, &DialogButton::activated, this, [this] { openFile(); });
    row->addWidget(open_);
    create_ = new DialogButton(QStringLiteral("Create"), DialogButtonStyle::primary, scheduler, bar);
    connect(create_, &DialogButton::activated, this, [this] { createArtwork(); });
    row->addWidget(create_);
    // Return is the key of the main block and Enter that of the keypad; Qt treats them as
    // different keys, so each needs a shortcut. On macOS, Qt::CTRL stands for the Command key.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        connect(shortcut, &QShortcut::activated, this, [this] { createArtwork(); });
    }
    outer->addWidget(bar);
    return footer;
}

void NewCanvasSheet::refresh()
{
    const NewCanvasState& s = model_.state();
    clipboard_->setVisible(s.clipboardImageSize.has_value());
    clipboardDivider_->setVisible(s.clipboardImageSize.has_value());
    for (auto& [category, button] : categoryButtons_) rowOf(button)->setSelected(category == s.selectedCategory);
    for (auto& [preset, button] : presetButtons_) {
        // A preset can stay selected while another category is on show: its row is hidden but
        // still marked, and appears marked when the user goes back.
        button->setVisible(preset->category == s.selectedCategory);
        rowOf(button)->setSelected(s.selectedPreset == preset->id);
    }
    for (Dimension d : {Dimension::width, Dimension::height}) {
        QLineEdit* edit = sizeField(d);
        const QString text = qs(model_.editText(d));
        // The text is written only where it differs. setText moves the cursor to the end, so
        // writing the same text back after each keystroke would throw the user out of the middle
        // of a number. The name field below is guarded for the same reason.
        if (edit->text() != text) edit->setText(text);
    }
    if (name_->text().toStdString() != s.artworkName) name_->setText(qs(s.artworkName));
    static_cast<QAbstractButton*>(lock_)->setChecked(s.constrainProportions);
    // Both fields' notes share one line, each with its field's name in front and two spaces
    // between. With no note the label is hidden and takes up no room.
    QStringList notes;
    for (Dimension d : {Dimension::width, Dimension::height})
        if (!model_.note(d).empty())
            notes << (d == Dimension::width ? QStringLiteral("Width: ") : QStringLiteral("Height: "))
                    + qs(model_.note(d));
    sizeNote_->setText(notes.join(QStringLiteral("  ")));
    sizeNote_->setVisible(!notes.isEmpty());
    pixelReadout_->setText(qs(pixelCountText(s.width, s.height)));
    ratioReadout_->setText(qs(aspectRatioText(s.width, s.height)));
    const int modeIndex
        = int(std::find(allColorModes.begin(), allColorModes.end(), s.colorMode) - allColorModes.begin());
    // A change that began in the toggle comes back here with the index it already shows, and is
    // not set a second time.
    if (modeToggle_->selected() != modeIndex) modeToggle_->setSelected(modeIndex);
    static_cast<IconView*>(modeIcon_)->setIcon(s.colorMode == ColorMode::rgba ? "paintpalette"
            : s.colorMode == ColorMode::indexed                               ? "square.grid.4x3.fill"
                                                                              : "circle.lefthalf.filled");
    modeText_->setText(colorModeDescription());
    showPaletteBrowser(s.colorMode == ColorMode::indexed);
    const int backgroundIndex
        = int(std::find(allBackgroundContents.begin(), allBackgroundContents.end(), s.backgroundContent)
            - allBackgroundContents.begin());
    if (background_->selection() != backgroundIndex) background_->setSelection(backgroundIndex);
    const bool fixed
        = s.backgroundContent == BackgroundContent::white || s.backgroundContent == BackgroundContent::black;
    backgroundSwatch_->setVisible(fixed);
    static_cast<FixedSwatch*>(backgroundSwatch_)
        ->setColor(s.backgroundContent == BackgroundContent::white ? Qt::white : Qt::black);
    customSwatch_->setVisible(s.backgroundContent == BackgroundContent::custom);
    // customColorChanged_ is sent only for colours set through the swatch's own binding. This
    // repaint covers a custom colour that the model changed in some other way.
    customSwatch_->update();
    // The button follows canCreate, but the shortcuts and the Return key don't pass through it;
    // for them the test in createArtwork on the result of create() decides.
    create_->setEnabled(model_.canCreate());
    preview_->update();
}

PaletteBrowserView* NewCanvasSheet::paletteBrowser() const
{
    // This is null whenever the browser isn't shown: outside indexed colour, or without a palette
    // manager.
    return paletteBrowser_.data();
}

// refresh calls this on every model change, so it must cost little when nothing relevant has
// changed. It removes the browser, leaves it alone, rebuilds it for a new choice, or creates it.
void NewCanvasSheet::showPaletteBrowser(bool shown)
{
    if (!shown || !services_.palettes) {
        // Gone outside indexed colour: it starts afresh when shown again.
        delete paletteBrowser_.data();
        shownPaletteId_.reset();
        return;
    }
    const auto& chosen = model_.state().selectedPalette;
    const std::optional<Uuid> id = chosen ? std::optional<Uuid>(chosen->id) : std::nullopt;
    if (paletteBrowser_) {
        // The mark follows the choice.
        if (id != shownPaletteId_) {
            shownPaletteId_ = id;
            paletteBrowser_->rebuild();
        }
        return;
    }
    PaletteBrowserView::Binding binding;
    // The binding reads the palette from the model at each call and keeps no copy, so a rebuild
    // sees the current choice.
    binding.get = [this] { return model_.state().selectedPalette; };
    binding.set = [this](const std::optional<Palette>& palette) { model_.setSelectedPalette(palette); };
    PaletteBrowserView::Options options;
    options.allowNone = true;
    options.defaults = services_.defaults;
    options.scheduler = services_.scheduler;
    auto* browser = new PaletteBrowserView(*services_.palettes, std::move(binding), std::move(options));
    browser->setObjectName(QStringLiteral("newCanvasPaletteBrowser"));
    browser->setFixedHeight(paletteBrowserHeight);
    paletteBrowser_ = browser;
    // The id is noted at creation as well, or the next refresh would take the choice for a new one
    // and rebuild a browser just made.
    shownPaletteId_ = id;
    // The browser was created without a parent; adding it to the layout makes it a child of the
    // section's box, which then owns it.
    colorModeLayout_->addWidget(browser);
}

QString NewCanvasSheet::readoutText() const
{
    return pixelReadout_->text() + QStringLiteral("  ") + ratioReadout_->text();
}

QString NewCanvasSheet::colorModeDescription() const
{
    const auto& s = model_.state();
    switch (s.colorMode) {
    case ColorMode::rgba:
        return QStringLiteral("Full 32-bit color with alpha");
    case ColorMode::indexed:
        return s.selectedPalette ? QStringLiteral("Palette-indexed color")
                                 : QStringLiteral("Choose a palette to create indexed artwork");
    case ColorMode::grayscale:
        return QStringLiteral("256 shades of gray");
    }
    return {};
}

// The search goes by the title shown, takes the first match and includes rows hidden by the
// current category. An unknown name gives null.
QAbstractButton* NewCanvasSheet::presetButton(const QString& name) const
{
    for (const auto& [preset, button] : presetButtons_)
        if (qs(preset->name) == name) return button;
    return nullptr;
}

QAbstractButton* NewCanvasSheet::categoryButton(PresetCategory category) const
{
    for (const auto& [c, button] : categoryButtons_)
        if (c == category) return button;
    return nullptr;
}

QAbstractButton* NewCanvasSheet::clipboardButton() const
{
    return clipboard_;
}

void NewCanvasSheet::createArtwork()
{
    // The button, the shortcuts and Return in a text field all lead here, so one action could
    // arrive twice; after the first success the rest are ignored.
    if (answered_) return;
    // A size field being typed in commits first, as Return does.
    for (Dimension d : {Dimension::width, Dimension::height})
        if (sizeField(d)->hasFocus()) model_.commitText(d);
    auto made = model_.create();
    // Without a result the sheet stays unanswered and open, so the user can correct the settings
    // and try again.
    if (!made) return;
    // The flag is set before the callback because the owner may close the sheet from inside it,
    // and reject hides the sheet only once it is answered.
    answered_ = true;
    if (onCreate) onCreate(std::move(made->artwork), std::move(made->name));
}

void NewCanvasSheet::openFile()
{
    // Opening a file doesn't answer the sheet: it posts the chosen path as a notification and
    // leaves answered_ and the settings untouched. Closing the sheet is up to whoever responds.
    if (!services_.filePanel) return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::open;
    request.title = "Open";
    request.extensions = openableFileExtensions();
    request.filterName = pictureFilterName;
    const auto chosen = services_.filePanel->run(request);
    if (!chosen || !services_.notifications) return;
    services_.notifications->post(PendingOpens::openNotification, nullptr, {{"path", chosen->string()}});
}

void NewCanvasSheet::cancelSheet()
{
    // With hideCancel the sheet can't be dismissed without an answer, whichever way the request
    // came. As in createArtwork, the flag is set before the callback so that the owner can close
    // the sheet from within it.
    if (answered_ || options_.hideCancel) return;
    answered_ = true;
    if (onCancel) onCancel();
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. They are not a new opening and leave the flag as it was.
void NewCanvasSheet::showEvent(QShowEvent* event)
{
    // A sheet kept between openings (the home screen's) waits for a new
    // answer each time it comes on screen.
    if (!event->spontaneous()) answered_ = false;
    QDialog::showEvent(event);
}

void NewCanvasSheet::reject()
{
    // Once answered, the owner's close hides the sheet; before that, Escape
    // and the window's close button cancel, as "Cancel" does.
    if (answered_) {
        QDialog::reject();
        return;
    }
    // A cancel usually passes through reject twice: the first call gets here and runs onCancel,
    // and the owner's close then finds answered_ set and hides the dialog. With hideCancel nothing
    // happens, and as QDialog ignores a close event that leaves it visible, the window stays open.
    if (!options_.hideCancel) cancelSheet();
}

bool NewCanvasSheet::eventFilter(QObject* watched, QEvent* event)
{
    for (Dimension d : {Dimension::width, Dimension::height}) {
        if (watched != sizeField(d)) continue;
        if (event->type() == QEvent::FocusOut) {
            // The event isn't consumed, so the line edit still handles its own loss of focus after
            // the commit.
            model_.commitText(d);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Return with Control is let through to the sheet's shortcut, where createArtwork
            // commits the focused field itself. Only Control is tested, because the keypad's Enter
            // carries a modifier of its own and would fail a test for no modifiers.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & Qt::ControlModifier)) {
                // The typed size must reach the model before create() reads it. createArtwork
                // commits the focused field once more, so commitText has to bear being called
                // twice with the same text.
                model_.commitText(d);
                createArtwork();
                return true;
            }
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                // Escape in a size field keeps the typed value and only leaves the field. The
                // event is consumed, so it doesn't reach reject and cancel the sheet; a second
                // Escape, with the focus gone, can. clearFocus sends a FocusOut, which commits
                // again.
                model_.commitText(d);
                sizeField(d)->clearFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ferno
