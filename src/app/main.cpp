#include "app/FernoApplication.h"
#include "platform/AllocatorArenas.h"
#include "shell/Launch.h"

#include <cstdlib>
#include <map>
#include <string>

int main(int argc, char** argv)
{
    // Before any thread allocates: a limit on address space is not used up
    // by arenas reserved per thread.
    ferno::allocatorArenas::capAtStartup();
    // Chosen before the application object exists, which reads it.
    std::map<std::string, std::string> environment;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY"})
        if (const char* value = std::getenv(name)) environment[name] = value;
    if (const auto platform = ferno::preferredQtPlatform(environment)) setenv("QT_QPA_PLATFORM", platform->c_str(), 0);
    return ferno::runFerno(argc, argv);
}
