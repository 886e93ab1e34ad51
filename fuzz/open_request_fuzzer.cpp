// The open request a second launch sends over the local socket: outside input.
#include "shell/OpenRequest.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto result = ferno::OpenRequest::decode(bytes);
    if (auto* request = std::get_if<ferno::OpenRequest>(&result)) {
        if (request->paths.size() > ferno::OpenRequest::maxPaths) std::abort();
        for (const auto& p : request->paths)
            if (!ferno::OpenRequest::isAcceptablePath(p)) std::abort();
        // What was accepted encodes and decodes to the same paths.
        auto again = ferno::OpenRequest::decode(request->encode());
        if (!std::holds_alternative<ferno::OpenRequest>(again) ||
            std::get<ferno::OpenRequest>(again).paths != request->paths)
            std::abort();
    }
    return 0;
}
