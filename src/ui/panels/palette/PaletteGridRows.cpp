#include "ui/panels/palette/PaletteGridRows.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/kit/ThemeService.h"
#include "ui/timeline/HintButton.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferno {

namespace {

const QColor warningYellow(255, 204, 0);

QLabel* smallLabel(const QString& text, ThemeColor AppTheme::*color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(kitSystemFont(9));
    followTextColor(label, color);
    return label;
}

QToolButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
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

    sort_ = new QWidget(this);
    sort_->setObjectName(QStringLiteral("paletteSortRow"));
    auto* r = new QHBoxLayout(sort_);
    r->setContentsMargins(0, 0, 0, 2);
    r->setSpacing(6);
    count_ = smallLabel(QString(), secondary, sort_);
    r->addWidget(count_);
    r->addStretch(1);
    reset_ = new HintButton(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Reset to default order"), 9,
        [this] { model_.resetOrder(); }, sort_);
    ThemeService::follow(reset_, [this] { reset_->setBaseColor(kitColor(reset_, kitTheme().secondaryText)); });
    r->addWidget(reset_);
    r->addWidget(smallLabel(QStringLiteral("Sort by"), secondary, sort_));
    std::vector<QString> options;
    for (PaletteSortOrder order : allPaletteSortOrders) options.push_back(QString::fromLatin1(title(order).data(), qsizetype(title(order).size())));
    dropdown_ = new StyledDropdown(std::move(options), 0, scheduler, {}, sort_);
    connect(dropdown_, &StyledDropdown::selectionChosen, this, [this](int k) {
        if (k >= 0 && std::size_t(k) < allPaletteSortOrders.size()) model_.pickSortOrder(allPaletteSortOrders[std::size_t(k)]);
    });
    r->addWidget(dropdown_);
    column->addWidget(sort_);
}

void PaletteGridRows::refresh(const PaletteGridModel::Frame& frame)
{
    const bool shown = frame.palette.has_value();
    warning_->setVisible(shown && model_.showsOffPaletteWarning(frame));
    const auto selected = model_.multiSelectionText();
    selection_->setVisible(shown && selected.has_value());
    if (selected) selectionLabel_->setText(QString::fromStdString(*selected));
    sort_->setVisible(shown);
    if (!shown) return;
    count_->setText(QString::fromStdString(PaletteGridModel::colorCountText(*frame.palette)));
    reset_->setVisible(model_.showsResetOrder(*frame.palette));
    const auto at = std::ranges::find(allPaletteSortOrders, model_.manager().activeSortOrder());
    dropdown_->setSelection(int(at - allPaletteSortOrders.begin()));
}

} // namespace ferno
