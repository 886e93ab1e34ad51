// Window tabs and the document registry: the active tab and focus after a
// close, reordering, split partners, the recently closed files, and moving
// a document between windows.

#include "DocumentTestSupport.h"

#include "documents/DocumentStateRegistry.h"
#include "documents/OpenDocumentLookup.h"
#include "documents/TabManager.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::doctest;

namespace {

struct TabManagerTest : ::testing::Test {
    DocumentTestEnvironment env;
    DocumentStateRegistry registry;
    TabManager tabs {registry, &env.scheduler};
    std::vector<std::shared_ptr<DocumentState>> states;
    int panelCloses = 0;
    std::vector<Uuid> panelDismissals;
    ScopedConnection closes {tabs.closeEffectPanel, tabs.closeEffectPanel.connect([this] { ++panelCloses; })};
    ScopedConnection dismissals {tabs.dismissEffectPanelForDocument,
        tabs.dismissEffectPanelForDocument.connect([this](const Uuid& id) { panelDismissals.push_back(id); })};

    TabManagerTest() { TabManager::clearRecentlyClosedFiles(); }
    ~TabManagerTest() override { TabManager::clearRecentlyClosedFiles(); }

    // Adds tabs named by their files ("" for an untitled document).
    void add(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            auto state = env.makeDocument();
            if (*name) state->setFileURL(env.file(name));
            states.push_back(state);
            tabs.addTab(state);
        }
    }
    Uuid tabID(std::size_t index) const { return tabs.tabs().at(index).id; }
    std::size_t indexOfState(const std::shared_ptr<DocumentState>& state) const
    {
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i] == state) return i;
        return 99;
    }
    // The tab order as indices of the states added.
    std::vector<std::size_t> order() const
    {
        std::vector<std::size_t> out;
        for (const DocumentTab& t : tabs.tabs()) out.push_back(indexOfState(t.state));
        return out;
    }
    std::optional<std::size_t> focused() const
    {
        const auto state = tabs.focusedState();
        return state ? std::optional(indexOfState(state)) : std::nullopt;
    }
};

} // namespace

TEST_F(TabManagerTest, ClosingTheActiveTabActivatesItsLeftNeighbour)
{
    const struct {
        std::size_t active;
        std::size_t closed;
        std::vector<std::size_t> left;
        std::optional<std::size_t> newActive; // as a state index
    } cases[] = {
        {1, 1, {0, 2}, 0}, // the middle tab: its left neighbour
        {0, 0, {1, 2}, 1}, // the first tab: the new first tab
        {2, 2, {0, 1}, 1}, {0, 2, {0, 1}, 0}, // a tab that is not active: the active one stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closed);
        TabManager window(registry, &env.scheduler);
        std::vector<std::shared_ptr<DocumentState>> added;
        std::vector<Uuid> ids;
        for (int i = 0; i < 3; ++i) {
            added.push_back(env.makeDocument());
            window.addTab(added.back());
            ids.push_back(window.tabs().back().id);
        }
        window.selectTab(ids[c.active]);
        window.closeTab(ids[c.closed]);
        std::vector<std::size_t> left;
        for (const DocumentTab& t : window.tabs())
            left.push_back(std::size_t(std::find(added.begin(), added.end(), t.state) - added.begin()));
        EXPECT_EQ(left, c.left);
        ASSERT_TRUE(window.activeTab());
        EXPECT_EQ(window.activeTab()->state, added[*c.newActive]);
        EXPECT_EQ(window.focusedState(), added[*c.newActive]);
        EXPECT_FALSE(registry.state(added[c.closed]->id()));
    }
}

TEST_F(TabManagerTest, ClosingTheOnlyTabLeavesNothingActive)
{
    add({"a.frn"});
    const Uuid artworkID = states[0]->document().artwork.id;
    tabs.closeTab(tabID(0));
    EXPECT_TRUE(tabs.tabs().empty());
    EXPECT_FALSE(tabs.activeTabID());
    EXPECT_FALSE(tabs.focusedDocumentID());
    EXPECT_TRUE(registry.states().empty());
    // The effect panel of that artwork is dismissed after the close returned.
    EXPECT_TRUE(panelDismissals.empty());
    env.scheduler.runPending();
    EXPECT_EQ(panelDismissals, std::vector<Uuid> {artworkID});
}

