/*
 * Builds a child label of the given parent, fixed to plain text so markup shows literally, and
 * colours it through its palette.
 */
#include "ui/kit/PlainLabel.h"

#include <QLabel>

namespace ferno {

QLabel* plainTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace ferno
