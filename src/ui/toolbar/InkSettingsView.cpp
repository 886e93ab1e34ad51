/*
 * Builds the ink settings row and paints the ramp strip inside it. Choices made in the boxes and
 * buttons go out through the helper functions that take the ToolManager, while `refresh()` reads
 * the tools and palettes again and sets the widgets from them. The constructor ties the two
 * together by following the `changed` signals of those settings, so the row keeps no copy of an
 * ink or ramp index. The strip is the exception: it holds the swatches last given to it and works
 * out from its own width how many to draw.
 */
#include "ui/toolbar/InkSettingsView.h"

#include "libraries/PaletteManager.h"
#include "tools/InkRowRules.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace ferno {

namespace {

// `stripSize()`, `shownSwatches()` and `paintEvent()` all work from these numbers plus a gap of 1
// written out in each. A change to the gap has to be made in all three, or the strip's size no
// longer fits what it draws.
constexpr int swatchWidth = 8;
constexpr int swatchHeight = 14;
constexpr int stripPadding = 2;

// The length is passed along with the pointer, so the conversion does not rely on a terminating
// zero.
QString inkText(InkType ink)
{
    return QString::fromUtf8(storedValue(ink).data(), qsizetype(storedValue(ink).size()));
}

// "Paint:" and its value box.
QWidget* labelled(const QString& caption, StyledDropdown* box, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    QLabel* label = kitCaptionLabel(caption, holder);
    QFont font = label->font();
    font.setWeight(QFont::Medium);
    label->setFont(font);
    layout->addWidget(label);
    // `inkDropdown()` makes its box without a parent, so this is where such a box gets an owner
    // that will delete it.
    box->setParent(holder);
    // A row wider than its bar shortens the value (its tool tip keeps it
    // whole) rather than squeezing the caption or the row's other parts.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(box);
    return holder;
}

// The options run on from group to group, and each title carries the number of options under it:
// groups of 2 and 3 inks give five options and titles counting 2 and 3. The chosen index is later
// looked up in `flattenedOptions()`, so the order here has to be the same as there.
StyledDropdown* inkDropdown(std::span<const InkMenuGroup> groups, Scheduler& scheduler)
{
    std::vector<QString> options;
    std::vector<std::pair<QString, int>> titles;
    for (const InkMenuGroup& group : groups) {
        titles.emplace_back(
            QString::fromUtf8(group.title.data(), qsizetype(group.title.size())), int(group.options.size()));
        for (InkType ink : group.options) options.push_back(inkText(ink));
    }
    auto* box = new StyledDropdown(std::move(options), 0, scheduler);
    box->setGroups(std::move(titles));
    return box;
}

// The inverse of the lookup in the `selectionChosen` handlers. An ink that is in none of the
// groups gives -1, which `refresh()` passes on as "no option selected".
int optionIndex(std::span<const InkMenuGroup> groups, InkType ink)
{
    const std::vector<InkType> options = flattenedOptions(groups);
    const auto it = std::find(options.begin(), options.end(), ink);
    return it == options.end() ? -1 : int(it - options.begin());
}

} // namespace

InkRampStrip::InkRampStrip(QWidget* parent)
    : QWidget(parent)
{
    // Narrowed by a row wider than its bar, the strip shows the ramp's
    // first swatches whole rather than being cut through one.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The swatches are stored first because the tool tip and the size hint are both computed from
// their number. `updateGeometry()` lets the layout ask for the new size, and `update()` is still
// needed when only the colours differ and the size stays the same.
void InkRampStrip::setSwatches(std::vector<std::optional<PixelColor>> swatches)
{
    swatches_ = std::move(swatches);
    syncToolTip();
    updateGeometry();
    update();
}

int InkRampStrip::shownSwatches() const
{
    const int total = int(swatches_.size());
    // The last swatch has no gap after it, hence the + 1. Ten swatches need 93 pixels: (93 - 4 +
    // 1) / 9 = 10, so all are drawn. At 92 pixels the division gives 9, and one slot goes to the
    // dots, leaving 8 swatches.
    const int room = std::max(0, (width() - 2 * stripPadding + 1) / (swatchWidth + 1));
    return room >= total ? total : std::max(0, room - 1);
}

// The number of swatches shown depends on the width, so the tool tip can go stale without any
// change to the ramp.
void InkRampStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncToolTip();
}

void InkRampStrip::syncToolTip()
{
    const int total = int(swatches_.size());
    const int shown = shownSwatches();
    // An empty text removes the tool tip once the whole ramp fits.
    setToolTip(shown < total ? QStringLiteral("Shade ramp: %1 colours, %2 shown").arg(total).arg(shown) : QString());
}

namespace {

// Ten swatches take 4 + 80 + 9 = 93 by 18 pixels. The `std::max` keeps an empty ramp at the bare
// padding of 4 instead of letting a gap of -1 shrink it.
QSize stripSize(int swatches)
{
    return {2 * stripPadding + swatches * swatchWidth + std::max(0, swatches - 1), 2 * stripPadding + swatchHeight};
}

} // namespace

