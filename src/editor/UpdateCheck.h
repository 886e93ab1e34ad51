#pragma once

// The launch check for a newer version: the request it makes, how the
// answer is judged, and the update notice's data and actions. The request
// goes over HTTPS only, to the host of the settings; whatever comes back is
// outside input and is bounded and checked before any of it is shown.

#include "documents/DialogState.h"
#include "platform/WebFetcher.h"

#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class DefaultsStore;

// The user default holding the version the user chose to skip.
inline constexpr std::string_view skippedUpdateVersionKey = "skippedUpdateVersion";
inline constexpr std::string_view updateCheckPath = "/api/latest-version.php";
// The answer is a few hundred bytes; anything near this is not ours.
inline constexpr std::size_t maxUpdateResponseBytes = std::size_t(1) << 20;
// Version strings longer than this are not versions.
inline constexpr std::size_t maxUpdateVersionLength = 64;
// The notice lists at most this many of the newest versions.
inline constexpr std::size_t maxUpdateHistoryRows = 100;
// Seconds the request may take.
inline constexpr double updateCheckTimeout = 30;

// Numeric string order: runs of digits compare by their value (so "1.10"
// comes after "1.9", "01" equals "1"), other characters by their byte
// value, and a string that is a prefix of another comes first ("1" before
// "1.0"). No locale. A strict weak order, so it sorts safely.
std::strong_ordering compareVersions(std::string_view a, std::string_view b);

// A host name the check may use: dot-separated labels of letters, digits
// and hyphens (no scheme, port, user or path).
bool isValidUpdateHost(std::string_view host);
// The address of the check on the host, or nothing when the host is not a
// valid one. Always HTTPS.
std::optional<std::string> updateCheckURL(std::string_view host);
// Whether a page address given by the server may be opened: HTTPS on the
// configured host (port 443 at most), printable ASCII without spaces or
// backslashes, of reasonable length.
bool isAllowedUpdatePage(std::string_view url, std::string_view host);

// A newer version found by the check.
struct UpdateOffer {
    std::string version;
    std::string notes;
    std::string url; // an allowed page (above), else the host's download page
    std::vector<UpdateVersionEntry> history; // newer than the running version, newest first
};

// Judges the server's answer. Nothing comes of an answer that failed or is
// not 2xx, a body over the limit or not a JSON object, a missing or empty
// "version", a version the user skipped, or one that is not newer than
// currentVersion.
std::optional<UpdateOffer> judgeUpdateResponse(const WebFetchReply& reply, std::string_view currentVersion,
    const std::optional<std::string>& skippedVersion, std::string_view host);

// The notice's fields, written in order, then its show flag.
void showUpdateOffer(DialogState& dialogs, const UpdateOffer& offer);
// "Skip This Version": the notice's version is never offered again.
void skipUpdateVersion(DialogState& dialogs, DefaultsStore& defaults);
// The page "Download" opens: the notice's page when it is allowed for the
// host, else the host's download page.
std::string updateDownloadPage(const DialogState& dialogs, std::string_view host);

// A newer version found while no document window could show the notice
// (every window on its home screen): it waits for the first document shown,
// and is shown once.
class PendingUpdateNotice {
public:
    void hold(UpdateOffer offer) { offer_ = std::move(offer); }
    bool isWaiting() const { return offer_.has_value(); }
    // Shows the waiting offer over a document's dialogs; false (the offer
    // still waiting) without dialogs, false when nothing waits.
    bool showOver(DialogState* dialogs);

private:
    std::optional<UpdateOffer> offer_;
};

// The check itself: one request at most for the life of the object, its
// answer judged against the running version and the skipped one.
class UpdateCheck {
public:
    using OfferHandler = std::function<void(UpdateOffer)>;

    // An empty running version counts as "0".
    UpdateCheck(WebFetcher& fetcher, DefaultsStore& defaults, std::string currentVersion);
    ~UpdateCheck();
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Starts the check for the host unless it started before; onOffer runs
    // on the main thread when a newer version is found. True when a request
    // went out: a host that is not valid, or one of the reserved ".invalid"
    // names, sends nothing.
    bool start(std::string_view host, OfferHandler onOffer);
    bool hasStarted() const { return started_; }
    const std::string& currentVersion() const { return currentVersion_; }

private:
    WebFetcher& fetcher_;
    DefaultsStore& defaults_;
    std::string currentVersion_;
    bool started_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
