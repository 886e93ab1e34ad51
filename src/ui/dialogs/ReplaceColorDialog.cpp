/*
 * Lets the user pick a source and a replacement colour, a tolerance and a target layer, and shows
 * the artwork's colours, a preview and the number of pixels affected. The choices live in the
 * dialog state, and the widgets write to it. Its change signals run the watches set up in the
 * constructor, which recollect the colours if the layer target changed, schedule a preview and
 * call refresh to push the state back into the widgets. Which of the two colours is being edited
 * is held in editingTo_ instead, so code that flips it must call rebuildPicker and refresh itself.
 * Previews go through a queue when a background worker exists and are rendered in place otherwise.
 */
#include "ui/dialogs/ReplaceColorDialog.h"

#include "base/Scheduler.h"
#include "documents/DialogState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "history/BackgroundWorker.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/color/CompactColorPicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

namespace {

// Cells repeat every 18 pixels (16 plus a gap of 2). A full row is 2 * 4 + 14 * 16 + 13 * 2 = 258
// pixels wide, which fits the 300 pixel left column; more columns or larger cells have to respect
// that.
constexpr int gridColumns = 14;
constexpr int gridCell = 16;
constexpr int gridGap = 2;
constexpr int gridPad = 4;

QLabel* header(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(9);
    f.setWeight(QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kitColor(label, kitTheme().secondaryText));
    label->setPalette(pal);
    return label;
}

// Two upper-case digits per channel, padded with a zero, so a red of 10 gives "0A". Alpha is left
// out: colours that differ only in opacity read the same here.
QString hexOf(PixelColor c)
{
    const auto two = [](std::uint8_t v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    return QStringLiteral("#") + two(c.r) + two(c.g) + two(c.b);
}

// Intersecting the clip keeps a caller's rounded clip in force and trims squares that overrun the
// edge. A 48 pixel swatch with squares of 5 takes ten columns, the last one cut to 3 pixels.
void paintChecker(QPainter& p, const QRectF& r, double square)
{
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    for (double y = r.top(); y < r.bottom(); y += square)
        for (double x = r.left(); x < r.right(); x += square) {
            // Column plus row decides the shade: even sums are white, odd ones grey, so the
            // top-left square is white.
            const bool dark = (int((x - r.left()) / square) + int((y - r.top()) / square)) % 2 != 0;
            p.fillRect(QRectF(x, y, square, square), dark ? QColor(204, 204, 204) : QColor(255, 255, 255));
        }
    p.restore();
}

// A rule across the body, painted whole (the card shows through unpainted pixels).
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), kitColor(this, kitTheme().windowBackground));
        p.fillRect(rect(), kitColor(this, kitTheme().separator));
    }
};

