#pragma once

// Resident-memory figures of this process, for benchmarks that print a peak
// beside their times (Linux /proc).

#include <cstdint>
#include <fstream>
#include <string>

namespace ferno::bench {

// A "VmRSS"/"VmHWM"-style line of /proc/self/status in MiB; -1 if absent.
inline double statusMiB(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) {
            std::int64_t kb = 0;
            for (char c : line)
                if (c >= '0' && c <= '9') kb = kb * 10 + (c - '0');
            return double(kb) / 1024.0;
        }
    return -1;
}

// Lowers the high-water mark to the current resident size.
inline bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out.flush());
}

} // namespace ferno::bench
