#include "support/QtTestApp.h"

#include "ui/kit/InterfaceFont.h"

#include <QApplication>
#include <QFont>

#include <cstdlib>

namespace ferno::test {

namespace {

QApplication* startApplication()
{
    static int argc = 1;
    static char name[] = "ferno_tests";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv); // lives for the whole run
    // A desktop's platform theme hands its interface font (family and size,
    // e.g. a Plasma "font" setting of 12 pt) to the application; the
    // offscreen platform has no theme, so a font set can give that font
    // here, in the form the theme reads it ("Sans Serif,12").
    if (const char* desktop = std::getenv("FERNO_TEST_DESKTOP_FONT"); desktop && *desktop) {
        QFont font;
        if (font.fromString(QString::fromUtf8(desktop))) QApplication::setFont(font);
    }
    installReadableInterfaceFont();
    return app;
}

} // namespace

QApplication& qtApp()
{
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = startApplication();
    return *app;
}

} // namespace ferno::test
