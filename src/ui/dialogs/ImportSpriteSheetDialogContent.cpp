/*
 * Lets the user cut a sprite sheet into frames: a zoomable preview with draggable guides above a
 * panel of numeric fields and toggles. Controls and guides write to the shared bindings or the
 * model, whose changed signal runs refresh, and refresh copies the state back into each control
 * and repaints the preview. The picture itself is rebuilt apart from that, when the sheet's pixels
 * or the background removal change. When the sheet's own description is in use, its listed frames
 * replace the regular grid in the preview and in the texts. While the dialog is shown, an
 * application-wide event filter hands arrow keys to the model unless a text field is being edited.
 */
#include "ui/dialogs/ImportSpriteSheetDialogContent.h"

#include "export/SpriteSheetImporter.h"
#include "ui/kit/DialogSection.h"
#include "ui/kit/FernoSpinner.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/PlainLabel.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/kit/RoundedBox.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/SharedCheckerboardView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <optional>

namespace ferno {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

QLabel* plainLabel(const QString& text, const ThemeFont& font, const ThemeColor& color, QWidget* parent)
{
    return plainTextLabel(text, kitFont(font), kitColor(parent, color), parent);
}

// Needs a parent, whose pixel ratio and palette decide the pixmap. The side is rounded up, so a
// fractional size such as 10.5 gets an 11-wide label and is not cut off.
QLabel* iconLabel(std::string_view symbol, double side, const ThemeColor& color, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(tintedPanelIcon(symbol, side, parent->devicePixelRatioF(), kitColor(parent, color)));
    icon->setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
    return icon;
}

// A symbol and a caption side by side.
QWidget* labelWithSymbol(const QString& text, std::string_view symbol, const ThemeFont& font, QWidget* parent,
    const char* objectName = nullptr)
{
    // The object name goes to the text label, not to the box around it, so a lookup by name finds
    // the label itself.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(iconLabel(symbol, 11, kitTheme().secondaryText, box));
    auto* label = plainLabel(text, font, kitTheme().secondaryText, box);
    if (objectName) label->setObjectName(QString::fromUtf8(objectName));
    row->addWidget(label);
    return box;
}

// The warning triangle and its text, which wraps inside the column.
QWidget* warningRow(const QString& text, const char* objectName, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromUtf8(objectName));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Aligned to the top, the icon stays beside the first line when the text wraps onto several.
    row->addWidget(iconLabel("exclamationmark.triangle.fill", 10, kitTheme().warning, box), 0, Qt::AlignTop);
    auto* label = plainLabel(text, kitTheme().captionFont, kitTheme().warning, box);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return box;
}

QFont monospacedCaption()
{
    // Works on a copy of the theme's caption font, so size and weight stay the theme's and just
    // the design changes.
    ThemeFont font = kitTheme().captionFont;
    font.design = ThemeFontDesign::monospaced;
    return kitFont(font);
}

QColor withOpacity(const QWidget* w, const ThemeColor& color, double opacity) { return kitColor(w, color, opacity); }

// Behind a frame number: a plate that contrasts with the number's colour,
// so it reads over a sprite drawn in that very colour.
QColor numberPlate(const QColor& text)
{
    // The weights follow how bright each channel looks. Pure green gives 0.7152 and gets the dark
    // plate; pure blue gives 0.0722 and gets the light one.
    const double luminance = 0.2126 * text.redF() + 0.7152 * text.greenF() + 0.0722 * text.blueF();
    return luminance > 0.45 ? QColor(0, 0, 0, 200) : QColor(255, 255, 255, 215);
}

// The preview: the sheet at the model's scale over a checkerboard, the
// grid layer and the six guides; drags move guides or the sheet.
class SheetPreviewView : public QWidget {
public:
    SheetPreviewView(SpriteSheetImportModel& model, QWidget* parent)
        : QWidget(parent)
        , model_(model)
    {
        setObjectName(QStringLiteral("spriteSheetPreview"));
        // 460 points high where the window allows; down to 60 in a small window,
        // so the settings below (with the room they keep) always show, also in
        // a face whose lines are taller than the design's.
        setMinimumHeight(60);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Without tracking, move events arrive only while a button is held, and the cursor could
        // not change over a guide.
        setMouseTracking(true);
        // A click here takes the focus from a field, so the arrows reach the guides.
        setFocusPolicy(Qt::ClickFocus);
        rebuildImage();
    }

    // Makes image_ from the bound sheet size and bytes, with the background removed if that option
    // is on. It has to run again whenever the pixels change, since painting uses image_ alone.
    void rebuildImage()
    {
        const auto& b = model_.bindings();
        const std::int64_t w = b.sheetWidth->get(), h = b.sheetHeight->get();
        const auto& rgba = b.sheetPixels->get();
        // Cleared first, so that each early return below leaves no picture rather than an outdated
        // one.
        image_ = QImage();
        // Sizes are outside input: draw nothing unless the bytes are exactly w x h x 4.
        if (w < 1 || h < 1 || w > 65536 || h > 65536) return;
        // With both sides at most 65536 the product is at most 2 to the 34th, so it cannot
        // overflow 64 bits. A sheet of 16 x 8 needs exactly 512 bytes.
        if (std::uint64_t(rgba.size()) != std::uint64_t(w) * std::uint64_t(h) * 4) return;
        // The sheet as the import will take it: Remove BG clears the
        // background here too.
        shownRemoval_ = removal();
        // The bound pixels are read through a const reference and the result goes into image_, so
        // switching back to Keep BG can start from the unchanged sheet.
        if (shownRemoval_)
            image_ = rgbaPicture(removeSheetBackground(rgba, w, h, *shownRemoval_), int(w), int(h));
        else
            image_ = rgbaPicture(rgba, int(w), int(h));
    }
    // The tolerance the preview's background removal uses; none with Keep BG.
    std::optional<std::int64_t> removal() const
    {
        const auto& b = model_.bindings();
        // An empty result means no removal, which differs from 0: a tolerance of 0 still removes
        // the background. A missing tolerance binding counts as 0.
        if (!b.removeBackground || !b.removeBackground->get()) return std::nullopt;
        return b.backgroundTolerance ? b.backgroundTolerance->get() : 0;
    }
    // Rebuilds the picture when Remove BG or its tolerance changed since.
    void followRemoval()
    {
        // refresh calls this on every model change, so the comparison saves running the removal
        // over the whole sheet when neither the switch nor the tolerance moved.
        if (removal() == shownRemoval_) return;
        rebuildImage();
        update();
    }
    bool hasImage() const { return !image_.isNull(); }
    QSize sizeHint() const override { return {600, 460}; }

