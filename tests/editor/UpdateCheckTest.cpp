// The launch update check: the version order, the HTTPS-only address on
// the configured host, the judging of the server's answer (status, size,
// shape, skipped and older versions, foreign pages), the notice's data and
// actions, and the once-only request.

#include "editor/UpdateCheck.h"

#include "editor/DialogCards.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <string>
#include <vector>

using namespace ferno;

namespace {

// Takes the update check from the server's raw reply to the notice on screen, with no network.
// UpdateCheck sends a request through a WebFetcher, the reply is judged against the running and
// the skipped version, and a resulting offer goes to the handler; showUpdateOffer then puts such
// an offer into DialogState, where the download and skip actions read it. The judging, version and
// address functions are tested directly, while FakeFetcher holds callbacks back so that a test
// decides when the answer comes. This host stands for the configured one throughout, so page
// addresses are measured against it.
constexpr std::string_view host = "updates.ferno.test";

// Builds a reply that did arrive; failed, oversized and timed-out fetches need a WebFetchReply
// written out by hand.
WebFetchReply answer(std::string body, int status = 200)
{
    return WebFetchReply {WebFetchReply::Outcome::received, status, std::move(body)};
}

// The skipped version comes before the status, so a case about the status has to pass std::nullopt
// for it.
std::optional<UpdateOffer> judge(const std::string& body, std::string_view running,
    std::optional<std::string> skipped = std::nullopt, int status = 200)
{
    return judgeUpdateResponse(answer(body, status), running, skipped, host);
}

std::vector<std::string> versionsOf(const std::vector<UpdateVersionEntry>& rows)
{
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.version);
    return out;
}

// Records requests; answers when the test says so.
struct FakeFetcher : WebFetcher {
    // Nothing is called back from here, so start() returns before its answer exists, as with a
    // real request.
    void get(WebFetchRequest request, Done done) override
    {
        requests.push_back(request);
        pending.push_back(std::move(done));
    }
    void post(WebPostRequest, Done) override { ADD_FAILURE() << "the update check only reads"; }
    void answerAll(const WebFetchReply& reply)
    {
        // The callbacks are moved out before they run: a get() made from inside one then adds to
        // the emptied list instead of changing the one being walked, and a later answerAll does
        // not call them twice. The requests list is not cleared, so its size counts over the whole
        // test.
        auto calls = std::move(pending);
        pending.clear();
        for (auto& done : calls) done(reply);
    }
    std::vector<WebFetchRequest> requests;
    std::vector<Done> pending;
};

} // namespace

TEST(UpdateCheck, VersionsCompareByTheirDigitRuns)
{
    using O = std::strong_ordering;
    struct Case {
        const char* a;
        const char* b;
        O order;
    };
    // Digit runs compare as numbers: in "1.9" against "1.10" the runs are 9 and 10, so the first
    // is less, though as plain text it would be greater. A longer version that starts with the
    // whole of the other sorts after it, which is why "1.0-beta" counts as newer than "1.0".
    const Case cases[] = {
        {"1.9", "1.10", O::less},
        {"1.10", "1.9", O::greater},
        {"0", "1.0", O::less},
        {"2.0", "2.0", O::equal},
        {"1.3", "1.2", O::greater},
        {"2.9", "2.10", O::less},
        {"1", "1.0", O::less}, // a prefix comes first
        {"01.2", "1.2", O::equal}, // leading zeros do not count
        {"1.0a", "1.0b", O::less},
        {"1.0-beta", "1.0", O::greater},
        {"", "0", O::less},
        // Runs longer than any integer type still compare by value.
        {"1.99999999999999999999999999", "1.100000000000000000000000000", O::less},
        {"1.00000000000000000000000000000000009", "1.9", O::equal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(c.a, c.b), c.order);
    }
}

