// The document state: dirty marking and its guards, the notification filter
// by document id, the silent live edit and its fold, new artworks.

#include "DocumentTestSupport.h"

#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::doctest;

namespace {

// Counts the observed changes of each field.
struct ChangeLog {
    // Declared before the connection, so the map exists before the handler can write to it and is
    // destroyed after the connection member.
    std::map<DocumentState::Property, int> counts;
    ScopedConnection connection;
    // The handler captures this, so a log must stay where it was built. It counts from its
    // construction on: changes made earlier are not in it.
    explicit ChangeLog(DocumentState& state)
        : connection(state.changed, state.changed.connect([this](DocumentState::Property p) { ++counts[p]; }))
    {
    }
    int operator[](DocumentState::Property p) const
    {
        // Looked up with find because operator[] of a map would insert and cannot be used in a
        // const method. A field that never changed reads as 0.
        const auto it = counts.find(p);
        return it == counts.end() ? 0 : it->second;
    }
};

// Reads row 0 of the front layer, the same row withPixel writes. The artwork must have at least
// one layer, since front() of an empty vector is undefined.
std::uint32_t firstPixel(const Artwork& artwork, int x)
{
    return artwork.pixel(artwork.layers.front().id, x, 0).packed();
}

} // namespace

TEST(DocumentState, StartsWithoutADocumentAndCannotBeDirtied)
{
    DocumentTestEnvironment env;
    auto state = env.makeState();
    EXPECT_FALSE(state->hasDocument());
    // Even with no document, document() returns a 64 pixel wide placeholder, so hasDocument() is
    // what tells the two apart.
    EXPECT_EQ(state->document().artwork.width, 64);
    EXPECT_EQ(state->displayName(), "Untitled");
    state->setFileURL(env.file("cat.frn"));
    EXPECT_EQ(state->displayName(), "Untitled"); // a file alone is no document

    state->markDirty();
    // The post names this very state, so it is the absent document and not the id filter that
    // keeps it clean.
    postDocumentMutated(env.center, aspect::layers, state->id());
    env.scheduler.runPending();
    EXPECT_FALSE(state->isDirty());
    EXPECT_FALSE(state->hasHadUserEdit());
}

TEST(DocumentState, MutationPostsDirtyOnlyTheDocumentTheyName)
{
    DocumentTestEnvironment env;
    // makeDocument also runs out the load grace period, so only the id and the suppress flag
    // decide which of the three gets marked.
    auto a = env.makeDocument();
    auto b = env.makeDocument();
    auto suppressed = env.makeDocument();
    suppressed->setSuppressDirty(true);

    postDocumentMutated(env.center, aspect::drawing, a->id());
    // Marked after the poster's turn, never during the post.
    EXPECT_FALSE(a->isDirty());
    env.scheduler.runPending();
    EXPECT_TRUE(a->isDirty());
    EXPECT_FALSE(b->isDirty());
    EXPECT_FALSE(suppressed->isDirty());

    // No id: every open document that can be marked.
    postDocumentMutated(env.center, aspect::layers, std::nullopt);
    env.scheduler.runPending();
    EXPECT_TRUE(b->isDirty());
    EXPECT_FALSE(suppressed->isDirty());

    // A second mark of a dirty state tells nobody.
    ChangeLog log(*a);
    // The log was connected when a was already dirty, so it would count only what this second mark
    // announces.
    a->markDirty();
    EXPECT_EQ(log[DocumentState::Property::isDirty], 0);
}

TEST(DocumentState, ThreeSilentCommitsAreShownAtOnceAndFoldedOnce)
{
    DocumentTestEnvironment env;
    auto state = env.makeDocument();
    ChangeLog log(*state);
    int commits = 0;
    auto seen = env.center.observe(std::string(command::canvasArtworkCommitted), [&](const Notification& n) {
        EXPECT_EQ(n.info<Uuid>(std::string(infoKey::object)), state->id());
        ++commits;
    });
    // Each commit below is built from this copy and not from the commit before it, so commit i
    // differs from the start in pixel i alone.
    const Artwork start = state->document().artwork;

    for (int i = 0; i < 3; ++i) {
        state->commitArtworkSilently(withPixel(start, i, 0xFF0000FFu));
        EXPECT_TRUE(state->isDirty());
        // Shorter than the 0.25 s fold delay, so each commit arrives while the last one's fold is
        // still waiting and puts it off. The commits fall at 0, 0.1 and 0.2 s and the loop ends at
        // 0.3 s; a delay counted from the first commit would have folded at 0.25 s.
        env.scheduler.advance(0.1);
    }
    EXPECT_EQ(state->canvas().revision(), 3u);
    EXPECT_EQ(commits, 3);
    EXPECT_EQ(log[DocumentState::Property::document], 0);
    // Shown before the fold: the latest commit.
    EXPECT_EQ(firstPixel(state->shownArtwork(), 2), 0xFF0000FFu);
    EXPECT_EQ(firstPixel(state->artwork().artwork, 2), 0xFF0000FFu);
    // Until the fold, document() still holds the old artwork while artwork() already answers with
    // the pending one.
    EXPECT_EQ(firstPixel(state->document().artwork, 2), 0u);

    // The last commit was 0.1 s ago: the fold comes 0.25 s after it.
    env.scheduler.advance(0.14);
    EXPECT_EQ(log[DocumentState::Property::document], 0);
    env.scheduler.advance(0.02);
    EXPECT_EQ(log[DocumentState::Property::document], 1);
    EXPECT_FALSE(state->silentArtwork());
    EXPECT_EQ(firstPixel(state->document().artwork, 2), 0xFF0000FFu);
    EXPECT_EQ(firstPixel(state->document().artwork, 0), 0u); // each commit replaced the one before
    // Long enough for a fold left over from the first two commits to show up as a second document
    // change.
    env.scheduler.advance(1);
    EXPECT_EQ(log[DocumentState::Property::document], 1);
    // The other three slices never move.
    EXPECT_EQ(state->layers().revision() + state->frames().revision() + state->meta().revision(), 0u);
}

