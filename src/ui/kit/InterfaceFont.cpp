#include "ui/kit/InterfaceFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

namespace ferno {

bool kitFaceWritesText(const QFont& font)
{
    // The resolved face alone: the painter's fallback would otherwise answer
    // for a face that lacks them.
    const QRawFont face = QRawFont::fromFont(font);
    if (!face.isValid()) return false;
    for (const char16_t c : {u'a', u'Z', u'\u2013', u'\u2019', u'\u201C', u'\u2026'})
        if (!face.supportsCharacter(QChar(c))) return false;
    return true;
}

QString kitReadableFamily(const QStringList& installed)
{
    QString proportional;
    QString any;
    for (const QString& family : installed) {
        const QFont font(family);
        if (!kitFaceWritesText(font)) continue;
        const QFontInfo info(font);
        // A generic name such as "Sans Serif" can stand for the very face
        // being replaced; only a family that resolves to itself is taken.
        if (info.family() != family) continue;
        // A family fontconfig splits by foundry may hold only its italics,
        // and some such files do not say they slant but in their style name.
        const QString style = info.styleName();
        if (info.style() != QFont::StyleNormal || style.contains(QLatin1String("Italic"), Qt::CaseInsensitive)
            || style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive))
            continue;
        const bool fixed = info.fixedPitch();
        const bool narrow = family.contains(QLatin1String("Narrow"), Qt::CaseInsensitive)
            || family.contains(QLatin1String("Condensed"), Qt::CaseInsensitive);
        if (!fixed && !narrow && family.contains(QLatin1String("Sans"), Qt::CaseInsensitive)) return family;
        if (!fixed && !narrow && proportional.isEmpty()) proportional = family;
        if (any.isEmpty()) any = family;
    }
    return proportional.isEmpty() ? any : proportional;
}

QString installReadableInterfaceFont()
{
    QFont font = QApplication::font();
    if (kitFaceWritesText(font)) return QFontInfo(font).family();
    const QString family = kitReadableFamily(QFontDatabase::families());
    if (family.isEmpty()) return QFontInfo(font).family();
    font.setFamily(family);
    QApplication::setFont(font);
    return family;
}

} // namespace ferno
