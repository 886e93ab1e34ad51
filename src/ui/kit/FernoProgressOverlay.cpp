/*
 * Fills one progress card from a single state value. The constructor builds and lays out the child
 * widgets once, then calls setState with an empty state, so the first real state takes the same
 * path as later ones. setState keeps the state and copies it into the widgets, using which
 * optionals are set to choose between the bar and the spinner and to show or hide the detail row
 * and the cancel button. A click on cancel reads the stored state at that moment, so it runs the
 * callback of the latest state. The card's plate and shadow are painted behind the children.
 */
#include "ui/kit/FernoProgressOverlay.h"

#include "ui/kit/FernoSpinner.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// Labels draw their text in WindowText and push buttons in ButtonText, so setting both makes the
// helper work for either kind. The palette is copied, changed and set back, which leaves its other
// roles as they were.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// Plain text format keeps a detail that holds markup from being rendered as rich text. The style
// hint lets Qt pick another monospaced face when the named family is not found.
QLabel* detailLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = kitSystemFont(8);
    font.setFamily(kitMonospacedFamily());
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    setTextColor(label, kitColor(parent, kitTheme().secondaryText));
    return label;
}

} // namespace

// details_ has to exist before the two labels that take it as their parent. Members are
// initialised in the order the header declares them, so that order must stay.
FernoProgressOverlay::FernoProgressOverlay(Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , icon_(new QLabel(this))
    , title_(new QLabel(this))
    , bar_(new QProgressBar(this))
    , spinner_(new FernoSpinner(18, scheduler, std::nullopt, this))
    , details_(new QWidget(this))
    , detailLeft_(detailLabel(details_))
    , detailRight_(detailLabel(details_))
    , cancel_(new QPushButton(this))
{
    const AppTheme theme = kitTheme();
    auto* column = new QVBoxLayout(this);
    // The card is painted inset by 6, 4, 6 and 8, so 24 - 6, 22 - 4 and 26 - 8 all leave 18.
    // Change these margins together with the insets in paintEvent.
    column->setContentsMargins(24, 22, 24, 26); // 18 inside the card, which leaves room for its shadow
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addStretch(1);
    header->addWidget(icon_);
    title_->setTextFormat(Qt::PlainText);
    QFont titleFont = kitFont(theme.valueFont);
    titleFont.setWeight(QFont::Medium);
    title_->setFont(titleFont);
    setTextColor(title_, kitColor(this, theme.primaryText));
    header->addWidget(title_);
    header->addStretch(1);
    column->addLayout(header);

    // Thousandths, so the bar moves in fine steps; setState scales the fraction by the same 1000.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setMaximumWidth(260);
    bar_->setFixedHeight(6);
    QPalette barPalette = bar_->palette();
    barPalette.setColor(QPalette::Highlight, kitColor(this, theme.accent));
    bar_->setPalette(barPalette);
    column->addWidget(bar_, 0, Qt::AlignHCenter);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);

    // The row's layout belongs to details_, so hiding that one widget takes both labels and their
    // space out of the column.
    auto* detailRow = new QHBoxLayout(details_);
    detailRow->setContentsMargins(0, 0, 0, 0);
    detailRow->addWidget(detailLeft_);
    detailRow->addSpacing(8);
    detailRow->addStretch(1);
    detailRow->addWidget(detailRight_);
    details_->setMaximumWidth(260);
    details_->setMinimumWidth(160);
    column->addWidget(details_, 0, Qt::AlignHCenter);

    cancel_->setFlat(true);
    cancel_->setFont(kitFont(theme.valueFont));
    // HexArgb writes the alpha too; the default name() would drop it and make translucent theme
    // colours opaque.
    cancel_->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 16px; border: 1px solid %1; border-radius: 4px;"
                                          " background: %2; color: %3; }")
                               .arg(kitColor(this, theme.border).name(QColor::HexArgb),
                                   kitColor(this, theme.controlFill).name(QColor::HexArgb),
                                   kitColor(this, theme.primaryText).name(QColor::HexArgb)));
    column->addSpacing(2);
    column->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (state_.onCancel && !state_.cancelDisabled) state_.onCancel();
    });
    // With no progress, details or callback this leaves the spinner showing and hides the bar, the
    // detail row and the cancel button.
    setState({});
}

// Replaces the whole state: a field the caller leaves out goes back to its default and does not
// keep its earlier value.
void FernoProgressOverlay::setState(ProgressOverlayState state)
{
    state_ = std::move(state);
    const QString iconPath = panelIconResourcePath(state_.icon.toStdString());
    icon_->setPixmap(iconPath.isEmpty() ? QPixmap() : QIcon(iconPath).pixmap(14, 14));
    // A hidden label takes no room in the layout, so a title without an icon is still centred.
    icon_->setVisible(!icon_->pixmap().isNull());
    title_->setText(state_.title);
    title_->setToolTip(state_.title);
    bar_->setVisible(state_.progress.has_value());
    spinner_->setVisible(!state_.progress.has_value());
    if (state_.progress) {
        // NaN is caught first because clamp would pass it through and lround has no defined result
        // for it. A progress of 0.4567 sets the bar to 457, and 1.2 is clamped to 1 and sets 1000.
        const double fraction = std::isnan(*state_.progress) ? 0 : std::clamp(*state_.progress, 0.0, 1.0);
        bar_->setValue(static_cast<int>(std::lround(fraction * 1000)));
    }
    details_->setVisible(state_.detailLeft || state_.detailRight);
    detailLeft_->setVisible(state_.detailLeft.has_value());
    detailLeft_->setText(state_.detailLeft.value_or(QString()));
    detailRight_->setVisible(state_.detailRight.has_value());
    detailRight_->setText(state_.detailRight.value_or(QString()));
    cancel_->setVisible(static_cast<bool>(state_.onCancel));
    cancel_->setText(state_.cancelLabel);
    cancel_->setEnabled(!state_.cancelDisabled);
    // The effect is created on the first call and reused after that. It is what dims a disabled
    // button, as the style sheet sets one fixed text colour for both conditions.
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(cancel_->graphicsEffect());
    if (!dim) {
        dim = new QGraphicsOpacityEffect(cancel_);
        cancel_->setGraphicsEffect(dim);
    }
    dim->setOpacity(state_.cancelDisabled ? 0.5 : 1);
    update();
}

void FernoProgressOverlay::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    const QRectF card = QRectF(rect()).adjusted(6, 4, -6, -8);
    paintSoftShadow(painter, card, 8, 8, 0.3, 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kitColor(this, theme.elevatedSurface));
    painter.setPen(QPen(kitColor(this, theme.border), 1));
    // Moving the outline in by half a pixel puts the 1-pixel stroke on whole pixels, so it stays
    // crisp.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace ferno