    // Worked out anew on each call because it depends on the widget's present size as well as on
    // the model.
    SpriteSheetPreviewTransform currentTransform() const { return model_.transform(width(), height()); }

    // Where a guide lies and what can grab it.
    struct GuideShape {
        SpriteSheetGuideFocus guide;
        QRectF strip;
        QPointF handle;
        double handleRadius;
        double position;
    };
    // Works out each guide's line, grab strip and round handle for one transform. Painting and hit
    // testing both use it, so what is drawn and what can be grabbed stay in step.
    std::vector<GuideShape> guideShapes(const SpriteSheetPreviewTransform& t) const
    {
        std::vector<GuideShape> shapes;
        const SpriteSheetGrid g = model_.grid();
        for (const auto guide : allSpriteSheetGuides) {
            const bool focused = model_.focusedGuide() == guide;
            GuideShape shape {guide, {}, {}, focused ? 10.0 : 8.0, 0};
            if (isVerticalGuide(guide)) {
                // Sheet pixels become widget coordinates: a value of 16 at scale 3 with the origin
                // at 20 lies at 68, and its strip reaches from 60 to 76. The handle sits 12 inside
                // the sheet's top edge.
                shape.position = double(guideValue(guide, g)) * t.scale + t.originX;
                shape.strip = QRectF(shape.position - 8, t.originY, 16, t.height);
                shape.handle = QPointF(shape.position, t.originY + 12);
            } else {
                // The same for a horizontal guide with the axes swapped: its handle sits 12 inside
                // the left edge.
                shape.position = double(guideValue(guide, g)) * t.scale + t.originY;
                shape.strip = QRectF(t.originX, shape.position - 8, t.width, 16);
                shape.handle = QPointF(t.originX + 12, shape.position);
            }
            shapes.push_back(shape);
        }
        return shapes;
    }
    // The topmost guide under a point: later guides lie on top.
    std::optional<SpriteSheetGuideFocus> guideAt(QPointF point) const
    {
        // The list is walked backwards because paintGuides draws it forwards, so where guides
        // overlap the one seen on top is the one grabbed.
        const auto shapes = guideShapes(currentTransform());
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
            const QPointF d = point - it->handle;
            // A guide can be grabbed by its handle or anywhere along its line, within 8 to either
            // side.
            if (std::hypot(d.x(), d.y()) <= it->handleRadius || it->strip.contains(point)) return it->guide;
        }
        return std::nullopt;
    }

