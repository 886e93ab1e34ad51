#pragma once

#include "settings/AppTheme.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>

class QLabel;
class QPainter;
class QWidget;

namespace ferno {

// The theme in force, read each time a kit control draws.
AppTheme kitTheme();

// A theme colour for a widget, with an extra opacity.
QColor kitColor(const QWidget* widget, const ThemeColor& color, double opacity = 1);
// `ink` laid over the opaque `under`, moved towards black or white (the
// side `under` stands further from) just enough to read at 4.5:1: painted
// text keeps its hue where the theme's colour alone is too faint.
QColor kitReadableColor(const QColor& ink, const QColor& under);
// `over` painted on the opaque `under`, as one opaque colour.
QColor kitFlattened(const QColor& over, const QColor& under);
// The width of `count` characters of `alphabet` at their widest in
// `metrics`: a field sized for "255" or "FF00FF" whatever the face.
int kitWidestRunWidth(const QFontMetrics& metrics, QStringView alphabet, int count);
// A text's width in the font rounded up to whole pixels: the whole-pixel
// advance can round a fractional width down, and a box sized from it would
// then cut the text it was sized for.
int kitTextWidth(const QFont& font, const QString& text);
// The widest of the texts in the font, rounded up: a caption column as
// wide as its longest caption in the face the desktop gives.
int kitWidestTextWidth(const QFont& font, std::initializer_list<QString> texts);
// The text as it shows in `room` pixels: whole when its rounded-up width
// fits, else cut with "…".
QString kitElidedText(const QFont& font, const QString& text, int room);
QFont kitFont(const ThemeFont& font);
// The system font at a point size and weight.
QFont kitSystemFont(double pointSize, QFont::Weight weight = QFont::Normal);
// A fixed-pitch family that is installed, for digits that must line up.
QString kitMonospacedFamily();
// The system font in that family at a point size (the system's when 0):
// never the "monospace" alias itself, which may resolve to any face.
QFont kitMonospacedFont(double pointSize = 0, QFont::Weight weight = QFont::Normal);

inline QString toQString(const std::string& text) { return QString::fromStdString(text); }

// A caption in the theme's caption font and secondary text colour.
QLabel* kitCaptionLabel(const QString& text, QWidget* parent);
// Secondary text on a faint tinted fill (a value field, a note): primary
// text at this opacity, dimmer yet 4.5:1 there, where the theme's secondary
// text falls just short in Ferno Light.
inline constexpr double kitDimmedTextOpacity = 0.72;
QColor kitDimmedText(const QWidget* widget);

// A 1-point line across its column in the separator colour.
QWidget* kitSeparatorLine(QWidget* parent);

// The two-line bevelled border: an outer line in bevelShadow, an inner one
// (1 point in) in bevelHighlight, or accent at 0.55 while focused.
void paintBevelStroke(QPainter& painter, const QWidget* widget, const QRectF& rect, double cornerRadius, bool focused);

// The modal card's body: panelBackground with a 1-point border graded from
// border (0.9) at the top to windowBackground (0.78) at the bottom.
void paintModalCard(QPainter& painter, const QWidget* widget, const QRectF& rect);

// A soft black shadow around a rounded rectangle, by rings of falling
// opacity.
void paintSoftShadow(QPainter& painter, const QRectF& rect, double cornerRadius, double radius, double opacity,
    double offsetY = 0);

// The surface of a menu: elevatedSurface (at `opacity`) in a rounded
// rectangle of radius 6 with a 1-point border.
void paintMenuSurface(QPainter& painter, const QWidget* widget, double opacity = 1);

// An icon of the bundled set by name, recoloured as a one-colour template
// and fitted into `box` (nothing for a name without an icon).
void paintTintedIcon(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

// The small "x" of a close button, drawn in the given colour.
void paintCloseGlyph(QPainter& painter, const QRectF& rect, const QColor& color);

} // namespace ferno