// Sorting with the comparison is only defined when it is a strict weak
// order; a tie-break slip (digits against letters, prefixes) breaks it.
TEST(UpdateCheck, TheVersionOrderIsAStrictWeakOrder)
{
    // The list holds pairs that differ as text but compare equal, such as "0" and "00" or "1.0"
    // and "1.00", so the equality check below has more to work on than a value against itself.
    const std::vector<std::string> samples {"", "0", "00", "1", "1.0", "1.00", "1.9", "1.10", "1.a", "1a", "1-", "a",
        "A", "1.0.1", "10", "9", "1..2", ".", "1.2b3", "1.2b10", "~", "1.2 ", "2"};
    for (const auto& a : samples) {
        EXPECT_EQ(compareVersions(a, a), std::strong_ordering::equal) << a;
        for (const auto& b : samples) {
            const auto ab = compareVersions(a, b);
            const auto ba = compareVersions(b, a);
            // One direction is enough because the loops also visit the pair swapped. Together the
            // two visits mean that when one side says equal, the other must as well.
            EXPECT_EQ(ab == std::strong_ordering::less, ba == std::strong_ordering::greater) << a << " " << b;
            for (const auto& c : samples) {
                const auto bc = compareVersions(b, c);
                const auto ac = compareVersions(a, c);
                if (ab == std::strong_ordering::less && bc == std::strong_ordering::less) {
                    EXPECT_EQ(ac, std::strong_ordering::less) << a << " " << b << " " << c;
                }
                // Equality has to carry over too. With "less" alone carrying over, the order would
                // be partial, and std::sort and its relatives need more than that.
                if (ab == std::strong_ordering::equal && bc == std::strong_ordering::equal) {
                    EXPECT_EQ(ac, std::strong_ordering::equal) << a << " " << b << " " << c;
                }
            }
        }
    }
}

TEST(UpdateCheck, TheAddressIsHttpsOnTheConfiguredHostOnly)
{
    // Only the host varies; the scheme and the path are fixed around it.
    EXPECT_EQ(updateCheckURL(host), "https://updates.ferno.test/api/latest-version.php");
    EXPECT_EQ(updateCheckURL("localhost"), "https://localhost/api/latest-version.php");
    // Anything that would change the scheme, the host, the port or the path.
    for (const char* bad : {"", "http://updates.ferno.test", "updates.ferno.test/evil", "user@updates.ferno.test",
             "updates.ferno.test:8080", "evil.com?x=", "evil.com#", "-bad.test", "bad-.test", "a..b", ".lead", "trail.",
             "sp ace.test", "tab\t.test", "under_score.test"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(isValidUpdateHost(bad));
        // A refused host yields no address at all, not a repaired one.
        EXPECT_EQ(updateCheckURL(bad), std::nullopt);
    }
}

TEST(UpdateCheck, OnlyHttpsPagesOnTheUpdateHostMayBeOpened)
{
    // Scheme and host match in any letter case, a query and a fragment may follow, and port 443
    // may be spelled out since it is the HTTPS default.
    for (const char* good : {"https://updates.ferno.test/download.php", "HTTPS://Updates.Ferno.Test/get?v=2#top",
             "https://updates.ferno.test", "https://updates.ferno.test:443/x"}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(isAllowedUpdatePage(good, host));
    }
    for (const char* bad :
        {"file:///etc/passwd", "http://updates.ferno.test/download.php", "https://evil.example/download.php",
            "https://updates.ferno.test.evil.example/", "https://updates.ferno.test@evil.example/",
            "https://evil.example@updates.ferno.test/", "https://updates.ferno.test\\@evil.example/",
            "https://updates.ferno.test:8443/", "https://updates.ferno.test/a b", "https://updates.ferno.test/\n",
            "javascript:alert(1)", "//updates.ferno.test/x", "https:/updates.ferno.test/x", "", "https://"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(isAllowedUpdatePage(bad, host));
    }
    // Scheme, host and characters are all acceptable here; what rules the address out is its
    // length of 3027 characters.
    EXPECT_FALSE(isAllowedUpdatePage("https://" + std::string(host) + "/" + std::string(3000, 'a'), host));
}

TEST(UpdateCheck, ANewerVersionIsOffered)
{
    struct Case {
        const char* latest;
        const char* running;
        bool offered;
    };
    const Case cases[] = {
        {"1.0", "0", true}, // a build without a version
        {"1.0", "", true}, // counts as "0"
        {"1.10", "1.9", true},
        {"2.10", "2.9", true},
        {"2.0", "2.0", false},
        {"1.2", "1.3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.latest) + " against " + c.running);
        const auto offer = judge(R"({"version":")" + std::string(c.latest) + R"("})", c.running);
        ASSERT_EQ(offer.has_value(), c.offered);
        // With no offer expected and none made, the row has nothing further to check.
        if (!offer) continue;
        EXPECT_EQ(offer->version, c.latest);
        // The body holds a version and nothing else, so these are the defaults: empty notes, the
        // download page on the update host, and no history.
        EXPECT_EQ(offer->notes, "");
        EXPECT_EQ(offer->url, "https://updates.ferno.test/download.php");
        EXPECT_TRUE(offer->history.empty());
    }
}

TEST(UpdateCheck, ASkippedVersionIsNotOfferedButALaterOneIs)
{
    const std::string withHistory = R"({"version":"2.0","history":[{"version":"2.0"},{"version":"1.9"}]})";
    // The skipped text is held against the top-level version. That 1.9 in the history is also
    // newer than the running 1.0 does not bring the offer back.
    EXPECT_FALSE(judge(withHistory, "1.0", "2.0"));
    EXPECT_TRUE(judge(withHistory, "1.0", "2.0 ")); // exact match only
    EXPECT_TRUE(judge(R"({"version":"2.1"})", "1.0", "2.0"));
}

TEST(UpdateCheck, TheHistoryListsNewerVersionsNewestFirst)
{
    // The running version is 1.5, so the 1.5 row drops out as not newer, and 1.7 and 1.6 are put
    // in order whatever order the server used. The top-level notes stay apart from the notes of
    // the 1.7 row.
    const auto offer = judge(R"({"version":"1.7","notes":"Top","history":[
        {"version":"1.5","notes":"five"},{"version":"1.7","notes":"seven"},{"version":"1.6"}]})",
        "1.5");
    ASSERT_TRUE(offer);
    EXPECT_EQ(versionsOf(offer->history), (std::vector<std::string> {"1.7", "1.6"}));
    EXPECT_EQ(offer->history[0].notes, "seven");
    EXPECT_EQ(offer->history[1].notes, "");
    // Two rows of one offer must be distinguishable by id.
    EXPECT_NE(offer->history[0].id, offer->history[1].id);
    EXPECT_EQ(offer->notes, "Top");

    // A row whose version is empty, absent or not a string is dropped alone and the others
    // survive. 1.9 and 1.09 compare equal, so the sort has to be stable to keep them in the
    // server's order.
    const auto numeric = judge(R"({"version":"1.10","history":[
        {"version":"1.2"},{"version":"1.10"},{"version":"1.9"},{"version":""},{"notes":"no version"},
        {"version":3},{"version":"1.09","notes":"same as 1.9, stays after it"}]})",
        "1.0");
    ASSERT_TRUE(numeric);
    EXPECT_EQ(versionsOf(numeric->history), (std::vector<std::string> {"1.10", "1.9", "1.09", "1.2"}));
}

