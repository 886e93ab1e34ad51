#include "ui/kit/ElidedLabel.h"

#include "ui/kit/KitStyle.h"

#include <QEvent>
#include <QFontMetrics>

#include <cmath>

namespace ferno {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString& text)
{
    if (text == full_ && !text.isEmpty()) return;
    full_ = text;
    updateGeometry();
    elide();
}

// The text's width rounded up: the whole-pixel advance can round a
// fractional width down, and the elision would then cut a text given
// exactly the width it asked for.
int ElidedLabel::fullTextWidth() const
{
    return kitTextWidth(font(), full_);
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    return {fullTextWidth() + m.left() + m.right(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + m.left() + m.right(),
        QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide()
{
    const int room = contentsRect().width();
    QString shown = kitElidedText(font(), full_, room);
    // A lone "…" reads as nothing: too narrow for one character, the label
    // stays empty and its tooltip holds the text.
    if (shown.trimmed() == QString(QChar(0x2026))) shown.clear();
    if (shown != text()) setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

} // namespace ferno
