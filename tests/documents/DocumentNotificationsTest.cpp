// The document notifications and the command vocabulary.

#include "documents/DocumentNotifications.h"
#include "documents/CommandNames.h"

#include <gtest/gtest.h>

#include <set>

using namespace ferno;

TEST(DocumentNotifications, MutationPostsCarryTheAspectAndTheDocumentWhenKnown)
{
    NotificationCenter center;
    std::vector<Notification> seen;
    auto watch
        = center.observe(std::string(documentMutatedNotification), [&](const Notification& n) { seen.push_back(n); });
    const Uuid a = Uuid::random(), b = Uuid::random();

    postDocumentMutated(center, aspect::layers, std::nullopt);
    postDocumentMutated(center, aspect::drawing, a);
    center.post(std::string(documentMutatedNotification)); // the slices panel's bare post
    // The checks below index `seen` by posting order, so a missing post must end the test here.
    // Delivery has to happen within the post itself, as nothing runs a queue in between.
    ASSERT_EQ(seen.size(), 3u);

    EXPECT_EQ(seen[0].userInfo.size(), 1u);
    EXPECT_EQ(mutatedAspect(seen[0]), "layers");
    // With no document id in the post, it counts for both documents; the post carrying `a` is
    // refused for `b`.
    EXPECT_TRUE(concernsDocument(seen[0], a) && concernsDocument(seen[0], b));

    EXPECT_EQ(mutatedAspect(seen[1]), "drawing");
    EXPECT_EQ(mutatedDocumentID(seen[1]), a);
    EXPECT_TRUE(concernsDocument(seen[1], a));
    EXPECT_FALSE(concernsDocument(seen[1], b));

    // A post without any user info reads as the aspect "general" and still concerns `b`.
    EXPECT_EQ(mutatedAspect(seen[2]), "general");
    EXPECT_TRUE(concernsDocument(seen[2], b));

    std::optional<std::string> warning;
    auto warnings = center.observe(std::string(canvasWarningNotification),
        [&](const Notification& n) { warning = n.info<std::string>(std::string(infoKey::message)); });
    postCanvasWarning(center, "Layer is locked.");
    EXPECT_EQ(warning, "Layer is locked.");
}

TEST(DocumentNotifications, EveryCommandIsPostedUnderItsOwnName)
{
    EXPECT_EQ(command::all.size(), 84u);
    // The set drops repeats, so two commands sharing a name would leave 83 here while the list
    // still held 84.
    const std::set<std::string_view> unique(command::all.begin(), command::all.end());
    EXPECT_EQ(unique.size(), 84u);
    EXPECT_EQ(command::addFrame, "addFrame");
    EXPECT_EQ(command::all.front(), "createNewTab");
    EXPECT_EQ(command::all.back(), "panelWarning");

    NotificationCenter center;
    int frames = 0;
    auto watch = center.observe(std::string(command::addFrame), [&](const Notification&) { ++frames; });
    // Posting by the literal text reaches an observer registered through the constant, which ties
    // the two spellings together.
    center.post("addFrame");
    EXPECT_EQ(frames, 1);
}
