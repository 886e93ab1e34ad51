// Strict keyed-JSON reading of untrusted text.
#include "base/Geometry.h"
#include "base/Json.h"

#include <cstdint>
#include <string_view>

// Parses the input as JSON, reads a few typed optional members when the root is an object, then
// dumps the value; results are discarded, so only a crash or an exception other than JsonError
// counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A JsonError at one step skips the rest, so the dump is reached only after every read
    // succeeds.
    try {
        const ferno::Json j = ferno::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
        // An array or a scalar such as 5 goes straight to the dump.
        if (j.is_object()) {
            ferno::JsonObjectReader r(j, "root");
            (void)r.optional<int>("a");
            (void)r.optional<std::uint8_t>("b");
            (void)r.optional<ferno::Uuid>("id");
            (void)r.optional<ferno::JsonBytes>("data");
            (void)r.optional<ferno::Rect>("rect");
            (void)r.optional<std::vector<double>>("list");
        }
        (void)ferno::dumpJson(j);
    } catch (const ferno::JsonError&) {
    }
    return 0;
}