TEST_F(TabManagerTest, ClosingTheFocusedSplitPartnerRepairsTheSplitAndTheFocus)
{
    add({"a.frn", "b.frn"});
    tabs.selectTab(tabID(0));
    tabs.splitActiveTab(tabID(1));
    tabs.focusDocument(states[1]->id());
    EXPECT_EQ(tabs.splitTab()->state, states[1]);
    EXPECT_EQ(focused(), 1u);

    tabs.closeTab(tabID(1));
    EXPECT_FALSE(tabs.activeTab()->splitTabID);
    EXPECT_EQ(tabs.activeTab()->state, states[0]);
    EXPECT_EQ(focused(), 0u);
}

TEST_F(TabManagerTest, SplittingAndUnsplitting)
{
    add({"a.frn", "b.frn"});
    tabs.selectTab(tabID(0));
    tabs.splitActiveTab(tabID(0)); // never with itself
    EXPECT_FALSE(tabs.activeTab()->splitTabID);
    tabs.splitActiveTab(tabID(1));
    tabs.focusDocument(states[1]->id());
    tabs.splitActiveTab(std::nullopt); // clears the split, the focus stays
    EXPECT_FALSE(tabs.splitTab());
    EXPECT_EQ(tabs.focusedDocumentID(), states[1]->id());

    tabs.splitActiveTab(tabID(1));
    tabs.setActiveSplitDividerPosition(0.3);
    EXPECT_EQ(tabs.activeSplitDividerPosition(), 0.3);
    EXPECT_EQ(tabs.tabs()[1].splitDividerPosition, 0.5);
    tabs.unsplit(); // the active tab's document takes the focus
    EXPECT_EQ(focused(), 0u);
}

// What the quit-time walk does before it asks about a document: the
// document's own tab is selected, a split partner already on screen only
// takes the focus, and a document of another window changes nothing.
TEST_F(TabManagerTest, RevealingADocumentPutsItsTabOnScreen)
{
    add({"a.frn", "b.frn", "c.frn"});
    tabs.selectTab(tabID(0));
    tabs.splitActiveTab(tabID(1));

    EXPECT_TRUE(tabs.revealDocument(states[1]->id()));
    EXPECT_EQ(tabs.activeTabID(), tabID(0)) << "the split stays";
    EXPECT_EQ(focused(), 1u);

    EXPECT_TRUE(tabs.revealDocument(states[2]->id()));
    EXPECT_EQ(tabs.activeTabID(), tabID(2));
    EXPECT_EQ(focused(), 2u);

    EXPECT_FALSE(tabs.revealDocument(env.makeDocument()->id()));
    EXPECT_EQ(tabs.activeTabID(), tabID(2));
    EXPECT_EQ(focused(), 2u);
}

TEST_F(TabManagerTest, MovingATabPutsItJustBeforeTheTarget)
{
    const struct {
        std::size_t dragged, target;
        std::vector<std::size_t> order;
    } cases[] = {{0, 2, {1, 0, 2}}, {2, 0, {2, 0, 1}}, {0, 0, {0, 1, 2}}, {1, 2, {0, 1, 2}}};
    add({"a.frn", "b.frn", "c.frn"});
    for (const auto& c : cases) {
        TabManager window(registry);
        for (const auto& state : states) window.addTab(state);
        std::vector<Uuid> windowIDs;
        for (const DocumentTab& t : window.tabs()) windowIDs.push_back(t.id);
        // One change, never an in-between list without the moved tab.
        std::vector<std::size_t> seenSizes;
        const auto id = window.changed.connect([&](TabManager::Property p) {
            if (p == TabManager::Property::tabs) seenSizes.push_back(window.tabs().size());
        });
        window.moveTab(windowIDs[c.dragged], windowIDs[c.target]);
        window.changed.disconnect(id);
        EXPECT_LE(seenSizes.size(), 1u);
        for (std::size_t size : seenSizes) EXPECT_EQ(size, 3u);
        std::vector<std::size_t> result;
        for (const DocumentTab& t : window.tabs()) result.push_back(indexOfState(t.state));
        EXPECT_EQ(result, c.order) << c.dragged << " onto " << c.target;
    }
}

