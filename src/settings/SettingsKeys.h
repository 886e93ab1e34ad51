#pragma once

// The keys the application settings are stored under, in the order a load
// reads them (and so announces their changes).

#include <span>

namespace ferno {

std::span<const char* const> storedSettingKeys();

} // namespace ferno
