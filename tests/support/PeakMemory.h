#pragma once

// The memory a piece of work holds at its peak, measured in a child process
// from the kernel's own counts, so that nothing the test process held before
// (or the allocator keeps after) is counted.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace ferno::test {

inline std::uint64_t statusKilobytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::strlen(field) + 1));
    return 0;
}

// Runs `work` in a child process (its exceptions are swallowed) and returns
// the most resident memory the child held at once beyond what it held when
// it began, in bytes; all ones when the child could not tell.
inline std::uint64_t peakMemoryOf(const std::function<void()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0) return ~std::uint64_t(0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Resets the peak to what is resident now.
        {
            std::ofstream("/proc/self/clear_refs") << "5";
        }
        const std::uint64_t before = statusKilobytes("VmRSS:");
        try {
            work();
        } catch (...) {
        }
        const std::uint64_t peak = statusKilobytes("VmHWM:");
        const std::uint64_t over = (peak > before ? peak - before : 0) * 1024;
        (void)!::write(channel[1], &over, sizeof over);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::uint64_t over = ~std::uint64_t(0);
    if (child < 0 || ::read(channel[0], &over, sizeof over) != sizeof over) over = ~std::uint64_t(0);
    ::close(channel[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    return over;
}

} // namespace ferno::test