// A chip: the colour on a checkerboard, its label and hex, "Editing" while active.
class ColorChip : public QWidget {
public:
    // The two-argument show below sets what is painted and does not affect visibility. It hides
    // QWidget::show by name, so plain show() can't be called through a ColorChip pointer.
    ColorChip(QString label, std::function<void()> onClick, QWidget* parent)
        : QWidget(parent)
        , label_(std::move(label))
        , onClick_(std::move(onClick))
    {
        // The 48 pixel swatch with 6 pixels above and below it, matching the swatch rectangle in
        // paintEvent.
        setFixedHeight(48 + 12);
        setMinimumWidth(170);
        setCursor(Qt::PointingHandCursor);
    }
    void show(PixelColor color, bool active)
    {
        color_ = color;
        active_ = active;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = kitColor(this, theme.primaryText);
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        QColor fill = active_ ? kitColor(this, theme.accent, 0.08) : primary;
        if (!active_) fill.setAlphaF(0.03);
        p.fillPath(back, fill);
        // The fill is translucent, so text contrast has to be judged against the colour it
        // produces over the panel, not against the fill itself.
        const QColor under = kitFlattened(fill, kitColor(this, theme.panelBackground));
        QColor line = active_ ? kitColor(this, theme.accent, 0.4) : primary;
        if (!active_) line.setAlphaF(0.08);
        p.strokePath(back, QPen(line, 1));
        const QRectF swatch(8, 6, 48, 48);
        QPainterPath clip;
        clip.addRoundedRect(swatch, 4, 4);
        p.save();
        p.setClipPath(clip);
        paintChecker(p, swatch, 5);
        // Alpha is kept here, so a translucent colour lets the checkerboard through.
        p.fillRect(swatch, QColor(color_.r, color_.g, color_.b, color_.a));
        p.restore();
        QColor border = active_ ? kitColor(this, theme.accent) : primary;
        if (!active_) border.setAlphaF(0.15);
        p.setPen(QPen(border, active_ ? 2 : 1));
        p.drawRoundedRect(swatch.adjusted(1, 1, -1, -1), 4, 4);
        QFont small = font();
        small.setPointSizeF(9);
        small.setWeight(QFont::Medium);
        p.setFont(small);
        p.setPen(kitReadableColor(kitColor(this, theme.secondaryText), under));
        p.drawText(QRectF(66, 8, width() - 70, 14), Qt::AlignLeft | Qt::AlignVCenter, label_.toUpper());
        QFont mono(kitMonospacedFamily());
        mono.setPointSizeF(12);
        mono.setWeight(active_ ? QFont::DemiBold : QFont::Normal);
        p.setFont(mono);
        p.setPen(primary);
        p.drawText(QRectF(66, 22, width() - 70, 18), Qt::AlignLeft | Qt::AlignVCenter, hexOf(color_));
        if (active_) {
            small.setWeight(QFont::DemiBold);
            p.setFont(small);
            p.setPen(kitReadableColor(kitColor(this, theme.accent), under));
            p.drawText(QRectF(66, 40, width() - 70, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Editing"));
        }
    }
    // QWidget ignores presses by default, which would pass this one to the parent; accepting it
    // makes the chip the receiver of the matching release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release inside the chip, so a press can be abandoned by dragging off before
        // letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
    }

private:
    QString label_;
    std::function<void()> onClick_;
    PixelColor color_ {};
    bool active_ = false;
};

// The artwork's colours, 14 to a row: a click takes the source, a
// right-click (or Meta-click) the replacement.
class ColorGrid : public QWidget {
public:
    using Pick = std::function<void(PixelColor, bool replacement)>;
    ColorGrid(Pick pick, QWidget* parent)
        : QWidget(parent)
        , pick_(std::move(pick))
    {
        setObjectName(QStringLiteral("replaceColorGrid"));
        setToolTip(QStringLiteral("Left-click: set as source  \u2022  Right-click: set as replacement"));
        // The height is fixed at 96 whatever the number of colours; rows beyond it are reached
        // with the wheel through offset_.
        setFixedSize(2 * gridPad + gridColumns * gridCell + (gridColumns - 1) * gridGap, 96);
    }
    // The offset is clamped again after the new colours are stored, because maxOffset depends on
    // them. Switching to a layer with fewer colours would otherwise leave the grid scrolled past
    // its last row.
    void show(std::vector<PixelColor> colors, PixelColor from, PixelColor to)
    {
        colors_ = std::move(colors);
        from_ = from;
        to_ = to;
        offset_ = std::clamp(offset_, 0, maxOffset());
        update();
    }
    // The one place that turns an index into a position, used for both painting and hit testing.
    // With no scrolling, index 15 is column 1 of row 1, at x = 4 + 18 = 22 and y = 22; scrolling
    // subtracts offset_ from y.
    QRect cellRect(std::size_t i) const
    {
        return {gridPad + int(i % gridColumns) * (gridCell + gridGap),
            gridPad + int(i / gridColumns) * (gridCell + gridGap) - offset_, gridCell, gridCell};
    }
    int maxOffset() const
    {
        // Rounds up so a partly filled last row counts. For 100 colours that is 113 / 14 = 8 rows,
        // a content height of 8 + 8 * 18 - 2 = 150, and a largest offset of 150 - 96 = 54. With
        // few or no colours the difference is negative and becomes 0.
        const int rows = (int(colors_.size()) + gridColumns - 1) / gridColumns;
        return std::max(0, 2 * gridPad + rows * (gridCell + gridGap) - gridGap - height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter p(this);
        p.fillRect(rect(), kitColor(this, theme.contentBackground));
        p.setRenderHint(QPainter::Antialiasing);
        for (std::size_t i = 0; i < colors_.size(); ++i) {
            const QRectF cell = cellRect(i);
            if (cell.bottom() < 0 || cell.top() > height()) continue;
            const PixelColor c = colors_[i];
            // Filling with zero alpha draws nothing, so a fully transparent entry gets a
            // checkerboard to be visible as a cell.
            if (c.a == 0) paintChecker(p, cell, 2);
            p.fillRect(cell, QColor(c.r, c.g, c.b, c.a));
            // The source is tested first: when both colours are equal, the cell gets the white
            // ring and not the accent one.
            if (c == from_) {
                p.setPen(QPen(Qt::white, 2));
                p.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 1, 1);
            } else if (c == to_) {
                p.setPen(QPen(kitColor(this, theme.accent), 2));
                p.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 1, 1);
            }
        }
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click in the gap between cells matches no rectangle and does nothing.
        for (std::size_t i = 0; i < colors_.size(); ++i)
            if (cellRect(i).contains(event->position().toPoint())) {
                const bool replacement
                    = event->button() == Qt::RightButton || event->modifiers().testFlag(Qt::MetaModifier);
                if (pick_ && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
                    pick_(colors_[i], replacement);
                // Leaves the loop right after the pick. The callback sets a dialog field, which
                // leads through refresh to show() on this grid and replaces colors_ while this
                // handler is still running.
                return;
            }
    }

