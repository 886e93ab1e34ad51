#include "support/QtTestApp.h"

#include <QApplication>

#include <cstdlib>

namespace ferno::test {

QApplication& qtApp()
{
    static int argc = 1;
    static char name[] = "ferno_tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv); // lives for the whole run
    return *app;
}

} // namespace ferno::test
