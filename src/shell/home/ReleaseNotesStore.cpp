/*
 * Keeps a release list that survives restarts and failed downloads: a stored copy is taken on
 * construction, and a fetched page replaces it only if it yields at least one entry. Both sources
 * go through the same JSON reader, so one set of limits covers them. A fetch holds the state at
 * loading until its reply settles it as loaded or failed, and changed() tells listeners. The
 * functions at the end derive display text and counts.
 */
#include "shell/home/ReleaseNotesStore.h"

#include "base/Date.h"
#include "base/Json.h"
#include "settings/DefaultsStore.h"
#include "settings/WebServiceHost.h"
#include "shell/HelpLinks.h"

#include <algorithm>

namespace ferno {

template <>
struct JsonCodec<ReleaseEntry> {
    static ReleaseEntry read(const Json& j, const std::string& path)
    {
        if (!j.is_object()) throwJsonType(path, "an object", j);
        JsonObjectReader r(j, path);
        // Filled in field order: swapping version and date would still compile, since both are
        // strings.
        return {r.required<std::string>("version"), r.required<std::string>("date"),
            r.required<std::vector<std::string>>("items")};
    }
    static Json write(const ReleaseEntry& e)
    {
        return JsonObjectWriter().set("version", e.version).set("date", e.date).set("items", e.items).take();
    }
};

namespace {

// What a release list may build: a few thousand values, a few levels deep.
JsonLimits releaseLimits()
{
    JsonLimits limits;
    limits.maxValues = 200'000;
    limits.maxBytes = ReleaseNotesStore::maxPageBytes;
    limits.maxObjectKeys = 64;
    return limits;
}

} // namespace

std::vector<ReleaseEntry> releaseEntriesFromJson(std::string_view text)
{
    const Json j = parseJson(text, releaseLimits());
    if (!j.is_array()) throwJsonType("", "an array", j);
    // Checked before any entry is built; 1000 entries pass, 1001 throw.
    if (j.size() > ReleaseNotesStore::maxEntries) throw JsonError("", "too many releases");
    return readJson<std::vector<ReleaseEntry>>(j);
}

std::string releaseEntriesToJson(const std::vector<ReleaseEntry>& entries) { return dumpJson(writeJson(entries)); }

std::optional<std::vector<ReleaseEntry>> extractReleases(std::string_view page)
{
    const std::size_t open = page.find(releaseBlockOpeningTag);
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t start = open + releaseBlockOpeningTag.size();
    const std::size_t end = page.find("</script>", start);
    if (end == std::string_view::npos) return std::nullopt;
    std::vector<ReleaseEntry> entries;
    try {
        entries = releaseEntriesFromJson(page.substr(start, end - start));
    } catch (const std::exception&) {
        return std::nullopt; // a malformed page fails the fetch, nothing more
    }
    // Text order equals date order only with zero padding: "2024-3-5" would sort ahead of
    // "2024-12-01", because '3' is greater than '1'.
    std::stable_sort(entries.begin(), entries.end(), [](const ReleaseEntry& a, const ReleaseEntry& b) { return a.date > b.date; });
    return entries;
}

double SystemWallClock::now() const { return Date::now().unixSeconds(); }

std::optional<std::string> webServiceUrl(std::string_view host, std::string_view path)
{
    if (host == defaultWebServiceHost) return std::nullopt;
    return HelpLinks::pageUrl(host, path);
}

ReleaseNotesStore::ReleaseNotesStore(DefaultsStore& defaults, WebFetcher& fetcher, const Clock& wallClock, std::string host)
    : defaults_(defaults)
    , fetcher_(fetcher)
    , clock_(wallClock)
    , host_(std::move(host))
{
    loadCache();
}

ReleaseNotesStore::~ReleaseNotesStore() = default;

// Takes the copy whatever its age; homeAppeared decides later whether to refresh it. No changed()
// is needed, as the constructor is still running and nobody can be connected.
void ReleaseNotesStore::loadCache()
{
    const auto text = defaults_.string(cacheJsonKey);
    if (!text) return;
    std::vector<ReleaseEntry> stored;
    try {
        stored = releaseEntriesFromJson(*text);
    } catch (const std::exception&) {
        return; // an unreadable copy is ignored
    }
    if (stored.empty()) return;
    releases_ = std::move(stored);
    state_ = LoadState::loaded;
}

bool ReleaseNotesStore::isCacheStale() const
{
    const double stored = defaults_.real(cacheDateKey);
    // Negated so that NaN counts as stale, like zero and negative values.
    if (!(stored > 0)) return true;
    const double age = clock_.now() - stored;
    // A copy dated in the future was written under a wrong clock: stale.
    return age > freshSeconds || age < 0;
}

void ReleaseNotesStore::homeAppeared()
{
    if (!releases_.empty() && !isCacheStale()) return;
    fetch();
}

void ReleaseNotesStore::setState(LoadState state)
{
    if (state == state_) return;
    state_ = state;
    changed();
}

void ReleaseNotesStore::fetch()
{
    // The loading state doubles as the in-flight flag, so a path that left it set would block all
    // later fetches. It is set before get() so that a reply delivered inside that call is not
    // overwritten.
    if (state_ == LoadState::loading) return;
    setState(LoadState::loading);
    const auto url = pageUrl();
    if (!url) return setState(LoadState::failed);
    WebFetchRequest request;
    request.url = *url;
    request.maxBodyBytes = maxPageBytes;
    // alive_ is destroyed with the store, so the expired weak pointer keeps a late reply from
    // using this.
    fetcher_.get(std::move(request), [this, weak = std::weak_ptr<Alive>(alive_)](WebFetchReply reply) {
        if (weak.lock()) handleReleasePage(reply); // the home screen may be gone
    });
}

void ReleaseNotesStore::handleReleasePage(const WebFetchReply& reply)
{
    // The Part reads any answer's body, error pages included; those carry
    // no release block, so they fail below.
    std::optional<std::vector<ReleaseEntry>> entries;
    if (reply.outcome == WebFetchReply::Outcome::received) entries = extractReleases(reply.body);
    if (entries && !entries->empty()) {
        releases_ = std::move(*entries);
        // Assigned directly so that changed() fires once, after the list and both stored keys are
        // written. The stored text is already sorted, so loadCache need not sort.
        state_ = LoadState::loaded;
        defaults_.set(cacheJsonKey, releaseEntriesToJson(releases_));
        defaults_.set(cacheDateKey, clock_.now());
        changed();
        return;
    }
    // With an older list held, a failure returns to loaded. The stored date stays as it was, so a
    // stale copy is tried again at the next homeAppeared.
    setState(releases_.empty() ? LoadState::failed : LoadState::loaded);
}

std::string_view whatsNewPlaceholder(ReleaseNotesStore::LoadState state)
{
    return state == ReleaseNotesStore::LoadState::failed ? "Release notes unavailable." : "Loading release notes...";
}

std::string_view releaseNotesDialogPlaceholder(ReleaseNotesStore::LoadState state)
{
    return state == ReleaseNotesStore::LoadState::failed ? "Could not load release notes." : "Loading release notes...";
}

std::size_t releaseNotesDialogShownCount(std::size_t total, bool showAll)
{
    return showAll ? total : std::min(total, releaseNotesDialogFirstCount);
}

bool releaseNotesDialogOffersOlder(std::size_t total, bool showAll)
{
    // A total of 4 offers nothing more; 5 does, until showAll is set.
    return !showAll && total > releaseNotesDialogFirstCount;
}

} // namespace ferno
