#pragma once

#include <memory>

class QApplication;

namespace ferno {

class MainWindow;
class QSettingsDefaultsStore;
class QtScheduler;
class SystemAppearanceWatcher;

// Owns the program's long-lived objects for one run.
class FernoApplication {
public:
    FernoApplication();
    ~FernoApplication();

    MainWindow& mainWindow() { return *window_; }
    QtScheduler& scheduler() { return *scheduler_; }

private:
    std::shared_ptr<QSettingsDefaultsStore> settingsStore_; // made with the scheduler
    std::unique_ptr<QtScheduler> scheduler_;
    std::unique_ptr<SystemAppearanceWatcher> appearanceWatcher_;
    std::unique_ptr<MainWindow> window_;
};

// Starts the program: makes the application, shows the window, runs the loop.
int runFerno(int argc, char** argv);

} // namespace ferno
