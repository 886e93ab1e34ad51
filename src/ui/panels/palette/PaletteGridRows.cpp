/*
 * Builds three stacked rows, for the off-palette warning, the multi-selection and the sort order,
 * and passes their clicks to the grid model. The rows follow the model only when refresh() is
 * called with a frame. The sort row holds two layouts, and arrangeSortRow() moves the sort choice
 * between them whenever the texts, the reset button or the width may have changed what fits.
 */
#include "ui/panels/palette/PaletteGridRows.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/kit/ThemeService.h"
#include "ui/timeline/HintButton.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferno {

namespace {

const QColor warningYellow(255, 204, 0);

QLabel* smallLabel(const QString& text, ThemeColor AppTheme::*color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format and could read a text as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(kitSystemFont(9));
    followTextColor(label, color);
    return label;
}

QToolButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    // The caption doubles as the object name, so a new caption also changes what a lookup by name
    // finds.
    button->setObjectName(text);
    button->setAutoRaise(true);
    button->setFont(kitSystemFont(9));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The warning triangle in the row's yellow.
class WarningGlyph : public QWidget {
public:
    explicit WarningGlyph(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(11, 11);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintTintedIcon(painter, "exclamationmark.triangle.fill", QRectF(rect()), warningYellow);
    }
};

} // namespace

PaletteGridRows::PaletteGridRows(PaletteGridModel& model, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("paletteGridRows"));
    constexpr ThemeColor AppTheme::*secondary = &AppTheme::secondaryText;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    warning_ = new QWidget(this);
    warning_->setObjectName(QStringLiteral("paletteWarningRow"));
    auto* w = new QHBoxLayout(warning_);
    w->setContentsMargins(2, 0, 2, 0);
    w->setSpacing(4);
    w->addWidget(new WarningGlyph(warning_));
    // The yellow sign marks the warning; yellow text would not read on a
    // light panel.
    w->addWidget(smallLabel(QStringLiteral("Not in palette"), &AppTheme::primaryText, warning_));
    w->addStretch(1);
    snap_ = textButton(QStringLiteral("Snap"), warning_);
    add_ = textButton(QStringLiteral("+"), warning_);
    w->addWidget(snap_);
    w->addWidget(add_);
    connect(snap_, &QToolButton::clicked, this, [this] { model_.snapToPalette(); });
    connect(add_, &QToolButton::clicked, this, [this] { model_.addForegroundColor(); });
    column->addWidget(warning_);

    selection_ = new QWidget(this);
    selection_->setObjectName(QStringLiteral("paletteSelectionRow"));
    auto* s = new QHBoxLayout(selection_);
    s->setContentsMargins(0, 2, 0, 0);
    s->setSpacing(6);
    selectionLabel_ = smallLabel(QString(), secondary, selection_);
    s->addWidget(selectionLabel_);
    s->addStretch(1);
    createRamp_ = new SettingsBarButton(QStringLiteral("Create Ramp"), selection_);
    createRamp_->setOn(false);
    s->addWidget(createRamp_);
    connect(createRamp_, &QAbstractButton::clicked, this, [this] { model_.createRamp(); });
    column->addWidget(selection_);

    // One row when the panel is wide enough for it; in a narrow panel
    // "Sort by" and its choice go on a row of their own below the count,
    // rather than shorten the choice.
    sort_ = new QWidget(this);
    sort_->setObjectName(QStringLiteral("paletteSortRow"));
    auto* rows = new QVBoxLayout(sort_);
    rows->setContentsMargins(0, 0, 0, 2);
    rows->setSpacing(4);
    // Both layouts belong to sort_, and so do the widgets in them, so the choice can move from one
    // to the other without a change of parent.
    sortTop_ = new QHBoxLayout;
    sortTop_->setSpacing(6);
    rows->addLayout(sortTop_);
    sortSecond_ = new QHBoxLayout;
    sortSecond_->setSpacing(6);
    rows->addLayout(sortSecond_);
    QHBoxLayout* r = sortTop_;
    count_ = smallLabel(QString(), secondary, sort_);
    r->addWidget(count_);
    r->addStretch(1);
    reset_ = new HintButton(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Reset to default order"), 9,
        [this] { model_.resetOrder(); }, sort_);
    ThemeService::follow(reset_, [this] { reset_->setBaseColor(kitColor(reset_, kitTheme().secondaryText)); });
    r->addWidget(reset_);
    sortChoice_ = new QWidget(sort_);
    sortChoice_->setObjectName(QStringLiteral("paletteSortChoice"));
    auto* choice = new QHBoxLayout(sortChoice_);
    choice->setContentsMargins(0, 0, 0, 0);
    choice->setSpacing(6);
    choice->addWidget(smallLabel(QStringLiteral("Sort by"), secondary, sortChoice_));
    // Option k stands for allPaletteSortOrders[k]. The handler below and refresh() both rely on
    // the two having the same order.
    std::vector<QString> options;
    for (PaletteSortOrder order : allPaletteSortOrders) options.push_back(QString::fromLatin1(title(order).data(), qsizetype(title(order).size())));
    dropdown_ = new StyledDropdown(std::move(options), 0, scheduler, {}, sortChoice_);
    connect(dropdown_, &StyledDropdown::selectionChosen, this, [this](int k) {
        if (k >= 0 && std::size_t(k) < allPaletteSortOrders.size()) model_.pickSortOrder(allPaletteSortOrders[std::size_t(k)]);
        // Another title may be wider or narrower, so the fit is tested again.
        arrangeSortRow();
    });
    choice->addWidget(dropdown_);
    r->addWidget(sortChoice_);
    column->addWidget(sort_);
}

