/*
 * Lists brush tips in a popover with search, tabs, inline or full-page settings and, when a
 * ToolManager is given, a strip of temporary slots. User actions change the BrushManager or
 * ToolManager, and the signals watched here lead to rebuild(), which makes new rows from the
 * current data. Settings views write into the manager's preset through edit() and listen to its
 * changed signal themselves. Because a rebuild may start inside a row's own click or a slider's
 * drag, old rows are deleted later and an inline editor still in use is carried over.
 */
#include "ui/panels/browsers/TipBrowserView.h"

#include "libraries/BrushManager.h"
#include "libraries/browse/BrowserSearch.h"
#include "tools/BrushSizePreviewImage.h"
#include "tools/ToolManager.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/panels/browsers/PresetBrowserFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ferno {

namespace {

// Padding at both ends of a row; the icon rectangles are counted from the right edge with it and
// the preview from the left.
constexpr double padX = 8;
const ThemeColor sliderGrey = ThemeColor::rgb(0.5, 0.5, 0.5);

// An 18-point picture of a tip: the stamp of its shape (or its own pixels)
// on a solid background; a plain square when its shape text names none.
void paintTipPreview(QPainter& p, const QWidget* w, const BrushPreset& tip, const QRectF& box)
{
    const AppTheme theme = kitTheme();
    QPainterPath clip;
    clip.addRoundedRect(box, 2, 2);
    p.save();
    p.setClipPath(clip);
    p.fillRect(box, kitColor(w, theme.controlFill));
    const auto shape = brushShapeFromRawValue(tip.shape);
    if (shape) {
        BrushSizePreview preview;
        preview.size = 5;
        preview.shape = *shape;
        // The pixel arrays are passed as pointers into the tip, not copied, so the tip has to
        // outlive the image() call.
        preview.customPixels = tip.customPixels ? &*tip.customPixels : nullptr;
        preview.customColorPixels = tip.customColorPixels ? &*tip.customColorPixels : nullptr;
        // The stored sides are 64-bit, so they are clamped before the cast to int, which could
        // otherwise change the number: a width of -3 becomes 0 and one above maxTipSide becomes
        // maxTipSide.
        preview.customWidth = int(std::clamp<std::int64_t>(tip.width, 0, BrushSizePreview::maxTipSide));
        preview.customHeight = int(std::clamp<std::int64_t>(tip.height, 0, BrushSizePreview::maxTipSide));
        preview.solidBackground = true;
        preview.previewDimension = 7;
        const RgbaImage image = preview.image();
        if (const QImage picture = rgbaPicture(image); !picture.isNull()) {
            // Smoothing is off so that the scaled pixels keep hard edges. The restore() below puts
            // the hint and the clip back.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(box, picture);
        }
    }
    p.restore();
}

QLabel* smallText(const QString& text, double size, QWidget* parent, bool mono = false)
{
    auto* label = new QLabel(text, parent);
    QFont f = mono ? browserRowDetailFont() : kitSystemFont(size);
    // Monospaced text is set one point below the size asked for, so 10 gives 9.
    if (mono) f.setPointSizeF(size - 1);
    label->setFont(f);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kitColor(label, kitTheme().secondaryText));
    label->setPalette(palette);
    return label;
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(kitSystemFont(11, QFont::DemiBold));
    return label;
}

// A caption's column: the width asked for, or what its text needs in the
// face the machine has, if more.
int captionWidth(const QLabel* label, double wanted)
{
    // For a wanted width of 32, a text of 40 gives 41 and one of 25 gives 32.
    return std::max(int(wanted), label->fontMetrics().horizontalAdvance(label->text()) + 1);
}

} // namespace

// ---- Rotation scrub -------------------------------------------------------------

RotationScrubLabel::RotationScrubLabel(
    std::function<std::int64_t()> get, std::function<void(std::int64_t)> set, QWidget* parent)
    : QWidget(parent)
    , get_(std::move(get))
    , set_(std::move(set))
{
    // Both callbacks are called without a test for emptiness, so they must be set; get_ also runs
    // at each repaint.
    setCursor(Qt::SizeHorCursor);
    setObjectName(QStringLiteral("rotationScrub"));
}

QSize RotationScrubLabel::sizeHint() const
{
    return {44, 16};
}

void RotationScrubLabel::dragBy(double dx)
{
    // dx counts from the start of the drag, not from the last call. The first call notes the value
    // at that moment and later calls build on it until a mouse release clears it.
    if (!start_) start_ = get_();
    set_(tipRotationScrub(*start_, dx));
    update();
}

void RotationScrubLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(kitSystemFont(9));
    p.setPen(kitColor(this, kitTheme().primaryText));
    p.drawText(rect(), Qt::AlignCenter, QString::fromStdString(tipDegreeText(get_())));
}

void RotationScrubLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressX_ = event->position().x();
    start_ = get_();
}

void RotationScrubLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!start_ || !(event->buttons() & Qt::LeftButton)) return;
    // The new value is worked out from the value at the press and the whole distance since, so
    // rounding in single steps cannot add up from move to move.
    set_(tipRotationScrub(*start_, event->position().x() - pressX_));
    update();
}

void RotationScrubLabel::mouseReleaseEvent(QMouseEvent*)
{
    // A release of any button ends the scrub, and moves after it are ignored until start_ is set
    // again.
    start_.reset();
}

// ---- Settings ------------------------------------------------------------------

TipSettingsView::TipSettingsView(BrushManager& manager, const Uuid& tipId, bool compact, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , id_(tipId)
    , compact_(compact)
{
    setObjectName(compact ? QStringLiteral("inlineTipSettings") : QStringLiteral("tipSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(compact ? QMargins(10, 8, 10, 8) : QMargins(14, 14, 14, 14));
    column->setSpacing(compact ? 6 : 14);
    if (compact) setAutoFillBackground(true);

    // Builds one slider with its percentage and ties it to a field of the preset through a member
    // pointer. The slider and label pointers are references to members, filled in here, so
    // refresh() must not run before these calls. What it returns is the widget to hide as a unit:
    // the bare row when compact, the titled section otherwise.
    const auto sliderRow = [this, compact, column](const QString& title, double labelWidth, PixelSlider*& slider,
                               QLabel*& text, auto field) -> QWidget* {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(compact ? 6 : 8);
        slider = new PixelSlider(0, sliderGrey, std::nullopt, false, row);
        text = smallText(QString(), compact ? 9 : 10, row, true);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setFixedWidth(compact ? 28 : 36);
        if (compact) {
            auto* label = smallText(title, 10, row);
            label->setFixedWidth(captionWidth(label, labelWidth));
            line->addWidget(label);
            line->addWidget(slider, 1);
        } else {
            slider->setFixedWidth(120);
            line->addWidget(slider);
        }
        line->addWidget(text);
        if (!compact) line->addStretch(1);
        connect(slider, &PixelSlider::valueChanged, this,
            [this, field](double v) { edit([&](BrushPreset& tip) { tip.*field = v; }); });
        if (compact) {
            column->addWidget(row);
            return row;
        }
        auto* section = new QWidget(this);
        auto* stack = new QVBoxLayout(section);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(sectionTitle(title, section));
        stack->addWidget(row);
        column->addWidget(section);
        return section;
    };
    sliderRow(QStringLiteral("Flow"), 32, flow_, flowText_, &BrushPreset::flow);
    sliderRow(QStringLiteral("Jitter"), 32, jitter_, jitterText_, &BrushPreset::jitter);
    if (!compact) column->addWidget(kitSeparatorLine(this));
    pressure_ = new QCheckBox(QStringLiteral("Pressure"), this);
    pressure_->setFont(compact ? kitSystemFont(10, QFont::Medium) : kitSystemFont(11, QFont::DemiBold));
    column->addWidget(pressure_);
    connect(pressure_, &QCheckBox::toggled, this, [this](bool on) {
        // setChecked() in refresh() can fire this signal as well; without the flag, showing a
        // value would write it back and notify again.
        if (!refreshing_) edit([on](BrushPreset& tip) { tip.pressureEnabled = on; });
    });
    // Kept so that refresh() can hide the whole row, with its title, while pressure is off.
    sensitivityRow_ = sliderRow(
        QStringLiteral("Sensitivity"), 56, sensitivity_, sensitivityText_, &BrushPreset::pressureSensitivity);
    if (!compact) column->addWidget(kitSeparatorLine(this));

    // The tip is looked up at each call, and a deleted one reads as 0, as the label may still ask
    // for its value after the tip has gone.
    const auto getMin = [this] { return entry() ? entry()->rotationMin : 0; };
    const auto setMin = [this](std::int64_t v) { edit([v](BrushPreset& tip) { tip.rotationMin = v; }); };
    const auto getMax = [this] { return entry() ? entry()->rotationMax : 0; };
    const auto setMax = [this](std::int64_t v) { edit([v](BrushPreset& tip) { tip.rotationMax = v; }); };
    min_ = new RotationScrubLabel(getMin, setMin, this);
    max_ = new RotationScrubLabel(getMax, setMax, this);
    auto* rotation = new QHBoxLayout;
    rotation->setSpacing(compact ? 4 : 12);
    if (compact) {
        auto* label = smallText(QStringLiteral("Rotation"), 10, this);
        label->setFixedWidth(captionWidth(label, 52));
        rotation->addWidget(label);
        rotation->addWidget(min_);
        rotation->addWidget(smallText(QStringLiteral("\u2013"), 9, this));
        rotation->addWidget(max_);
        rotation->addStretch(1);
        column->addLayout(rotation);
    } else {
        column->addWidget(sectionTitle(QStringLiteral("Rotation"), this));
        for (auto [caption, scrub] :
            {std::pair {QStringLiteral("Min"), min_}, std::pair {QStringLiteral("Max"), max_}}) {
            auto* box = new QWidget(this);
            box->setAutoFillBackground(true);
            QPalette palette = box->palette();
            palette.setColor(QPalette::Window, kitColor(box, kitTheme().controlFill));
            box->setPalette(palette);
            auto* stack = new QVBoxLayout(box);
            stack->setContentsMargins(6, 6, 6, 6);
            stack->setSpacing(2);
            stack->addWidget(smallText(caption, 9, box));
            scrub->setParent(box);
            stack->addWidget(scrub);
            rotation->addWidget(box, 1);
        }
        column->addLayout(rotation);
        auto* algorithmRow = new QHBoxLayout;
        algorithmRow->setSpacing(8);
        algorithmRow->addWidget(smallText(QStringLiteral("Algorithm"), 10, this));
        algorithm_ = new QComboBox(this);
        algorithm_->addItem(QStringLiteral("Nearest Neighbor"));
        algorithm_->addItem(QStringLiteral("RotSprite"));
        algorithm_->setFixedWidth(140);
        algorithmRow->addWidget(algorithm_);
        algorithmRow->addStretch(1);
        column->addLayout(algorithmRow);
        connect(algorithm_, &QComboBox::currentIndexChanged, this, [this](int i) {
            // A combo box reports -1 when nothing is selected, which is no algorithm.
            if (refreshing_ || i < 0) return;
            edit([i](BrushPreset& tip) {
                tip.rotationAlgorithm = i == 1 ? RotationAlgorithm::rotSprite : RotationAlgorithm::nearestNeighbor;
            });
        });
        const BrushPreset* tip = entry();
        // Decided once, at construction: a locked tip, like the compact view, has no reset button.
        if (tip && !tip->isLocked) {
            column->addWidget(kitSeparatorLine(this));
            auto* reset = new QPushButton(QStringLiteral("Reset to Defaults"), this);
            reset->setFlat(true);
            reset->setFont(kitSystemFont(10));
            reset_ = reset;
            auto* line = new QHBoxLayout;
            line->addStretch(1);
            line->addWidget(reset);
            line->addStretch(1);
            column->addLayout(line);
            connect(reset, &QPushButton::clicked, this, [this] { TipBrowser(manager_).resetToDefaults(id_); });
        }
    }
    // The source row is made in the compact view and the algorithm box in the full one, so
    // refresh() tests both pointers before it uses them.
    if (compact) {
        sourceRow_ = new QWidget(this);
        auto* line = new QHBoxLayout(sourceRow_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        source_ = smallText(QString(), 10, sourceRow_, true);
        line->addWidget(source_);
        line->addStretch(1);
        live_ = new QCheckBox(QStringLiteral("Live"), sourceRow_);
        live_->setFont(kitSystemFont(10, QFont::Medium));
        live_->setToolTip(QStringLiteral("Re-read pixels from source on each new stroke"));
        line->addWidget(live_);
        column->addWidget(sourceRow_);
        connect(live_, &QCheckBox::toggled, this, [this](bool on) {
            if (refreshing_) return;
            edit([on](BrushPreset& tip) { tip.dynamicSource = on; });
            // The one control that writes the tip's file, with every change so far.
            if (const BrushPreset* tip = entry()) manager_.savePreset(*tip);
        });
    }
    column->addStretch(1);
    // Connected after the widgets are made, because refresh() uses the sliders, labels and
    // pressure box without null tests.
    watch_ = ScopedConnection(manager_.changed, manager_.changed.connect([this] { refresh(); }));
    refresh();
}

TipSettingsView::~TipSettingsView()
{
    // Cut before the members go, so a late change signal cannot refresh a half-destroyed view.
    watch_.reset();
}

BrushPreset* TipSettingsView::entry() const
{
    // Gives null once the tip is gone, which callers have to test. The pointer leads into the
    // manager's own data, so it is fetched for each use and not kept across a change.
    return manager_.preset(id_);
}

// Changes the manager's preset in memory and announces it, with no call to save it. The pointer is
// not used after notifyChanged(), since listeners may run there and alter the list.
template <class Change> void TipSettingsView::edit(Change&& change)
{
    BrushPreset* tip = entry();
    if (!tip) return;
    change(*tip);
    manager_.notifyChanged();
}

void TipSettingsView::refresh()
{
    const BrushPreset* tip = entry();
    // A view whose tip is gone hides itself, and inlineEditor() then passes over it.
    setVisible(tip != nullptr);
    if (!tip) return;
    // Setting the boxes below can send their change signals; the flag makes those handlers return
    // early.
    refreshing_ = true;
    // Keeps the slider in range: 1.4 shows as 1, -0.2 as 0, and a NaN or infinity as 0. The text
    // beside it is made from the raw value.
    const auto shown = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    for (auto [slider, text, value] :
        {std::tuple {flow_, flowText_, tip->flow}, std::tuple {jitter_, jitterText_, tip->jitter},
            std::tuple {sensitivity_, sensitivityText_, tip->pressureSensitivity}}) {
        // A slider the user is dragging is left alone, as the steps of the drag come back here
        // through edit() and the changed signal.
        if (!slider->isEditing()) slider->setValue(shown(value));
        text->setText(QString::fromStdString(tipPercentText(value)));
    }
    pressure_->setChecked(tip->pressureEnabled);
    sensitivityRow_->setVisible(tip->pressureEnabled);
    min_->update();
    max_->update();
    if (algorithm_) algorithm_->setCurrentIndex(tip->rotationAlgorithm == RotationAlgorithm::rotSprite ? 1 : 0);
    if (sourceRow_) {
        const auto text = tipSourceText(*tip);
        sourceRow_->setVisible(text.has_value());
        if (text) source_->setText(QString::fromStdString(*text));
        live_->setChecked(tip->dynamicSource);
    }
    refreshing_ = false;
}

// ---- Rows ------------------------------------------------------------------------

TipRowView::TipRowView(BrushPreset tip, bool selected, bool expanded, bool favorite, QWidget* parent)
    : QWidget(parent)
    , tip_(std::move(tip))
    , selected_(selected)
    , expanded_(expanded)
    , favorite_(favorite)
{
    setObjectName(QStringLiteral("tipRow"));
    // 4 above and below an 18-point preview makes 26, so the 12-point icons sit at y = (26 - 12) /
    // 2 = 7.
    setFixedHeight(4 + 18 + 4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QRectF TipRowView::chevronRect() const
{
    // Counted from the right: padding 8, then three icons of 12 with gaps of 8. In a row 300 wide
    // the chevron starts at 240, the star at 260 and the trash at 280.
    return {width() - padX - 12 - 8 - 12 - 8 - 12, 7, 12, 12};
}
QRectF TipRowView::starRect() const
{
    return {width() - padX - 12 - 8 - 12, 7, 12, 12};
}

std::optional<QRectF> TipRowView::trashRect() const
{
    // A locked tip has no trash area; a lock is painted there instead, and a click on it chooses
    // the tip.
    if (tip_.isLocked) return std::nullopt;
    return QRectF(width() - padX - 12, 7, 12, 12);
}

void TipRowView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBrowserRowCard(p, this, selected_);
    paintTipPreview(p, this, tip_, QRectF(padX, 4, 18, 18));
    p.setFont(browserRowNameFont(selected_));
    p.setPen(kitColor(this, theme.primaryText));
    // The name ends 8 before the chevron: at a width of 300 it runs from 34 to 232 and is elided
    // to those 198 points.
    const QRectF name(padX + 18 + 8, 0, chevronRect().left() - 8 - (padX + 18 + 8), height());
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(p.font()).elidedText(QString::fromStdString(tip_.name), Qt::ElideRight, name.width()));
    const QColor secondary = kitColor(this, theme.secondaryText);
    p.save();
    p.translate(chevronRect().center());
    // Turned by -90 degrees the down chevron points right, the sign for a closed row. The drawing
    // is centred on the origin so that it turns on its own middle.
    if (!expanded_) p.rotate(-90);
    paintTintedIcon(p, "chevron.down", QRectF(-6, -6, 12, 12), secondary);
    p.restore();
    paintTintedIcon(p, favorite_ ? "star.fill" : "star", starRect(), favorite_ ? browserFavoriteColor() : secondary);
    if (const auto trash = trashRect())
        paintTintedIcon(p, "trash", *trash, secondary);
    else
        paintTintedIcon(p, "locked", QRectF(width() - padX - 11, 8, 10, 10), kitColor(this, theme.secondaryText, 0.6));
}

void TipRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && onMenu) onMenu(event->globalPosition().toPoint());
}

void TipRowView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const QPointF at = event->position();
    // The hit areas are larger than the icons, 18 by 20 instead of 12 by 12. Growing by 3 on each
    // side leaves 2 of the 8 between neighbours, so the areas do not overlap: in a row 300 wide
    // the chevron takes 237 to 255 and the star 257 to 275.
    const auto hit = [&at](const QRectF& r) { return r.adjusted(-3, -4, 3, 4).contains(at); };
    if (hit(chevronRect())) {
        if (onExpand) onExpand();
    } else if (hit(starRect())) {
        if (onStar) onStar();
    } else if (const auto trash = trashRect(); trash && hit(*trash)) {
        if (onDelete) onDelete();
    } else if (onChoose) {
        onChoose();
    }
}

TipSlotRowView::TipSlotRowView(int slot, std::optional<BrushPreset> preset, bool active, QWidget* parent)
    : QWidget(parent)
    , slot_(slot)
    , preset_(std::move(preset))
    , active_(active)
{
    setObjectName(QStringLiteral("tipSlotRow"));
    setFixedHeight(4 + 18 + 4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TipSlotRowView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (active_) paintBrowserRowCard(p, this, true);
    QFont number = browserRowDetailFont();
    number.setBold(true);
    p.setFont(number);
    p.setPen(kitColor(this, theme.secondaryText));
    p.drawText(QRectF(padX, 0, 14, height()), Qt::AlignCenter, QString::number(slot_));
    const QRectF preview(padX + 14 + 8, 4, 18, 18);
    // The text starts 8 after the preview and stops 8 short of the edge: the preview ends at 48,
    // so a row of 300 has its text from 56 to 292.
    const QRectF text(preview.right() + 8, 0, width() - preview.right() - 16, height());
    // A slot whose preset has an unknown shape text is drawn as empty, just like one without a
    // preset.
    if (preset_ && brushShapeFromRawValue(preset_->shape)) {
        paintTipPreview(p, this, *preset_, preview);
        p.setFont(browserRowNameFont(active_));
        p.setPen(kitColor(this, theme.primaryText));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(p.font()).elidedText(QString::fromStdString(preset_->name), Qt::ElideRight, text.width()));
        return;
    }
    QPainterPath square;
    square.addRoundedRect(preview, 2, 2);
    p.fillPath(square, kitColor(this, theme.controlFill, 0.5));
    paintTintedIcon(
        p, "circle.dashed", preview.adjusted(4.5, 4.5, -4.5, -4.5), kitColor(this, theme.secondaryText, 0.5));
    QFont italic = browserRowNameFont(false);
    italic.setItalic(true);
    p.setFont(italic);
    p.setPen(kitColor(this, theme.secondaryText, 0.6));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Empty"));
}

void TipSlotRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && onMenu) onMenu(event->globalPosition().toPoint());
}

