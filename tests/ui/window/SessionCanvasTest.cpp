// A session's canvas: its teardown, whoever starts it.

#include "editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "commands/SelectionCommands.h"
#include "documents/SelectionClipboard.h"
#include "editor/CommandFrame.h"
#include "history/HistoryManager.h"
#include "libraries/PaletteManager.h"
#include "shell/CanvasMenus.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"
#include "ui/window/SessionCanvas.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <map>

namespace ferno {
namespace {

// The window holding the canvas may be deleted before the session's canvas:
// the input bridge goes with the view, before Qt deletes the presenter
// under it.
TEST(SessionCanvas, ItsCanvasMayGoWithTheWindowFirst)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    auto session = env.makeSession();
    // The canvas and the window are each held by a unique_ptr so that the test decides which goes
    // first; plain locals would be destroyed in a fixed order.
    auto canvas = std::make_unique<SessionCanvas>(*session);
    auto window = std::make_unique<QMainWindow>();
    CanvasView& view = canvas->view(window.get());
    // The main window takes ownership of its central widget, so deleting the window deletes the
    // view as well.
    window->setCentralWidget(&view);
    window->resize(200, 160);
    window->show();
    ASSERT_TRUE(canvas->input());
    // Shows that a tool context can be had while the view exists, so the null ones below come from
    // the window's end.
    EXPECT_TRUE(session->toolManager().makeToolContext());
    // The pointer over the canvas, as when a quit key is pressed.
    QWidget* surface = view.presenter().widget();
    const QPointF middle(surface->width() / 2.0, surface->height() / 2.0);
    QEnterEvent enter(middle, middle, surface->mapToGlobal(middle));
    QApplication::sendEvent(surface, &enter);

    // From here on `view` and `surface` refer to deleted widgets and must not be used; `canvas`
    // and the session are still alive.
    window.reset();
    EXPECT_EQ(canvas->input(), nullptr);
    // The document and its tools stay usable until the canvas goes.
    EXPECT_FALSE(session->toolManager().makeToolContext());
    canvas.reset();
    EXPECT_FALSE(session->toolManager().makeToolContext());
}

// Drops the images it is given and raises `count` by one for each write, which it also reports as
// the change count. A test reads from `count` how often a copy got as far as the system clipboard.
struct CountingPasteboard final : SystemPasteboard {
    std::int64_t count = 0;
    std::int64_t changeCount() const override { return count; }
    std::optional<RgbaImage> readImage() const override { return std::nullopt; }
    bool writeImage(std::vector<std::uint8_t>, std::vector<std::uint8_t>) override
    {
        ++count;
        return true;
    }
};

// The canvas's selection menu runs the Edit menu's own Cut, Copy, Delete
// and Deselect through the session, as the program wires it: the system
// clipboard gets the copy, and each is one step of the Edit command's.
TEST(SessionCanvas, ItsSelectionMenuRunsTheEditCommands)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    // Has to come before the loop, which uses the result of find() without testing it for null.
    registerSelectionCommands(env.routes);
    // Each Edit command, counted on its way to its receiver.
    std::map<std::string, int> ran;
    for (const char* name : {"cutSelection", "copySelection", "deleteSelection", "deselect"}) {
        // The receiver is copied out first because the wrapper then takes its place under the same
        // name. The lambda keeps its own copy, since `edit` ends with each turn of the loop.
        CommandReceiver edit = env.routes.find(name)->receiver;
        env.routes.receive(name, [&ran, edit, name](EditorSession& s, const Notification& n) {
            ++ran[name];
            edit(s, n);
        });
    }
    SelectionClipboard clipboard;
    selection::setClipboardForTesting(&clipboard);
    CountingPasteboard pasteboard;
    // The pasteboard is set in a copy of the services before the session is made from them.
    EditorServices services = env.services();
    services.pasteboard = &pasteboard;
    auto session = EditorSession::make(env.documents.makeDocument(4, 4), services);
    // Fills the 4 x 4 layer with red and selects 2 x 2 pixels from (1, 1), so (1, 1) to (2, 2) are
    // inside and (0, 0) is outside. It is called again after the Cut, which has emptied the
    // selected pixels.
    const auto paintAndSelect = [&] {
        Artwork art = session->document().document().artwork;
        Trace cel;
        cel.image = PixelBuffer(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) cel.image.writePixel(x, y, PixelColor {255, 0, 0, 255});
        art.frames[0].traces[art.layers[0].id] = std::move(cel);
        art.selection = Selection {Rect {{1, 1}, {2, 2}}, SelectionType::rectangle, std::nullopt};
        CommandFrame(*session).write(std::move(art));
    };
    // A function and not a stored reference, so that each check reads the artwork the document has
    // after the latest command.
    const auto art = [&]() -> const Artwork& { return session->document().document().artwork; };
    const auto lastStep = [&] { return session->history().entries().back().actionName; };
    {
        SessionCanvas canvas(*session);
        // Declared after the canvas and so destroyed before it, the order the test above covers.
        QMainWindow window;
        window.setCentralWidget(&canvas.view(&window));
        window.resize(200, 160);
        window.show();
        ASSERT_TRUE(canvas.input());
        CanvasMenus& menus = canvas.input()->menus();
        ASSERT_TRUE(menus.runCommand);
        paintAndSelect();

        menus.copySelection();
        EXPECT_EQ(ran["copySelection"], 1);
        EXPECT_EQ(pasteboard.count, 1) << "the Edit menu's Copy writes the system clipboard";
        EXPECT_EQ(art().pixel(art().layers[0].id, 1, 1).a, 255);

        menus.cutSelection();
        EXPECT_EQ(ran["cutSelection"], 1);
        EXPECT_EQ(pasteboard.count, 2);
        EXPECT_EQ(art().pixel(art().layers[0].id, 1, 1).a, 0);
        EXPECT_EQ(art().pixel(art().layers[0].id, 0, 0).a, 255);
        // The step a Cut leaves in the history carries the deletion's name; the copying half is
        // seen only in the pasteboard's count.
        EXPECT_EQ(lastStep(), "Delete Selection");

        paintAndSelect();
        // Taken after the repainting, so that the one step counted below is the deletion's.
        const std::int64_t steps = session->history().entryCount();
        menus.deleteSelection();
        EXPECT_EQ(ran["deleteSelection"], 1);
        EXPECT_EQ(art().pixel(art().layers[0].id, 2, 2).a, 0);
        EXPECT_EQ(session->history().entryCount(), steps + 1);
        EXPECT_EQ(pasteboard.count, 2) << "Delete copies nothing";

        menus.deselectSelection();
        EXPECT_EQ(ran["deselect"], 1);
        EXPECT_FALSE(art().selection);
        EXPECT_EQ(lastStep(), "Deselect");
    }
    // The clipboard set above is a local of this test, so the pointer to it is withdrawn before it
    // is destroyed.
    selection::setClipboardForTesting(nullptr);
}