protected:
    // Paints from back to front: the fill, the checkerboard, the sheet, the grid, the guides. The
    // border comes last, after the clip is lifted, so the clip does not cut its outer half.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const AppTheme theme = kitTheme();
        QPainterPath clip;
        // The half-unit inset puts the centre of the one-wide border in the middle of a pixel,
        // which keeps the line crisp.
        clip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.fillPath(clip, kitColor(this, theme.contentBackground));
        p.save();
        p.setClipPath(clip);
        const auto t = currentTransform();
        const QRectF sheet(t.originX, t.originY, t.width, t.height);
        if (t.width > 0 && t.height > 0) {
            p.save();
            // Intersecting, instead of replacing the clip, keeps the rounded corners in force when
            // the zoomed sheet reaches past them.
            p.setClipRect(sheet, Qt::IntersectClip);
            // Just the part of the sheet inside the widget is tiled, so a strongly zoomed sheet
            // does not cost squares nobody sees.
            paintCheckerboard(p, sheet.intersected(QRectF(rect())), 6, kitColor(this, theme.checkerboardLight),
                kitColor(this, theme.checkerboardDark));
            p.restore();
            // Nearest neighbour: every sheet pixel a sharp block.
            if (!image_.isNull()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                p.drawImage(sheet, image_);
            }
        }
        paintGrid(p, t, theme);
        paintGuides(p, t, theme);
        p.restore();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kitColor(this, theme.border), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(clip);
    }

    // Draws the tinted offset margins and the highlighted band, then one of three things: the
    // described frames, a notice that there are too many cells, or the numbered grid.
    void paintGrid(QPainter& p, const SpriteSheetPreviewTransform& t, const AppTheme& theme)
    {
        const SpriteSheetGrid g = model_.grid();
        const double s = t.scale;
        const QColor success = withOpacity(this, theme.success, 0.28);
        // The strips mark what the offsets leave out: an offsetX of 4 at scale 3 tints the
        // leftmost 12 of the sheet.
        if (g.offsetX > 0) p.fillRect(QRectF(t.originX, t.originY, double(g.offsetX) * s, t.height), success);
        if (g.offsetY > 0) p.fillRect(QRectF(t.originX, t.originY, t.width, double(g.offsetY) * s), success);
        // The highlighted band spans the sheet's full width, from its lower row to its upper row,
        // both scaled like the rest.
        if (const auto band = model_.glowBand()) {
            const QRectF r(t.originX, t.originY + double(band->lower) * s, t.width, double(band->upper - band->lower) * s);
            p.fillRect(r, withOpacity(this, theme.accent, 0.12));
            p.setPen(QPen(withOpacity(this, theme.accent, 0.85), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        // A description takes the place of the grid, so neither the cell limit nor the empty marks
        // below apply to it.
        if (const SpriteSheetDescription* described = model_.descriptionInUse()) {
            paintDescribedFrames(p, t, theme, *described);
            return;
        }
        // A frame under one pixel in either direction gives no cells, and a draft value can pass
        // through that.
        if (g.frameWidth < 1 || g.frameHeight < 1) return;
        const std::int64_t columns = g.columnCount(), rows = g.rowCount();
        // Past the limit a text stands in for the cells, which bounds the work of a single
        // repaint: a frame size of 1 x 1 would otherwise ask for a box and a number for each
        // pixel.
        if (columns * rows > spriteSheetCellLimit) {
            QFont font = kitSystemFont(12, QFont::DemiBold);
            p.setFont(font);
            p.setPen(kitColor(this, theme.warning));
            const QString text = q(spriteSheetOverlayLimitText(columns * rows));
            // The box is centred across the sheet and runs from 4 to 24 below its top. Its width
            // of 800 lets the text reach past a narrow sheet.
            const QRectF box(t.originX + t.width / 2 - 400, t.originY + 14 - 10, 800, 20);
            p.drawText(box, Qt::AlignCenter, text);
            return;
        }
        // A step is a frame plus its padding. With frames 16 wide, padding 2 and scale 2, a cell
        // is 32 wide and the next one starts 36 further on.
        const double cw = double(g.frameWidth) * s, ch = double(g.frameHeight) * s;
        const double stepX = cw + double(g.paddingX) * s, stepY = ch + double(g.paddingY) * s;
        const bool markEmpty = model_.bindings().skipEmpty->get();
        const auto& empty = model_.emptyFrames();
        const QColor accent = withOpacity(this, theme.accent, 0.75), accentText = kitColor(this, theme.accent);
        const QColor warnFill = withOpacity(this, theme.warning, 0.12), warnLine = withOpacity(this, theme.warning, 0.55);
        const QColor warnText = kitColor(this, theme.warning);
        // The number's size is 0.3 of the cell's width, held between 8 and 14: a cell 40 wide
        // gives 12, one 100 wide gives 14 and one 20 wide gives 8.
        QFont font = kitSystemFont(std::max(std::min(cw * 0.3, 14.0), 8.0));
        p.setFont(font);
        const QFontMetricsF metrics(font);
        // The test below looks at a cell's top-left corner alone. Growing the area by one cell on
        // each side keeps the cells that are only partly in view.
        const QRectF visible = QRectF(rect()).adjusted(-cw, -ch, cw, ch);
        for (std::int64_t r = 0; r < rows; ++r) {
            for (std::int64_t c = 0; c < columns; ++c) {
                const QRectF cell(t.originX + double(g.offsetX) * s + double(c) * stepX,
                    t.originY + double(g.offsetY) * s + double(r) * stepY, cw, ch);
                if (!visible.contains(cell.topLeft())) continue;
                // The index comes from the grid, not from the loop's own count, so it can be
                // looked up among the empty frames. It is 0-based and shown one higher.
                const std::int64_t index = g.frameIndex(c, r);
                // Empty frames are crossed out only while Skip Empty is on, because otherwise they
                // are imported like the rest.
                const bool isEmpty = markEmpty && empty.contains(index);
                p.setBrush(Qt::NoBrush);
                if (isEmpty) {
                    p.fillRect(cell, warnFill);
                    p.setPen(QPen(warnLine, 1));
                    p.drawRect(cell);
                    p.drawLine(cell.topLeft(), cell.bottomRight());
                    p.drawLine(cell.topRight(), cell.bottomLeft());
                    p.setPen(warnText);
                } else {
                    p.setPen(QPen(accent, 1));
                    p.drawRect(cell);
                    p.setPen(accentText);
                }
                // Places the number near the top-left corner: 15 percent of the cell inwards but
                // at least 4, plus 3. A cell 100 wide puts the centre at 18, one 20 wide at 7.
                const QPointF centre(cell.left() + std::max(cw * 0.15, 4.0) + 3, cell.top() + std::max(ch * 0.15, 4.0) + 3);
                const QString number = QString::number(index + 1);
                const QSizeF text = metrics.size(Qt::TextSingleLine, number);
                const QRectF plate(
                    centre.x() - text.width() / 2 - 2, centre.y() - text.height() / 2, text.width() + 4, text.height());
                // The pen carries the text colour chosen above. It is kept here because the plate
                // is drawn without a pen, and put back for the number.
                const QPen ink = p.pen();
                p.setPen(Qt::NoPen);
                p.setBrush(numberPlate(ink.color()));
                p.drawRoundedRect(plate, 2, 2);
                p.setBrush(Qt::NoBrush);
                p.setPen(ink);
                p.drawText(QRectF(centre.x() - 30, centre.y() - 10, 60, 20), Qt::AlignCenter, number);
            }
        }
    }

    // The frames the sheet's description lists, each where its pixels lie,
    // numbered in frame order.
    void paintDescribedFrames(QPainter& p, const SpriteSheetPreviewTransform& t, const AppTheme& theme,
        const SpriteSheetDescription& described)
    {
        const double s = t.scale;
        const QColor accent = withOpacity(this, theme.accent, 0.75), accentText = kitColor(this, theme.accent);
        const QRectF visible = QRectF(rect());
        std::int64_t index = 0;
        for (const SpriteSheetDescribedFrame& f : described.frames) {
            // Counted before the visibility test, so that a frame keeps its number when earlier
            // ones are scrolled out of view.
            ++index;
            const QRectF cell(t.originX + double(f.x) * s, t.originY + double(f.y) * s, double(f.sheetWidth()) * s,
                double(f.sheetHeight()) * s);
            // Overlap is tested instead of a corner, so no margin is needed here. A frame without
            // width or height overlaps nothing and is left out too.
            if (!visible.intersects(cell)) continue;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(accent, 1));
            p.drawRect(cell);
            // Described frames can differ in size, so the font is chosen for each from its shorter
            // side: a cell of 30 x 60 gives 9.
            QFont font = kitSystemFont(std::max(std::min(std::min(cell.width(), cell.height()) * 0.3, 14.0), 8.0));
            p.setFont(font);
            const QFontMetricsF metrics(font);
            const QString number = QString::number(index);
            const QSizeF text = metrics.size(Qt::TextSingleLine, number);
            // Set so that the plate begins 2 right of and 2 below the cell's corner, whatever the
            // number's width.
            const QPointF centre(cell.left() + text.width() / 2 + 4, cell.top() + text.height() / 2 + 2);
            const QRectF plate(
                centre.x() - text.width() / 2 - 2, centre.y() - text.height() / 2, text.width() + 4, text.height());
            p.setPen(Qt::NoPen);
            p.setBrush(numberPlate(accentText));
            p.drawRoundedRect(plate, 2, 2);
            p.setBrush(Qt::NoBrush);
            p.setPen(accentText);
            p.drawText(plate, Qt::AlignCenter, number);
        }
    }

    // Draws the guides in list order, the order guideAt reverses; changing one without the other
    // would let a click take a guide that lies underneath.
    void paintGuides(QPainter& p, const SpriteSheetPreviewTransform& t, const AppTheme& theme)
    {
        p.setRenderHint(QPainter::Antialiasing, true);
        for (const auto& shape : guideShapes(t)) {
            const bool focused = model_.focusedGuide() == shape.guide;
            QColor color;
            switch (shape.guide) {
            case SpriteSheetGuideFocus::offsetX:
            case SpriteSheetGuideFocus::offsetY: color = kitColor(this, theme.success); break;
            case SpriteSheetGuideFocus::frameWidth:
            case SpriteSheetGuideFocus::frameHeight: color = kitColor(this, theme.accent); break;
            // The padding guides, the two not named above, take a muted text colour.
            default: color = withOpacity(this, theme.primaryText, 0.75); break;
            }
            const double thick = focused ? 2 : 1;
            // The line is centred on the guide's position, so gaining focus thickens it from 1 to
            // 2 without shifting it.
            if (isVerticalGuide(shape.guide))
                p.fillRect(QRectF(shape.position - thick / 2, t.originY, thick, t.height), color);
            else
                p.fillRect(QRectF(t.originX, shape.position - thick / 2, t.width, thick), color);
            p.setPen(focused ? QPen(withOpacity(this, theme.onAccent, 0.9), 1) : Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(shape.handle, shape.handleRadius, shape.handleRadius);
            std::string_view icon = isVerticalGuide(shape.guide) ? "arrow.left.and.right" : "arrow.up.and.down";
            // The padding guides replace the direction arrows with an icon of their own, for both
            // directions.
            if (shape.guide == SpriteSheetGuideFocus::paddingX || shape.guide == SpriteSheetGuideFocus::paddingY)
                icon = "rectangle.split.3x1";
            paintTintedIcon(p, icon, QRectF(shape.handle - QPointF(5, 5), QSizeF(10, 10)), kitColor(this, theme.onAccent));
        }
    }

    // A press on a guide starts dragging it; elsewhere it only notes the place, and whether it
    // becomes a click or a pan is settled by the moves that follow.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        const QPointF at = event->position();
        if (const auto guide = guideAt(at)) {
            dragging_ = *guide;
            // The guide moves to the pointer on the press already, before any drag.
            moveGuide(at);
            return;
        }
        pressAt_ = at;
        panning_ = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPointF at = event->position();
        // A guide drag comes first, so it cannot turn into a pan of the sheet on the way.
        if (dragging_) return moveGuide(at);
        // No button press is pending here, so the move is plain hovering and just picks the
        // cursor.
        if (!pressAt_) {
            setCursor(guideAt(at) ? Qt::PointingHandCursor : Qt::ArrowCursor);
            return;
        }
        // The distance is measured from the press, so the model gets the whole offset each time
        // and not the step since the last move.
        const QPointF d = at - *pressAt_;
        if (!panning_ && std::hypot(d.x(), d.y()) < 2) return; // still a click
        // Once set it stays set until release, so bringing the pointer back to the start of a drag
        // does not make it a click.
        panning_ = true;
        model_.panDragChanged(d.x(), d.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        if (dragging_) {
            dragging_.reset(); // the focus stays
            return;
        }
        if (!pressAt_) return;
        // A press that stayed under the 2-unit threshold counts as a click. The pan is ended in
        // both cases, so the model is told that the press is over.
        if (!panning_) model_.clickPreview();
        model_.panDragEnded();
        pressAt_.reset();
        panning_ = false;
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // Only scrolls over the preview pan it; the rest of the window keeps its own.
        QPointF delta = event->pixelDelta();
        // Wheel mice may report no pixel delta. The angle comes in eighths of a degree, so a usual
        // notch of 120 scrolls by 30.
        if (delta.isNull()) delta = QPointF(event->angleDelta()) / 4.0;
        model_.scrolled(delta.x(), delta.y());
        // Accepting the event keeps it from going on to a scrolling parent.
        event->accept();
    }
    bool event(QEvent* event) override
    {
        // Pinch steps are added up and handed over once, when the gesture ends: steps of 0.1 and
        // 0.15 give a factor of 1.25. The sum starts at 0 with each gesture so an earlier pinch
        // leaves no trace.
        if (event->type() == QEvent::NativeGesture) {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::BeginNativeGesture) pinch_ = 0;
            if (gesture->gestureType() == Qt::ZoomNativeGesture) pinch_ += gesture->value();
            if (gesture->gestureType() == Qt::EndNativeGesture) model_.pinchEnded(1 + pinch_);
            return true;
        }
        return QWidget::event(event);
    }

private:
    // Call this only while dragging_ holds a guide, since it is read unchecked. The transform is
    // taken fresh for every move, and a vertical guide follows x, a horizontal one y.
    void moveGuide(QPointF at)
    {
        model_.dragGuide(*dragging_, isVerticalGuide(*dragging_) ? at.x() : at.y(), currentTransform());
    }

    SpriteSheetImportModel& model_;
    QImage image_;
    // The tolerance image_ was built with, or none when the background was kept; followRemoval
    // compares against it.
    std::optional<std::int64_t> shownRemoval_;
    std::optional<SpriteSheetGuideFocus> dragging_;
    std::optional<QPointF> pressAt_;
    bool panning_ = false;
    double pinch_ = 0;
};

QPushButton* toolButton(std::string_view symbol, const QString& help, const char* objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromUtf8(objectName));
    button->setToolTip(help);
    button->setFixedSize(24, 22);
    button->setFlat(true);
    // The symbol is stored on the button so that styleToolButton can tint its icon again later.
    // The length is passed along because a string_view need not end in a zero byte.
    button->setProperty("symbol", QString::fromUtf8(symbol.data(), qsizetype(symbol.size())));
    return button;
}

