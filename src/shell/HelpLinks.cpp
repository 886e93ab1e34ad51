/*
 * Builds https addresses from a host and a path, checking both character by character. A bad
 * stored host falls back to the default, while a bad argument to pageUrl gives no address.
 */
#include "shell/HelpLinks.h"

#include "settings/DefaultsStore.h"

namespace ferno {

bool HelpLinks::isPlainHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.back() == '.' || host.front() == '-')
        return false;
    char previous = 0;
    for (char c : host) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '.') return false;
        // Refuses an empty label, as in "a..b"; the first and last characters were checked above.
        if (c == '.' && previous == '.') return false;
        previous = c;
    }
    return true;
}

std::string HelpLinks::host(const DefaultsStore& store)
{
    auto value = store.string(hostKey);
    if (value && isPlainHostName(*value)) return *value;
    return defaultHost;
}

std::optional<std::string> HelpLinks::pageUrl(std::string_view host, std::string_view path)
{
    if (!isPlainHostName(host) || path.empty() || path.front() != '/') return std::nullopt;
    // With no '?', '#', '%' or ':' let through, "/docs" passes but "/docs?x=1" gives nothing.
    for (char c : path) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '-' || c == '_' || c == '.';
        if (!ok) return std::nullopt;
    }
    return "https://" + std::string(host) + std::string(path);
}

} // namespace ferno