// Shift+R over the canvas steps the active palette's shade ramps forward,
// Shift+Alt+R backward, and the ramp becomes the Shade Ramp ink's.
TEST(SessionCanvas, ShiftRCyclesTheShadeRamp)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    auto session = env.makeSession();
    PaletteManager& palettes = session->palettes().manager();
    ASSERT_TRUE(palettes.activePalette());
    // The two ramps point at palette colours 0 to 3, so the palette needs at least four.
    ASSERT_GE(palettes.activePalette()->colors.size(), 4u);
    ColorRamp first {Uuid::random(), "first", {0, 1}};
    ColorRamp second {Uuid::random(), "second", {2, 3}};
    palettes.addRamp(first);
    palettes.addRamp(second);
    // Exactly two also means the palette had no ramps before, so the cycle below has just these
    // two stops.
    ASSERT_EQ(palettes.activePalette()->ramps.size(), 2u);
    // The expected ids and indices are read back from the palette, so the comparisons are with
    // what it stored and not with what was passed in.
    first = palettes.activePalette()->ramps[0];
    second = palettes.activePalette()->ramps[1];

    SessionCanvas canvas(*session);
    QMainWindow window;
    CanvasView& view = canvas.view(&window);
    window.setCentralWidget(&view);
    window.resize(200, 160);
    window.show();
    // Sends the key straight to the view, whatever has the keyboard focus, and releases it so that
    // each call is a complete key stroke.
    const auto press = [&](Qt::KeyboardModifiers modifiers) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_R, modifiers, QStringLiteral("R"));
        QApplication::sendEvent(&view, &key);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_R, modifiers, QStringLiteral("R"));
        QApplication::sendEvent(&view, &up);
    };
    ToolManager& tools = session->toolManager();
    // The four presses go from none to first, to second, back to first, and from there backward to
    // second.
    press(Qt::ShiftModifier);
    EXPECT_EQ(palettes.activeRampID(), first.id) << "no ramp active: the first";
    EXPECT_EQ(tools.inkType(), InkType::rampShading);
    EXPECT_EQ(tools.rampIndices(), first.indices);
    press(Qt::ShiftModifier);
    EXPECT_EQ(palettes.activeRampID(), second.id);
    EXPECT_EQ(tools.rampIndices(), second.indices);
    press(Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(palettes.activeRampID(), first.id);
    press(Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(palettes.activeRampID(), second.id) << "backward from the first wraps to the last";
}

} // namespace
} // namespace ferno
