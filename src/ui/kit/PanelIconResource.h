#pragma once

#include "platform/text/CaptionText.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

#include <string_view>

namespace ferno {

// The Qt resource path (":/icons/...") of a panel icon name, or an empty
// string for a name without an icon.
QString panelIconResourcePath(std::string_view name);

// The icon of a name drawn side x side points at the pixel ratio, recoloured
// in one colour like a template image; a null pixmap for a name without one.
QPixmap tintedPanelIcon(std::string_view name, double side, qreal pixelRatio, const QColor& color);

// Draws the icon at that resource path in one colour (the bundled icons draw
// in black), centred in the box; nothing for an empty path.
void paintTintedIconResource(QPainter& painter, const QString& path, const QRectF& box, const QColor& color);

// The icon of a name as a coverage mask pixelSize high (its width in
// proportion), for pictures drawn off the interface (timelapse captions);
// empty for a name without one. Safe to call from any thread.
CaptionMask panelIconMask(std::string_view name, int pixelSize);

} // namespace ferno