void TipSlotRowView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChoose) onChoose();
}

// ---- The browser --------------------------------------------------------------

TipBrowserView::TipBrowserView(BrushManager& manager, Options options, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , browser_(manager)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("tipBrowser"));
    // Without a scheduler there is no presenter, and showMenu() then does nothing.
    if (options_.scheduler) menus_ = new DropdownPresenter(*options_.scheduler, this);
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);

    PresetBrowserFrame::Options frameOptions;
    frameOptions.placeholder = QStringLiteral("Search tips...");
    frameOptions.tabKey = BrowserTabState::tipKey;
    frameOptions.defaults = options_.defaults;
    frameOptions.listOnTabFill = true;
    frame_ = new PresetBrowserFrame(frameOptions, this);
    pages_->addWidget(frame_);

    // The slot strip and the From Selection button need a ToolManager; without one neither is made
    // and rebuildSlots() returns at once.
    if (options_.tools) {
        auto* scroll = new QScrollArea(frame_);
        scroll->setObjectName(QStringLiteral("tipSlotStrip"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setMaximumHeight(180);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        slotColumn_ = new QVBoxLayout(content);
        slotColumn_->setContentsMargins(12, 6, 12, 8);
        slotColumn_->setSpacing(2);
        scroll->setWidget(content);
        frame_->addBelowList(scroll);
        slots_ = scroll;
    }

    const auto footer = [this](const char* icon, const char* label, const char* tip, const char* name) {
        auto* b = new BrowserFooterButton(
            QString::fromLatin1(icon), QString::fromLatin1(label), QString::fromLatin1(tip), frame_);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto* create = footer("plus", "Create Custom", "Create brush from clipboard", "tipCreateCustom");
    frame_->footerRow()->addWidget(create);
    connect(create, &BrowserFooterButton::clicked, this, [this] { createFromClipboard(); });
    if (options_.tools) {
        auto* selection = footer("selection.pin.in.out", "From Selection",
            "Create brush from current selection on active layer (live source)", "tipFromSelection");
        frame_->footerRow()->addWidget(selection);
        connect(selection, &BrowserFooterButton::clicked, this, [this] { createFromSelection(); });
    }
    frame_->footerRow()->addStretch(1);
    auto* refresh
        = footer("arrow.clockwise", "Refresh", "Re-scan the Brushes folder for new PNG / GBR files", "tipRefresh");
    auto* open = footer("folder", "Open Folder", "", "tipOpenFolder");
    frame_->footerRow()->addWidget(refresh);
    frame_->footerRow()->addWidget(open);
    connect(refresh, &BrowserFooterButton::clicked, this, [this] { manager_.reloadPresets(); });
    connect(open, &BrowserFooterButton::clicked, this, [this] {
        // Does nothing while there is no folder or no callback to show it.
        if (manager_.folder() && options_.revealFolder) options_.revealFolder(*manager_.folder());
    });

    // The settings page: "Back", the tip's name, then its settings.
    settingsPage_ = new QWidget(this);
    auto* page = new QVBoxLayout(settingsPage_);
    page->setContentsMargins(0, 4, 0, 4);
    page->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    auto* back = new QToolButton(settingsPage_);
    back->setObjectName(QStringLiteral("tipSettingsBack"));
    back->setAutoRaise(true);
    back->setText(QStringLiteral("\u2039 Back"));
    back->setFont(kitSystemFont(11, QFont::Medium));
    back->setFixedWidth(56);
    connect(back, &QToolButton::clicked, this, [this] { closeSettings(); });
    header->addWidget(back);
    header->addStretch(1);
    settingsTitle_ = new QLabel(settingsPage_);
    settingsTitle_->setFont(kitSystemFont(12, QFont::DemiBold));
    header->addWidget(settingsTitle_);
    header->addStretch(1);
    // As wide as the Back button on the left, so that the title stands in the middle of the
    // header.
    header->addSpacing(56);
    page->addLayout(header);
    page->addWidget(kitSeparatorLine(settingsPage_));
    pages_->addWidget(settingsPage_);

    // Measured here, after the footer has its buttons, because fittingWidth() reads the footer's
    // minimum width.
    setFixedSize(fittingWidth(), popoverHeight);
    frame_->onChanged = [this] { rebuild(); };
    std::vector<Signal<>*> watched {&manager_.changed, &manager_.recentBrushes.changed, &manager_.favoriteIds.changed,
        &manager_.selectedPresetId.changed};
    if (options_.tools) watched.push_back(&options_.tools->tempBrushSlotsChanged());
    // What is shown depends on presets, recents, favourites, the selection and the slots, so a
    // change in one of them rebuilds the whole view. The connections are held in watches_ until
    // the destructor clears it.
    for (Signal<>* s : watched) watches_.emplace_back(*s, s->connect([this] { rebuild(); }));
    rebuild();
}

TipBrowserView::~TipBrowserView()
{
    // Cut first so that no signal reaches rebuild() while the view is being taken down.
    watches_.clear();
}

std::vector<TipRowView*> TipBrowserView::rows() const
{
    return frame_->shownInList<TipRowView>();
}

std::vector<TipSlotRowView*> TipBrowserView::slotRows() const
{
    std::vector<TipSlotRowView*> out;
    if (!slots_) return out;
    // Replaced rows stay in the object tree until Qt deletes them, but they are hidden, so the
    // test leaves them out.
    for (auto* r : slots_->findChildren<TipSlotRowView*>())
        if (!r->isHidden()) out.push_back(r);
    return out;
}

std::vector<QString> TipBrowserView::sectionTitles() const
{
    return frame_->sectionTitles();
}

TipSettingsView* TipBrowserView::inlineEditor() const
{
    // Searches the list alone, so the editor on the settings page is not found. A tip listed twice
    // has two editors, and the first one found is returned.
    for (auto* v : frame_->listContent()->findChildren<TipSettingsView*>())
        if (!v->isHidden()) return v;
    return nullptr;
}

bool TipBrowserView::showsSettings() const
{
    return pages_->currentWidget() == settingsPage_;
}

void TipBrowserView::rebuild()
{
    // The page: a tip's settings while asked for and the tip is there.
    const auto index = browser_.settingsIndex(showSettings_, editingPresetId_);
    // With no index, because the page is closed or the tip has been deleted, the view falls back
    // to the list.
    if (index) {
        const BrushPreset& tip = manager_.brushes()[*index];
        settingsTitle_->setText(QString::fromStdString(tip.name));
        if (!settings_ || !(editingPresetId_ == tip.id)) {
            delete settings_.data();
            settings_ = new TipSettingsView(manager_, tip.id, false);
            auto* scroll = new QScrollArea(settingsPage_);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setWidget(settings_);
            settingsPage_->layout()->addWidget(scroll);
            // The scroll area was made for this one editor and goes when the editor does, or an
            // empty one would stay in the page's layout.
            connect(settings_.data(), &QObject::destroyed, scroll, &QObject::deleteLater);
        }
        pages_->setCurrentWidget(settingsPage_);
    } else {
        pages_->setCurrentWidget(frame_);
    }

    // The row callbacks test this guard before they touch the view, in case it was deleted before
    // they run.
    QPointer<TipBrowserView> self(this);
    std::vector<QWidget*> widgets;
    std::vector<QPointer<TipSettingsView>> kept;
    for (const TipBrowserSection& section : browser_.sections(frame_->searchText().toStdString(), frame_->tab())) {
        // Made without a parent; setListWidgets() gives the widgets one and shows them.
        widgets.push_back(browserSectionHeader(QString::fromStdString(section.title)));
        if (section.tips.empty() && !section.emptyMessage.empty()) {
            auto* message = kitCaptionLabel(QString::fromStdString(section.emptyMessage), nullptr);
            message->setObjectName(QStringLiteral("tipEmptyMessage"));
            message->setWordWrap(true);
            message->setContentsMargins(12, 0, 12, 0);
            widgets.push_back(message);
        }
        for (const BrushPreset& tip : section.tips) {
            const bool expanded = expandedPresetId_ == tip.id;
            auto* row = new TipRowView(
                tip, manager_.selectedPresetId() == tip.id, expanded, manager_.favoriteIds().contains(tip.id));
            // Captured by value, as the loop's reference may be dead by the time of the click.
            row->onChoose = [self, tip] {
                if (self) self->browser_.applyPreset(tip, self->options_.setShape, self->options_.onApplyPreset);
            };
            row->onExpand = [self, id = tip.id] {
                if (self) self->setExpanded(id);
            };
            row->onStar = [self, id = tip.id] {
                if (self) self->manager_.toggleFavorite(id);
            };
            row->onDelete = [self, tip] {
                if (self) self->manager_.deletePreset(tip);
            };
            row->onMenu = [self, tip](QPoint at) {
                if (self) self->showRowMenu(tip, at);
            };
            widgets.push_back(row);
            if (expanded && manager_.preset(tip.id)) {
                // Editors are matched by their order in the list. If the open tip is listed in two
                // sections, the first listing takes inline_[0] and the second inline_[1]; an
                // editor for another tip, or one already deleted, is replaced by a new one. Reuse
                // matters because an edit can trigger this rebuild, and a new editor would end the
                // drag that made the edit.
                const std::size_t i = kept.size();
                TipSettingsView* editor = i < inline_.size() ? inline_[i].data() : nullptr;
                if (!editor || !(editor->tipId() == tip.id)) editor = new TipSettingsView(manager_, tip.id, true);
                kept.emplace_back(editor);
                widgets.push_back(editor);
            }
        }
    }
    // One not listed now goes with the old rows.
    inline_ = std::move(kept);
    frame_->setListWidgets(widgets);
    rebuildSlots();
}

void TipBrowserView::rebuildSlots()
{
    if (!slots_ || !options_.tools) return;
    // Tab 0 is Browse, so the strip is hidden in the Library tab.
    slots_->setVisible(frame_->tab() == 0);
    while (QLayoutItem* item = slotColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The click that changed a slot may still be running in one of these rows, so they are
            // hidden now and deleted when control is back in the event loop.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    auto* header = browserSectionHeader(QStringLiteral("Temp Slots"));
    slotColumn_->addWidget(header);
    header->show();
    QPointer<TipBrowserView> self(this);
    const auto& stored = options_.tools->tempBrushSlots();
    for (int i = 0; i < ToolManager::slotCount; ++i) {
        const auto& slot = stored[std::size_t(i)];
        auto* row = new TipSlotRowView(i, slot, browser_.isSlotActive(slot));
        row->onChoose = [self, i, slot] {
            // The captured slot serves for the empty test alone. Applying may change what is
            // stored, so the preset is read again by index before its shape and the preset itself
            // are passed on; if the slot is now empty or its shape unknown, neither callback runs.
            if (!self || !slot) return;
            ToolManager& tools = *self->options_.tools;
            tools.applyTempBrushSlot(i);
            const auto& now = tools.tempBrushSlots()[std::size_t(i)];
            if (!now) return;
            const auto shape = brushShapeFromRawValue(now->shape);
            if (!shape) return;
            if (self->options_.setShape) self->options_.setShape(*shape);
            if (self->options_.onApplyPreset) self->options_.onApplyPreset(*now);
        };
        row->onMenu = [self, i, filled = slot.has_value()](QPoint at) {
            if (self) self->showSlotMenu(i, filled, at);
        };
        slotColumn_->addWidget(row);
        // New child widgets count as hidden until shown, and slotRows() skips hidden ones.
        row->show();
    }
}

void TipBrowserView::setExpanded(const Uuid& id)
{
    // One tip is open at a time: choosing the open one closes it, choosing another moves the
    // editor there.
    if (expandedPresetId_ == id)
        expandedPresetId_.reset();
    else
        expandedPresetId_ = id;
    rebuild();
}

void TipBrowserView::openTipSettings(const Uuid& id)
{
    // Both fields must be set before the rebuild, which picks the page from them.
    editingPresetId_ = id;
    showSettings_ = true;
    rebuild();
}

void TipBrowserView::closeSettings()
{
    showSettings_ = false;
    rebuild();
}

void TipBrowserView::showMenu(
    const std::vector<TipMenuEntry>& entries, std::function<void(TipMenuEntry::Action)> run, QPoint globalPointer)
{
    if (!menus_) return;
    auto* frame = new StyledMenuFrame(menus_->thenDismiss({}));
    for (const TipMenuEntry& entry : entries) {
        if (entry.dividerAbove) frame->addRow(new StyledMenuDivider);
        StyledMenuItem::Options o;
        o.icon = QString::fromStdString(entry.icon);
        o.iconSize = 11;
        o.isDestructive = entry.destructive;
        // The item holds its own copy of run and of the action, since the menu may still be open
        // after this function has returned.
        frame->addRow(new StyledMenuItem(
            QString::fromStdString(entry.title), [run, action = entry.action] { run(action); }, o));
    }
    menus_->showAtPointer(globalPointer, frame, this);
}

void TipBrowserView::showRowMenu(const BrushPreset& tip, QPoint globalPointer)
{
    QPointer<TipBrowserView> self(this);
    // The callback keeps a copy of the tip, because the row that opened the menu may be replaced
    // by a rebuild while the menu is up.
    showMenu(
        TipBrowser::rowMenu(tip),
        [self, tip](TipMenuEntry::Action action) {
            if (!self) return;
            switch (action) {
            case TipMenuEntry::Action::duplicate:
                self->manager_.duplicatePreset(tip);
                break;
            case TipMenuEntry::Action::edit:
                self->openTipSettings(tip.id);
                break;
            case TipMenuEntry::Action::remove:
                self->manager_.deletePreset(tip);
                break;
            default:
                break;
            }
        },
        globalPointer);
}

void TipBrowserView::showSlotMenu(int slot, bool filled, QPoint globalPointer)
{
    QPointer<TipBrowserView> self(this);
    showMenu(
        TipBrowser::slotMenu(slot, filled),
        [self, slot](TipMenuEntry::Action action) {
            if (!self || !self->options_.tools) return;
            // No rebuild is called here; the view listens to tempBrushSlotsChanged() for that.
            if (action == TipMenuEntry::Action::saveSlot) self->options_.tools->storeTempBrushSlot(slot);
            if (action == TipMenuEntry::Action::clearSlot) self->options_.tools->clearTempBrushSlot(slot);
        },
        globalPointer);
}

void TipBrowserView::createFromClipboard()
{
    // The callback is optional; without it the button does nothing.
    if (!options_.readClipboardImage) return;
    // A failed or refused read makes no tip.
    const auto image = options_.readClipboardImage();
    if (!image) return;
    createBrushFromImage(manager_, image->width, image->height, image->pixels);
}

void TipBrowserView::createFromSelection()
{
    if (options_.tools) options_.tools->createBrushFromSelection(false);
}

// A footer wider than popoverWidth widens the popover instead of being squeezed; a narrower one
// leaves popoverWidth in force.
int TipBrowserView::fittingWidth() const
{
    // The footer spans the whole popover.
    return std::max(popoverWidth, frame_->footerRow()->minimumSize().width());
}

} // namespace ferno
