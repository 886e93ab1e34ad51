#pragma once

// The text a view paints, as the painter was told to draw it: each run of
// text with its box, the room the painter left it (its clip and the view's
// own rectangle) and its pen. Whatever paints it (a label, a style, a
// delegate or a view's own paint event) passes through a paint engine that
// only records, so a text cut by its clip or running over its neighbour is
// found whatever the font.

#include "ContrastSupport.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/StyledDropdown.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ferno::test {

struct PaintedText {
    QString text;
    QRectF box;  // where the glyphs go, in the view's coordinates
    QRectF room; // what the clip and the view's rectangle leave of it
    QColor pen;
    QFont font;
};

class TextRecordingEngine : public QPaintEngine {
public:
    TextRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        QPainter* p = painter();
        if (!p || item.text().trimmed().isEmpty()) return;
        const QTransform toView = p->combinedTransform();
        const QRectF glyphs(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        QRectF room = bounds;
        if (p->hasClipping()) room &= toView.mapRect(p->clipBoundingRect());
        texts.push_back({item.text(), toView.mapRect(glyphs), room, p->pen().color(), item.font()});
    }

    QRectF bounds;
    std::vector<PaintedText> texts;
};

class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size)
        : size_(size)
    {
        engine_.bounds = QRectF(QPointF(0, 0), QSizeF(size));
    }
    ~TextRecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<PaintedText>& texts() { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize size_;
    mutable TextRecordingEngine engine_;
};

// What one view paints itself, without its children.
inline std::vector<PaintedText> paintedTexts(QWidget& view)
{
    TextRecordingDevice device(view.size());
    view.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return std::move(device.texts());
}

// The part of a view the reader sees inside `root`: its rectangle as its
// ancestors up to `root` clip it, in `root`'s coordinates.
inline QRect seenArea(const QWidget& view, const QWidget& root)
{
    QRect area(view.mapTo(&root, QPoint(0, 0)), view.size());
    if (&view == &root) return area;
    for (const QWidget* w = view.parentWidget(); w && w != &root; w = w->parentWidget())
        area &= QRect(w->mapTo(&root, QPoint(0, 0)), w->size());
    return area & root.rect();
}

// The part of a view its ancestors up to `root` leave on screen, where
// text may not be cut: it stops at a scroll area's viewport, whose content
// scrolls out of sight by design.
inline QRect framedArea(const QWidget& view, const QWidget& root)
{
    QRect area(view.mapTo(&root, QPoint(0, 0)), view.size());
    if (&view == &root) return area;
    for (const QWidget* w = view.parentWidget(); w && w != &root; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w->parentWidget())) return area;
        area &= QRect(w->mapTo(&root, QPoint(0, 0)), w->size());
    }
    return area & root.rect();
}

inline QString describeText(const QWidget& view, const QString& text)
{
    return QStringLiteral("%1 \"%2\"").arg(describe(&view), text.left(40));
}

