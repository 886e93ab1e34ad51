#pragma once

// The release list of the home screen: read from the release page of the
// maker's web service ("/releases.php", the JSON block inside it), kept in
// the user-defaults store so that it shows at once and offline, fetched
// again only when empty or more than an hour old.

#include "base/Clock.h"
#include "base/Signal.h"
#include "platform/WebFetcher.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class DefaultsStore;

struct ReleaseEntry {
    std::string version;
    std::string date; // "2024-03-05"; compared as text
    std::vector<std::string> items;

    friend bool operator==(const ReleaseEntry&, const ReleaseEntry&) = default;
};

// The release page's JSON block, found by its exact opening tag and ended
// at the first "</script>", as a list sorted by date text, greatest first
// (equal dates keep page order); nothing when the tag is missing, the JSON
// is no array of entries, or it is larger than the reader takes.
std::optional<std::vector<ReleaseEntry>> extractReleases(std::string_view page);
inline constexpr std::string_view releaseBlockOpeningTag = R"(<script type="application/json" id="ferno-releases">)";

// The stored form: an array of {"version", "date", "items"}. Reading throws
// JsonError on a missing key or a wrong type.
std::vector<ReleaseEntry> releaseEntriesFromJson(std::string_view text);
std::string releaseEntriesToJson(const std::vector<ReleaseEntry>& entries);

// Seconds since 1970 from the system clock.
class SystemWallClock final : public Clock {
public:
    double now() const override;
};

// "https://<host><path>" on the maker's web service, or nothing while the
// host is no plain host name or the unconfigured default ("ferno.invalid"),
// so a build without a real host asks no one.
std::optional<std::string> webServiceUrl(std::string_view host, std::string_view path);

class ReleaseNotesStore {
public:
    enum class LoadState { idle, loading, loaded, failed };

    static constexpr std::string_view cacheJsonKey = "releaseNotes_cache_json_v2";
    static constexpr std::string_view cacheDateKey = "releaseNotes_cache_date_v2";
    static constexpr std::string_view pagePath = "/releases.php";
    static constexpr double freshSeconds = 3600;
    // The page is read no further than this.
    static constexpr std::size_t maxPageBytes = std::size_t(4) << 20;
    static constexpr std::size_t maxEntries = 1000;

    // `wallClock` reads seconds since 1970; the stored copy is loaded at once.
    ReleaseNotesStore(DefaultsStore& defaults, WebFetcher& fetcher, const Clock& wallClock, std::string host);
    ~ReleaseNotesStore();
    ReleaseNotesStore(const ReleaseNotesStore&) = delete;
    ReleaseNotesStore& operator=(const ReleaseNotesStore&) = delete;

    const std::vector<ReleaseEntry>& releases() const { return releases_; }
    LoadState state() const { return state_; }
    // Told when the list or the state changed.
    Signal<> changed;

    // One download of the release page unless one runs.
    void fetch();
    // The stored copy is absent, older than an hour, or dated in the future.
    bool isCacheStale() const;
    // The home screen came on screen: fetch when the list is empty or stale.
    void homeAppeared();

    // The page's address ("https://<host>/releases.php"); none unconfigured.
    std::optional<std::string> pageUrl() const { return webServiceUrl(host_, pagePath); }

private:
    struct Alive {};
    void loadCache();
    void handleReleasePage(const WebFetchReply& reply);
    void setState(LoadState state);

    DefaultsStore& defaults_;
    WebFetcher& fetcher_;
    const Clock& clock_;
    std::string host_;
    std::vector<ReleaseEntry> releases_;
    LoadState state_ = LoadState::idle;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

// Placeholders of the What's New list and the Release Notes dialog while
// no release is held.
std::string_view whatsNewPlaceholder(ReleaseNotesStore::LoadState state); // "Loading release notes..."
std::string_view releaseNotesDialogPlaceholder(ReleaseNotesStore::LoadState state);
// The entries the dialog shows: the first four until all are asked for.
inline constexpr std::size_t releaseNotesDialogFirstCount = 4;
std::size_t releaseNotesDialogShownCount(std::size_t total, bool showAll);
bool releaseNotesDialogOffersOlder(std::size_t total, bool showAll);

} // namespace ferno