void PaletteGridRows::refresh(const PaletteGridModel::Frame& frame)
{
    const bool shown = frame.palette.has_value();
    warning_->setVisible(shown && model_.showsOffPaletteWarning(frame));
    const auto selected = model_.multiSelectionText();
    selection_->setVisible(shown && selected.has_value());
    // With no selection the old text stays in the label, whose row is hidden then.
    if (selected) selectionLabel_->setText(QString::fromStdString(*selected));
    sort_->setVisible(shown);
    // The lines below read *frame.palette, so they must not run without a palette.
    if (!shown) return;
    count_->setText(QString::fromStdString(PaletteGridModel::colorCountText(*frame.palette)));
    reset_->setVisible(model_.showsResetOrder(*frame.palette));
    const auto at = std::ranges::find(allPaletteSortOrders, model_.manager().activeSortOrder());
    dropdown_->setSelection(int(at - allPaletteSortOrders.begin()));
    // Comes last, as the count's text and the reset button's visibility both enter the width
    // needed.
    arrangeSortRow();
}

void PaletteGridRows::arrangeSortRow()
{
    // indexOf() gives -1 when the choice is not in the top layout. Asking the layout itself saves
    // a flag that would have to be kept in step.
    const bool together = sortTop_->indexOf(sortChoice_) >= 0;
    // The row's parts as wide as they ask to be, the choice whole.
    int needed = count_->sizeHint().width() + sortTop_->spacing() + sortChoice_->sizeHint().width();
    // isHidden() tells whether the button itself was hidden, so the sum also holds before the
    // panel is shown, when isVisible() would be false. A count of 60, spacing of 6 and choice of
    // 120 need 186; a 12-wide reset button makes it 204. One row then takes a width of 208 with
    // the spare 4, and at 207 the choice goes down.
    if (!reset_->isHidden()) needed += reset_->sizeHint().width() + sortTop_->spacing();
    // A few points to spare: the layout's own rounding.
    const bool fits = width() >= needed + 4;
    if (fits == together) return;
    if (fits) {
        // removeWidget() leaves the choice alive. The loop then deletes the stretch that was added
        // when it went down, or one more would pile up with each trip.
        sortSecond_->removeWidget(sortChoice_);
        while (QLayoutItem* item = sortSecond_->takeAt(0)) delete item;
        // Appended at the end, which restores the order of count, stretch, reset button and
        // choice.
        sortTop_->addWidget(sortChoice_);
    } else {
        sortTop_->removeWidget(sortChoice_);
        // The stretch keeps the choice at the right edge of its own row.
        sortSecond_->addStretch(1);
        sortSecond_->addWidget(sortChoice_);
    }
}

void PaletteGridRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // width() already holds the new size when the event arrives.
    arrangeSortRow();
}

} // namespace ferno