TEST(DocumentState, ClearingTheSilentArtworkCancelsTheFoldAndTheGivenDocumentWins)
{
    DocumentTestEnvironment env;
    auto state = env.makeDocument();
    const Artwork start = state->document().artwork;
    state->commitArtworkSilently(withPixel(start, 0, 0xFF0000FFu));
    env.scheduler.advance(0.1);
    state->clearSilentArtwork(FernoFileDocument {withPixel(start, 1, 0xFF00FF00u)});
    // Runs well past the time the fold was due. Had it survived, it would have replaced the given
    // document, setting pixel 0 and losing pixel 1.
    env.scheduler.advance(1);
    EXPECT_EQ(firstPixel(state->document().artwork, 0), 0u);
    EXPECT_EQ(firstPixel(state->document().artwork, 1), 0xFF00FF00u);
    EXPECT_TRUE(state->isDirty());
}

TEST(DocumentState, ANewArtworkIsCleanThroughItsGracePeriod)
{
    DocumentTestEnvironment env;
    auto state = env.makeState();
    state->commitArtworkSilently(Artwork::make(2, 2)); // a placeholder's leftovers are not an edit
    EXPECT_FALSE(state->isDirty());

    state->loadNewArtwork(Artwork::make(8, 8), std::string("Sprite"));
    EXPECT_TRUE(state->hasDocument());
    EXPECT_FALSE(state->isDirty());
    EXPECT_FALSE(state->hasHadUserEdit());
    EXPECT_EQ(state->displayName(), "Sprite");
    EXPECT_FALSE(state->fileURL());

    env.scheduler.advance(0.1);
    postDocumentMutated(env.center, aspect::settings, state->id());
    env.scheduler.runPending();
    EXPECT_FALSE(state->isDirty());

    // Now 0.2 s after the load, when the grace period is over and a layers post counts as an edit.
    env.scheduler.advance(0.1);
    postDocumentMutated(env.center, aspect::layers, state->id());
    env.scheduler.runPending();
    EXPECT_TRUE(state->isDirty());
    EXPECT_TRUE(state->hasHadUserEdit());
}

TEST(DocumentState, QueuedWorkDoesNothingOnceTheStateIsGone)
{
    DocumentTestEnvironment env;
    auto state = env.makeDocument();
    state->commitArtworkSilently(Artwork::make(2, 2));
    postDocumentMutated(env.center, aspect::layers, std::nullopt);
    // Drops the last owner while the fold and the mark are both still queued, so neither task may
    // keep the state alive or reach into it.
    state.reset();
    env.scheduler.advance(1); // fold, grace and marking tasks find nothing
    postDocumentMutated(env.center, aspect::layers, std::nullopt); // no listener left
    // A count of 0 shows that the second post queued no marking task.
    EXPECT_EQ(env.scheduler.runPending(), 0);
}

TEST(DocumentState, ADisplaySettingNoticeIsNoEdit)
{
    const struct {
        std::string_view aspect;
        bool named;
        bool dirties;
    } cases[] = {
        {aspect::settings, true, false},
        {aspect::settings, false, false},
        {aspect::canvas, true, true},
        {aspect::canvas, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.aspect) + (c.named ? " named" : " unnamed"));
        // Built anew for each row, because a dirty flag set by one case would otherwise carry into
        // the next.
        DocumentTestEnvironment env;
        auto state = env.makeDocument();
        // Without a name the post goes to every open document. The result must be the same either
        // way: the aspect alone decides whether it is an edit.
        postDocumentMutated(env.center, c.aspect, c.named ? std::optional(state->id()) : std::nullopt);
        env.scheduler.runPending();
        EXPECT_EQ(state->isDirty(), c.dirties);
        EXPECT_EQ(state->hasHadUserEdit(), c.dirties);
    }
}
