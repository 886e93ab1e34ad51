/*
 * Checks the timeline search at two levels, then the mapping of the thumbnail size slider.
 * findInTimeline() is tested on bare artworks and only returns a hit: a frame index or a layer
 * index. performTimelineSearch() is tested on a full session, where a hit moves the active frame
 * or layer and posts notices, while a miss does nothing. Queries are trimmed and matched without
 * regard to case, and the first match wins.
 */
#include "TimelineTestSupport.h"

#include "documents/DocumentNotifications.h"
#include "timeline/TimelineSearch.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::TimelineFixture;
using Kind = TimelineSearchHit::Kind;

// The frames that come with a new artwork are cleared first, so the count is exactly the one asked
// for and all of them are unnamed.
Artwork searchArtwork(int frames)
{
    Artwork a = Artwork::make(4, 4);
    a.frames.clear();
    for (int i = 0; i < frames; ++i) a.frames.push_back(Frame {});
    return a;
}

TEST(TimelineSearch, FrameNumbersAndNames)
{
    Artwork a = searchArtwork(5);
    a.frames[1].name = "walk";
    // The name holds texts that are no valid frame number among five frames, so those queries
    // prove the fallback to the names by hitting frame 3.
    a.frames[3].name = "Run 0 -1 6 3a";
    struct Case {
        const char* query;
        std::optional<int> frame;
    };
    // Typed numbers count from 1 and hits from 0, so "3" finds index 2. "0", "-1" and "6" are
    // numbers outside 1 to 5, and "3a" is not a number. A blank query finds nothing, although
    // every empty name would contain it.
    const Case cases[] = {
        {"3", 2}, {"+3", 2}, {" 3 ", 2}, {"5", 4}, {"1", 0},
        // Not frame numbers here: searched in the names.
        {"0", 3}, {"-1", 3}, {"6", 3}, {"3a", 3}, {"7", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"WALK", 1}, {"un 0", 3}, {"  ", std::nullopt}, {"", std::nullopt},
        {"\n\t", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto hit = findInTimeline(a, TimelineSearchMode::frame, c.query);
        if (!c.frame) {
            EXPECT_FALSE(hit) << c.query;
            continue;
        }
        EXPECT_EQ(hit, (TimelineSearchHit {Kind::frame, *c.frame})) << c.query;
    }
    // The full signed 64-bit range parses. One more than the maximum gives no value instead of
    // wrapping round.
    EXPECT_EQ(parseTimelineFrameNumber("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parseTimelineFrameNumber("9223372036854775808"), std::nullopt);
    EXPECT_EQ(parseTimelineFrameNumber("+"), std::nullopt);
    EXPECT_EQ(parseTimelineFrameNumber("1 2"), std::nullopt);

    // Unnamed frames count as empty text; the first match wins.
    Artwork three = searchArtwork(3);
    three.frames[1].name = "HERO pose";
    three.frames[2].name = "hero pose";
    EXPECT_EQ(findInTimeline(three, TimelineSearchMode::frame, "hero"), (TimelineSearchHit {Kind::frame, 1}));
}

TEST(TimelineSearch, LabelsAndLayers)
{
    Artwork a = searchArtwork(10);
    Cycle first;
    first.name = "Big Jump";
    first.frameRange = {4, 6};
    Cycle second;
    second.name = "jump end";
    second.frameRange = {7, 9};
    a.cycles = {first, second};
    a.addLayer(std::string("Outline"));
    a.addLayer(std::string("outline shadow"));
    // Both labels contain the word; the first in the list wins, and the hit is the first frame of
    // its band, 4.
    EXPECT_EQ(findInTimeline(a, TimelineSearchMode::label, "  JUMP "), (TimelineSearchHit {Kind::frame, 4}));
    EXPECT_EQ(findInTimeline(a, TimelineSearchMode::label, "end"), (TimelineSearchHit {Kind::frame, 7}));
    EXPECT_FALSE(findInTimeline(a, TimelineSearchMode::label, "walk"));
    // The new artwork already has a layer at index 0, so the first one added is at 1.
    EXPECT_EQ(findInTimeline(a, TimelineSearchMode::layer, "OUTLINE"), (TimelineSearchHit {Kind::layer, 1}));
    EXPECT_EQ(findInTimeline(a, TimelineSearchMode::layer, "shadow"), (TimelineSearchHit {Kind::layer, 2}));
    // The label mode looks at labels only, the layer mode at layers only.
    EXPECT_FALSE(findInTimeline(a, TimelineSearchMode::label, "shadow"));
    EXPECT_FALSE(findInTimeline(a, TimelineSearchMode::layer, "jump"));

    // A band reaching past the frames lands on the last frame.
    a.cycles[0].frameRange = {40, 60};
    EXPECT_EQ(findInTimeline(a, TimelineSearchMode::label, "big"), (TimelineSearchHit {Kind::frame, 9}));
}

TEST(TimelineSearch, PerformShowsFlashesAndAnnouncesOnlyHits)
{
    TimelineFixture f(5, 3);
    f.edit([](Artwork& a) {
        a.layers[2].name = "Ink";
        a.frames[3].name = "contact";
    });
    // Clears the mark after the setup edit, so that the check at the end speaks for the searches
    // alone.
    f.session->document().setIsDirty(false);
    // The recorders are connected after the setup, so they hold only what the searches post.
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    editortest::Posts flashes(f.env.center(), timelineFlashStepNotification);
    editortest::Posts scrolls(f.env.center(), timelineScrollToLayerNotification);
    const auto steps = f.history().currentIndex();

    // No match: nothing moves and nothing is posted.
    EXPECT_FALSE(performTimelineSearch(*f.session, TimelineSearchMode::frame, "nothing"));
    EXPECT_FALSE(performTimelineSearch(*f.session, TimelineSearchMode::layer, "   "));
    EXPECT_TRUE(mutated.seen.empty());

    EXPECT_TRUE(performTimelineSearch(*f.session, TimelineSearchMode::frame, "3"));
    EXPECT_EQ(f.art().activeFrameIndex, 2);
    ASSERT_EQ(flashes.seen.size(), 1u);
    EXPECT_EQ(flashes.seen[0].info<int>(std::string(infoKey::object)), 2);
    // The notice carries the document's id, which lets a timeline showing another document ignore
    // it.
    EXPECT_TRUE(concernsDocument(flashes.seen[0], f.session->id()));
    EXPECT_FALSE(concernsDocument(flashes.seen[0], Uuid::random()));
    ASSERT_FALSE(mutated.seen.empty());
    EXPECT_EQ(mutatedAspect(mutated.seen.back()), "timeline");

    EXPECT_TRUE(performTimelineSearch(*f.session, TimelineSearchMode::frame, "CONTACT"));
    EXPECT_EQ(f.art().activeFrameIndex, 3);

    // Layer: the tool manager's active layer and a scroll request; the
    // artwork's own active layer and the flash stay.
    const auto artLayer = f.art().activeLayerIndex;
    EXPECT_TRUE(performTimelineSearch(*f.session, TimelineSearchMode::layer, "ink"));
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 2);
    EXPECT_EQ(f.art().activeLayerIndex, artLayer);
    ASSERT_EQ(scrolls.seen.size(), 1u);
    EXPECT_EQ(scrolls.seen[0].info<int>(std::string(infoKey::object)), 2);
    // Both flashes come from the two frame hits; the layer hit added none.
    EXPECT_EQ(flashes.seen.size(), 2u);

    // Searching is no edit.
    EXPECT_FALSE(f.session->document().isDirty());
    EXPECT_EQ(f.history().currentIndex(), steps);
}

TEST(TimelineSearch, ThumbnailSliderMapping)
{
    struct Case {
        double fraction;
        double size;
    };
    // The size is 16 + 48 * fraction, rounded to an even number and kept within 16 to 64. For 1/48
    // that is 17, which goes up to 18; for 0.99 it is 63.52, which becomes 64; for 0.01 it is
    // 16.48, which becomes 16.
    for (const Case c : {Case {0, 16}, Case {1, 64}, Case {0.5, 40}, Case {1.0 / 48, 18}, Case {0.99, 64},
             Case {0.01, 16}, Case {-1, 16}, Case {2, 64}})
        EXPECT_EQ(thumbnailSizeForFraction(c.fraction), c.size) << c.fraction;
    // The inverse mapping: (24 - 16) / 48 = 1/6.
    EXPECT_DOUBLE_EQ(thumbnailSliderFraction(24), 1.0 / 6);
    EXPECT_DOUBLE_EQ(thumbnailSliderFraction(16), 0);
    EXPECT_DOUBLE_EQ(thumbnailSliderFraction(64), 1);
    // Every even size reads back as itself.
    for (int size = 16; size <= 64; size += 2)
        EXPECT_EQ(thumbnailSizeForFraction(thumbnailSliderFraction(size)), size);
}

} // namespace
} // namespace ferno
