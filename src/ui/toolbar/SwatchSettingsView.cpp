/*
 * Draws the collected swatches as a strip of slots and sets that strip in a settings row of
 * dropdowns, a tolerance field and action buttons. Neither widget keeps its own copy of the
 * settings: input goes to SwatchStripModel or to functions working on the ToolManager, whose
 * signals then make the strip repaint and the row refresh from the current values. The strip
 * hit-tests in slots on screen, and model_.colorIndexAtSlot turns a slot into an index into
 * swatchColors. A handle drag lives in dragPressX_, set by the press, read by the moves and
 * cleared by the release.
 */
#include "ui/toolbar/SwatchSettingsView.h"

#include "libraries/PaletteManager.h"
#include "tools/SwatchRowActions.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/kit/ColorCellRow.h"
#include "ui/toolbar/SettingsBarButton.h"
#include "ui/toolbar/SettingsRowParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

namespace {

namespace strip = swatchStrip;

// The row of slots starts this far in, so the handle after the sixteenth
// slot still lies inside the view.
constexpr double leading = 4;
// The 6 extra leave 3 above and 3 below the cells, which slotRect centres; the handle uses the
// full height and so stands out past them.
constexpr double stripHeight = strip::cellSize + 6;
// int() cuts off any fraction, and the added 1 makes up for it, so the handle at its last position
// is not clipped.
const int stripWidth = int(leading + strip::handlePosition(strip::slotCount) + strip::handleWidth + 1);
// The same bounds are given again to the field's ScrubNumberRules below; change both together.
constexpr WholeNumberMapping toleranceMapping {WholeNumberMapping::Control::field, 0, 255};

// Keeps the order of the array, so an index in the dropdown is also an index into the options. The
// size is passed along because a string_view need not end in a null.
template <std::size_t N> std::vector<QString> optionTexts(const std::array<std::string_view, N>& options)
{
    std::vector<QString> texts;
    for (std::string_view option : options) texts.push_back(QString::fromUtf8(option.data(), qsizetype(option.size())));
    return texts;
}

// The text doubles as the object name, so rewording a button also changes the name it is found by.
// The owner is the connection's context: the action is dropped with it, and what the action
// captures by reference must live as long.
SettingsBarButton* actionButton(const char* text, const char* help, QWidget* owner, std::function<void()> action)
{
    auto* button = new SettingsBarButton(QString::fromLatin1(text), owner);
    button->setObjectName(QString::fromLatin1(text));
    button->setToolTip(QString::fromLatin1(help));
    QObject::connect(button, &QAbstractButton::clicked, owner, std::move(action));
    return button;
}

} // namespace

// ---- Strip ------------------------------------------------------------------------

SwatchStripView::SwatchStripView(ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
    , model_(tools)
    , menu_(new DropdownPresenter(scheduler, this))
{
    setObjectName(QStringLiteral("swatchStrip"));
    setFixedSize(stripWidth, int(stripHeight));
    // Without tracking, Qt sends moves only while a button is held, and the resize cursor would
    // not appear when the pointer merely passes over the handle.
    setMouseTracking(true);
    for (Signal<>* signal : {&tools.swatchColors.changed, &tools.swatchSortBy.changed,
             &tools.swatchVisibleCount.changed, &model_.selectionChanged})
        watches_.emplace_back(*signal, signal->connect([this] { update(); }));
}

SwatchStripView::~SwatchStripView()
{
    // The connected lambdas hold this, so they go before the model and the widget base are taken
    // down.
    watches_.clear();
}

// Slot 0 starts at x 4 and y 3, and slot n lies n pitches further right. The slot number is not
// checked; callers here stay below slotCount.
QRectF SwatchStripView::slotRect(int slot) const
{
    return {leading + slot * strip::pitch, (stripHeight - strip::cellSize) / 2, strip::cellSize, strip::cellSize};
}

// Computed from the current count, so the handle moves as soon as a drag changes that count.
QRectF SwatchStripView::handleRect() const
{
    return {leading + strip::handlePosition(tools_.swatchVisibleCount()), 0, strip::handleWidth, stripHeight};
}

// Gives the slot on screen, not a colour index; an empty slot counts as a hit too. Points outside
// the slot rectangles give nothing.
std::optional<int> SwatchStripView::slotAt(const QPointF& at) const
{
    for (int p = 0; p < strip::slotCount; ++p)
        if (slotRect(p).contains(at)) return p;
    return std::nullopt;
}

void SwatchStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor border = kitColor(this, kitTheme().separator);
    const std::vector<PixelColor>& colors = tools_.swatchColors();
    for (int p = 0; p < strip::slotCount; ++p) {
        const std::optional<int> index = model_.colorIndexAtSlot(p);
        const std::optional<PixelColor> color
            = index ? std::optional(colors[static_cast<std::size_t>(*index)]) : std::nullopt;
        paintColorCell(painter, slotRect(p), color, model_.isSlotSelected(p), border);
    }
    // Slots past the count in use are dimmed; they still take clicks.
    const int visible = tools_.swatchVisibleCount();
    if (visible < strip::slotCount) {
        const int from = std::max(visible, 0);
        // With 14 of 16 slots in use the shade starts at slot 14 and is two pitches less one gap
        // wide, so it ends with the last cell instead of running into the gap after it.
        painter.fillRect(QRectF(leading + strip::pitch * from, slotRect(0).top(),
                             strip::pitch * (strip::slotCount - from) - strip::gap, strip::cellSize),
            QColor::fromRgbF(0, 0, 0, 0.7f));
    }
    // Turned on only now: the cells and the shade are drawn without smoothing, and only the
    // handle's rounded corners need it. The handle comes last so that the shade cannot cover it.
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath handle;
    handle.addRoundedRect(handleRect(), 2, 2);
    painter.fillPath(handle, QColor::fromRgbF(0.38f, 0.38f, 0.38f));
}

