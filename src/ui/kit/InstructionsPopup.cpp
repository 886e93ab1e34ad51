/*
 * Shows instructions in a popover opened from a round question mark button. The button holds the
 * shown flag; its click, the popover's binding and the popup's close control all go through
 * setPresented, which then has the popover catch up. To fill itself the popover calls a builder,
 * which asks the button for its content and makes a popup from it. The popup lists rows, each a
 * painted strip of tokens with a label: beside it, or below it in the properties layout. Painted
 * parts read the theme as they paint, while label colours are set again by applyTheme.
 */
#include "ui/kit/InstructionsPopup.h"

#include "kit/KeyLabels.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PersistentPopover.h"
#include "ui/kit/ThemeService.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

namespace {

using Kind = ToolInstructionToken::Kind;

// The gap between neighbouring tokens. sizeHint and paintEvent both use it, so the painted strip
// ends where the measured one does.
constexpr double tokenSpacing = 5;

// Measuring and drawing both take their text from here, so a token's box fits the label that is
// shown and not the raw value.
QString tokenText(const ToolInstructionToken& token)
{
    return toQString(keyLabel(token.value));
}

// The shortcut badge: monospaced text on a small rounded plate.
class InstructionBadge : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws the plate and the text itself without calling QLabel, so the text colour comes from
    // the current theme and not from the label's palette.
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = ThemeService::instance().theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(kitColor(this, theme.controlFill));
        painter.setPen(QPen(kitColor(this, theme.border), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.setPen(kitColor(this, theme.primaryText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    // Leaves 6 at each side of the text and 2 above and below it for the plate.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 12, metrics.height() + 4};
    }
    // Equal to the size hint, so a long title cannot squeeze the badge.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The close control: a small "x" in an 18-point square.
class CloseGlyphButton : public QAbstractButton {
public:
    explicit CloseGlyphButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(18, 18);
        setCursor(Qt::ArrowCursor);
        setToolTip(QStringLiteral("Dismiss"));
        // A click on the control leaves keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // 5 + 8 + 5 fills the 18-point square, so the glyph is centred and the clickable area is
        // larger than what is drawn.
        const QRectF glyph(5, 5, 8, 8);
        paintTintedIcon(painter, "xmark", glyph, kitColor(this, ThemeService::instance().theme().secondaryText));
    }
};

// The text cut at a word, with an ellipsis, so that it wraps to two lines
// at most within `width`.
QString fitTwoLines(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    // Lays the candidate out at the real width and counts its lines. Each line needs its width set
    // before the next is created, since that width decides where the next one starts.
    auto fits = [&](const QString& candidate) {
        QTextLayout layout(candidate, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        return lines <= 2;
    };
    // Without a positive width there is nothing to fit to, so the text is returned whole.
    if (width <= 0 || fits(text)) return text;
    QStringList words = text.split(QLatin1Char(' '));
    while (words.size() > 1) {
        // The full text has already failed, so a word goes before the first try: "Turn the ring
        // slowly" is tried as "Turn the ring…", then as "Turn the…".
        words.removeLast();
        const QString candidate = words.join(QLatin1Char(' ')) + QStringLiteral("…");
        if (fits(candidate)) return candidate;
    }
    // Reached when even the first word with its ellipsis does not fit, or the text is a single
    // word. It is then cut between characters to one line.
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace

// ---- Token strip ------------------------------------------------------------

InstructionTokenStrip::InstructionTokenStrip(
    std::vector<ToolInstructionToken> tokens, bool propertyHeading, QWidget* parent)
    : QWidget(parent)
    , tokens_(std::move(tokens))
    , heading_(propertyHeading)
{
    // Fixed both ways, so a layout keeps the strip at its size hint and the painted tokens match
    // their measured places.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont InstructionTokenStrip::tokenFont() const
{
    return heading_ ? kitSystemFont(12, QFont::DemiBold) : kitSystemFont(13);
}

QSizeF InstructionTokenStrip::tokenSize(const ToolInstructionToken& token) const
{
    switch (token.kind) {
    case Kind::text: {
        const QFontMetricsF metrics(tokenFont());
        // A narrow label, such as a single letter 8 wide, still gets a box of 14, close to the
        // width of an icon token.
        return {std::max(14.0, metrics.horizontalAdvance(tokenText(token))), metrics.height()};
    }
    case Kind::sfSymbol:
        return heading_ ? QSizeF(18, 18) : QSizeF(16, 16);
    case Kind::asset:
        return heading_ ? QSizeF(18, 18) : QSizeF(16, 16);
    }
    return {};
}

// Adds the token widths and the gaps between them and takes the tallest height. A text token of 14
// and a symbol of 16 give 14 + 5 + 16 = 35. Fractions round up so the last token is not cut, and
// an empty list gives 0 by 0.
QSize InstructionTokenStrip::sizeHint() const
{
    double width = 0;
    double height = 0;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        const QSizeF size = tokenSize(tokens_[i]);
        width += size.width() + (i ? tokenSpacing : 0);
        height = std::max(height, size.height());
    }
    return {int(std::ceil(width)), int(std::ceil(height))};
}

// Walks the tokens from the left with the same sizes as sizeHint, centring each one vertically in
// the strip.
void InstructionTokenStrip::paintEvent(QPaintEvent*)
{
    const QColor color = kitColor(this, ThemeService::instance().theme().primaryText);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(tokenFont());
    painter.setPen(color);
    double x = 0;
    for (const ToolInstructionToken& token : tokens_) {
        const QSizeF size = tokenSize(token);
        const QRectF box(x, (height() - size.height()) / 2, size.width(), size.height());
        switch (token.kind) {
        case Kind::text:
            // A heading starts at the left edge, in line with the action text below it; otherwise
            // the text is centred in its box, which matters when the 14 minimum applies.
            painter.drawText(box, (heading_ ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter, tokenText(token));
            break;
        case Kind::sfSymbol: {
            // The symbol at its font size: 13 points (14 as a heading).
            const double side = heading_ ? 14 : 13;
            // The symbol is smaller than its box. At 13 in a box of 16 it has 1.5 free on each
            // side; as a heading it is drawn at 14 against the left edge of its box of 18.
            const double left = heading_ ? box.left() : box.center().x() - side / 2;
            paintTintedIcon(painter, token.value, QRectF(left, box.center().y() - side / 2, side, side), color);
            break;
        }
        case Kind::asset:
            paintTintedIcon(painter, token.value, box, color);
            break;
        }
        x += size.width() + tokenSpacing;
    }
}

// ---- Popup ----------------------------------------------------------------------

ToolInstructionsPopup::ToolInstructionsPopup(
    ToolInstructionContent content, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , content_(std::move(content))
{
    setObjectName(QStringLiteral("toolInstructionsPopup"));
    setFixedWidth(popupWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 14);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // The content argument has been moved from, so the constructor reads content_ from here on.
    title_ = new QLabel(toQString(content_.toolName), this);
    title_->setFont(kitSystemFont(11, QFont::DemiBold));
    // An ignored width lets the title shrink below its text, so a long tool name gives way and the
    // badge and close control keep their room.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setMinimumWidth(0);
    header->addWidget(title_, 1);
    header->addSpacing(8);
    badge_ = new InstructionBadge(toQString(content_.shortcut), this);
    QFont badgeFont = kitFont(ThemeFont {9, ThemeFontWeight::regular, ThemeFontDesign::monospaced});
    badgeFont.setWeight(QFont::Medium);
    badge_->setFont(badgeFont);
    header->addWidget(badge_, 0, Qt::AlignVCenter);
    auto* close = new CloseGlyphButton(this);
    // The callback moves into the connection, and an empty one makes the click do nothing.
    connect(close, &QAbstractButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss) dismiss();
    });
    close_ = close;
    header->addWidget(close_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    const bool properties = content_.layout == InstructionLayout::properties;
    auto* rows = new QVBoxLayout;
    rows->setSpacing(properties ? 10 : 6);
    for (const ToolInstructionRow& row : content_.rows) {
        auto* action = new QLabel(toQString(row.action), this);
        action->setWordWrap(true);
        action->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // In the properties layout the strip is the row's heading, so it takes the larger icons
        // and the bolder font.
        auto* strip = new InstructionTokenStrip(row.tokens, properties, this);
        if (properties) {
            action->setFont(kitSystemFont(11));
            auto* item = new QVBoxLayout;
            item->setSpacing(3);
            item->addWidget(strip, 0, Qt::AlignLeft);
            item->addWidget(action);
            rows->addLayout(item);
        } else {
            // Two lines at most beside the symbols; a longer text ends in an ellipsis.
            action->setFont(kitSystemFont(10));
            // What is left for the text: 28 is the column's two side margins of 14, and 10 is the
            // spacing between strip and text set below. A strip 35 wide leaves popupWidth - 73.
            const int width = popupWidth - 28 - strip->sizeHint().width() - 10;
            // The font must be set before this line, because the text is measured with it.
            action->setText(fitTwoLines(toQString(row.action), action->font(), width));
            auto* item = new QHBoxLayout;
            item->setSpacing(10);
            item->addWidget(strip, 0, Qt::AlignVCenter);
            item->addWidget(action, 1);
            rows->addLayout(item);
        }
        // Kept so applyTheme can colour the row texts again.
        actions_.push_back(action);
    }
    column->addLayout(rows);
    // applyTheme uses title_ and actions_, so this comes after both are filled.
    ThemeService::follow(this, [this] { applyTheme(); });
}

// Sets the label palettes again. The badge, the strips and the close glyph read the theme as they
// paint, so a repaint is enough for them.
void ToolInstructionsPopup::applyTheme()
{
    const AppTheme theme = ThemeService::instance().theme();
    setTextColor(title_, kitColor(this, theme.primaryText));
    const double opacity = content_.layout == InstructionLayout::properties ? 0.85 : 1.0;
    for (QLabel* action : actions_) setTextColor(action, kitColor(this, theme.primaryText, opacity));
    update();
}

// ---- Buttons --------------------------------------------------------------------

InstructionsButton::InstructionsButton(Metrics metrics, PopoverEdge edge, Scheduler& scheduler, QWidget* parent)
    : QAbstractButton(parent)
    , metrics_(metrics)
{
    setFixedSize(metrics_.frame);
    setFocusPolicy(Qt::NoFocus);
    // The popover reads the flag and writes it through setPresented, so a close that starts in the
    // popover also updates the button's look.
    popover_ = new PersistentPopover(this, scheduler,
        PresentedBinding {[this] { return presented_; }, [this](bool shown) { setPresented(shown); }}, edge,
        PopoverAttachmentStrategy::window, [this]() -> QWidget* {
            auto* holder = new QWidget;
            auto* layout = new QVBoxLayout(holder);
            layout->setContentsMargins(4, 4, 4, 4);
            // The content is asked for when the builder runs, not when the button is made. Without
            // content the holder stays empty but is still returned.
            auto content = instructionContent();
            if (content)
                layout->addWidget(new ToolInstructionsPopup(std::move(*content), [this] { setPresented(false); }));
            return holder;
        });
    connect(this, &QAbstractButton::clicked, this, [this] { setPresented(!presented_); });
}

InstructionsButton::~InstructionsButton() = default;

// The early return stops a call that repeats the current value, such as the popover writing back
// what it was just told. The flag has to change before the popover's update, because the popover
// reads it through the binding.
void InstructionsButton::setPresented(bool presented)
{
    if (presented_ == presented) return;
    presented_ = presented;
    update();
    popover_->update();
}

// Null unless the popover is shown and its holder has a popup in it, so content that exists while
// hidden does not count.
ToolInstructionsPopup* InstructionsButton::popup() const
{
    QWidget* content = popover_->content();
    return content && popover_->isShown() ? content->findChild<ToolInstructionsPopup*>() : nullptr;
}

// The circle is centred in the button unless the alignment asks for the right edge. Painting and
// hit testing share this rectangle, so they agree.
QRectF InstructionsButton::circleRect() const
{
    const double side = metrics_.circle;
    double x = (width() - side) / 2;
    if (metrics_.alignment & Qt::AlignRight) x = width() - side;
    return QRectF(x, (height() - side) / 2, side, side);
}

// Accepts clicks inside the circle only. The half pixel moves the test to the pixel's centre, and
// squared distances avoid a root. For a circle 16 wide centred at (10, 10) the limit is 64: the
// pixel (17, 10) gives 56.5 and hits, while (3, 3) gives 84.5 and misses.
bool InstructionsButton::hitButton(const QPoint& pos) const
{
    const QRectF circle = circleRect();
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - circle.center();
    return d.x() * d.x() + d.y() * d.y() <= circle.width() * circle.width() / 4;
}

void InstructionsButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = ThemeService::instance().theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleRect();
    painter.setBrush(kitColor(this, presented_ ? theme.accent : theme.controlFill));
    painter.setPen(QPen(kitColor(this, theme.border), 1));
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    const double glyph = metrics_.glyph;
    const QRectF box(circle.center().x() - glyph / 2, circle.center().y() - glyph / 2, glyph, glyph);
    paintTintedIcon(painter, "questionmark", box, kitColor(this, presented_ ? theme.onAccent : theme.secondaryText));
}

// hasContent_ is worked out from title_, so title_ must be initialised first. The answer is kept
// for the button's lifetime.
PanelInstructionsButton::PanelInstructionsButton(
    const QString& panelTitle, PopoverEdge arrowEdge, Scheduler& scheduler, QWidget* parent)
    : InstructionsButton(Metrics {16, 8, QSize(20, 20), Qt::AlignCenter}, arrowEdge, scheduler, parent)
    , title_(panelTitle.toStdString())
    , hasContent_(panelInstructionContent(title_).has_value())
{
    setObjectName(QStringLiteral("panelInstructionsButton"));
    if (hasContent_) {
        setToolTip(panelTitle + QStringLiteral(" instructions"));
    } else {
        // Overrides the fixed size set by the base constructor, so a panel without instructions
        // gets no button and loses no room to it.
        setFixedSize(0, 0);
    }
}

// Agrees with the fixed size in both cases, so a layout that asks for the hint gets the same
// answer.
QSize PanelInstructionsButton::sizeHint() const
{
    return hasContent_ ? QSize(20, 20) : QSize(0, 0);
}

std::optional<ToolInstructionContent> PanelInstructionsButton::instructionContent() const
{
    return panelInstructionContent(title_);
}

void PanelInstructionsButton::paintEvent(QPaintEvent* event)
{
    if (hasContent_) InstructionsButton::paintEvent(event);
}

// Without content no point hits, so the mouse cannot open an empty popover.
bool PanelInstructionsButton::hitButton(const QPoint& pos) const
{
    return hasContent_ && InstructionsButton::hitButton(pos);
}

} // namespace ferno