    // Wheel angles come in eighths of a degree, so a usual notch of 120 moves the grid 30 pixels.
    // The clamp keeps the offset between the first row and maxOffset.
    void wheelEvent(QWheelEvent* event) override
    {
        // Scrolled by hand: a scroll area over the canvas's GL surface
        // would let the canvas show through.
        offset_ = std::clamp(offset_ - event->angleDelta().y() / 4, 0, maxOffset());
        update();
        event->accept();
    }

private:
    Pick pick_;
    int offset_ = 0;
    std::vector<PixelColor> colors_;
    PixelColor from_ {}, to_ {};
};

// The preview: the image fitted with sharp pixels over a checkerboard, or
// a waiting mark until the first one arrives.
class PreviewBox : public QWidget {
public:
    // Holds a reference to the dialog's preview_, not a picture of its own: assigning preview_ and
    // calling update() is enough to show a new one.
    explicit PreviewBox(const QImage& image, QWidget* parent)
        : QWidget(parent)
        , image_(image)
    {
        setObjectName(QStringLiteral("replacePreview"));
        setFixedHeight(220);
        setMinimumWidth(200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.fillPath(back, kitColor(this, theme.contentBackground));
        QColor line = kitColor(this, theme.primaryText);
        line.setAlphaF(0.1);
        p.strokePath(back, QPen(line, 1));
        if (image_.isNull()) {
            p.setPen(kitColor(this, theme.secondaryText));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("\u2026"));
            return;
        }
        const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
        // The smaller ratio makes the whole image fit with its proportions kept. In an area of 400
        // by 212, a 64 by 64 image gets min(6.25, 3.3125) = 3.3125 and is drawn 212 by 212,
        // centred.
        const double s = std::min(area.width() / image_.width(), area.height() / image_.height());
        const QSizeF size(image_.width() * s, image_.height() * s);
        const QRectF target(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
        paintChecker(p, target, 4);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, image_);
    }

private:
    const QImage& image_;
};

} // namespace

