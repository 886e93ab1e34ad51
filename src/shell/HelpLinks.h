#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferno {

class DefaultsStore;

// The product web site's pages, opened by the Help menu. The host is a
// setting; only an https address on that host is ever built.
struct HelpLinks {
    static constexpr const char* hostKey = "ferno.productWebSiteHost";
    static constexpr const char* defaultHost = "ferno.example.com";

    // The host from the store, or the default when it is absent or not a
    // plain host name.
    static std::string host(const DefaultsStore& store);
    // "https://" + host + path, or nothing when the host is not a plain
    // host name or the path is not an absolute path.
    static std::optional<std::string> pageUrl(std::string_view host, std::string_view path);
    static bool isPlainHostName(std::string_view host);
};

} // namespace ferno
