#pragma once

// A byte count as the export dialogs show it: "682 B", "3 KB", "1.2 MB",
// "1.05 GB", in binary units, locale-free.

#include <cstdint>
#include <string>

namespace ferno {

// The nearest in its unit, never cut down (3,006 bytes read "3 KB"):
// bytes below 1 KB, whole kilobytes below 1 MB, megabytes with one
// decimal below 1 GB, gigabytes with two. A figure that rounds up to the
// next unit reads in that unit ("1.0 MB", never "1024 KB"). Negative counts
// read as 0 B.
std::string formatByteCount(std::uint64_t bytes);

} // namespace ferno