void SwatchStripView::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    const std::optional<int> slot = slotAt(at);
    if (event->button() == Qt::RightButton) {
        if (const auto index = slot ? model_.colorIndexAtSlot(*slot) : std::nullopt)
            openContextMenu(*index, event->globalPosition().toPoint());
        // Returns even when no menu opened, so a right press neither marks a swatch nor starts a
        // drag.
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Tested before the slots: where the handle and a cell share a point, the press goes to the
    // handle.
    if (handleRect().contains(at)) {
        // The drag starts with the press itself.
        dragPressX_ = at.x();
        model_.dragHandleChanged(0);
        return;
    }
    // A press on an empty slot still reaches the model, with no index; a press outside the slots
    // does not.
    if (slot) model_.click(model_.colorIndexAtSlot(*slot), modifierFlagsFromQt(event->modifiers()));
}

void SwatchStripView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragPressX_) {
        // The distance is counted from the press, not from the previous move: pressed at 100, a
        // pointer at 130 gives 30 and one at 90 gives -10.
        model_.dragHandleChanged(event->position().x() - *dragPressX_);
        return;
    }
    if (handleRect().contains(event->position()))
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

void SwatchStripView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button in the middle of a drag leaves the drag running.
    if (event->button() != Qt::LeftButton || !dragPressX_) return;
    dragPressX_.reset();
    model_.dragHandleEnded();
    // No move event need follow the release, so a pointer that ended off the handle gets its
    // normal cursor back here.
    if (!handleRect().contains(event->position())) unsetCursor();
}

void SwatchStripView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so model_.click runs once for a
    // double-click, not twice.
    if (event->button() != Qt::LeftButton || handleRect().contains(event->position())) return;
    // The first press of an Alt double-click already removed the colour;
    // the second must not pick up the neighbour that moved into its slot.
    if (modifierFlagsFromQt(event->modifiers()).hasOption()) return;
    if (const auto slot = slotAt(event->position())) model_.doubleClick(model_.colorIndexAtSlot(*slot));
}

void SwatchStripView::leaveEvent(QEvent*)
{
    // During a drag the resize cursor stays although the pointer is outside; the release then
    // decides.
    if (!dragPressX_) unsetCursor();
}

// Takes a colour index, already mapped from the slot by the caller.
void SwatchStripView::openContextMenu(int index, const QPoint& globalAt)
{
    auto* frame = new StyledMenuFrame(menu_->thenDismiss({}));
    auto* remove = new StyledMenuItem(
        QStringLiteral("Delete Swatch"), [this, index] { model_.removeColor(index); }, {.isDestructive = true});
    remove->setObjectName(QStringLiteral("Delete Swatch"));
    frame->addRow(remove);
    menu_->showAtPointer(globalAt, frame, this);
}

// ---- Row ----------------------------------------------------------------------------

