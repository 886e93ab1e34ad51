#pragma once

// The one QApplication of a UI benchmark run (offscreen unless the caller
// chose a platform), with history spills in a private folder.

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ferno::bench {

inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "ferno_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // History spills go to a private folder, not the user's caches.
    static const std::filesystem::path home
        = std::filesystem::temp_directory_path() / ("ferno-bench-" + std::to_string(::getpid()));
    ::setenv("FERNO_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("FERNO_DATA_HOME", (home / "data").c_str(), 1);
    // Another bench of the run may have made it already.
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
        ? qobject_cast<QApplication*>(QCoreApplication::instance())
        : new QApplication(argc, argv); // lives for the whole run
    return *app;
}

} // namespace ferno::bench
