// fernotool lzfse -encode|-decode -i IN -o OUT: whole-file LZFSE coding.
#include "FernoTool.h"

#include "platform/compression/Lzfse.h"

#include <cstdint>
#include <span>
#include <vector>

namespace {

// Enough for any document we write; a stream claiming more is refused.
constexpr std::size_t kDecodeLimit = std::size_t(1) << 32;

int run(const ferno::tool::Args& args)
{
    enum class Mode { none, encode, decode } mode = Mode::none;
    std::string in, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-encode" || args[i] == "-decode") {
            if (mode != Mode::none) return ferno::tool::fail("lzfse: give one of -encode and -decode");
            mode = args[i] == "-encode" ? Mode::encode : Mode::decode;
        } else if ((args[i] == "-i" || args[i] == "-o") && i + 1 < args.size()) {
            (args[i] == "-i" ? in : out) = args[i + 1];
            ++i;
        } else {
            return ferno::tool::fail("lzfse: unexpected argument \"" + args[i] + "\"");
        }
    }
    if (mode == Mode::none || in.empty() || out.empty()) {
        return ferno::tool::fail("usage: fernotool lzfse -encode|-decode -i IN -o OUT");
    }
    std::string data;
    if (!ferno::tool::readWholeFile(in, data)) return 1;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    // Straight from the codec's own memory to the file: decodeBytes takes
    // its output once and never clears it, and nothing is copied on the way.
    try {
        if (mode == Mode::encode) {
            const std::vector<std::uint8_t> result = ferno::lzfse::encode(bytes);
            return ferno::tool::writeWholeFile(out, std::span(result)) ? 0 : 1;
        }
        const ferno::lzfse::DecodedBytes result = ferno::lzfse::decodeBytes(bytes, kDecodeLimit);
        return ferno::tool::writeWholeFile(out, result.span()) ? 0 : 1;
    } catch (const ferno::LzfseError& e) {
        return ferno::tool::fail(in + ": " + e.what());
    }
}

ferno::tool::Registration reg {"lzfse", "lzfse -encode|-decode -i IN -o OUT", run};

} // namespace