// The artwork and the active layer index are taken once here and not read again by the methods
// below, so the grid, the count and the preview all describe the same artwork while the dialog is
// open.
ReplaceColorDialogContent::ReplaceColorDialogContent(EditorSession& session, DialogState& dialogs, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , dialogs_(dialogs)
    , artwork_(CommandFrame::read(session))
    , activeLayerIndex_(session.toolManager().activeLayerIndex())
{
    setObjectName(QStringLiteral("replaceColorDialog"));
    // Without a background worker queue_ stays null, which schedulePreview takes as the sign to
    // render directly.
    if (BackgroundWorker* worker = session.services().tasks)
        queue_ = std::make_unique<ReplacePreviewQueue>(*worker, *session.services().scheduler);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(4, 0, 4, 0);
    chips->setSpacing(12);
    // A chip click changes editingTo_ but no dialog field, so no watch fires and the picker and
    // highlights are updated by hand.
    sourceChip_ = new ColorChip(QStringLiteral("Source"), [this] {
        editingTo_ = false;
        rebuildPicker();
        refresh();
    }, this);
    sourceChip_->setObjectName(QStringLiteral("replaceSourceChip"));
    replacementChip_ = new ColorChip(QStringLiteral("Replacement"), [this] {
        editingTo_ = true;
        rebuildPicker();
        refresh();
    }, this);
    replacementChip_->setObjectName(QStringLiteral("replaceReplacementChip"));
    auto* arrow = new QLabel(QStringLiteral("\u2192"), this);
    QFont af = arrow->font();
    af.setPointSizeF(18);
    arrow->setFont(af);
    arrow->setFixedWidth(28);
    arrow->setAlignment(Qt::AlignCenter);
    chips->addWidget(sourceChip_, 1);
    chips->addWidget(arrow);
    chips->addWidget(replacementChip_, 1);
    column->addLayout(chips);
    column->addWidget(new Rule(this));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    left->addWidget(header(QStringLiteral("ARTWORK COLORS"), this));
    grid_ = new ColorGrid([this](PixelColor c, bool replacement) {
        if (replacement)
            selectAsReplacement(c);
        else
            selectAsSource(c);
    }, this);
    left->addWidget(grid_);
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("replaceColorHint"));
    hint_->setFont(QFont(kitMonospacedFamily(), 9));
    hint_->setWordWrap(true);
    left->addWidget(hint_);
    pickerHeader_ = header(QString(), this);
    left->addWidget(pickerHeader_);
    // A lasting place in the column for the picker, which rebuildPicker deletes and replaces each
    // time the edited side changes.
    pickerHolder_ = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(pickerHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    left->addWidget(pickerHolder_);
    left->addStretch(1);
    auto* leftWidget = new QWidget(this);
    leftWidget->setLayout(left);
    leftWidget->setFixedWidth(300);
    columns->addWidget(leftWidget);
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(header(QStringLiteral("PREVIEW"), this));
    previewBox_ = new PreviewBox(preview_, this);
    right->addWidget(previewBox_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("replaceCount"));
    QFont cf(kitMonospacedFamily());
    cf.setPointSizeF(10);
    cf.setWeight(QFont::Medium);
    count_->setFont(cf);
    right->addWidget(count_);
    right->addStretch(1);
    columns->addLayout(right, 1);
    column->addLayout(columns);
    column->addWidget(new Rule(this));

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(16);
    auto* tolColumn = new QVBoxLayout;
    tolColumn->setSpacing(4);
    tolColumn->addWidget(header(QStringLiteral("TOLERANCE"), this));
    // The slider runs from 0 to 1 and the tolerance from 0 to 128; 0.0078125 is 1/128. That factor
    // is exact in binary, so a stored tolerance turned into a slider position and back gives the
    // same integer.
    tolerance_ = new PixelSlider(double(dialogs_.replaceTolerance()) * 0.0078125, kitTheme().secondaryText, QString(), true, this);
    tolerance_->setObjectName(QStringLiteral("replaceTolerance"));
    tolerance_->setFixedWidth(180);
    // Shows the stored integer rather than the slider's fraction, so the label agrees with the
    // tolerance used for the count.
    tolerance_->setValueFormatter([this](double) { return QString::number(dialogs_.replaceTolerance()); });
    connect(tolerance_, &PixelSlider::valueChanged, this, [this](double v) {
        // Truncates, so 0.26 gives 33.28 and then 33, and 128 is reached at the very end of the
        // track. Movement within one step leaves the field unset and so schedules no new preview.
        const auto t = std::int64_t(std::trunc(std::clamp(v, 0.0, 1.0) * 128));
        if (t != dialogs_.replaceTolerance()) dialogs_.replaceTolerance.set(t);
    });
    tolColumn->addWidget(tolerance_);
    bottom->addLayout(tolColumn, 1);
    auto* layerColumn = new QVBoxLayout;
    layerColumn->setSpacing(4);
    layerColumn->addWidget(header(QStringLiteral("LAYERS"), this));
    // Names, icons and targets are parallel lists: row i of the dropdown stands for targets[i], so
    // an entry must be added to all three.
    std::vector<QString> names {QStringLiteral("Active Layer"), QStringLiteral("All Visible")};
    std::vector<QString> icons {QStringLiteral("square.on.square"), QStringLiteral("square.3.layers.3d")};
    std::vector<ReplaceColorLayerTarget> targets {
        ReplaceColorLayerTarget {}, ReplaceColorLayerTarget {ReplaceColorLayerTarget::Kind::allVisible, 0}};
    for (std::size_t i = 0; i < artwork_.layers.size(); ++i) {
        const ArtworkLayer& l = artwork_.layers[i];
        // Skipping hidden layers and groups makes row numbers differ from layer numbers, which is
        // why the target stores the layer's own index. With layer 1 of three hidden, rows 2 and 3
        // stand for layers 0 and 2.
        if (!l.isVisible || l.isGroup) continue;
        names.push_back(toQString(l.name));
        icons.push_back(QStringLiteral("square"));
        targets.push_back(ReplaceColorLayerTarget::specific(int(i)));
    }
    // Stays -1 when the stored target has no row, for example a specific layer that is hidden. The
    // dropdown is then given an unlisted label made from the layer index, and the stored target is
    // left as it is.
    int selection = -1;
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i] == dialogs_.replaceLayerTarget()) selection = int(i);
    layers_ = new StyledDropdown(names, selection, *session.services().scheduler, {}, this);
    layers_->setObjectName(QStringLiteral("replaceLayers"));
    layers_->setIcons(icons);
    if (selection < 0) {
        const auto& t = dialogs_.replaceLayerTarget();
        layers_->setUnlistedChoice(QStringLiteral("Layer ") + QString::number(t.layerIndex), QStringLiteral("square"));
    }
    // The target list is captured by copy because the local one ends with the constructor.
    connect(layers_, &StyledDropdown::selectionChosen, this, [this, targets](int i) {
        if (i < 0 || std::size_t(i) >= targets.size()) return;
        layers_->setSelection(i);
        dialogs_.replaceLayerTarget.set(targets[std::size_t(i)]);
    });
    layers_->setFixedWidth(220);
    layerColumn->addWidget(layers_);
    bottom->addLayout(layerColumn);
    column->addLayout(bottom);

    // Each connection is kept in watches_ so the destructor can drop it. Colours are recollected
    // only for the layer target, as the grid's list does not depend on the chosen colours or the
    // tolerance; that step comes first because refresh displays its result.
    const auto watch = [this](Signal<>& signal, bool recollect) {
        watches_.emplace_back(signal, signal.connect([this, recollect] {
            if (recollect) collectColors();
            schedulePreview();
            refresh();
        }));
    };
    watch(dialogs_.replaceFromColor.changed, false);
    watch(dialogs_.replaceToColor.changed, false);
    watch(dialogs_.replaceTolerance.changed, false);
    watch(dialogs_.replaceLayerTarget.changed, true);
    // Brings up the starting state with the same steps the watches use, plus the first picker.
    // Collecting has to precede refresh, or the grid and the colour count would start without the
    // artwork's colours.
    collectColors();
    rebuildPicker();
    schedulePreview();
    refresh();
}