TEST_F(TabManagerTest, SelectingTellsTheEffectPanelOnlyWhenTheFocusMoves)
{
    add({"a.frn", "b.frn"});
    env.scheduler.runPending();
    panelCloses = 0;
    tabs.selectTab(tabID(1)); // already active and focused
    env.scheduler.runPending();
    EXPECT_EQ(panelCloses, 0);
    tabs.selectTab(tabID(0));
    env.scheduler.runPending();
    EXPECT_EQ(panelCloses, 1);

    // An unknown id still becomes the active id, with no focus.
    const Uuid unknown = Uuid::random();
    tabs.selectTab(unknown);
    EXPECT_EQ(tabs.activeTabID(), unknown);
    EXPECT_FALSE(tabs.activeTab());
    EXPECT_FALSE(tabs.focusedDocumentID());
}

TEST_F(TabManagerTest, ClosedFilesAreRememberedNewestLastWithoutRepeats)
{
    add({"a.frn", "b.frn", "", "c.frn"});
    const Uuid untitled = tabID(2);
    tabs.closeTab(tabID(0));
    tabs.closeTab(untitled); // an untitled document leaves no entry
    tabs.closeTab(tabID(0));
    EXPECT_EQ(TabManager::recentlyClosedFileURLs(), (std::vector<fs::path> {env.file("a.frn"), env.file("b.frn")}));
    tabs.closeTab(tabID(0));
    TabManager::rememberClosedFile(env.file("a.frn")); // closed again: moves to the end
    EXPECT_EQ(TabManager::recentlyClosedFileURLs(),
        (std::vector<fs::path> {env.file("b.frn"), env.file("c.frn"), env.file("a.frn")}));

    for (int i = 0; i < 10; ++i) TabManager::rememberClosedFile(env.file("n" + std::to_string(i) + ".frn"));
    EXPECT_EQ(TabManager::recentlyClosedFileURLs().size(), 10u);
    EXPECT_EQ(TabManager::recentlyClosedFileURLs().front(), env.file("n0.frn"));
    EXPECT_EQ(TabManager::takeLastClosedFile(), env.file("n9.frn"));
    EXPECT_EQ(TabManager::recentlyClosedFileURLs().size(), 9u);
}

TEST_F(TabManagerTest, AddingTwiceLeavesTheSecondActiveAndFocused)
{
    int activeChanges = 0;
    auto watch = ScopedConnection(tabs.changed, tabs.changed.connect([&](TabManager::Property p) {
        if (p == TabManager::Property::activeTabID) ++activeChanges;
    }));
    add({"a.frn", "b.frn"});
    EXPECT_EQ(tabs.activeTab()->state, states[1]);
    EXPECT_EQ(focused(), 1u);
    EXPECT_EQ(activeChanges, 2);
    EXPECT_EQ(registry.owner(states[0]->id()), &tabs);
    tabs.selectTab(*tabs.activeTabID());
    EXPECT_EQ(activeChanges, 2); // the same value is stored silently
}