QSize InkRampStrip::sizeHint() const
{
    return stripSize(int(swatches_.size()));
}

// Four swatches come to 39 pixels. A longer ramp squeezed to that width shows three colours and
// the dots.
QSize InkRampStrip::minimumSizeHint() const
{
    return stripSize(std::min(int(swatches_.size()), 4));
}

void InkRampStrip::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The inset of 0.25 is half the 0.5 pen used at the end, so the outline is not cut off at the
    // widget's edge.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 3, 3);
    painter.fillPath(frame, kitColor(this, theme.controlFill));
    painter.save();
    painter.setClipPath(frame);
    // Swatches lie on whole pixels and are drawn without smoothing. The `restore()` below brings
    // smoothing back for the rounded outline and also lifts the clip.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int shown = shownSwatches();
    int x = stripPadding;
    for (int i = 0; i < shown; ++i) {
        // An entry without a colour leaves the strip's fill showing, but `x` still moves on, so
        // later swatches keep their places.
        if (const std::optional<PixelColor>& swatch = swatches_[std::size_t(i)])
            painter.fillRect(
                QRect(x, stripPadding, swatchWidth, swatchHeight), QColor(swatch->r, swatch->g, swatch->b));
        x += swatchWidth + 1;
    }
    if (shown < int(swatches_.size())) {
        // Three dots in the next slot: the ramp goes on past the strip.
        const QColor dots = kitColor(this, theme.secondaryText);
        // The dots sit at y = 2 + 7 - 1 = 8, two pixels high, which centres them on the swatches.
        // At offsets 0, 3 and 6 they span 8 pixels, exactly one swatch.
        const int y = stripPadding + swatchHeight / 2 - 1;
        for (int dot = 0; dot < 3; ++dot) painter.fillRect(QRect(x + dot * 3, y, 2, 2), dots);
    }
    painter.restore();
    painter.setPen(QPen(kitColor(this, theme.separator), 0.5));
    painter.drawPath(frame);
}

