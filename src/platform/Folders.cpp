/*
 * Works out the program's data, cache and configuration folders from the environment at each call,
 * falling back to paths under the user's home.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace ferno::folders {

std::filesystem::path home()
{
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    // The entry lies in storage that a later lookup may overwrite; returning a path copies the
    // text out.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return std::filesystem::temp_directory_path();
}

namespace {

// With $XDG_CACHE_HOME "/tmp/c", caches are in /tmp/c/Ferno; "tmp/c" is skipped. The override is
// taken as it stands, relative or not.
std::filesystem::path resolve(const char* override, const char* xdgVariable, const char* fallback)
{
    if (const char* o = std::getenv(override); o && *o) return o;
    // XDG says relative paths are invalid and must be ignored.
    if (const char* x = std::getenv(xdgVariable); x && *x == '/') return std::filesystem::path(x) / "Ferno";
    return home() / fallback / "Ferno";
}

} // namespace

std::filesystem::path applicationSupport() { return resolve("FERNO_DATA_HOME", "XDG_DATA_HOME", ".local/share"); }
std::filesystem::path caches() { return resolve("FERNO_CACHE_HOME", "XDG_CACHE_HOME", ".cache"); }
std::filesystem::path config() { return resolve("FERNO_CONFIG_HOME", "XDG_CONFIG_HOME", ".config"); }

} // namespace ferno::folders
