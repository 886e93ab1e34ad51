// The release list: the page's JSON block found by its exact tag, strict
// entries, the date sort, the stored copy and its freshness, one fetch at
// a time, failures that keep the held list, and the dialog's counts.

#include "shell/home/ReleaseNotesStore.h"

#include "base/ManualScheduler.h"
#include "settings/InMemoryDefaultsStore.h"
#include "support/FakeWebFetcher.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using FakeFetcher = test::FakeWebFetcher;

WebFetchReply page(std::string body, int status = 200) { return FakeFetcher::status(status, std::move(body)); }

// Wraps JSON in a page with the very tag the reader searches for. The JSON goes in unescaped, so a
// "</script>" inside it would end the block early.
std::string block(std::string json) { return "<html><body>" + std::string(releaseBlockOpeningTag) + json + "</script></body></html>"; }

// Lists the older release first and gives the second an unknown key, so one text covers both the
// sort and the ignoring of extra keys.
const char* twoReleases = R"([{"version":"1.1","date":"2024-03-05","items":["Faster fill"]},
    {"version":"1.2","date":"2024-04-01","items":["Tilemaps","Slices"],"extra":true}])";

TEST(ReleaseNotesPage, FindsTheExactTagAndSortsByDate)
{
    const auto entries = extractReleases(block(twoReleases));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].version, "1.2"); // extra keys are ignored
    EXPECT_EQ((*entries)[0].items, (std::vector<std::string> {"Tilemaps", "Slices"}));

    const std::string json = R"([{"version":"1","date":"2024-01-01","items":[]}])";
    // The JSON is valid in all of these, so only the tag or the missing end can be the reason for
    // the failure.
    const std::vector<std::string> notFound = {
        "<script type='application/json' id='ferno-releases'>" + json + "</script>", // single quotes
        R"(<script id="ferno-releases" type="application/json">)" + json + "</script>", // other order
        R"(<SCRIPT type="application/json" id="ferno-releases">)" + json + "</script>", // upper case
        R"(<script  type="application/json" id="ferno-releases">)" + json + "</script>", // an extra space
        std::string(releaseBlockOpeningTag) + json, // no end
    };
    for (const auto& text : notFound) EXPECT_FALSE(extractReleases(text)) << text;
    // Pins the tag's length in bytes, so an edit that lengthens or shortens it fails here.
    EXPECT_EQ(releaseBlockOpeningTag.size(), 52u);

    // The JSON ends at the first "</script>".
    EXPECT_TRUE(extractReleases(block(json) + "</script>"));
    // The block is cut at the "</script>" inside the brackets, which leaves a lone "[", and that
    // does not parse.
    EXPECT_FALSE(extractReleases(std::string(releaseBlockOpeningTag) + "[</script>]</script>"));
}

TEST(ReleaseNotesPage, StrictEntriesAndAStableSort)
{
    // A bad entry gives no list at all, not a list without it, so the caller can tell a malformed
    // page from an empty one.
    const std::vector<std::string> failing = {
        R"([{"version":"1","date":"2024-01-01"}])", // no items
        R"([{"version":1,"date":"2024-01-01","items":[]}])", // a number for version
        R"({"releases":[]})", // a wrapper object
        R"([{"version":"1","date":"2024-01-01","items":[1]}])",
        "[[[[",
    };
    for (const auto& json : failing) EXPECT_FALSE(extractReleases(block(json))) << json;
    EXPECT_TRUE(extractReleases(block("[]"))->empty()); // empty: the caller fails it

    const auto sorted = extractReleases(block(R"([{"version":"a","date":"2024-01-01","items":[]},
        {"version":"b","date":"","items":[]},{"version":"c","date":"2024-01-01","items":[]},
        {"version":"d","date":"2025-01-01","items":[]}])"));
    ASSERT_TRUE(sorted);
    std::string order;
    // Joining the versions lets a single comparison check the whole order.
    for (const auto& e : *sorted) order += e.version;
    EXPECT_EQ(order, "dacb"); // equal dates keep page order, an empty date sorts last

    // Deep nesting and a long list are refused, never followed.
    EXPECT_FALSE(extractReleases(block(std::string(10000, '[') + std::string(10000, ']'))));
    std::string many = "[";
    // All 1,001 entries are well formed, so the count alone is the reason for refusal.
    for (int i = 0; i < 1001; ++i) many += std::string(i ? "," : "") + R"({"version":"v","date":"d","items":[]})";
    EXPECT_FALSE(extractReleases(block(many + "]")));
}

