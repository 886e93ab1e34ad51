#pragma once

// The size of what an encoder that writes only to a file writes: written to
// a temporary file of its own, measured, removed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ferno {

// None when `write` reports failure or the file cannot be measured; throws
// what `write` throws. The file is removed either way.
std::optional<std::uint64_t> bytesWrittenThrough(
    const std::string& extension, const std::function<bool(const std::filesystem::path&)>& write);

} // namespace ferno