ReplaceColorDialogContent::~ReplaceColorDialogContent()
{
    // The signals belong to the dialog state, which is only referenced here, so the connections
    // are dropped first; a change can then no longer reach schedulePreview once the queue is
    // reset.
    watches_.clear();
    // Results still on their way find the queue gone.
    queue_.reset();
}

// Gathers the current choices for both the count and the preview, so the number and the picture
// answer the same question.
ReplaceRequest ReplaceColorDialogContent::request() const
{
    return {dialogs_.replaceFromColor(), dialogs_.replaceToColor(), dialogs_.replaceTolerance(),
        dialogs_.replaceLayerTarget(), activeLayerIndex_};
}

std::int64_t ReplaceColorDialogContent::affectedCount()
{
    return counts_.count(artwork_, request());
}

void ReplaceColorDialogContent::selectAsSource(PixelColor color)
{
    // Set before the field, because setting the field can run refresh through its watch, and
    // refresh reads this flag to mark the active chip. The watch does not rebuild the picker, so
    // that is done explicitly afterwards.
    editingTo_ = false;
    dialogs_.replaceFromColor.set(color);
    rebuildPicker();
    refresh();
}

void ReplaceColorDialogContent::selectAsReplacement(PixelColor color)
{
    editingTo_ = true;
    dialogs_.replaceToColor.set(color);
    rebuildPicker();
    refresh();
}

