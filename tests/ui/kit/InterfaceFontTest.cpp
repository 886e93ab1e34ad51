#include "ui/kit/InterfaceFont.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// The installed family of that name (fontconfig may add a foundry), or empty.
QString installed(const QString& name)
{
    for (const QString& family : QFontDatabase::families())
        if (family == name || family.startsWith(name + QStringLiteral(" ["))) return family;
    return {};
}

// Sets the application font for one test and puts the old one back.
struct ApplicationFont {
    QFont saved = QApplication::font();
    explicit ApplicationFont(const QFont& font) { QApplication::setFont(font); }
    ~ApplicationFont() { QApplication::setFont(saved); }
};

} // namespace

// Faces of the font packages a Debian machine may have alone; each row runs
// where its face is installed (the font sets hold one package each).
TEST(InterfaceFont, DingbatsAndSymbolFacesDoNotWriteText)
{
    test::qtApp();
    const struct {
        const char* family;
        bool writes;
    } cases[] = {{"DejaVu Sans", true}, {"DejaVu Math TeX Gyre", true}, {"Liberation Mono", true},
        {"Nimbus Sans", true}, {"URW Bookman", true}, {"D050000L", false}, {"Standard Symbols PS", false}};
    int checked = 0;
    for (const auto& c : cases) {
        const QString family = installed(QString::fromLatin1(c.family));
        if (family.isEmpty()) continue;
        ++checked;
        EXPECT_EQ(kitFaceWritesText(QFont(family)), c.writes) << c.family;
    }
    EXPECT_GT(checked, 0);
}

// Without alias rules fontconfig gives the folder's first face for "Sans
// Serif": with fonts-urw-base35 that is the dingbats face, and every caption
// would be drawn as pictures. A readable face of the desktop, even a
// monospaced one, stays as it is.
TEST(InterfaceFont, ADesktopFaceThatCannotWriteTextIsReplacedAtItsSize)
{
    test::qtApp();
    const QString dingbats = installed(QStringLiteral("D050000L"));
    if (dingbats.isEmpty()) GTEST_SKIP() << "D050000L is not installed (fonts-urw-base35)";
    {
        ApplicationFont desktop(QFont(dingbats, 12));
        const QString family = installReadableInterfaceFont();
        const QFont now = QApplication::font();
        EXPECT_EQ(now.family(), family);
        EXPECT_TRUE(kitFaceWritesText(now)) << family.toStdString();
        EXPECT_FALSE(QFontInfo(now).fixedPitch()) << family.toStdString();
        EXPECT_FALSE(QFontInfo(now).styleName().contains(QStringLiteral("Italic"))) << family.toStdString();
        EXPECT_EQ(now.pointSizeF(), 12);
        EXPECT_TRUE(family.contains(QStringLiteral("Sans"))) << family.toStdString();
    }
    for (const char* name : {"Liberation Mono", "Nimbus Mono PS", "DejaVu Sans"}) {
        const QString family = installed(QString::fromLatin1(name));
        if (family.isEmpty()) continue;
        ApplicationFont desktop(QFont(family, 11));
        EXPECT_EQ(installReadableInterfaceFont(), QFontInfo(QFont(family)).family()) << name;
        EXPECT_EQ(QApplication::font().family(), family) << name;
    }
}
