#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

#include <string_view>

namespace ferno {

// The Qt resource path (":/icons/...") of a panel icon name, or an empty
// string for a name without an icon.
QString panelIconResourcePath(std::string_view name);

// Draws the icon at that resource path in one colour (the bundled icons draw
// in black); nothing for an empty path.
void paintTintedIconResource(QPainter& painter, const QString& path, const QRectF& box, const QColor& color);

} // namespace ferno