void ReplaceColorDialogContent::collectColors()
{
    // The target is resolved to layers against the active layer index taken at construction.
    colors_ = replaceGridColors(artwork_, replaceTargetLayers(artwork_, dialogs_.replaceLayerTarget(), activeLayerIndex_));
}

void ReplaceColorDialogContent::schedulePreview()
{
    // Captures this and touches the preview box, so it must not run after the dialog is gone; the
    // destructor resets the queue for that reason.
    const auto deliver = [this](const ReplacePreview& p) {
        ++previewsShown_;
        preview_ = rgbaPicture(p.rgba, p.width, p.height);
        previewBox_->update();
    };
    if (queue_) {
        queue_->schedule(artwork_, request(), deliver);
        return;
    }
    deliver(renderReplacePreview(artwork_, request()));
}

// A picker is bound to one field for its whole life, so changing sides means making a new one.
// Keep this call out of the watches: the picker itself sets the field, and a rebuild from that
// signal would delete the picker during its own edit.
void ReplaceColorDialogContent::rebuildPicker()
{
    pickerHeader_->setText(editingTo_ ? QStringLiteral("REPLACEMENT COLOR") : QStringLiteral("SOURCE COLOR"));
    delete picker_;
    // Must stay a reference: the binding below captures it to read, set and observe the real
    // dialog field, and a copy would end with this function.
    auto& field = editingTo_ ? dialogs_.replaceToColor : dialogs_.replaceFromColor;
    CompactColorPickerOptions options;
    options.showsSnapToPaletteToggle = true;
    picker_ = new CompactColorPicker(*session_.services().scheduler,
        PickerColorBinding {[&field] { return field(); }, [&field](PixelColor c) { field.set(c); }, &field.changed},
        session_.palettes().manager(), options, pickerHolder_);
    pickerHolder_->layout()->addWidget(picker_);
}

// Copies the state into the widgets and can be called at any time. The casts rely on the
// constructor having created exactly these types.
void ReplaceColorDialogContent::refresh()
{
    const AppTheme theme = kitTheme();
    static_cast<ColorChip*>(sourceChip_)->show(dialogs_.replaceFromColor(), !editingTo_);
    static_cast<ColorChip*>(replacementChip_)->show(dialogs_.replaceToColor(), editingTo_);
    static_cast<ColorGrid*>(grid_)->show(colors_, dialogs_.replaceFromColor(), dialogs_.replaceToColor());
    hint_->setText(QString::number(colors_.size())
        + (colors_.size() == 1 ? QStringLiteral(" color") : QStringLiteral(" colors"))
        + QStringLiteral("  \u2022  click = Source  \u2022  Right-click = Replacement"));
    // Counted anew on each refresh. One pixel takes the singular, while zero reads "0 pixels
    // affected" in the secondary colour instead of the accent.
    const std::int64_t n = affectedCount();
    count_->setText(
        QString::number(n) + (n == 1 ? QStringLiteral(" pixel affected") : QStringLiteral(" pixels affected")));
    QPalette pal = count_->palette();
    pal.setColor(QPalette::WindowText, kitColor(count_, n >= 1 ? theme.accent : theme.secondaryText));
    count_->setPalette(pal);
    // Puts the handle on the stored step, so a tolerance of 32 sits at 0.25 whether it came from a
    // drag or from a change elsewhere in the dialog state.
    tolerance_->setValue(double(dialogs_.replaceTolerance()) * 0.0078125);
}

} // namespace ferno
