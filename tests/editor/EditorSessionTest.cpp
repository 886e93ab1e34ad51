/*
 * Drives editor sessions by posting named notifications to a shared centre and checks which
 * session acts and what state is left. A route table decides whether a name is received; tests
 * register handlers on it, and the environment's focused id picks the session for a post that
 * names no document. Edits go through a command frame, which records undo steps and announces
 * changes. Other tests follow the values a session publishes to its shell, the focus fallbacks and
 * failed file opening. Sessions must be kept in a variable, since a released one receives nothing,
 * and delayed work runs only when the test drives the scheduler.
 */
#include "EditorTestSupport.h"

#include "canvas/CanvasViewModel.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/CommandFrame.h"
#include "editor/CommandPayloads.h"
#include "editor/FocusHolder.h"
#include "formats/ArtworkFileCodec.h"
#include "history/HistoryManager.h"
#include "model/TileCellFlags.h"
#include "shell/PaletteLibrary.h"
#include "shell/ShellDocument.h"
#include "shell/ShortcutManager.h"
#include "tools/TilemapStamp.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <array>

#include <map>
#include <set>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

// ---- The table ----------------------------------------------------------

TEST(CommandRoutes, EveryPostedNameHasExactlyOneEntry)
{
    CommandRoutes routes;
    std::map<std::string, int> count;
    // A missing map entry starts at 0, so each count equals the number of routes with that name.
    for (const CommandRoute& route : routes.routes()) ++count[route.name];
    for (const auto& [name, n] : count) EXPECT_EQ(n, 1) << name;

    // The expected names come from three sources: the command list, the bundle commands named
    // here, and the two notifications that are not commands.
    std::vector<std::string> expected(command::all.begin(), command::all.end());
    for (std::string_view bundle : {editorCommand::addLayer, editorCommand::addReferenceLayer,
             editorCommand::duplicateLayer, editorCommand::deleteLayer, editorCommand::mergeDown,
             editorCommand::selectAll, editorCommand::deselect, editorCommand::deleteSelection,
             editorCommand::copySelection, editorCommand::cutSelection, editorCommand::pasteSelection})
        expected.emplace_back(bundle);
    expected.emplace_back(ShortcutManager::commandNotification);
    expected.emplace_back(documentMutatedNotification);
    // Indexing adds a 0 for a name without a route, so an absent name fails with its own name in
    // the message.
    for (const auto& name : expected) EXPECT_EQ(count[name], 1) << name;

    // Every entry says who receives it, or who will.
    for (const CommandRoute& route : routes.routes()) {
        // A session route must carry a callable receiver. Any other kind has no receiver here and
        // must explain itself in its note.
        if (route.kind == CommandRoute::Kind::session)
            EXPECT_TRUE(route.receiver) << route.name;
        else
            EXPECT_FALSE(route.note.empty()) << route.name;
    }
}

TEST(CommandRoutes, PendingNamesAreNotReceivedUntilRegistered)
{
    CommandRoutes routes;
    // isReceived is false only for table entries still waiting for a handler. A name the table
    // does not hold counts as received, so a false answer means pending and not unknown.
    EXPECT_FALSE(routes.isReceived("addFrame"));
    EXPECT_FALSE(routes.isReceived(editorCommand::addLayer));
    EXPECT_TRUE(routes.isReceived(ShortcutManager::commandNotification));
    EXPECT_TRUE(routes.isReceived("panelWarning"));
    EXPECT_TRUE(routes.isReceived("notACommand"));
    routes.receive("addFrame", [](EditorSession&, const Notification&) {});
    EXPECT_TRUE(routes.isReceived("addFrame"));
    // receive accepts only names the table already holds, so a misspelt registration throws
    // instead of silently never running.
    EXPECT_THROW(routes.receive("notACommand", [](EditorSession&, const Notification&) {}), std::logic_error);
}

// ---- Gates and payloads ---------------------------------------------------

