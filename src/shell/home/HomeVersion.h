#pragma once

// The version line of the home screen's header.

#include <optional>
#include <string>
#include <string_view>

namespace ferno {

// The version this program was built as ("0" when the build names none).
std::string_view buildVersion();

// "Version " and the newest published release when one is known, else the
// build's own version.
std::string versionText(const std::optional<std::string>& newestRelease, std::string_view build = buildVersion());

} // namespace ferno