TEST_F(TabManagerTest, AdoptingMovesTheSameStateToTheReceivingWindow)
{
    add({"a.frn", "b.frn"});
    TabManager other(registry, &env.scheduler);

    registry.adoptState(Uuid::random(), other); // not registered
    EXPECT_TRUE(other.tabs().empty());

    const auto moving = states[0];
    registry.adoptState(moving->id(), other);
    EXPECT_EQ(order(), std::vector<std::size_t> {1});
    ASSERT_EQ(other.tabs().size(), 1u);
    EXPECT_EQ(other.activeTab()->state, moving);
    EXPECT_EQ(registry.state(moving->id()), moving);
    EXPECT_EQ(registry.owner(moving->id()), &other);
    // The document is still open, in the other window: nothing to reopen.
    EXPECT_TRUE(TabManager::recentlyClosedFileURLs().empty());

    // Registered to a window that no longer shows it: added, nothing closed.
    auto stray = env.makeDocument();
    registry.registerState(stray, tabs);
    registry.adoptState(stray->id(), other);
    EXPECT_EQ(other.tabs().size(), 2u);
    EXPECT_EQ(tabs.tabs().size(), 1u);

    // A window going away takes its documents out of the registry.
    {
        TabManager closing(registry);
        closing.addTab(env.makeDocument());
        EXPECT_EQ(registry.states().size(), 4u);
    }
    EXPECT_EQ(registry.states().size(), 3u);
    EXPECT_EQ(registry.ownership().size(), 3u);
}

TEST_F(TabManagerTest, AdoptingIntoAWindowShowingASplitKeepsTheSplit)
{
    add({"a.frn", "b.frn"});
    tabs.selectTab(tabs.tabs()[0].id);
    tabs.splitActiveTab(tabs.tabs()[1].id);
    TabManager other(registry, &env.scheduler);
    const auto moving = env.makeDocument();
    other.addTab(moving);

    registry.adoptState(moving->id(), tabs);
    ASSERT_EQ(tabs.tabs().size(), 3u);
    EXPECT_EQ(tabs.tabs()[2].state, moving);
    EXPECT_EQ(tabs.activeTab()->state, states[0]); // still shown, with its split
    ASSERT_NE(tabs.splitTab(), nullptr);
    EXPECT_EQ(tabs.splitTab()->state, states[1]);
    EXPECT_EQ(registry.owner(moving->id()), &tabs);

    // Without a split the moved document is shown at once.
    registry.adoptState(moving->id(), other);
    EXPECT_EQ(other.activeTab()->state, moving);
}

TEST(DocumentStateRegistry, UnknownIdsAndPendingStates)
{
    DocumentTestEnvironment env;
    DocumentStateRegistry registry;
    int changes = 0;
    auto watch = ScopedConnection(registry.changed, registry.changed.connect([&](auto) { ++changes; }));
    registry.unregisterState(Uuid::random());
    EXPECT_TRUE(registry.states().empty());
    EXPECT_TRUE(registry.ownership().empty());
    EXPECT_EQ(changes, 2); // still told, as the two removals

    auto first = env.makeDocument();
    auto second = env.makeDocument();
    registry.appendPendingAdoption(first);
    registry.appendPendingAdoption(second);
    EXPECT_EQ(registry.takePendingAdoption(), first);
    EXPECT_EQ(registry.takePendingAdoption(), second);
    EXPECT_FALSE(registry.takePendingAdoption());

    RevisionSlice slice;
    int told = 0;
    auto sliceWatch = ScopedConnection(slice.changed, slice.changed.connect([&] { ++told; }));
    slice.setRevision(0);
    slice.bump();
    EXPECT_EQ(told, 1);
}

TEST_F(TabManagerTest, AFileOpenInATabIsFoundByAnySpellingOfItsPath)
{
    add({"a.frn", "", "b.frn"});
    writeBytes(env.file("a.frn"), {1});
    const std::filesystem::path folder = env.file("sub");
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(env.file("a.frn"), folder / "link.frn");
    struct Case {
        std::filesystem::path file;
        std::optional<Uuid> expected;
    };
    const std::vector<Case> cases {
        {env.file("a.frn"), states[0]->id()},
        {folder / ".." / "a.frn", states[0]->id()},
        {folder / "link.frn", states[0]->id()},
        {env.file("b.frn"), states[2]->id()}, // not on disk (yet): named the same way
        {env.file("c.frn"), std::nullopt},
        {env.file("A.frn"), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(openDocumentForFile(registry, c.file), c.expected) << c.file;
    // A closed tab's file is no longer open.
    tabs.closeTab(tabs.tabs()[0].id);
    EXPECT_EQ(openDocumentForFile(registry, env.file("a.frn")), std::nullopt);
}