TEST(EditorSessionRouting, FocusedCommandsActOnceInTheFocusedSessionOnly)
{
    EditorTestEnvironment env;
    std::vector<Uuid> ran;
    // Records the session the route hands over, so the list shows both who ran and how often; a
    // double delivery would leave two ids.
    env.routes.receive("addFrame", [&](EditorSession& s, const Notification&) { ran.push_back(s.id()); });
    auto a = env.makeSession();
    auto b = env.makeSession();

    struct Case {
        // focus is the focused session's id, named the document id carried by the post, and
        // expected the sessions that should run, in order.
        std::optional<Uuid> focus;
        std::optional<Uuid> named;
        std::vector<Uuid> expected;
    };
    const Case cases[] {
        {a->id(), std::nullopt, {a->id()}},
        {b->id(), std::nullopt, {b->id()}},
        // A post that names its document goes there, whatever the focus.
        {a->id(), b->id(), {b->id()}},
        {std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        ran.clear();
        env.focused = c.focus;
        std::map<std::string, std::any> info;
        // The key is added only when a document is named; leaving it out is what makes the post
        // follow the focus.
        if (c.named) info[std::string(infoKey::documentStateID)] = *c.named;
        env.center().post("addFrame", nullptr, info);
        EXPECT_EQ(ran, c.expected);
    }

    // A session that is gone receives nothing.
    env.focused = a->id();
    // The focus still names this session, so the post below would run in it if it were alive. The
    // other session is alive but not focused, and must not step in.
    a.reset();
    ran.clear();
    env.center().post("addFrame");
    EXPECT_TRUE(ran.empty());
}

TEST(EditorSessionRouting, PayloadDefaults)
{
    EditorTestEnvironment env;
    std::vector<int> angles;
    std::vector<bool> horizontal;
    env.routes.receive("rotateArtwork",
        [&](EditorSession&, const Notification& n) { angles.push_back(payload::rotationAngle(n)); });
    env.routes.receive("flipArtwork",
        [&](EditorSession&, const Notification& n) { horizontal.push_back(payload::flipsHorizontally(n)); });
    auto session = env.makeSession();
    env.focused = session->id();

    env.center().post("rotateArtwork");
    env.center().post("rotateArtwork", nullptr, {{"angle", std::string("180")}});
    env.center().post("rotateArtwork", nullptr, {{"angle", -90}});
    // Without an angle the default is 90. The string "180" is of the wrong type and is not parsed,
    // so it also gives 90; the integer -90 is taken as it is.
    EXPECT_EQ(angles, (std::vector<int> {90, 90, -90}));

    env.center().post("flipArtwork");
    env.center().post("flipArtwork", nullptr, {{"axis", std::string("vertical")}});
    env.center().post("flipArtwork", nullptr, {{"axis", std::string("diagonal")}});
    env.center().post("flipArtwork", nullptr, {{"axis", 1}});
    // A missing axis, or one that is not a string such as 1, means horizontal. Once a string is
    // given, "vertical" and the unknown "diagonal" both come out as not horizontal.
    EXPECT_EQ(horizontal, (std::vector<bool> {true, false, false, true}));

    Notification none {"showConvertToTilemapDialog", nullptr, {}};
    // The fallback is the caller's own index, here 3; a layerIndex in the payload takes its place.
    EXPECT_EQ(payload::layerIndex(none, 3), 3);
    none.userInfo["layerIndex"] = 1;
    EXPECT_EQ(payload::layerIndex(none, 3), 1);
}

TEST(EditorSessionRouting, DocumentNoticesReachTheirOwnSessionOrEvery)
{
    EditorTestEnvironment env;
    auto a = env.makeSession();
    auto b = env.makeSession();
    int toldA = 0, toldB = 0;
    // The connections are declared after the counters and the sessions, so they are cut before
    // what they refer to is destroyed.
    ScopedConnection ca(*a->shell().menuStateChanged(), a->shell().menuStateChanged()->connect([&] { ++toldA; }));
    ScopedConnection cb(*b->shell().menuStateChanged(), b->shell().menuStateChanged()->connect([&] { ++toldB; }));

    postDocumentMutated(env.center(), aspect::layers, b->id());
    EXPECT_EQ(toldA, 0);
    // Only a lower bound is checked, because one notice may lead to more than one menu signal.
    // What must be exact is the zero for the other session.
    EXPECT_GE(toldB, 1);
    toldB = 0;
    // A notice without a document id concerns each session, so both counters must move.
    postDocumentMutated(env.center(), aspect::layers, std::nullopt);
    EXPECT_GE(toldA, 1);
    EXPECT_GE(toldB, 1);
}

// ---- Keys ------------------------------------------------------------------

TEST(EditorSessionKeys, AppCommandsSwitchToolsUnlessMalformedOrACardBlocks)
{
    EditorTestEnvironment env;
    auto session = env.makeSession();
    env.focused = session->id();
    ToolManager& tools = session->toolManager();
    const std::string pencil = tools.currentTool().name();
    // Takes std::any so that the test can also send payloads that are not an AppCommand.
    const auto key = [&](std::any command) {
        env.center().post(ShortcutManager::commandNotification, nullptr, {{"command", std::move(command)}});
    };

    key(std::string("eraser")); // not a command
    // Neither the string nor the number is an AppCommand, so both posts are ignored and the
    // starting tool stays.
    key(42);
    EXPECT_EQ(tools.currentTool().name(), pencil);

    // The cycles dialog leaves the canvas free; the canvas size card blocks it.
    session->dialogs().showEditCyclesDialog.set(true);
    EXPECT_FALSE(session->canvasViewModel().isModalBlocking());
    key(AppCommand::eraser);
    // The current tool is handed out as a Tool reference, so the address is compared after
    // converting the member to the same base type.
    EXPECT_EQ(&tools.currentTool(), static_cast<Tool*>(&tools.eraserTool));

    session->dialogs().showCanvasSizeDialog.set(true);
    EXPECT_TRUE(session->canvasViewModel().isModalBlocking());
    key(AppCommand::pencil);
    EXPECT_EQ(&tools.currentTool(), static_cast<Tool*>(&tools.eraserTool));
    // The cycles dialog is still open here, so the canvas becomes free as soon as the one blocking
    // card is closed.
    session->dialogs().showCanvasSizeDialog.set(false);
    EXPECT_FALSE(session->canvasViewModel().isModalBlocking());
    key(AppCommand::pencil);
    EXPECT_EQ(&tools.currentTool(), static_cast<Tool*>(&tools.pencilTool));
}

// With the default keys, a tool's own key selects that tool, whichever
// member of its group was used last; a key two tools share steps between them.
TEST(EditorSessionKeys, EachToolKeySelectsItsOwnTool)
{
    EditorTestEnvironment env;
    auto session = env.makeSession();
    env.focused = session->id();
    ToolManager& tools = session->toolManager();
    const auto key = [&](AppCommand command) {
        env.center().post(ShortcutManager::commandNotification, nullptr, {{"command", command}});
    };
    // The rows run in order on one session, and the last two build on the row before them. With
    // rectangle current, the rectangle key steps to ellipse, and pressed again it steps back to
    // rectangle.
    const struct {
        Tool* used; // the group member chosen last from the flyout, if any
        Tool* current; // none: the tool the previous row left
        AppCommand key;
        Tool* expected;
    } steps[] = {
        {nullptr, &tools.brushTool, AppCommand::pencil, &tools.pencilTool},
        {&tools.brushTool, &tools.eraserTool, AppCommand::pencil, &tools.pencilTool},
        {nullptr, &tools.eraserTool, AppCommand::brush, &tools.brushTool},
        {nullptr, &tools.rectangleSelectTool, AppCommand::pencilSelect, &tools.pencilSelectTool},
        {nullptr, &tools.rectangleSelectTool, AppCommand::polygonalSelect, &tools.polygonalSelectTool},
        {nullptr, &tools.pencilSelectTool, AppCommand::rectangleSelect, &tools.rectangleSelectTool},
        {nullptr, &tools.pencilSelectTool, AppCommand::polygonalSelect, &tools.polygonalSelectTool},
        {&tools.pencilSelectTool, &tools.fillTool, AppCommand::rectangleSelect, &tools.rectangleSelectTool},
        {&tools.pencilSelectTool, &tools.fillTool, AppCommand::polygonalSelect, &tools.polygonalSelectTool},
        {&tools.lassoSelectTool, &tools.fillTool, AppCommand::pencilSelect, &tools.pencilSelectTool},
        {nullptr, &tools.sliceTool, AppCommand::move, &tools.moveTool},
        {&tools.sliceTool, &tools.fillTool, AppCommand::move, &tools.moveTool},
        {&tools.swatchTool, &tools.fillTool, AppCommand::eyedropper, &tools.eyedropperTool},
        {nullptr, &tools.eraserTool, AppCommand::rectangle, &tools.rectangleTool},
        {nullptr, nullptr, AppCommand::rectangle, &tools.ellipseTool}, // U is the rectangle's and the ellipse's
        {nullptr, nullptr, AppCommand::rectangle, &tools.rectangleTool},
    };
    for (const auto& step : steps) {
        // The order matters: choosing the group member first makes it the last used one, and
        // moving to the current tool afterwards leaves that memory in place. In the second row
        // brush was used last and eraser is current, yet the pencil key must give pencil.
        if (step.used) tools.setCurrentTool(*step.used);
        if (step.current) tools.setCurrentTool(*step.current);
        // Read before the key is sent, so that a failure message names the tool the step started
        // from.
        const std::string from = tools.currentTool().name();
        key(step.key);
        EXPECT_EQ(tools.currentTool().name(), step.expected->name()) << rawValue(step.key) << " from " << from;
    }
}

TEST(EditorSessionKeys, ColourAndStampCommands)
{
    EditorTestEnvironment env;
    auto session = env.makeSession();
    env.focused = session->id();
    ToolManager& tools = session->toolManager();
    const auto key = [&](AppCommand command) {
        env.center().post(ShortcutManager::commandNotification, nullptr, {{"command", command}});
    };
    tools.setForegroundColor({1, 2, 3, 255});
    tools.setBackgroundColor({4, 5, 6, 255});
    key(AppCommand::swapColors);
    EXPECT_EQ(tools.foregroundColor(), (PixelColor {4, 5, 6, 255}));

    // Stamp flips need stamp mode; stamp mode needs a tilemap layer.
    key(AppCommand::stampFlipX);
    EXPECT_FALSE(tools.stampFlipX());
    // The new document has only an ordinary layer, so the toggle is refused.
    key(AppCommand::toggleStampMode);
    EXPECT_FALSE(tools.tilemapStampMode());
    // Sets the value directly, past the layer check of the toggle command, so the flips can be
    // tested without a tilemap layer.
    tools.tilemapStampMode.set(true);
    key(AppCommand::stampFlipX);
    key(AppCommand::stampFlipX);
    key(AppCommand::stampFlipY);
    // Two horizontal flips cancel out, while the single vertical one remains.
    EXPECT_FALSE(tools.stampFlipX());
    EXPECT_TRUE(tools.stampFlipY());
    // After a quarter turn the mirror keys still mirror the stamp as drawn.
    for (const bool horizontal : {true, false}) {
        // All three flags are cleared so that each round starts from the same state, whatever the
        // previous round left.
        tools.stampFlipX.set(false);
        tools.stampFlipY.set(false);
        tools.stampFlipD.set(false);
        key(AppCommand::stampFlipD);
        const std::uint32_t turned = tilemapStamp::flags(tools);
        key(horizontal ? AppCommand::stampFlipX : AppCommand::stampFlipY);
        // The expected flags are worked out from the turned stamp, so the test does not assume
        // which single flag the mirror key changes once the diagonal flag is set.
        EXPECT_EQ(tilemapStamp::flags(tools), tilemapCell::mirroredValue(turned, horizontal)) << horizontal;
    }
}

// ---- The command frame ----------------------------------------------------

TEST(CommandFrame, GuardsStepsAndNotices)
{
    EditorTestEnvironment env;
    auto session = env.makeSession();
    DocumentState& doc = session->document();
    HistoryManager& history = session->history();
    std::vector<std::optional<Uuid>> notices;
    // The observer is held in watch for the rest of the test so that it stays connected.
    auto watch = env.center().observe(std::string(documentMutatedNotification),
        [&](const Notification& n) { notices.push_back(mutatedDocumentID(n)); });
    CommandFrame frame(*session);
    const CommandStep step {"Add Layer", "add.layer"};

    // A failing guard: nothing changes, nothing is recorded or posted.
    EXPECT_FALSE(frame.run(step, [](Artwork& art, int&) {
        art.addLayer();
        return false;
    }, aspect::layers));
    EXPECT_EQ(history.entryCount(), 0);
    EXPECT_EQ(history.currentIndex(), 0);
    EXPECT_EQ(doc.document().artwork.layers.size(), 1u);
    EXPECT_FALSE(doc.isDirty());
    EXPECT_TRUE(notices.empty());

    // Two runs, two steps, each announced with the document's id.
    const auto addLayer = [](Artwork& art, int& active) {
        // The second parameter is the active layer index. What the callback writes there reaches
        // the tool manager: from one layer, two runs make three and leave index 2 active.
        art.addLayer();
        active = int(art.layers.size()) - 1;
        return true;
    };
    EXPECT_TRUE(frame.run(step, addLayer, aspect::layers));
    EXPECT_TRUE(frame.run(step, addLayer, aspect::layers));
    EXPECT_EQ(history.entryCount(), 2);
    EXPECT_EQ(doc.document().artwork.layers.size(), 3u);
    EXPECT_EQ(session->toolManager().activeLayerIndex(), 2);
    EXPECT_EQ(notices, (std::vector<std::optional<Uuid>> {session->id(), session->id()}));
    // The edits mark the document through the notices, so the scheduler has to run before the flag
    // is read.
    env.documents.scheduler.runPending();
    EXPECT_TRUE(doc.isDirty());

    // Undo takes back the layer and the tools' active index together, from three layers and index
    // 2 to two layers and index 1. An index left at 2 would point past the last layer.
    history.undo();
    EXPECT_EQ(doc.document().artwork.layers.size(), 2u);
    EXPECT_EQ(session->toolManager().activeLayerIndex(), 1);
    history.redo();
    EXPECT_EQ(doc.document().artwork.layers.size(), 3u);
    // Undo and redo move within the recorded steps; they neither add an entry nor drop one.
    EXPECT_EQ(history.entryCount(), 2);
}

TEST(CommandFrame, StepsOfAClosedSessionDoNothing)
{
    EditorTestEnvironment env;
    // The document state is held separately, so it and its history outlive the session released
    // below.
    auto state = env.documents.makeDocument();
    auto session = EditorSession::make(state, env.services());
    CommandFrame(*session).run({"Add Layer", "add.layer"}, [](Artwork& art, int&) {
        art.addLayer();
        return true;
    });
    session.reset();
    // The step stays in the document's history after its session is gone, so undoing it must not
    // rely on that session. It changes nothing: the artwork keeps the two layers the edit left.
    state->historyManager().undo();
    EXPECT_EQ(state->document().artwork.layers.size(), 2u);
}

TEST(CommandFrame, WarningsReachTheCanvasAsText)
{
    EditorTestEnvironment env;
    auto session = env.makeSession();
    std::vector<std::string> shown;
    auto watch = env.center().observe(std::string(canvasWarningNotification), [&](const Notification& n) {
        // A message that is missing or not a string is recorded as "?", so the comparison below
        // fails visibly.
        shown.push_back(n.info<std::string>(std::string(infoKey::message)).value_or("?"));
    });
    CommandFrame(*session).warn("Layer is locked.");
    EXPECT_EQ(shown, (std::vector<std::string> {"Layer is locked."}));
}

// ---- Published values, focus and pastes ----------------------------------

TEST(EditorSessionShell, PublishesSelectionAndLayerActions)
{
    EditorTestEnvironment env;
    auto session = env.makeSession();
    ShellDocument& shell = session->shell();
    // Compared with an optional holding false, because an empty optional would mean that no value
    // was published at all.
    EXPECT_EQ(shell.hasSelection(), std::optional<bool>(false));
    // The layer flags (the pixel filters' reason has a test of its own).
    const auto flags = [&shell] {
        // The array holds, in order, merge down, delete, merge selected and flatten text. It stays
        // empty if the shell publishes no layer actions.
        const std::optional<LayerActionsState> a = shell.layerActions();
        return a ? std::optional<std::array<bool, 4>>({a->canMergeDown, a->canDeleteLayer, a->canMergeSelected,
                       a->canFlattenText})
                 : std::nullopt;
    };
    EXPECT_EQ(flags(), (std::optional<std::array<bool, 4>>({false, false, false, false})));

    int told = 0;
    ScopedConnection c(*shell.menuStateChanged(), shell.menuStateChanged()->connect([&] { ++told; }));
    FernoFileDocument doc = session->document().document();
    doc.artwork.addLayer();
    doc.artwork.selection = Selection {Rect {{0, 0}, {2, 2}}};
    session->document().setDocument(doc);
    session->toolManager().activeLayerIndex.set(1);
    // Replacing the document and changing the active layer must each be announced, hence at least
    // two signals.
    EXPECT_GE(told, 2);
    EXPECT_EQ(shell.hasSelection(), std::optional<bool>(true));
    // With two layers and the upper one active, merge down and delete become possible. No two
    // layers are selected and the active layer is not text, so the other two stay false.
    EXPECT_EQ(flags(), (std::optional<std::array<bool, 4>>({true, true, false, false})));
    // Flatten Text Layer only where the active layer is a text layer with text.
    doc = session->document().document();
    // The text flag alone is not enough; the layer must also hold text content. A
    // default-constructed TextContent already satisfies that.
    doc.artwork.layers[1].isText = true;
    session->document().setDocument(doc);
    EXPECT_FALSE(shell.layerActions()->canFlattenText);
    doc.artwork.layers[1].text = TextContent {};
    session->document().setDocument(doc);
    EXPECT_TRUE(shell.layerActions()->canFlattenText);
    session->toolManager().activeLayerIndex.set(0);
    EXPECT_FALSE(shell.layerActions()->canFlattenText);
    EXPECT_EQ(shell.paletteLibrary(), static_cast<MenuPaletteLibrary*>(&session->palettes()));
    EXPECT_EQ(shell.canvasViewModel(), &session->canvasViewModel());
}

TEST(EditorSessionFocus, CanvasFocusedActsOnlyForADocumentTheWindowHolds)
{
    EditorTestEnvironment env;
    DocumentStateRegistry registry;
    TabManager tabs(registry);
    auto held = env.makeSession();
    auto other = env.makeSession();
    // Only the first session's document gets a tab, though both sessions are given the same tab
    // manager. That leaves one id the window holds and one it does not.
    tabs.addTab(held->documentState());
    held->setTabManager(&tabs);
    other->setTabManager(&tabs);
    std::vector<Uuid> focused;
    // Both callbacks write to the same list, so one entry at the end shows that only one session
    // reacted.
    held->onCanvasFocused = [&](const Uuid& id) { focused.push_back(id); };
    other->onCanvasFocused = [&](const Uuid& id) { focused.push_back(id); };

    env.center().post("canvasFocused", nullptr, {{std::string(infoKey::object), other->id()}});
    EXPECT_TRUE(focused.empty());
    // An id that belongs to no session must be ignored just like one that has no tab.
    env.center().post("canvasFocused", nullptr, {{std::string(infoKey::object), Uuid::random()}});
    EXPECT_TRUE(focused.empty());
    env.center().post("canvasFocused", nullptr, {{std::string(infoKey::object), held->id()}});
    EXPECT_EQ(focused, (std::vector<Uuid> {held->id()}));
    EXPECT_EQ(tabs.focusedDocumentID(), std::optional<Uuid>(held->id()));
}

TEST(EditorSessionFocus, PastedArtworkOpensOnceForTheFocusedSession)
{
    EditorTestEnvironment env;
    auto a = env.makeSession();
    auto b = env.makeSession();
    env.focused = b->id();
    env.center().post("pasteAsNewArtwork", nullptr, {{"artwork", Artwork::make(3, 2)}});
    // Two sessions are listening, so a size of 1 shows that only the focused one acted. ASSERT
    // stops the test here, because the lines below read the first element.
    ASSERT_EQ(env.opened.size(), 1u);
    EXPECT_EQ(env.opened[0].first.width, 3);
    EXPECT_EQ(env.opened[0].second, "Pasted Artwork");
    // The documents that were there stay as they were.
    EXPECT_FALSE(a->document().isDirty());
    EXPECT_FALSE(b->document().isDirty());
}

TEST(FocusHolder, FallbacksAreMadeOnceAndKept)
{
    EditorTestEnvironment env;
    FocusHolder holder(*env.documents.settings, env.documents.scheduler, env.center());
    // References are kept so that later calls can be compared by address: the same object must
    // come back each time.
    HistoryManager& fallbackHistory = holder.historyManager();
    PaletteLibrary& fallbackPalette = holder.paletteManager();
    EXPECT_EQ(&holder.historyManager(), &fallbackHistory);
    EXPECT_EQ(&holder.canvasViewModel(), &holder.canvasViewModel());
    // Unlike the fallback objects, the document is made anew on each call while no session is set.
    // Code that needs a stable artwork id has to keep the document it was given.
    EXPECT_NE(holder.document().artwork.id, holder.document().artwork.id);

    int told = 0;
    ScopedConnection c(holder.changed, holder.changed.connect([&] { ++told; }));
    auto session = env.makeSession();
    holder.setState(session);
    holder.setState(session);
    // Setting the same session again is announced too; listeners must cope with a signal that
    // brings no change.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(&holder.paletteManager(), &session->palettes());
    EXPECT_EQ(&holder.historyManager(), &session->history());
    holder.setState(nullptr);
    // Clearing the session brings back the very fallback made earlier, so whatever it holds is
    // kept across a focus change.
    EXPECT_EQ(&holder.paletteManager(), &fallbackPalette);
}

TEST(EditorSession, MakingASecondSessionLeavesBothDocumentsClean)
{
    EditorTestEnvironment env;
    auto a = env.makeSession();
    auto b = env.makeSession(8, 8);
    // Lets delayed work run first, since a document could otherwise look clean only because its
    // change had not been processed yet.
    env.documents.scheduler.advance(1.0);
    EXPECT_FALSE(a->document().isDirty());
    EXPECT_FALSE(b->document().isDirty());
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

TEST(EditorSession, AFileThatCannotBeOpenedIsReportedAndTheDocumentStays)
{
    using namespace doctest;
    editortest::EditorTestEnvironment env;
    auto session = env.makeSession();
    DocumentTestEnvironment& docs = env.documents;
    const fs::path good = docs.file("Sprite.frn");
    writeBytes(good, ArtworkFileCodec::standard().encode(Artwork::make(4, 4)));
    // open returns an error text on failure and an empty optional on success.
    EXPECT_EQ(session->open(good), std::nullopt);
    // Lets the grace period of the successful load pass, so that a suppressed dirty flag found
    // later could only come from the failed attempts.
    docs.scheduler.advance(DocumentState::loadGracePeriod);
    DocumentState& state = session->document();
    const Uuid artworkID = state.document().artwork.id;

    const fs::path empty = docs.file("empty.frn");
    // This file exists but has no content, so reading it succeeds and decoding fails. The missing
    // file below covers the other path, where nothing can be read.
    writeBytes(empty, {});
    EXPECT_EQ(session->open(empty), "The file couldn’t be opened because it isn’t in the correct format.");
    const auto missing = session->open(docs.file("missing.frn"));
    ASSERT_TRUE(missing);
    // Only the file name is looked for, because the rest of the message is not fixed by this test.
    EXPECT_NE(missing->find("missing.frn"), std::string::npos);

    EXPECT_EQ(state.fileURL(), good);
    // The id noted after the good load is unchanged, so neither failed attempt put another artwork
    // in its place.
    EXPECT_EQ(state.document().artwork.id, artworkID);
    // Its edits still count.
    EXPECT_FALSE(state.suppressDirty());
    // Shows the effect of the flag checked above: after failed opens an edit must still mark the
    // document, or unsaved work would go unnoticed.
    state.markDirty();
    EXPECT_TRUE(state.isDirty());
}

} // namespace
} // namespace ferno
