#pragma once

namespace ferno {

// The host of the maker's web service (the update check and the download
// page) until the settings name another. Names under ".invalid" never
// resolve, so a build that was not given a real host asks no one.
inline constexpr const char* defaultWebServiceHost = "ferno.invalid";

} // namespace ferno