TEST(UpdateCheck, AHistoryWithANonObjectEntryCountsAsEmpty)
{
    for (const char* history : {R"([{"version":"1.7"},"1.6"])", R"({"version":"1.7"})", R"("1.7")", "null"}) {
        SCOPED_TRACE(history);
        // The list is judged as a whole: in the first case the valid 1.7 row goes because a bare
        // string follows it. The offer itself still stands.
        const auto offer = judge(R"({"version":"1.7","history":)" + std::string(history) + "}", "1.5");
        ASSERT_TRUE(offer);
        EXPECT_TRUE(offer->history.empty());
    }
}

TEST(UpdateCheck, TheHistoryIsBounded)
{
    std::string body = R"({"version":"9.0","history":[)";
    for (int i = 1; i <= 500; ++i)
        body += (i > 1 ? "," : "") + std::string(R"({"version":"1.)") + std::to_string(i) + "\"}";
    body += "]}";
    const auto offer = judge(body, "1.0");
    ASSERT_TRUE(offer);
    // The rows run upwards from 1.1 to 1.500, so the newest is last in the body. Finding it in
    // front after the cut shows that sorting comes first; cutting first would have lost it.
    ASSERT_EQ(offer->history.size(), maxUpdateHistoryRows);
    EXPECT_EQ(offer->history.front().version, "1.500");
}