// Redraws the button's fill and icon for its current or idle state. The icon is a pixmap tinted in
// advance, so a new ink colour needs a new one.
void styleToolButton(QPushButton* button, bool current)
{
    const AppTheme theme = kitTheme();
    const QColor fill = kitColor(button, current ? theme.accent : theme.controlFill);
    const QColor ink = kitColor(button, current ? theme.onAccent : theme.secondaryText);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 4px; }")
                              .arg(fill.name(QColor::HexArgb)));
    const std::string symbol = button->property("symbol").toString().toStdString();
    button->setIcon(QIcon(tintedPanelIcon(symbol, 11, button->devicePixelRatioF(), ink)));
    button->setIconSize(QSize(11, 11));
    button->setProperty("current", current);
}

// The 64-bit values are cut to half the int range, which leaves room for a little arithmetic on
// the result: 3,000,000,000 becomes 1,073,741,823.
int clampToInt(std::int64_t value) { return int(std::clamp<std::int64_t>(value, INT32_MIN / 2, INT32_MAX / 2)); }

} // namespace

// Builds the header, the regions row, the preview and the settings panel, and only then connects
// the watches and starts the model. refresh reaches for nearly all of these widgets without null
// checks, so a new one it uses must be created before the watches.
ImportSpriteSheetDialogContent::ImportSpriteSheetDialogContent(
    SpriteSheetImportBindings bindings, SpriteSheetImportModel::Services services, QWidget* parent)
    : QWidget(parent)
    , model_(std::make_unique<SpriteSheetImportModel>(bindings, services))
{
    setObjectName(QStringLiteral("spriteSheetImport"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    buildHeader(header);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("regionsRow"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Both bars are hidden and the height is fixed, so a sheet with many bands does not make this
    // row taller.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(28);
    auto* regions = new QWidget(scroll);
    regionButtons_ = new QHBoxLayout(regions);
    regionButtons_->setContentsMargins(0, 0, 0, 0);
    regionButtons_->setSpacing(6);
    // This caption is item 0 of the row; rebuildRegions inserts its buttons from index 1 on and
    // depends on that.
    regionButtons_->addWidget(plainLabel(QStringLiteral("Regions"), kitTheme().captionFont, kitTheme().secondaryText, regions));
    // Without a scheduler there is no spinner, and rebuildRegions checks for that.
    if (services.scheduler) {
        regionSpinner_ = new FernoSpinner(12, *services.scheduler, std::nullopt, regions);
        regionSpinner_->setObjectName(QStringLiteral("regionSpinner"));
    }
    regionButtons_->addStretch(1);
    scroll->setWidget(regions);
    // Drawn over the card's own fill: a viewport left to paint itself shows
    // what lay behind the dialog.
    scroll->viewport()->setAutoFillBackground(false);
    regions->setAutoFillBackground(false);
    regionsRow_ = scroll;
    column->addWidget(regionsRow_);

    auto* preview = new SheetPreviewView(*model_, this);
    preview_ = preview;
    // The preview is the one stretching item, so it takes the height that the other rows leave.
    column->addWidget(preview_, 1);

    RoundedBox::Look look; // panelBackground with a border
    look.stroke = &AppTheme::border;
    auto* panel = new RoundedBox(look, this);
    panel->setObjectName(QStringLiteral("spriteSheetSettings"));
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(14);
    // Equal stretch gives the three columns the same share of the width.
    columns->addWidget(buildSourceColumn(), 1, Qt::AlignTop);
    columns->addWidget(buildPaddingColumn(), 1, Qt::AlignTop);
    columns->addWidget(buildOptionsColumn(), 1, Qt::AlignTop);
    column->addWidget(panel);

    modelWatch_ = ScopedConnection(model_->changed, model_->changed.connect([this] { refresh(); }));
    // Rebuilding the picture goes over the whole sheet, so it hangs on the pixels alone and not on
    // the model's frequent changes.
    watchPixels_ = ScopedConnection(bindings.sheetPixels->changed, bindings.sheetPixels->changed.connect([preview] {
        preview->rebuildImage();
        preview->update();
    }));
    // Started after the watches are in place, so that a change it signals reaches refresh. The
    // call that follows fills the controls even if nothing was signalled.
    model_->start();
    refresh();
}

// This class's hideEvent can no longer run once the base destructor is under way, so a dialog
// destroyed while shown has its filter taken off here.
ImportSpriteSheetDialogContent::~ImportSpriteSheetDialogContent() { removeFilters(); }

void ImportSpriteSheetDialogContent::buildHeader(QHBoxLayout* row)
{
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    panTool_ = toolButton("hand.raised", QStringLiteral("Pan preview"), "panTool", this);
    zoomTool_ = toolButton("magnifyingglass", QStringLiteral("Click preview to zoom"), "zoomTool", this);
    connect(panTool_, &QPushButton::clicked, this, [this] { model_->setTool(SpriteSheetPreviewTool::pan); });
    connect(zoomTool_, &QPushButton::clicked, this, [this] { model_->setTool(SpriteSheetPreviewTool::zoom); });
    tools->addWidget(panTool_);
    tools->addWidget(zoomTool_);
    row->addLayout(tools);

    std::vector<QString> zooms;
    // The order must match the enum's values, because the toggle's index is cast straight to a
    // zoom and refresh casts back the other way.
    for (auto z : {SpriteSheetPreviewZoom::fit, SpriteSheetPreviewZoom::actual, SpriteSheetPreviewZoom::doubled,
             SpriteSheetPreviewZoom::quadruple})
        zooms.push_back(q(std::string(rawValue(z))));
    zoomChoice_ = new SegmentedToggle(zooms, 0, this);
    zoomChoice_->setObjectName(QStringLiteral("previewZoom"));
    zoomChoice_->setFixedWidth(230);
    connect(zoomChoice_, &SegmentedToggle::selectedChanged, this,
        [this](int i) { model_->setZoom(SpriteSheetPreviewZoom(std::clamp(i, 0, 3))); });
    row->addWidget(zoomChoice_);

    const auto& b = model_->bindings();
    const std::int64_t detected = b.detectedSourceScale->get();
    // Read once while building: the choice exists only for a detected scale of 2 or more.
    // Otherwise sourceScale_ stays null, and refresh tests for that.
    if (detected >= 2) {
        sourceScale_ = new SegmentedToggle({QStringLiteral("Original"), QStringLiteral("Actual")},
            b.importSourceScale->get() == detected ? 1 : 0, this);
        sourceScale_->setObjectName(QStringLiteral("sourceScale"));
        sourceScale_->setFixedWidth(170);
        sourceScale_->setToolTip(q(spriteSheetSourceScaleHelp(detected)));
        connect(sourceScale_, &SegmentedToggle::selectedChanged, this, [this, detected](int i) {
            // Actual stores the detected scale and Original stores 1, so for a detected scale of 4
            // the binding holds 4 or 1.
            model_->bindings().importSourceScale->set(i == 1 ? detected : 1);
        });
        row->addWidget(sourceScale_);
        row->addWidget(labelWithSymbol(q(spriteSheetSourceScaleLabel(detected)), "arrow.down.right.and.arrow.up.left",
            kitTheme().captionFont, this, "sourceScaleLabel"));
    } else {
        row->addWidget(labelWithSymbol(QStringLiteral("Drag handles to tune grid"), "slider.horizontal.2.square",
            kitTheme().captionFont, this, "sourceScaleLabel"));
    }
    row->addStretch(1);
    resetView_ = new QPushButton(QStringLiteral("Reset View"), this);
    resetView_->setObjectName(QStringLiteral("resetView"));
    resetView_->setFlat(true);
    resetView_->setFont(kitFont(kitTheme().captionFont));
    resetView_->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }")
                                  .arg(kitColor(this, kitTheme().accent).name(QColor::HexArgb)));
    connect(resetView_, &QPushButton::clicked, this, [this] { model_->resetView(); });
    row->addWidget(resetView_);
}

// Ties a field to a bound value in both directions: an edit sets the value, and a change from
// elsewhere, such as a dragged guide, updates the field. The handlers hold a reference to the
// value, so it must outlive this widget.
ScrubField* ImportSpriteSheetDialogContent::boundField(
    const QString& label, ObservableValue<std::int64_t>& bound, int lower, int upper, int width)
{
    // An upper limit below the lower one is raised to it, so the field does not get a reversed
    // range.
    auto* field = new ScrubField(label, clampToInt(bound.get()), lower, std::max(lower, upper), 8, this);
    field->setFixedWidth(width);
    connect(field, &ScrubField::valueChanged, this, [&bound](int v) { bound.set(v); });
    // Kept in fieldWatches_, because the connection has to last beyond this function for the field
    // to go on following the value.
    fieldWatches_.emplace_back(bound.changed, bound.changed.connect([field, &bound] { field->setValue(clampToInt(bound.get())); }));
    return field;
}

QWidget* ImportSpriteSheetDialogContent::buildSourceColumn()
{
    const auto& b = model_->bindings();
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new DialogSection(QStringLiteral("Source"), box));
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(12);
    ThemeFont mono = kitTheme().captionFont;
    mono.design = ThemeFontDesign::monospaced;
    sizes->addWidget(labelWithSymbol(QString::number(b.sheetWidth->get()) + QStringLiteral(" px"), "arrow.left.and.right",
        mono, box, "sourceWidth"));
    sizes->addWidget(labelWithSymbol(QString::number(b.sheetHeight->get()) + QStringLiteral(" px"), "arrow.up.and.down",
        mono, box, "sourceHeight"));
    sizes->addStretch(1);
    column->addLayout(sizes);
    column->addWidget(new DialogSection(QStringLiteral("Frame Size"), box));
    auto* frame = new QHBoxLayout;
    frame->setSpacing(8);
    // A trimmed sheet's description may state frames larger than the sheet.
    std::int64_t describedWidth = 1, describedHeight = 1;
    // Two things can be missing: the binding itself, or a description inside it. The sizes then
    // stay at 1 and the sheet's own size decides.
    if (b.description && b.description->get()) {
        describedWidth = b.description->get()->frameWidth;
        describedHeight = b.description->get()->frameHeight;
    }
    // The limit is the larger of the sheet and the described frame, and at least 1. A sheet 100
    // wide with described frames of 128 allows 128; an empty sheet still gives the range 1 to 1.
    const int w = clampToInt(std::max({b.sheetWidth->get(), describedWidth, std::int64_t {1}}));
    const int h = clampToInt(std::max({b.sheetHeight->get(), describedHeight, std::int64_t {1}}));
    auto* fw = boundField(QStringLiteral("W"), *b.frameWidth, 1, w, 68);
    fw->setObjectName(QStringLiteral("frameWidth"));
    auto* fh = boundField(QStringLiteral("H"), *b.frameHeight, 1, h, 68);
    fh->setObjectName(QStringLiteral("frameHeight"));
    frame->addWidget(fw);
    frame->addWidget(fh);
    frame->addStretch(1);
    column->addLayout(frame);
    // What a typed size was clamped to, or that it was refused.
    column->addWidget(new FieldNote({fw, fh}, box));
    return box;
}

