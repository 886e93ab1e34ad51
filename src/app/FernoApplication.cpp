#include "app/FernoApplication.h"

#include "base/NotificationCenter.h"
#include "platform/qt/QtScheduler.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

namespace ferno {

FernoApplication::FernoApplication()
    : scheduler_(std::make_unique<QtScheduler>()), window_(std::make_unique<MainWindow>())
{
    NotificationCenter::shared().setScheduler(scheduler_.get());
}

FernoApplication::~FernoApplication()
{
    NotificationCenter::shared().setScheduler(nullptr);
}

int runFerno(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Ferno"));
    QApplication::setApplicationName(QStringLiteral("Ferno"));
    FernoApplication app;
    app.mainWindow().show();
    return QApplication::exec();
}

} // namespace ferno
