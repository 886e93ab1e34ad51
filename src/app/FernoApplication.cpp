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

// The preferences must be loaded before any view reads them. Their writes
// are gathered through the scheduler.
std::unique_ptr<QtScheduler> startServices(std::shared_ptr<QSettingsDefaultsStore>& store)
{
    auto scheduler = std::make_unique<QtScheduler>();
    store = std::make_shared<QSettingsDefaultsStore>(scheduler.get());
    AppSettings::shared().installStore(store);
    // Spill folders of documents not opened for a while go at launch.
    HistoryDiskStore::cleanupOldCaches(AppSettings::shared());
    return scheduler;
}

} // namespace

FernoApplication::FernoApplication()
    : scheduler_(startServices(settingsStore_))
    , appearanceWatcher_(std::make_unique<SystemAppearanceWatcher>(AppSettings::shared()))
    , window_(std::make_unique<MainWindow>())
{
    NotificationCenter::shared().setScheduler(scheduler_.get());
}

FernoApplication::~FernoApplication()
{
    NotificationCenter::shared().setScheduler(nullptr);
    // The one write at quit; later changes (if any) are written at once,
    // since the scheduler goes with this object.
    settingsStore_->setScheduler(nullptr);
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