TEST(UpdateCheck, OnlyPagesOnTheUpdateHostAreKept)
{
    // The url is raw JSON, quotes included, which lets a case pass a bare number. A missing offer
    // becomes a text that matches no expected address, so it fails the comparison instead of being
    // dereferenced.
    const auto pageFor = [](const std::string& url) {
        const auto offer = judge(R"({"version":"2.0","url":)" + url + "}", "1.0");
        return offer ? offer->url : std::string("no offer");
    };
    EXPECT_EQ(pageFor(R"("https://updates.ferno.test/get/2.0")"), "https://updates.ferno.test/get/2.0");
    // An unacceptable page costs the offer only its address: the default download page takes its
    // place.
    EXPECT_EQ(pageFor(R"("file:///home/user/evil.sh")"), "https://updates.ferno.test/download.php");
    EXPECT_EQ(pageFor(R"("https://evil.example/download.php")"), "https://updates.ferno.test/download.php");
    EXPECT_EQ(pageFor(R"("http://updates.ferno.test/download.php")"), "https://updates.ferno.test/download.php");
    EXPECT_EQ(pageFor("42"), "https://updates.ferno.test/download.php");
}

TEST(UpdateCheck, AnythingButAWholeSuccessfulJsonObjectOffersNothing)
{
    const std::string good = R"({"version":"2.0"})";
    // The control case: this body is accepted as it stands, so a refusal below comes from the
    // status or outcome set there.
    EXPECT_TRUE(judge(good, "1.0"));
    // Status: a server error page is no answer, even when it parses.
    for (int status : {500, 404, 302, 199, 0}) {
        SCOPED_TRACE(status);
        EXPECT_FALSE(judge(good, "1.0", std::nullopt, status));
    }
    // Success is not limited to 200.
    EXPECT_TRUE(judge(good, "1.0", std::nullopt, 203));
    for (auto outcome :
        {WebFetchReply::Outcome::failed, WebFetchReply::Outcome::tooLarge, WebFetchReply::Outcome::timedOut}) {
        // Status and body are both good here, which leaves the outcome as the only reason to
        // refuse.
        EXPECT_FALSE(judgeUpdateResponse(WebFetchReply {outcome, 200, good}, "1.0", std::nullopt, host));
    }
    // Size: a body over the limit is refused before it is parsed.
    std::string padded = R"({"version":"2.0","notes":")" + std::string(2 << 20, 'x') + "\"}";
    // The body is well-formed and names a newer version, but its notes alone take 2 << 20 =
    // 2097152 bytes.
    EXPECT_FALSE(judge(padded, "1.0"));
    // Shape.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // Among these are a version given as a number, an empty one, a missing one, an object never
    // closed and a version 65 characters long. The last body has a good version, but an unrelated
    // key nests 300 arrays, and that is enough to refuse it.
    for (const std::string& body :
        {std::string(), std::string("not json"), std::string("[\"2.0\"]"), std::string(R"({"version":2.0})"),
            std::string(R"({"version":""})"), std::string(R"({"notes":"x"})"), std::string(R"({"version":"2.0")"),
            R"({"version":")" + std::string(65, '9') + "\"}", R"({"version":"2.0","deep":)" + deep + "}"}) {
        // The trace is cut short because the nested body runs to more than 600 characters.
        SCOPED_TRACE(body.substr(0, 60));
        EXPECT_FALSE(judge(body, "1.0"));
    }
}

TEST(UpdateCheck, TheNoticeTakesTheOfferAndSkipRemembersItsVersion)
{
    DialogState dialogs(host);
    std::vector<std::string> order;
    // The connections are declared after dialogs and order, so they are destroyed first and no
    // listener outlives what it refers to.
    ScopedConnection a(dialogs.updateAvailableVersion.changed,
        dialogs.updateAvailableVersion.changed.connect([&] { order.push_back("version"); }));
    ScopedConnection b(dialogs.updateAvailableHistory.changed,
        dialogs.updateAvailableHistory.changed.connect([&] { order.push_back("history"); }));
    ScopedConnection c(dialogs.showUpdateAvailableNotice.changed,
        dialogs.showUpdateAvailableNotice.changed.connect([&] { order.push_back("show"); }));

    const auto offer = judge(R"({"version":"1.7","notes":"n","url":"https://updates.ferno.test/v/1.7",
        "history":[{"version":"1.6"},{"version":"1.7"}]})",
        "1.5");
    ASSERT_TRUE(offer);
    showUpdateOffer(dialogs, *offer);
    // The data has to be in place before the notice is raised, or a listener to the show flag
    // would read the previous version and history.
    EXPECT_EQ(order, (std::vector<std::string> {"version", "history", "show"}));
    EXPECT_EQ(firstShownCard(dialogs), DialogCard::updateAvailable);
    EXPECT_EQ(dialogs.updateAvailableNotes.get(), "n");
    EXPECT_EQ(versionsOf(dialogs.updateAvailableHistory.get()), (std::vector<std::string> {"1.7", "1.6"}));
    EXPECT_EQ(updateDownloadPage(dialogs, host), "https://updates.ferno.test/v/1.7");

    // A page that is not allowed never leaves the notice, wherever it came from.
    dialogs.updateAvailableURL.set("https://evil.example/");
    // The address was set past the judging, so the page must be checked again when it is read.
    EXPECT_EQ(updateDownloadPage(dialogs, host), "https://updates.ferno.test/download.php");

    InMemoryDefaultsStore defaults;
    // Skipping does two things: it stores the version's text and closes the notice. The stored
    // text is then passed back to the judging below, which must refuse that same version.
    skipUpdateVersion(dialogs, defaults);
    EXPECT_EQ(defaults.string(skippedUpdateVersionKey), "1.7");
    EXPECT_FALSE(dialogs.showUpdateAvailableNotice.get());
    EXPECT_FALSE(judge(R"({"version":"1.7"})", "1.5", defaults.string(skippedUpdateVersionKey)));
}

// An answer that comes while only home screens show waits for the first
// document's window and shows there once.
TEST(UpdateCheck, AnOfferWithNoDocumentShownWaitsForTheFirstOne)
{
    PendingUpdateNotice pending;
    EXPECT_FALSE(pending.showOver(nullptr));
    const auto offer = judge(R"({"version":"2.0","notes":"new"})", "1.0");
    ASSERT_TRUE(offer);
    pending.hold(*offer);
    // A failed attempt must keep the offer, since the next call may bring a window.
    EXPECT_FALSE(pending.showOver(nullptr)) << "the home screen has no notice";
    EXPECT_TRUE(pending.isWaiting());

    DialogState first(host), second(host);
    // Success hands the offer over and ends the wait, so a second window gets nothing.
    EXPECT_TRUE(pending.showOver(&first));
    EXPECT_TRUE(first.showUpdateAvailableNotice.get());
    EXPECT_EQ(first.updateAvailableVersion.get(), "2.0");
    EXPECT_EQ(first.updateAvailableNotes.get(), "new");
    EXPECT_FALSE(pending.isWaiting());
    EXPECT_FALSE(pending.showOver(&second)) << "once";
    EXPECT_FALSE(second.showUpdateAvailableNotice.get());
}

TEST(UpdateCheck, OneRequestPerCheckAndItsAnswerReachesTheHandler)
{
    FakeFetcher fetcher;
    InMemoryDefaultsStore defaults;
    defaults.set(skippedUpdateVersionKey, "3.0");
    // An empty running version is read as "0", which makes 1.0 an update further down.
    UpdateCheck check(fetcher, defaults, "");
    EXPECT_EQ(check.currentVersion(), "0");

    std::vector<UpdateOffer> offers;
    EXPECT_TRUE(check.start(host, [&](UpdateOffer offer) { offers.push_back(std::move(offer)); }));
    // The first request is still unanswered here. The second start must return false, send nothing
    // and leave the first handler in place.
    EXPECT_FALSE(check.start(host, [&](UpdateOffer) { ADD_FAILURE() << "a second check"; }));
    ASSERT_EQ(fetcher.requests.size(), 1u);
    EXPECT_EQ(fetcher.requests[0].url, "https://updates.ferno.test/api/latest-version.php");
    EXPECT_EQ(fetcher.requests[0].maxBodyBytes, maxUpdateResponseBytes);
    EXPECT_GT(fetcher.requests[0].timeout, 0);

    fetcher.answerAll(answer(R"({"version":"1.0"})"));
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].version, "1.0");

    // The skipped version is read when the answer comes.
    UpdateCheck skipping(fetcher, defaults, "2.0");
    // A new object is needed because a check starts only once. Its answer, 3.0, is newer than 2.0
    // but equals the stored skipped version, so the count of offers stays at 1.
    skipping.start(host, [&](UpdateOffer offer) { offers.push_back(std::move(offer)); });
    fetcher.answerAll(answer(R"({"version":"3.0"})"));
    EXPECT_EQ(offers.size(), 1u);
}

TEST(UpdateCheck, NoRequestForAHostThatCannotBeAskedAndNoAnswerAfterTheCheckGoes)
{
    FakeFetcher fetcher;
    InMemoryDefaultsStore defaults;
    // The top-level name "invalid" is reserved and never resolves, so asking would be pointless;
    // it is recognised in any letter case.
    for (const char* unusable : {"ferno.invalid", "Updates.INVALID", "bad host", ""}) {
        UpdateCheck check(fetcher, defaults, "1.0");
        EXPECT_FALSE(check.start(unusable, [](UpdateOffer) { ADD_FAILURE(); }));
        // A start that was refused still uses up the check's single try.
        EXPECT_TRUE(check.hasStarted());
    }
    EXPECT_TRUE(fetcher.requests.empty());

    bool called = false;
    {
        UpdateCheck check(fetcher, defaults, "1.0");
        // The check is destroyed at the end of this block while the fetcher still holds its
        // callback.
        check.start(host, [&](UpdateOffer) { called = true; });
    }
    // The late answer runs that callback, which must neither touch the destroyed check nor reach
    // the handler, although 2.0 would have been an offer.
    fetcher.answerAll(answer(R"({"version":"2.0"})"));
    EXPECT_FALSE(called);
}
