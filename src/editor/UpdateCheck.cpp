/*
 * Asks a configured host for its latest version and turns the reply into an offer, or into
 * nothing. UpdateCheck::start builds the address and sends one request; the reply handler reads
 * the skipped version from the defaults and passes everything to judgeUpdateResponse, which
 * validates, compares and fills an UpdateOffer. The caller's handler receives that offer, which
 * can be shown through showUpdateOffer or held in a PendingUpdateNotice. Version order comes from
 * compareVersions, and page addresses go through isAllowedUpdatePage both when the offer is built
 * and when the download page is asked for.
 */
#include "editor/UpdateCheck.h"

#include "base/Json.h"
#include "editor/DialogCards.h"
#include "settings/DefaultsStore.h"

#include <algorithm>
#include <utility>

namespace ferno {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ASCII letters only and independent of the locale, which is enough for host names and the URL
// scheme.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Digit runs of any length compare by value without overflowing: leading
// zeros go, then the longer run is the larger, then the digits decide.
std::strong_ordering compareDigitRuns(std::string_view a, std::string_view b)
{
    // A run of zeros trims to nothing, so "0" and "000" are equal and both come before "1". "007"
    // against "12" becomes "7" against "12", and the shorter one is smaller.
    const auto trim = [](std::string_view run) {
        const std::size_t first = run.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : run.substr(first);
    };
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size()) return a.size() <=> b.size();
    const int order = a.compare(b);
    return order <=> 0;
}

// Empty when text[at] is not a digit. compareVersions calls it only on a digit, so its indices
// move on by at least one.
std::string_view digitRun(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return text.substr(at, end - at);
}

bool isUsableVersion(const std::string& version)
{
    return !version.empty() && version.size() <= maxUpdateVersionLength;
}

// The string under the key, if the key holds a string.
std::optional<std::string> stringAt(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The reply is a few small strings; this keeps what one parse may build in
// proportion to that, below what the body cap alone would allow.
JsonLimits updateResponseLimits()
{
    JsonLimits limits;
    limits.maxValues = std::size_t(1) << 17;
    limits.maxBytes = std::size_t(32) << 20;
    limits.maxObjectKeys = 256;
    return limits;
}

std::vector<UpdateVersionEntry> newerHistory(const Json& top, std::string_view currentVersion)
{
    std::vector<UpdateVersionEntry> rows;
    const auto it = top.find("history");
    if (it == top.end() || !it->is_array()) return rows;
    // The list counts only when every entry is an object.
    for (const Json& entry : *it)
        if (!entry.is_object()) return rows;
    for (const Json& entry : *it) {
        std::optional<std::string> version = stringAt(entry, "version");
        // An entry without a usable version is dropped alone; the rest of the list stays.
        if (!version || !isUsableVersion(*version)) continue;
        if (compareVersions(*version, currentVersion) != std::strong_ordering::greater) continue;
        UpdateVersionEntry row;
        row.version = std::move(*version);
        row.notes = stringAt(entry, "notes").value_or("");
        rows.push_back(std::move(row));
    }
    // Versions that compare equal, such as "1.0" and "1.00", keep the server's order. Sorting
    // comes before the cut below, so the rows cut off are the oldest.
    std::stable_sort(rows.begin(), rows.end(), [](const UpdateVersionEntry& a, const UpdateVersionEntry& b) {
        return compareVersions(a.version, b.version) == std::strong_ordering::greater;
    });
    if (rows.size() > maxUpdateHistoryRows) rows.resize(maxUpdateHistoryRows);
    return rows;
}

} // namespace

std::strong_ordering compareVersions(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::string_view runA = digitRun(a, i);
            const std::string_view runB = digitRun(b, j);
            if (const auto order = compareDigitRuns(runA, runB); order != 0) return order;
            // The two runs may differ in length: after "01" against "1" the indices are 2 and 1,
            // yet both stand just behind the same number.
            i += runA.size();
            j += runB.size();
            continue;
        }
        // A digit run against another character sorts as its first digit
        // does: every run lies on the same side of any non-digit.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (x != y) return x <=> y;
        ++i;
        ++j;
    }
    // At least one string is used up here, and the one with text left is the larger. By this rule
    // "1.0-beta" is newer than "1.0".
    return (a.size() - i == 0 ? 0 : 1) <=> (b.size() - j == 0 ? 0 : 1);
}

bool isValidUpdateHost(std::string_view host)
{
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        // Without a further dot the count is npos and the label is the rest of the name. A
        // trailing dot leaves an empty last label, so "example.com." is refused.
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!(isDigit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '-')) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

std::optional<std::string> updateCheckURL(std::string_view host)
{
    if (!isValidUpdateHost(host)) return std::nullopt;
    return "https://" + std::string(host) + std::string(updateCheckPath);
}

bool isAllowedUpdatePage(std::string_view url, std::string_view host)
{
    if (!isValidUpdateHost(host) || url.size() > 2048) return false;
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Refuses control characters, spaces, DEL and non-ASCII bytes. The backslash goes too,
        // because some URL parsers read it as a slash and would see a different host than the code
        // below does.
        if (byte <= 0x20 || byte >= 0x7F || c == '\\') return false;
    }
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size() || !equalsIgnoringCase(url.substr(0, scheme.size()), scheme)) return false;
    const std::string_view rest = url.substr(scheme.size());
    // A user part or another port stays in the authority and fails the final comparison:
    // "example.com:443" is cut back to the host, "example.com:8443" is not.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.size() > host.size() && authority.substr(host.size()) == ":443")
        authority = authority.substr(0, host.size());
    return equalsIgnoringCase(authority, host);
}