// Holds what a store works on. Stores made from one fixture share its defaults, so a second make()
// acts as the next home screen. A test declares the fixture before its stores, so the defaults,
// fetcher and clock outlive them.
struct StoreFixture {
    InMemoryDefaultsStore defaults;
    FakeFetcher fetcher;
    ManualScheduler clock;
    std::string host = "updates.ferno.test";

    // Starts the clock far from zero, so that an hour ago is still a positive date and a date of 1
    // is long out of date.
    StoreFixture() { clock.advance(1'700'000'000); }
    // The host is read at this moment; changing it later affects only stores made afterwards.
    std::unique_ptr<ReleaseNotesStore> make()
    {
        return std::make_unique<ReleaseNotesStore>(defaults, fetcher, clock.clock(), host);
    }
    // Writes the copy straight into the defaults, past any store. The date is in seconds on the
    // fixture's clock.
    void storeCopy(double date)
    {
        defaults.set(ReleaseNotesStore::cacheJsonKey, std::string(R"([{"version":"1.0","date":"2024-01-01","items":["First"]}])"));
        defaults.set(ReleaseNotesStore::cacheDateKey, date);
    }
};

TEST(ReleaseNotesStore, AStoredCopyShowsAtOnceAndAgesAfterAnHour)
{
    StoreFixture f;
    f.storeCopy(f.clock.clock().now() - 3600);
    auto store = f.make();
    EXPECT_EQ(store->state(), ReleaseNotesStore::LoadState::loaded);
    ASSERT_EQ(store->releases().size(), 1u);
    EXPECT_FALSE(store->isCacheStale()); // exactly an hour is fresh
    // Appearing fetches only when the copy is stale, so a fresh one causes no request.
    store->homeAppeared();
    EXPECT_TRUE(f.fetcher.gets.empty());
    f.clock.advance(1);
    EXPECT_TRUE(store->isCacheStale());
    f.storeCopy(f.clock.clock().now() + 60); // from the future: a wrong clock
    EXPECT_TRUE(store->isCacheStale());
    // The JSON is still stored, but a date of zero makes the copy stale by itself. The changed
    // date counts for the live store at once, so staleness is judged from the defaults on each
    // call.
    f.defaults.set(ReleaseNotesStore::cacheDateKey, 0.0);
    EXPECT_TRUE(store->isCacheStale());

    store->homeAppeared();
    ASSERT_EQ(f.fetcher.gets.size(), 1u);
    EXPECT_EQ(f.fetcher.gets[0].url, "https://updates.ferno.test/releases.php");
    EXPECT_EQ(f.fetcher.gets[0].maxBodyBytes, ReleaseNotesStore::maxPageBytes);
    EXPECT_EQ(store->state(), ReleaseNotesStore::LoadState::loading);
    EXPECT_EQ(store->releases().size(), 1u); // still shown while loading
    store->fetch(); // one at a time
    // The second request is dropped, not queued: there is still one get, and one answer completes
    // it.
    EXPECT_EQ(f.fetcher.gets.size(), 1u);

    f.fetcher.answer(page(block(twoReleases)));
    EXPECT_EQ(store->state(), ReleaseNotesStore::LoadState::loaded);
    EXPECT_EQ(store->releases()[0].version, "1.2");
    // The copy is stamped with the clock's present time, which starts its hour of freshness.
    EXPECT_EQ(f.defaults.real(ReleaseNotesStore::cacheDateKey), f.clock.clock().now());
    EXPECT_FALSE(store->isCacheStale());
    // The next home screen starts from the new copy.
    auto next = f.make();
    EXPECT_EQ(next->releases(), store->releases());
}

TEST(ReleaseNotesStore, FailuresKeepWhatIsHeld)
{
    StoreFixture f;
    auto empty = f.make();
    EXPECT_EQ(empty->state(), ReleaseNotesStore::LoadState::idle);
    empty->homeAppeared();
    // With only an error text set, this reply stands for a request that never got a page.
    WebFetchReply down;
    down.errorText = "Host not found";
    f.fetcher.answer(down);
    EXPECT_EQ(empty->state(), ReleaseNotesStore::LoadState::failed);
    // A failed fetch stores nothing, so the next start is idle again.
    EXPECT_FALSE(f.defaults.object(ReleaseNotesStore::cacheJsonKey));

    // A date of 1 is both stale and easy to recognise, so the checks below would notice a failure
    // that restamped the copy.
    f.storeCopy(1);
    auto held = f.make();
    // Covers an error status, an empty list, JSON that breaks off and no page at all. With a list
    // in hand the state returns to loaded, not to failed.
    for (const auto& reply : {page("<html>no block</html>", 500), page(block("[]")), page(block("[")), down}) {
        held->fetch();
        f.fetcher.answer(reply);
        EXPECT_EQ(held->state(), ReleaseNotesStore::LoadState::loaded);
        EXPECT_EQ(held->releases().size(), 1u);
        EXPECT_EQ(f.defaults.real(ReleaseNotesStore::cacheDateKey), 1.0); // the copy stays stale
    }

    // An answer after the home screen went is dropped.
    held->fetch();
    // The store goes while its request is open. The late answer must neither reach the destroyed
    // store nor write to the defaults.
    held.reset();
    f.fetcher.answer(page(block(twoReleases)));
    EXPECT_EQ(f.defaults.real(ReleaseNotesStore::cacheDateKey), 1.0);

    // An unreadable stored copy is ignored.
    f.defaults.set(ReleaseNotesStore::cacheJsonKey, std::string("{not json"));
    EXPECT_EQ(f.make()->state(), ReleaseNotesStore::LoadState::idle);
}

TEST(ReleaseNotesStore, AnUnconfiguredHostAsksNoOne)
{
    StoreFixture f;
    // The .invalid ending is reserved and never resolves; the others are empty or hold characters
    // that do not belong in a host name. The state is failed at once, without waiting for an
    // answer.
    for (const char* host : {"ferno.invalid", "", "evil.com/x?", "a b"}) {
        f.host = host;
        auto store = f.make();
        store->homeAppeared();
        EXPECT_EQ(store->state(), ReleaseNotesStore::LoadState::failed) << host;
    }
    EXPECT_TRUE(f.fetcher.gets.empty());
}

TEST(ReleaseNotesStore, PlaceholdersAndDialogCounts)
{
    using S = ReleaseNotesStore::LoadState;
    // Idle and loading share a text, so a reader sees no difference before the fetch begins.
    EXPECT_EQ(whatsNewPlaceholder(S::idle), "Loading release notes...");
    EXPECT_EQ(whatsNewPlaceholder(S::loading), "Loading release notes...");
    EXPECT_EQ(whatsNewPlaceholder(S::failed), "Release notes unavailable.");
    EXPECT_EQ(releaseNotesDialogPlaceholder(S::failed), "Could not load release notes.");
    EXPECT_EQ(releaseNotesDialogPlaceholder(S::idle), "Loading release notes...");
    // Four releases fit without a button. A fifth keeps the count at four and offers the older
    // ones, until the second argument says they are shown.
    EXPECT_EQ(releaseNotesDialogShownCount(4, false), 4u);
    EXPECT_FALSE(releaseNotesDialogOffersOlder(4, false));
    EXPECT_EQ(releaseNotesDialogShownCount(5, false), 4u);
    EXPECT_TRUE(releaseNotesDialogOffersOlder(5, false));
    EXPECT_EQ(releaseNotesDialogShownCount(5, true), 5u);
    EXPECT_FALSE(releaseNotesDialogOffersOlder(5, true));
}

} // namespace
} // namespace ferno
