// Editing steps from the input, played through the editor's tools and
// commands headless and held to the rules every edit keeps (see
// sequence/EditSequence.h). A broken rule aborts with the steps listed.
#include "sequence/EditSequence.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace es = ferno::editsequence;
    if (!data) return 0;
    // Longer inputs find nothing a shorter one does not, only slower.
    constexpr std::size_t maxSteps = 80;
    es::Bytes input(data, data + std::min(size, es::headerSize + maxSteps * es::stepSize));
    if (const auto fault = es::play(input)) {
        std::fprintf(stderr, "%s\n", es::describeFault(input, *fault).c_str());
        std::abort();
    }
    return 0;
}