std::optional<UpdateOffer> judgeUpdateResponse(const WebFetchReply& reply, std::string_view currentVersion,
    const std::optional<std::string>& skippedVersion, std::string_view host)
{
    if (!reply.isSuccess() || reply.body.empty() || reply.body.size() > maxUpdateResponseBytes) return std::nullopt;
    Json top;
    try {
        top = parseJson(reply.body, updateResponseLimits());
    } catch (const JsonError&) {
        return std::nullopt;
    }
    if (!top.is_object()) return std::nullopt;
    std::optional<std::string> version = stringAt(top, "version");
    if (!version || !isUsableVersion(*version)) return std::nullopt;
    // Compared byte for byte, not by version order: skipping "1.2" does not hide "1.02".
    if (skippedVersion && *skippedVersion == *version) return std::nullopt;
    // Against an empty string even "0" would count as newer, because a prefix sorts first. The
    // history below uses the same value.
    if (currentVersion.empty()) currentVersion = "0";
    if (compareVersions(*version, currentVersion) != std::strong_ordering::greater) return std::nullopt;

    UpdateOffer offer;
    offer.version = std::move(*version);
    offer.notes = stringAt(top, "notes").value_or("");
    const std::optional<std::string> page = stringAt(top, "url");
    // A missing or refused page does not spoil the offer; the host's download page takes its
    // place.
    offer.url = page && isAllowedUpdatePage(*page, host) ? *page : downloadPageURL(host);
    offer.history = newerHistory(top, currentVersion);
    return offer;
}

void showUpdateOffer(DialogState& dialogs, const UpdateOffer& offer)
{
    dialogs.updateAvailableVersion.set(offer.version);
    dialogs.updateAvailableNotes.set(offer.notes);
    dialogs.updateAvailableURL.set(offer.url);
    dialogs.updateAvailableHistory.set(offer.history);
    // The flag goes last, so whatever reacts to it finds the fields of this offer in place.
    dialogs.showUpdateAvailableNotice.set(true);
}

bool PendingUpdateNotice::showOver(DialogState* dialogs)
{
    if (!offer_ || !dialogs) return false;
    showUpdateOffer(*dialogs, *offer_);
    // Cleared once shown, so another call returns false until hold() brings a new offer.
    offer_.reset();
    return true;
}

void skipUpdateVersion(DialogState& dialogs, DefaultsStore& defaults)
{
    // Stored exactly as the notice has it, since judgeUpdateResponse looks for an identical
    // string.
    defaults.set(skippedUpdateVersionKey, dialogs.updateAvailableVersion.get());
    dismissCard(DialogCard::updateAvailable, dialogs);
}

std::string updateDownloadPage(const DialogState& dialogs, std::string_view host)
{
    // Checked again against the host given now, which need not be the one the offer was judged
    // for.
    const std::string& page = dialogs.updateAvailableURL.get();
    return isAllowedUpdatePage(page, host) ? page : downloadPageURL(host);
}

UpdateCheck::UpdateCheck(WebFetcher& fetcher, DefaultsStore& defaults, std::string currentVersion)
    : fetcher_(fetcher)
    , defaults_(defaults)
    , currentVersion_(currentVersion.empty() ? "0" : std::move(currentVersion))
{
}

// A reply can arrive after this object is gone. The handler holds only a weak reference to the
// flag and returns when the flag is false or no longer exists.
UpdateCheck::~UpdateCheck()
{
    *alive_ = false;
}

bool UpdateCheck::start(std::string_view host, OfferHandler onOffer)
{
    if (started_) return false;
    // Set before the host is checked, so a refused host also uses up the one attempt, and
    // hasStarted() is true from then on.
    started_ = true;
    const std::optional<std::string> url = updateCheckURL(host);
    if (!url) return false;
    // Names under ".invalid" never resolve: asking would only leak a lookup.
    constexpr std::string_view reserved = ".invalid";
    // The host is valid here and so has no trailing dot; the suffix can be compared directly.
    if (host.size() >= reserved.size() && equalsIgnoringCase(host.substr(host.size() - reserved.size()), reserved))
        return false;

    WebFetchRequest request;
    request.url = *url;
    request.maxBodyBytes = maxUpdateResponseBytes;
    request.timeout = updateCheckTimeout;
    // The host is copied into the handler because the view need not outlive this call, while the
    // reply may come later.
    fetcher_.get(std::move(request),
        [this, alive = std::weak_ptr<bool>(alive_), host = std::string(host), onOffer = std::move(onOffer)](
            WebFetchReply reply) {
            const auto token = alive.lock();
            if (!token || !*token) return;
            // Read when the reply is in, so a version skipped while the request was under way
            // counts.
            const std::optional<std::string> skipped = defaults_.string(skippedUpdateVersionKey);
            std::optional<UpdateOffer> offer = judgeUpdateResponse(reply, currentVersion_, skipped, host);
            if (offer && onOffer) onOffer(std::move(*offer));
        });
    return true;
}

} // namespace ferno
