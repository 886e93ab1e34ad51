// The remembered last export from untrusted text (the user-defaults file is
// outside input): a record or nothing, and a record that decodes writes and
// reads back to itself; its replay request never names a path with "..".
#include "export/RepeatLastExport.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto record = ferno::RepeatLastExport::decode(text);
    if (!record) return 0;
    if (ferno::RepeatLastExport::decode(ferno::RepeatLastExport::encode(*record)) != record) std::abort();
    if (const auto request = ferno::RepeatLastExport::replayRequest(*record)) {
        if (!request->destination.is_absolute()) std::abort();
        for (const auto& part : request->destination)
            if (part == "..") std::abort();
    }
    return 0;
}
