// The history-file reader over untrusted bytes: it either fails with one of
// its typed errors (or the JSON or LZFSE error it passes on) or returns a
// history that writes and reads back to the same entries.
#include "history/HistoryFileFormat.h"
#include "platform/compression/Lzfse.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace hf = ferno::HistoryFileFormat;
    // The program's own limits: the decoder takes memory only for what blocks really hold.
    const hf::ReadLimits limits;
    hf::DecodedHistoryFile file;
    try {
        file = hf::decode(std::span<const std::uint8_t>(data, size), limits);
    } catch (const ferno::HistoryFileError&) {
        return 0;
    } catch (const ferno::LzfseError&) {
        return 0;
    } catch (const ferno::JsonError&) {
        return 0;
    }
    std::vector<std::uint8_t> again;
    try {
        again = hf::encode(file.header, file.entries);
    } catch (const ferno::HistoryFileError&) {
        // A read value the writer cannot hold (a decoded Int32 box with a
        // 16-bit index is always writable, but a header date may not be).
        return 0;
    } catch (const ferno::JsonError&) {
        return 0;
    }
    const auto reread = hf::decode(again, limits);
    if (reread.entries.size() != file.entries.size()) std::abort();
    // Written again, the records carry their checks and every step is held
    // to the cels its document has: one that names a cel it lacks is
    // damaged now, which a file without checks did not say. Nothing else is.
    if (!reread.checked) std::abort();
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        if (std::binary_search(reread.damaged.begin(), reread.damaged.end(), i)) {
            if (!reread.entries[i].payload.is<ferno::HistoryPayload::NoOp>()) std::abort();
            continue;
        }
        if (reread.entries[i].id != file.entries[i].id) std::abort();
        if (reread.entries[i].payload.entryType() != file.entries[i].payload.entryType()) std::abort();
        if (hf::encodePayload(reread.entries[i].payload) != hf::encodePayload(file.entries[i].payload)) std::abort();
    }
    return 0;
}