QWidget* ImportSpriteSheetDialogContent::buildPaddingColumn()
{
    const auto& b = model_->bindings();
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The highest offset or padding is the last pixel's index: 63 for a sheet 64 wide. An empty
    // sheet gives 0 instead of -1.
    const int lastX = clampToInt(std::max<std::int64_t>(b.sheetWidth->get() - 1, 0));
    const int lastY = clampToInt(std::max<std::int64_t>(b.sheetHeight->get() - 1, 0));
    // X and Y side by side, as the frame size's W and H.
    const auto pair = [&](const char* xName, ObservableValue<std::int64_t>& x, const char* yName,
                          ObservableValue<std::int64_t>& y) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* fx = boundField(QStringLiteral("X"), x, 0, lastX, 68);
        fx->setObjectName(QString::fromUtf8(xName));
        auto* fy = boundField(QStringLiteral("Y"), y, 0, lastY, 68);
        fy->setObjectName(QString::fromUtf8(yName));
        row->addWidget(fx);
        row->addWidget(fy);
        row->addStretch(1);
        column->addLayout(row);
        column->addWidget(new FieldNote({fx, fy}, box));
    };
    column->addWidget(new DialogSection(QStringLiteral("Padding"), box));
    pair("paddingX", *b.paddingX, "paddingY", *b.paddingY);
    column->addWidget(new DialogSection(QStringLiteral("Offset"), box));
    pair("offsetX", *b.offsetX, "offsetY", *b.offsetY);
    return box;
}

