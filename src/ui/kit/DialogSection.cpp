/*
 * Measures and paints a caption followed by a rule. sizeHint() and paintEvent() both rely on
 * captionFont(), the 6-point gap and the 4-point margins above and below, so these must change
 * together.
 */
#include "ui/kit/DialogSection.h"

#include "ui/kit/KitStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace ferno {

DialogSection::DialogSection(std::optional<QString> label, QWidget* parent)
    : QWidget(parent)
    , label_(std::move(label))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont DialogSection::captionFont() const
{
    QFont font = kitSystemFont(9, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QSize DialogSection::sizeHint() const
{
    const QFontMetrics metrics(captionFont());
    const int textWidth = label_ ? metrics.horizontalAdvance(shownText()) + 6 : 0;
    // A caption 50 wide asks for 50 + 6 + 20 = 76, which leaves 20 for the rule. Without a caption
    // the size is 20 x 9: a 1-point line between the two margins.
    return {textWidth + 20, (label_ ? metrics.height() : 1) + 8};
}

void DialogSection::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    const QRect inner = rect().adjusted(0, 4, 0, -4);
    int ruleLeft = 0;
    if (label_) {
        painter.setFont(captionFont());
        painter.setPen(kitColor(this, theme.secondaryText));
        const QString text = shownText();
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
        ruleLeft = QFontMetrics(captionFont()).horizontalAdvance(text) + 6;
    }
    painter.fillRect(QRect(ruleLeft, inner.center().y(), width() - ruleLeft, 1), kitColor(this, theme.separator));
}

} // namespace ferno