// Whether a painted text is read: a divider glyph ("|") is decoration, and
// an empty field's placeholder is a hint; disabled text is exempt, as it is
// for readers.
inline bool isReadText(const QWidget& view, const QString& text)
{
    if (!view.isEnabled()) return false;
    if (auto* field = qobject_cast<const QLineEdit*>(&view); field && field->text().isEmpty()) return false;
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Whether a text ending in "…" was cut though its view had the room its
// whole text needs: the view was given at least the size it asked for and
// its tooltip (where an elided text keeps itself whole) fits in its width.
// Only the kit's eliding controls are judged: their size hint holds their
// whole text, so given it they must show it whole.
inline bool elidedWithRoomToSpare(const QWidget& view, const PaintedText& t)
{
    if (!t.text.endsWith(QChar(0x2026))) return false;
    if (!dynamic_cast<const StyledDropdown*>(&view) && !dynamic_cast<const ElidedLabel*>(&view)) return false;
    const QString whole = view.toolTip();
    if (whole.size() <= t.text.size() - 1 || whole.endsWith(QChar(0x2026))) return false;
    const QSize asked = view.sizeHint();
    return asked.isValid() && view.width() >= asked.width();
}

// Whether a view sits in the content of a scroll area that sizes its
// content itself: the content may be as wide as it asks and scroll, so a
// value shortened in it had the room to show whole.
inline bool inScrollingRow(const QWidget& view)
{
    for (const QWidget* w = &view; w; w = w->parentWidget()) {
        const auto* area
            = qobject_cast<const QScrollArea*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
        if (area && area->widget() == w) return !area->widgetResizable();
    }
    return false;
}

// Whether an elided text was cut where it need not be: shortened to "…"
// alone (nothing of it left to read), in a row that could scroll instead,
// or a word cut in a label that wraps (its whole text is its tooltip).
inline QString needlessElision(const QWidget& view, const PaintedText& t)
{
    const QChar ellipsis(0x2026);
    if (!t.text.contains(ellipsis)) return {};
    if (t.text.trimmed() == QString(ellipsis) && !view.toolTip().isEmpty())
        return QStringLiteral("elided to nothing: \"%1\" has no character left").arg(view.toolTip().left(40));
    const bool kitControl = dynamic_cast<const StyledDropdown*>(&view) || dynamic_cast<const ElidedLabel*>(&view);
    if (t.text.endsWith(ellipsis) && (kitControl || !view.toolTip().isEmpty()) && inScrollingRow(view)
        && view.width() < view.sizeHint().width())
        return QStringLiteral("elided in a row that scrolls: %1 px of the %2 px it asks for")
            .arg(view.width())
            .arg(view.sizeHint().width());
    if (auto* label = qobject_cast<const QLabel*>(&view); label && label->wordWrap() && !label->toolTip().isEmpty())
        return QStringLiteral("a word cut in a label that wraps: \"%1\"").arg(label->toolTip().left(40));
    return {};
}

// A unit shown alone ("px", "%"): the value it measures is missing.
inline bool isBareUnit(const QString& text)
{
    static const QStringList units {
        QStringLiteral("px"), QStringLiteral("%"), QStringLiteral("pt"), QString(QChar(0x00B0))};
    return units.contains(text.trimmed());
}

enum class MeasureContrast { no, yes };

// The texts under `root` (and `root` itself) that are cut (wider than the
// room their painter left them), elided with room to spare (an elided text
// is fine only where its whole text does not fit), that run over another
// text, or (when measured) that read below 4.5:1 against what is painted
// behind them.
inline QStringList paintedTextFaults(QWidget& root, MeasureContrast measure = MeasureContrast::yes)
{
    QApplication::processEvents();
    const QImage picture = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    struct Seen {
        const QWidget* view;
        QString text;
        QRectF box;
        QRectF area; // the view's own seen rectangle
    };
    std::vector<Seen> seen;
    QStringList faults;
    QList<QWidget*> views = root.findChildren<QWidget*>();
    views.prepend(&root);
    for (QWidget* view : views) {
        if (!view->isVisibleTo(&root) || view->size().isEmpty() || view->inherits("QOpenGLWidget")) continue;
        const QRect area = seenArea(*view, root);
        if (area.isEmpty()) continue;
        const QPoint offset = view->mapTo(&root, QPoint(0, 0));
        const QRectF framed = QRectF(framedArea(*view, root)).translated(-offset);
        for (PaintedText t : paintedTexts(*view)) {
            const QRectF own = t.box & QRectF(QPointF(0, 0), QSizeF(view->size()));
            if (own.width() < 1 || own.height() < 1) {
                // Wholly outside its own view: never seen, wherever it scrolls.
                faults << QStringLiteral("%1 painted outside its view").arg(describeText(*view, t.text));
                continue;
            }
            const QRectF box = t.box.translated(offset) & QRectF(area);
            if (box.width() < 1 || box.height() < 1) continue; // scrolled out of sight
            t.room &= framed;
            // A pixel of slack for the rounding of advances.
            if (t.box.left() < t.room.left() - 1 || t.box.right() > t.room.right() + 1)
                faults << QStringLiteral("%1 cut: needs %2 px, has %3")
                              .arg(describeText(*view, t.text))
                              .arg(t.box.width(), 0, 'f', 0)
                              .arg((t.box & t.room).width(), 0, 'f', 0);
            if (elidedWithRoomToSpare(*view, t))
                faults << QStringLiteral("%1 elided in a box of %2 px that asked for %3 px: \"%4\" fits")
                              .arg(describeText(*view, t.text))
                              .arg(view->width())
                              .arg(view->sizeHint().width())
                              .arg(view->toolTip().left(40));
            const QRectF shown = (t.box & t.room).translated(offset) & QRectF(area);
            for (const Seen& other : seen) {
                const QRectF both = shown & other.box;
                if (other.text != t.text && both.width() > 2 && both.height() > 2)
                    faults << QStringLiteral("%1 runs over %2")
                                  .arg(describeText(*view, t.text), describeText(*other.view, other.text));
            }
            if (const QString why = needlessElision(*view, t); !why.isEmpty())
                faults << QStringLiteral("%1 %2").arg(describeText(*view, t.text), why);
            seen.push_back({view, t.text, shown, QRectF(area)});
            if (measure == MeasureContrast::no || !isReadText(*view, t.text)) continue;
            // A margin around the glyphs, so that a dense bold word does not
            // outnumber what it stands on.
            const QColor under = paintedBackground(picture, shown.toAlignedRect().adjusted(-2, -2, 2, 2),
                t.pen.alpha() == 255 ? std::optional(t.pen) : std::nullopt);
            const QColor ink = flattened(t.pen, under);
            const double ratio = contrast(ink, under);
            if (ratio < 4.5) faults << fault(describe(view), t.text, ratio, ink, under);
        }
    }
    // A unit needs its value beside it: a view showing a number a few points
    // away on its line.
    for (const Seen& unit : seen) {
        // A button's unit is a choice of unit, not a measure.
        if (!isBareUnit(unit.text) || qobject_cast<const QAbstractButton*>(unit.view)) continue;
        const QRectF near = unit.box.adjusted(-12, 0, 12, 0);
        const bool valued = std::any_of(seen.begin(), seen.end(), [&](const Seen& other) {
            return &other != &unit
                && std::any_of(other.text.begin(), other.text.end(), [](QChar c) { return c.isDigit(); })
                && other.area.intersects(near);
        });
        if (!valued)
            faults << QStringLiteral("%1 shows a unit without its value").arg(describeText(*unit.view, unit.text));
    }
    return faults;
}

} // namespace ferno::test