// Builds the import mode, the reading options and the count lines. The warnings and texts are
// created whatever the state is, and refresh decides what they say and which of them show.
QWidget* ImportSpriteSheetDialogContent::buildOptionsColumn()
{
    const auto& b = model_->bindings();
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new DialogSection(QStringLiteral("Import as"), box));
    // The segments must stand in the order of the enum's values, since the index is cast to a mode
    // and back.
    importMode_ = new SegmentedToggle({q(std::string(rawValue(SpriteSheetImportMode::animation))),
                                          q(std::string(rawValue(SpriteSheetImportMode::tileset))),
                                          q(std::string(rawValue(SpriteSheetImportMode::layers)))},
        int(b.importMode->get()), box);
    importMode_->setObjectName(QStringLiteral("importMode"));
    connect(importMode_, &SegmentedToggle::selectedChanged, this,
        [this](int i) { model_->bindings().importMode->set(SpriteSheetImportMode(std::clamp(i, 0, 2))); });
    column->addWidget(importMode_);
    layerWarning_ = warningRow(QStringLiteral("Performance may degrade at higher layer counts"), "layerWarning", box);
    column->addWidget(layerWarning_);

    column->addWidget(new DialogSection(QStringLiteral("Options"), box));
    readOrder_ = new SegmentedToggle({QStringLiteral("Rows"), QStringLiteral("Columns")},
        b.readOrder->get() == SpriteSheetReadOrder::topToBottom ? 1 : 0, box);
    readOrder_->setObjectName(QStringLiteral("readOrder"));
    connect(readOrder_, &SegmentedToggle::selectedChanged, this, [this](int i) {
        model_->bindings().readOrder->set(i == 1 ? SpriteSheetReadOrder::topToBottom : SpriteSheetReadOrder::leftToRight);
    });
    column->addWidget(readOrder_);
    // The second label is index 1 and means on, so the handler stores true for it. The background
    // toggle below works the same way.
    skipEmpty_ = SegmentedToggle::binary(QStringLiteral("Keep Empty"), QStringLiteral("Skip Empty"), b.skipEmpty->get(), box);
    skipEmpty_->setObjectName(QStringLiteral("skipEmpty"));
    connect(skipEmpty_, &SegmentedToggle::selectedChanged, this, [this](int i) { model_->bindings().skipEmpty->set(i == 1); });
    column->addWidget(skipEmpty_);
    removeBackground_
        = SegmentedToggle::binary(QStringLiteral("Keep BG"), QStringLiteral("Remove BG"), b.removeBackground->get(), box);
    removeBackground_->setObjectName(QStringLiteral("removeBackground"));
    connect(removeBackground_, &SegmentedToggle::selectedChanged, this,
        [this](int i) { model_->bindings().removeBackground->set(i == 1); });
    column->addWidget(removeBackground_);
    toleranceRow_ = new QWidget(box);
    toleranceRow_->setObjectName(QStringLiteral("toleranceRow"));
    auto* tolerance = new QHBoxLayout(toleranceRow_);
    tolerance->setContentsMargins(0, 0, 0, 0);
    tolerance->setSpacing(4);
    tolerance->addWidget(plainLabel(QStringLiteral("Tol"), kitTheme().captionFont, kitTheme().secondaryText, toleranceRow_));
    auto* field = boundField(QString(), *b.backgroundTolerance, 0, 128, 56);
    // boundField makes the dialog the parent. Moved into the row, the field is shown and hidden
    // together with it.
    field->setParent(toleranceRow_);
    field->setObjectName(QStringLiteral("tolerance"));
    tolerance->addWidget(field);
    tolerance->addWidget(new FieldNote({field}, toleranceRow_));
    tolerance->addStretch(1);
    column->addWidget(toleranceRow_);

    column->addWidget(new DialogSection(QStringLiteral("Frame Count"), box));
    limitWarning_ = warningRow(q(spriteSheetFrameLimitWarning()), "limitWarning", box);
    column->addWidget(limitWarning_);
    // Starts out empty, as do the frame count and the skipped count; refresh writes their texts.
    gridSize_ = plainLabel({}, kitTheme().captionFont, kitTheme().secondaryText, box);
    gridSize_->setFont(monospacedCaption());
    gridSize_->setObjectName(QStringLiteral("gridSize"));
    column->addWidget(gridSize_);
    frameCount_ = plainLabel({}, kitTheme().valueFont, kitTheme().primaryText, box);
    frameCount_->setObjectName(QStringLiteral("frameCount"));
    column->addWidget(frameCount_);
    skipped_ = plainLabel({}, kitTheme().captionFont, kitTheme().warning, box);
    skipped_->setObjectName(QStringLiteral("skippedCount"));
    column->addWidget(skipped_);
    // Created with an empty text, because the note can change later. The text label is looked up
    // once so that refresh can replace its words without building the row again.
    descriptionNote_ = warningRow({}, "descriptionNote", box);
    // The row's labels are its icon and then its text.
    if (const auto labels = descriptionNote_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        !labels.isEmpty())
        descriptionNoteText_ = labels.back();
    column->addWidget(descriptionNote_);
    // The lines the option toggles bring keep their room while hidden: the
    // settings panel keeps its height, so the preview above it keeps its
    // size and nothing moves under the pointer. (The two warnings, rare and
    // several lines high, are not held: a small window could not fit them.)
    for (QWidget* row : {toleranceRow_, static_cast<QWidget*>(skipped_)}) {
        // sizePolicy returns a copy, so the changed policy has to be set on the row again.
        QSizePolicy policy = row->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        row->setSizePolicy(policy);
    }
    return box;
}

