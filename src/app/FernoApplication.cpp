#include "app/FernoApplication.h"

#include "base/NotificationCenter.h"
#include "history/HistoryDiskStore.h"
#include "platform/qt/QSettingsDefaultsStore.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/SystemAppearance.h"
#include "settings/AppSettings.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

namespace ferno {

namespace {

// The preferences must be loaded before any view reads them.
std::unique_ptr<QtScheduler> startServices()
{
    AppSettings::shared().installStore(std::make_shared<QSettingsDefaultsStore>());
    // Spill folders of documents not opened for a while go at launch.
    HistoryDiskStore::cleanupOldCaches(AppSettings::shared());
    return std::make_unique<QtScheduler>();
}

} // namespace

FernoApplication::FernoApplication()
    : scheduler_(startServices())
    , appearanceWatcher_(std::make_unique<SystemAppearanceWatcher>(AppSettings::shared()))
    , window_(std::make_unique<MainWindow>())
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
