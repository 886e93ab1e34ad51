/*
 * Supplies the build's version and the header's version line, where a known, non-empty newest
 * release takes precedence over the build.
 */
#include "shell/home/HomeVersion.h"

namespace ferno {

std::string_view buildVersion()
{
#ifdef FERNO_VERSION
    return FERNO_VERSION;
#else
    return "0";
#endif
}

std::string versionText(const std::optional<std::string>& newestRelease, std::string_view build)
{
    if (newestRelease && !newestRelease->empty()) return "Version " + *newestRelease;
    return "Version " + std::string(build);
}

} // namespace ferno