// Creates one button per content band when the bands changed, then styles the buttons on every
// call, since the highlighted band can change while the list stays the same.
void ImportSpriteSheetDialogContent::rebuildRegions()
{
    const auto& bands = model_->regionBands();
    if (bands != shownBands_) {
        for (auto* button : bandButtons_) delete button;
        bandButtons_.clear();
        shownBands_ = bands;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            // A copy, captured by value, so the button's handler does not depend on the model's
            // list, which may be replaced.
            const SheetRowBand band = bands[i];
            auto* button = new QPushButton(regionButtons_->parentWidget());
            button->setObjectName(QStringLiteral("band%1").arg(i));
            button->setText(QString::number(i + 1) + QStringLiteral("  ") + q(spriteSheetRegionLabel(band.lower, band.upper)));
            button->setToolTip(QStringLiteral("Align the grid to this content band"));
            button->setFont(monospacedCaption());
            connect(button, &QPushButton::clicked, this, [this, band] { model_->alignGridToBand(band); });
            // The first button goes right after the caption, the next at index 2 and so on, which
            // leaves the spinner and the stretch behind them.
            regionButtons_->insertWidget(int(1 + i), button);
            bandButtons_.push_back(button);
        }
    }
    const AppTheme theme = kitTheme();
    for (std::size_t i = 0; i < bandButtons_.size(); ++i) {
        const bool lit = model_->glowBand() == shownBands_[i];
        const QColor fill = lit ? kitColor(this, theme.accent, 0.35) : kitColor(this, theme.controlFill);
        const QColor stroke = kitColor(this, lit ? theme.accent : theme.border);
        bandButtons_[i]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: %3px; padding: 4px 8px; color: %4; }")
                .arg(fill.name(QColor::HexArgb), stroke.name(QColor::HexArgb))
                .arg(theme.controlCornerRadius)
                .arg(kitColor(this, theme.primaryText).name(QColor::HexArgb)));
        bandButtons_[i]->setProperty("lit", lit);
    }
    // With a single band there is nothing to choose between, so the row shows from two bands on.
    regionsRow_->setVisible(bands.size() >= 2);
    if (regionSpinner_) regionSpinner_->setVisible(model_->isDetectingRegion());
}