// `rampSection_` is the parent of the five widgets initialised after it, so it has to stay
// declared before them in the class. `algorithm_` is not in the list; it is set in the body, where
// `labelled()` wraps its box.
InkSettingsView::InkSettingsView(ToolManager& tools, PaletteManager& palettes, Scheduler& scheduler, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , palettes_(palettes)
    , paint_(inkDropdown(paintLogicGroups(), scheduler))
    , blend_(inkDropdown(blendModeGroups(), scheduler))
    , algorithmBox_(new StyledDropdown({QStringLiteral("None")}, 0, scheduler))
    , rampSection_(new QWidget(this))
    , strip_(new InkRampStrip(rampSection_))
    , noRamp_(new QLabel(QStringLiteral("No ramp"), rampSection_))
    , fromSelection_(new SettingsBarButton(QStringLiteral("Set from Selection"), rampSection_))
    , rampName_(new QLabel(rampSection_))
    , reset_(new QToolButton(rampSection_))
{
    setObjectName(QStringLiteral("inkSettings"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(labelled(QStringLiteral("Paint:"), paint_, this));
    row->addWidget(labelled(QStringLiteral("Blend:"), blend_, this));
    algorithm_ = labelled(QStringLiteral("Algorithm:"), algorithmBox_, this);
    // It has no menu yet: shown faded and never opened.
    algorithm_->setEnabled(false);
    algorithm_->setToolTip(QStringLiteral("Algorithm (coming soon)"));
    // The effect is set on the holder, so caption and box fade together. The holder takes
    // ownership of the effect.
    auto* faded = new QGraphicsOpacityEffect(algorithm_);
    faded->setOpacity(0.5);
    algorithm_->setGraphicsEffect(faded);
    row->addWidget(algorithm_);

    // The ramp parts have a layout and parent of their own, dividers included, so `refresh()` can
    // show or hide them all with one call.
    auto* ramp = new QHBoxLayout(rampSection_);
    ramp->setContentsMargins(0, 0, 0, 0);
    ramp->setSpacing(8);
    ramp->addWidget(settingsRowDivider(rampSection_), 0, Qt::AlignVCenter);
    ramp->addWidget(strip_, 0, Qt::AlignVCenter);
    noRamp_->setFont(kitSystemFont(10));
    noRamp_->setContentsMargins(4, 0, 4, 0);
    ramp->addWidget(noRamp_, 0, Qt::AlignVCenter);
    fromSelection_->setToolTip(QStringLiteral("Use palette multi-selection as shade ramp (Shift+click a range)"));
    fromSelection_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    ramp->addWidget(fromSelection_, 0, Qt::AlignVCenter);
    rampName_->setFont(kitMonospacedFont(9));
    ramp->addWidget(rampName_, 0, Qt::AlignVCenter);
    ramp->addWidget(settingsRowDivider(rampSection_), 0, Qt::AlignVCenter);
    reset_->setText(QStringLiteral("Reset"));
    reset_->setFont(kitSystemFont(10));
    // The member is held as a `QAbstractButton`, which has no `setAutoRaise()`; the cast holds
    // because the constructor creates a `QToolButton`.
    static_cast<QToolButton*>(reset_)->setAutoRaise(true);
    reset_->setFocusPolicy(Qt::NoFocus);
    reset_->setToolTip(QStringLiteral("Clear visited pixels, allowing re-painting"));
    ramp->addWidget(reset_, 0, Qt::AlignVCenter);
    row->addWidget(rampSection_);

    // The box reports a position, which is turned back into an ink through the same groups that
    // filled it. A position outside the list, such as -1, is ignored.
    connect(paint_, &StyledDropdown::selectionChosen, this, [this](int option) {
        const std::vector<InkType> options = flattenedOptions(paintLogicGroups());
        if (option >= 0 && option < int(options.size())) selectPaintLogic(tools_, options[std::size_t(option)]);
    });
    connect(blend_, &StyledDropdown::selectionChosen, this, [this](int option) {
        const std::vector<InkType> options = flattenedOptions(blendModeGroups());
        if (option >= 0 && option < int(options.size())) selectBlendMode(tools_, options[std::size_t(option)]);
    });
    // The palette selection is read at the moment of the click, not when the row is built.
    connect(fromSelection_, &QAbstractButton::clicked, this,
        [this] { setRampFromSelection(tools_, palettes_.selectedIndices()); });
    connect(reset_, &QAbstractButton::clicked, this, [this] { resetVisitedPixels(tools_); });

    // Seeding follows changes made while the row is shown, not its first
    // appearance (the bar builds one ink row per tool page; the hidden one
    // leaves it to the shown one).
    follow({&tools.paintLogic.changed}, [this] {
        if (isVisible()) seedShadeRamp(tools_, palettes_, tools_.paintLogic());
    });
    // `refresh()` runs in full for any of these signals. A new value shown there needs its signal
    // added here, or the row will keep showing the old one.
    follow({&tools.paintLogic.changed, &tools.activeBlendMode.changed, &tools.antiJagMode.changed,
               &tools.brushSelectiveAAEnabled.changed, &tools.rampIndices.changed, &palettes.palettes.changed,
               &palettes.activePaletteIndex.changed, &palettes.documentPalette.changed,
               &palettes.selectedIndices.changed, &palettes.activeRampID.changed},
        [this] { refresh(); });
    refresh();
}

void InkSettingsView::refresh()
{
    paint_->setSelection(optionIndex(paintLogicGroups(), tools_.paintLogic()));
    // The name is set even when the ink is in the menu. It matters when `optionIndex()` returned
    // -1, since the box then has no option of its own for the current ink.
    paint_->setUnlistedChoice(inkText(tools_.paintLogic()));
    blend_->setSelection(optionIndex(blendModeGroups(), tools_.activeBlendMode()));
    blend_->setUnlistedChoice(inkText(tools_.activeBlendMode()));
    const std::string_view algorithm = algorithmName(tools_);
    algorithmBox_->setUnlistedChoice(QString::fromUtf8(algorithm.data(), qsizetype(algorithm.size())));
    // The box's one option is only a placeholder, so nothing is selected and the algorithm's name
    // is given as the unlisted choice.
    algorithmBox_->setSelection(-1);

    const bool ramp = showsShadeRamp(tools_);
    rampSection_->setVisible(ramp);
    // While hidden, the ramp widgets keep their old contents. They are filled again by the refresh
    // that shows the section.
    if (!ramp) return;
    const std::optional<Palette> palette = palettes_.activePalette();
    const std::vector<int>& indices = tools_.rampIndices();
    // A null pointer stands for "no active palette". Otherwise the pointer refers to the local
    // `palette`, which has to live until this call returns.
    strip_->setSwatches(rampStripColors(indices, palette ? &*palette : nullptr));
    // The strip and the "No ramp" label take turns: exactly one of them is meant to show,
    // depending on whether the ramp has any indices.
    strip_->setVisible(!indices.empty());
    noRamp_->setVisible(indices.empty());
    fromSelection_->setEnabled(canSetRampFromSelection(palettes_.selectedIndices()));
    const std::optional<std::string> name = activeRampName(palettes_);
    rampName_->setText(name ? QString::fromStdString(*name) : QString());
    rampName_->setVisible(bool(name));
    // The text colours are taken from the theme on each refresh; each label's palette is copied,
    // changed in one role and set back, which keeps its other roles.
    const AppTheme theme = kitTheme();
    QPalette colours = noRamp_->palette();
    colours.setColor(QPalette::WindowText, kitColor(this, theme.secondaryText, 0.6));
    noRamp_->setPalette(colours);
    colours = rampName_->palette();
    colours.setColor(QPalette::WindowText, kitColor(this, theme.secondaryText, 0.7));
    rampName_->setPalette(colours);
}

} // namespace ferno