SwatchSettingsView::SwatchSettingsView(
    ToolManager& tools, PaletteManager& palettes, Scheduler& scheduler, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , area_(new StyledDropdown(optionTexts(swatchRow::areaSizes), 0, scheduler, {}, this))
    , sample_(new StyledDropdown(optionTexts(swatchRow::sampleModes), 0, scheduler, {}, this))
    , count_(new QLabel(this))
    , strip_(new SwatchStripView(tools, scheduler, this))
    , createRamp_(actionButton("Create Ramp", "Create a ramp from collected swatches", this,
          [&tools, &palettes] { createRampFromSwatches(tools, palettes); }))
    , sort_(new StyledDropdown(optionTexts(swatchRow::sortKeys), 0, scheduler, QStringLiteral("Saturation"), this))
    , tolerance_(
          new ScrubNumberField(QStringLiteral("Tolerance:"), wholeNumber(tools.swatchTolerance, toleranceMapping),
              ScrubNumberRules(0, 255, 1), settingsRow::fieldWidth, this))
    , limit_(actionButton("Limit", "Merge similar colors within tolerance into their average", this,
          [&tools] { mergeSwatches(tools); }))
    , fromSwatches_(actionButton("Palette From Swatches", "Create a new palette from collected swatches", this,
          [&tools, &palettes] { ferno::paletteFromSwatches(tools, palettes); }))
    , addToPalette_(actionButton("Add to Palette", "Add swatches to the active palette", this,
          [&tools, &palettes] { addSwatchesToPalette(tools, palettes); }))
    , clear_(actionButton("Clear", "Clear all collected swatches", this, [&tools] { clearSwatches(tools); }))
{
    setObjectName(QStringLiteral("swatchSettings"));
    area_->setObjectName(QStringLiteral("swatchAreaSize"));
    sample_->setObjectName(QStringLiteral("swatchSampleMode"));
    sort_->setObjectName(QStringLiteral("swatchSortBy"));
    count_->setObjectName(QStringLiteral("swatchCount"));
    tolerance_->setObjectName(QStringLiteral("swatchTolerance"));

    QFont mono
        = kitFont(ThemeFont {kitTheme().captionFont.size, ThemeFontWeight::regular, ThemeFontDesign::monospaced});
    // Equal digit widths, a fixed label width and right alignment keep the strip beside it from
    // shifting as the count changes.
    count_->setFont(mono);
    QPalette pal = count_->palette();
    pal.setColor(QPalette::WindowText, kitColor(count_, kitTheme().secondaryText));
    count_->setPalette(pal);
    count_->setFixedWidth(16);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    QHBoxLayout* row = rowLayout(this);
    // The order of this list is the order on screen, from left to right.
    for (QWidget* item : std::initializer_list<QWidget*> {area_, new RowDivider(this), sample_, new RowDivider(this),
             count_, strip_, createRamp_, sort_, new RowDivider(this), tolerance_, limit_, new RowDivider(this),
             fromSwatches_, addToPalette_, clear_})
        row->addWidget(item, 0, Qt::AlignVCenter);

    writeTextChoices(area_, optionTexts(swatchRow::areaSizes), tools.swatchAreaSize);
    writeTextChoices(sample_, optionTexts(swatchRow::sampleModes), tools.swatchSampleMode);
    writeTextChoices(sort_, optionTexts(swatchRow::sortKeys), tools.swatchSortBy);
    follow({&tools.swatchAreaSize.changed, &tools.swatchSampleMode.changed, &tools.swatchSortBy.changed,
               &tools.swatchColors.changed, &tools.swatchTolerance.changed, &tools.swatchVisibleCount.changed},
        [this] { refresh(); });
    // The dropdowns were built on index 0 whatever the settings hold; this first refresh shows the
    // real choices.
    refresh();
}

void SwatchSettingsView::refresh()
{
    showTextChoice(area_, optionTexts(swatchRow::areaSizes), tools_.swatchAreaSize());
    showTextChoice(sample_, optionTexts(swatchRow::sampleModes), tools_.swatchSampleMode());
    showTextChoice(sort_, optionTexts(swatchRow::sortKeys), tools_.swatchSortBy());
    count_->setText(QString::fromStdString(swatchCountText(tools_)));
    tolerance_->refresh();
    // These three actions build something out of the collected colours, so they need at least one.
    const bool any = !tools_.swatchColors().empty();
    createRamp_->setEnabled(any);
    fromSwatches_->setEnabled(any);
    addToPalette_->setEnabled(any);
}

} // namespace ferno