// Copies the state of the model and the bindings into each control. It runs on every model change,
// so whatever is added here should stay cheap and must not depend on which value changed.
void ImportSpriteSheetDialogContent::refresh()
{
    const auto& b = model_->bindings();
    const SpriteSheetGrid g = model_->grid();
    styleToolButton(panTool_, model_->tool() == SpriteSheetPreviewTool::pan);
    styleToolButton(zoomTool_, model_->tool() == SpriteSheetPreviewTool::zoom);
    zoomChoice_->setSelected(int(model_->zoom()));
    // At fit, the default view, there is nothing to reset.
    resetView_->setVisible(model_->zoom() != SpriteSheetPreviewZoom::fit);
    if (sourceScale_) sourceScale_->setSelected(b.importSourceScale->get() == b.detectedSourceScale->get() ? 1 : 0);
    rebuildRegions();

    importMode_->setSelected(int(b.importMode->get()));
    readOrder_->setSelected(b.readOrder->get() == SpriteSheetReadOrder::topToBottom ? 1 : 0);
    skipEmpty_->setSelected(b.skipEmpty->get() ? 1 : 0);
    removeBackground_->setSelected(b.removeBackground->get() ? 1 : 0);
    // The row keeps its room while hidden, so this does not move the lines below it.
    toleranceRow_->setVisible(b.removeBackground->get());
    // The cast holds because the constructor stores a SheetPreviewView in preview_. The picture is
    // brought up to date here, before the repaint asked for further down.
    static_cast<SheetPreviewView*>(preview_)->followRemoval();
    const std::int64_t frames = model_->importFrameCount();
    // The warning starts at 11 layers: 10 frames show none. In the other import modes the count
    // does not matter.
    layerWarning_->setVisible(b.importMode->get() == SpriteSheetImportMode::layers && frames >= 11);
    // The limit is one of the grid, so it does not concern a sheet cut by its description.
    limitWarning_->setVisible(!model_->descriptionInUse() && g.overLimit());
    // A sheet cut by its own description has no grid to count.
    if (const SpriteSheetDescription* described = model_->descriptionInUse())
        gridSize_->setText(q(spriteSheetDescribedText(described->fileName)));
    else
        gridSize_->setText(q(spriteSheetGridSizeText(g.columnCount(), g.rowCount())));
    const std::string note = b.descriptionNote ? b.descriptionNote->get() : std::string();
    if (descriptionNoteText_) descriptionNoteText_->setText(q(note));
    descriptionNote_->setVisible(!note.empty());
    frameCount_->setText(q(spriteSheetFrameCountText(frames)));
    const std::size_t skipped = model_->emptyFrames().size();
    skipped_->setText(q(spriteSheetSkippedText(skipped)));
    // Shown only when frames really are left out: Skip Empty is on, at least one is empty and the
    // grid does the cutting.
    skipped_->setVisible(b.skipEmpty->get() && skipped > 0 && !model_->descriptionInUse());
    preview_->update();
    // Called last, so the listener finds the controls already up to date. It is optional.
    if (onChanged) onChanged();
}

// The filter sees the key presses of the whole application, so it is kept only for the time the
// dialog is shown.
void ImportSpriteSheetDialogContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    installFilters();
}

void ImportSpriteSheetDialogContent::hideEvent(QHideEvent* event)
{
    removeFilters();
    QWidget::hideEvent(event);
}

void ImportSpriteSheetDialogContent::installFilters()
{
    // The flag keeps install and remove in pairs, so repeated show or hide events have no further
    // effect. Without an application object there is nothing to filter.
    if (filtersInstalled_ || !qApp) return;
    qApp->installEventFilter(this);
    filtersInstalled_ = true;
}

void ImportSpriteSheetDialogContent::removeFilters()
{
    if (!filtersInstalled_) return;
    if (qApp) qApp->removeEventFilter(this);
    filtersInstalled_ = false;
}

// Returning false lets the key go on to its receiver, and true consumes it. Each early exit below
// must therefore return false, or keys would go missing elsewhere in the application.
bool ImportSpriteSheetDialogContent::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return QWidget::eventFilter(watched, event);
    // A key press passes the filter again for each parent it travels up to;
    // an arrow the guides take is consumed at once, so it is nudged once.
    auto* target = static_cast<QWidget*>(watched);
    if (!isVisible() || target->window() != window()) return false; // another window's key
    // Arrows belong to a field being edited.
    QWidget* focus = QApplication::focusWidget();
    // Both are checked, because a key travelling up from a field arrives here again with a parent
    // as its target while the focus is still in the field.
    for (QWidget* w : {focus, target})
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w))
            return false;
    auto* key = static_cast<QKeyEvent*>(event);
    std::optional<ArrowKey> arrow;
    switch (key->key()) {
    case Qt::Key_Left: arrow = ArrowKey::left; break;
    case Qt::Key_Right: arrow = ArrowKey::right; break;
    case Qt::Key_Up: arrow = ArrowKey::up; break;
    case Qt::Key_Down: arrow = ArrowKey::down; break;
    // Keys other than the four arrows pass through untouched.
    default: return false;
    }
    const auto mods = key->modifiers();
    // The model's answer decides whether the key is consumed, so an arrow it declines still
    // reaches other widgets. By default Qt on macOS reports Command as ControlModifier and Control
    // as MetaModifier.
    return model_->handleArrow(*arrow, mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier),
        mods.testFlag(Qt::AltModifier), mods.testFlag(Qt::MetaModifier));
}

} // namespace ferno
