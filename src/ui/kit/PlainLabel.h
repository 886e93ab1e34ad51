#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace ferno {

// A label that shows its text as plain text (never rich text: it may come
// from a file or the web) in one font and colour.
QLabel* plainTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

} // namespace ferno
