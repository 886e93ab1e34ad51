/*
 * Checks that updateSlices replaces a session's slice list as one named history step, and that
 * undo and redo swap that list and nothing else. The test moves through two lists, an undo, a redo
 * and a repeat of the same list, watching the artwork, the history and the posted notifications
 * together.
 */
#include "../editor/EditorTestSupport.h"

#include "commands/SliceUpdateCommand.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "history/HistoryManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;
using editortest::Posts;

Slice slice(std::string name, double x)
{
    Slice s;
    s.name = std::move(name);
    s.bounds = Rect {{x, 0}, {4, 4}};
    return s;
}

TEST(SliceUpdateCommand, OneNamedStepThatPutsBackOnlyTheSlices)
{
    EditorTestEnvironment env;
    auto session = env.makeSession(8, 8);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    // The lambda returns a copy, so the list outlives the temporary CommandFrame it was read
    // through.
    const auto slices = [&] { return CommandFrame(*session).artwork().slices; };
    const std::vector<Slice> first {slice("Slice 1", 0)};
    updateSlices(*session, first, "Add Slice");
    const std::size_t steps = session->history().entries().size();

    // Listening starts after the first update, so exactly one post is expected from the second.
    Posts posts(env.center(), documentMutatedNotification);
    const std::vector<Slice> second {slice("Head", 2), slice("Slice 2", 4)};
    updateSlices(*session, second, "Rename Slice");
    ASSERT_EQ(session->history().entries().size(), steps + 1);
    EXPECT_EQ(session->history().entries().back().actionName, "Rename Slice");
    EXPECT_EQ(session->history().entries().back().iconName, "square.dashed");
    EXPECT_EQ(slices(), second);
    ASSERT_EQ(posts.seen.size(), 1u);
    EXPECT_EQ(mutatedAspect(posts.seen[0]), "slices");
    EXPECT_EQ(mutatedDocumentID(posts.seen[0]), session->id());

    // A change that recorded nothing of its own survives the undo.
    Artwork widened = CommandFrame(*session).artwork();
    widened.backgroundColor = {1, 2, 3, 255};
    // This write adds no history step, which leaves "Rename Slice" as the step the undo takes
    // back.
    CommandFrame(*session).write(widened);
    session->history().undo();
    EXPECT_EQ(slices(), first);
    EXPECT_EQ(CommandFrame(*session).artwork().backgroundColor, (std::vector<std::uint8_t> {1, 2, 3, 255}));
    EXPECT_EQ(mutatedAspect(posts.seen.back()), "slices");
    session->history().redo();
    EXPECT_EQ(slices(), second);

    // The same list again is no edit.
    updateSlices(*session, second, "Rename Slice");
    EXPECT_EQ(session->history().entries().size(), steps + 1);
}

} // namespace
} // namespace ferno
