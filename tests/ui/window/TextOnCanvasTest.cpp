// The text tool on a session's canvas, driven with mouse and key events as
// a person drives it: frame moves, emptied texts, and saving while typing.

#include "editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "base/AtomicFile.h"
#include "formats/ArtworkFileCodec.h"
#include "formats/FernoFileDocument.h"
#include "history/HistoryManager.h"
#include "model/TextContent.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/TextToolOptions.h"
#include "ui/window/SessionCanvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace ferno {
namespace {

namespace fs = std::filesystem;

// 32 x 16: a pixel layer under "Words", a 20 x 10 box text "Hi" at (1, 1).
Artwork wordsArtwork()
{
    Artwork art = Artwork::make(32, 16);
    ArtworkLayer words = ArtworkLayer::make("Words", 32, 16);
    words.isText = true;
    TextContent text;
    text.runs = {{PixelFont::builtinRef(), {0, 0, 0, 255}}};
    for (const char c : std::string("Hi")) text.content.push_back({std::string(1, c), 0});
    text.boxMode = BoxMode::box({1, 1}, 20, 10);
    words.text = text;
    art.layers.push_back(words);
    art.activeLayerIndex = 1;
    return art;
}

Artwork readArtwork(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return ArtworkFileCodec::standard().decode(bytes);
}

struct TextOnCanvas {
    editortest::EditorTestEnvironment env;
    fs::path file = env.documents.file("words.frn");
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<SessionCanvas> canvas;
    std::unique_ptr<QMainWindow> window;
    CanvasView* view = nullptr;

    explicit TextOnCanvas(const Artwork& artwork = wordsArtwork())
    {
        test::qtApp();
        const std::vector<std::uint8_t> bytes = ArtworkFileCodec::standard().encode(artwork);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        auto state = env.documents.makeState();
        state->load(file);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        session = EditorSession::make(state, env.services());
        canvas = std::make_unique<SessionCanvas>(*session);
        window = std::make_unique<QMainWindow>();
        view = &canvas->view(window.get());
        window->setCentralWidget(view);
        window->resize(420, 300);
        window->show();
        canvas->zoomToFit();
        ToolManager& tools = session->toolManager();
        tools.setCurrentTool(tools.textTool);
        settle();
    }
    ~TextOnCanvas()
    {
        window.reset();
        canvas.reset();
    }
    DocumentState& state() { return session->document(); }
    const Artwork& art() { return state().shownArtwork(); }
    TextTool& tool() { return session->toolManager().textTool; }
    QWidget* surface() { return view->presenter().widget(); }
    // The view point at the centre of canvas pixel (x, y).
    QPointF at(int x, int y)
    {
        const Rect r = canvas->input()->canvasRect();
        return {r.minX() + (x + 0.5) * r.size.width / 32, r.minY() + (y + 0.5) * r.size.height / 16};
    }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, p, surface()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface(), &e);
    }
    void click(int x, int y)
    {
        mouse(QEvent::MouseButtonPress, at(x, y), Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at(x, y), Qt::LeftButton, Qt::NoButton);
        settle();
    }
    void drag(int x0, int y0, int x1, int y1)
    {
        mouse(QEvent::MouseButtonPress, at(x0, y0), Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, at((x0 + x1) / 2, (y0 + y1) / 2), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, at(x1, y1), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at(x1, y1), Qt::LeftButton, Qt::NoButton);
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers, text);
        QApplication::sendEvent(view, &release);
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            env.documents.scheduler.advance(0.3);
            env.documents.scheduler.runPending();
        }
    }
    std::vector<std::string> steps()
    {
        std::vector<std::string> names;
        for (const auto& e : session->history().entries()) names.push_back(e.actionName);
        return names;
    }
    const ArtworkLayer* layerNamed(const std::string& name)
    {
        for (const auto& layer : art().layers)
            if (layer.name == name) return &layer;
        return nullptr;
    }
    IntPoint wordsOrigin() { return layerNamed("Words")->text->boxMode.origin; }
    // A press at view point p (anywhere, also beside the canvas).
    void clickAt(QPointF p)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        settle();
    }
    void type(const std::string& letters)
    {
        for (const char c : letters) key(Qt::Key(Qt::Key_A + (c - 'A')), Qt::ShiftModifier, QString(QChar(c)));
    }
};

// "bg", then "body" inside "Group 1" (the group's header above it), on 32 x 16.
Artwork groupedArtwork()
{
    Artwork art = Artwork::make(32, 16);
    art.layers[0].name = "bg";
    art.addLayer("body");
    art.groupLayers("Group 1", {1});
    art.activeLayerIndex = 1;
    return art;
}

// Press inside the open text's frame off its glyphs, drag, click outside:
// one "Move text" step that marks the document; undo and redo of the typing
// before and after it leave the frame where the move put it.
TEST(TextOnCanvas, MovingTheFrameIsOneStepThatMarksTheDocument)
{
    TextOnCanvas f;
    ASSERT_FALSE(f.state().isDirty());
    f.click(2, 2); // on the "H": opens the text
    ASSERT_TRUE(f.tool().isEditing());
    f.drag(15, 8, 18, 10); // empty part of the box
    f.click(28, 14); // outside: commits
    EXPECT_FALSE(f.tool().isEditing());
    EXPECT_EQ(f.wordsOrigin(), (IntPoint {4, 3}));
    EXPECT_EQ(f.steps(), (std::vector<std::string> {"Move text"}));
    EXPECT_TRUE(f.state().isDirty());
    f.session->history().undo();
    EXPECT_EQ(f.wordsOrigin(), (IntPoint {1, 1}));
    f.session->history().redo();
    EXPECT_EQ(f.wordsOrigin(), (IntPoint {4, 3}));

    // Typing, a move, more typing: undoing the typing keeps the frame put.
    f.click(5, 4); // the "H" where it is now
    f.key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    f.drag(18, 10, 19, 10);
    f.key(Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    f.click(28, 14);
    EXPECT_EQ(f.steps(), (std::vector<std::string> {"Move text", "Type text", "Move text", "Type text"}));
    EXPECT_EQ(f.wordsOrigin(), (IntPoint {5, 3}));
    f.session->history().undo(); // the "y"
    EXPECT_EQ(f.wordsOrigin(), (IntPoint {5, 3}));
    EXPECT_EQ(f.layerNamed("Words")->text->content.size(), 3u);
    f.session->history().undo(); // the second move
    EXPECT_EQ(f.wordsOrigin(), (IntPoint {4, 3}));
    f.session->history().undo(); // the "x"
    EXPECT_EQ(f.wordsOrigin(), (IntPoint {4, 3}));
    EXPECT_EQ(f.layerNamed("Words")->text->content.size(), 2u);
    f.session->history().redo();
    f.session->history().redo();
    EXPECT_EQ(f.wordsOrigin(), (IntPoint {5, 3}));

    // A press and release in the frame that moves nothing records nothing.
    f.click(6, 4);
    const std::size_t before = f.steps().size();
    f.click(19, 10);
    f.click(28, 14);
    EXPECT_EQ(f.steps().size(), before);
}

// Ctrl+A, Delete, click outside: the emptied layer goes in one step, and
// one undo brings it back with its text where it stood.
TEST(TextOnCanvas, EmptyingATextDeletesItsLayerInOneUndoableStep)
{
    TextOnCanvas f;
    f.click(2, 2);
    f.key(Qt::Key_A, Qt::ControlModifier);
    f.key(Qt::Key_Backspace);
    f.click(28, 14);
    ASSERT_EQ(f.art().layers.size(), 1u);
    EXPECT_TRUE(f.state().isDirty());
    ASSERT_EQ(f.steps(), (std::vector<std::string> {"Delete text"}));
    f.session->history().undo();
    ASSERT_EQ(f.art().layers.size(), 2u);
    ASSERT_TRUE(f.layerNamed("Words"));
    EXPECT_EQ(f.art().layers[1].name, "Words");
    EXPECT_EQ(f.layerNamed("Words")->text->content.size(), 2u);
    f.session->history().redo();
    EXPECT_EQ(f.art().layers.size(), 1u);
    f.session->history().undo();

    // Emptied by keys with the deletion already a step (a caret move
    // ended it): the layer still comes back with one undo, empty, and the
    // deletion's own undo gives the text back.
    f.click(2, 2);
    f.key(Qt::Key_A, Qt::ControlModifier);
    f.key(Qt::Key_Backspace);
    f.key(Qt::Key_Left);
    f.click(28, 14);
    ASSERT_EQ(f.art().layers.size(), 1u);
    EXPECT_EQ(f.steps().back(), "Delete Layer");
    f.session->history().undo();
    ASSERT_EQ(f.art().layers.size(), 2u);
    f.session->history().undo();
    EXPECT_EQ(f.layerNamed("Words")->text->content.size(), 2u);
}

// Ctrl+S while typing keeps the open text first: the saved file holds the
// committed layer, named after its text; the quit's notice, which names no
// document, commits the text too.
TEST(TextOnCanvas, SavingOrQuittingWhileTypingCommitsTheTextFirst)
{
    TextOnCanvas f;
    f.session->toolManager().activeLayerIndex.set(0);
    f.click(26, 12); // empty canvas: a placement
    f.key(Qt::Key_I, Qt::ShiftModifier, QStringLiteral("I"));
    ASSERT_TRUE(f.tool().isEditing());
    f.state().save(); // what Ctrl+S runs
    f.env.documents.saveWorker.runAll();
    f.settle();
    EXPECT_FALSE(f.tool().isEditing());
    EXPECT_FALSE(f.state().isDirty());
    const Artwork saved = readArtwork(f.file);
    ASSERT_EQ(saved.layers.size(), 3u);
    EXPECT_EQ(saved.layers[1].name, "I");
    EXPECT_EQ(f.steps(), (std::vector<std::string> {"Add Text Layer", "Type text"}));

    f.click(26, 2);
    f.key(Qt::Key_J, Qt::ShiftModifier, QStringLiteral("J"));
    ASSERT_TRUE(f.tool().isEditing());
    f.env.center().post(std::string(textToolAutoCommitNotification));
    EXPECT_FALSE(f.tool().isEditing());
    EXPECT_TRUE(f.layerNamed("J"));
}

// A font chosen in the row before the first text, then a size set on it:
// every later text is made in the font, size and spacing the row shows.
// A press on the grey beside the canvas ends an open text as a press on
// empty canvas does.
TEST(TextOnCanvas, EveryNewTextTakesTheFontSizeAndSpacingTheRowShows)
{
    Artwork art = wordsArtwork();
    art.activeLayerIndex = 0;
    TextOnCanvas f(art);
    const std::filesystem::path fontFolder = f.env.documents.file("fonts");
    FontManager fonts {FontManager::Options {fontFolder, {}, [] { return std::string(); }}};
    fonts.reload();
    const std::filesystem::path source = f.env.documents.file("Tiny.bdf");
    writeFileAtomically(source,
        std::string_view("STARTFONT 2.1\nFONT_ASCENT 2\nSTARTCHAR A\nENCODING 65\nBBX 2 2 0 0\nBITMAP\nC0\nC0\n"
                         "ENDCHAR\nENDFONT\n"));
    const FontRef tiny = fonts.importFont(source);
    ASSERT_EQ(tiny.name, "Tiny");
    TextToolOptions row(*f.session, f.session->toolManager(), fonts, f.env.documents.scheduler);
    int index = -1;
    for (std::size_t i = 0; i < fonts.availableFonts().size(); ++i)
        if (fonts.availableFonts()[i] == tiny) index = int(i);
    ASSERT_GE(index, 0);
    emit row.fontPicker()->selectionChosen(index);

    const auto fontsOf = [&f](const std::string& name) {
        std::vector<FontRef> used;
        const ArtworkLayer* layer = f.layerNamed(name);
        if (!layer || !layer->text) return used;
        for (const auto& c : layer->text->content) used.push_back(layer->text->runs.at(std::size_t(c.runId)).fontRef);
        return used;
    };
    f.click(22, 1);
    f.type("AB");
    f.click(28, 14); // empty canvas: commits
    ASSERT_FALSE(f.tool().isEditing());
    EXPECT_EQ(fontsOf("AB"), (std::vector<FontRef> {tiny, tiny}));
    EXPECT_EQ(row.currentFontName(), "Tiny");
    // The row sets the size of the text it shows.
    QLineEdit* size = row.sizeField()->lineEdit();
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, "2");
    QTest::keyClick(size, Qt::Key_Return);
    f.settle();
    ASSERT_EQ(f.layerNamed("AB")->text->fontSize, 2);

    f.click(3, 13); // below "Words", left of the grown "AB"
    f.type("CD");
    EXPECT_EQ(row.currentFontName(), "Tiny") << "the row keeps the font while typing";
    // Beside the canvas, left of it: the text is committed.
    const Rect canvas = f.canvas->input()->canvasRect();
    f.clickAt(QPointF(canvas.minX() - 10, canvas.minY() + 5));
    EXPECT_FALSE(f.tool().isEditing());
    ASSERT_TRUE(f.layerNamed("CD"));
    EXPECT_EQ(fontsOf("CD"), (std::vector<FontRef> {tiny, tiny}));
    EXPECT_EQ(f.layerNamed("CD")->text->fontSize, 2);
    EXPECT_EQ(row.currentFontName(), "Tiny");
}

// Typed with a grouped layer active, the text joins its group (hiding the
// group hides it); emptied and committed with a press on empty canvas, the
// layer it was made from is active again and the same press places the
// next text there.
TEST(TextOnCanvas, ATextMadeFromAGroupedLayerJoinsItsGroup)
{
    for (const bool reopened : {true, false}) {
        SCOPED_TRACE(reopened);
        TextOnCanvas f(groupedArtwork());
        f.session->toolManager().activeLayerIndex.set(1);
        f.click(2, 2);
        f.type("AB");
        ASSERT_EQ(f.art().layers.size(), 4u);
        const Uuid group = f.art().layers[3].id;
        if (reopened) {
            f.click(28, 14); // commits
            const ArtworkLayer& made = f.art().layers[2];
            ASSERT_EQ(made.name, "AB");
            EXPECT_EQ(made.parentGroupId, group);
            EXPECT_EQ(f.art().groupDepth(2), 1);
            Artwork hidden = f.art();
            hidden.layers[3].isVisible = false;
            EXPECT_FALSE(hidden.isLayerEffectivelyVisible(2));
            f.click(3, 3); // on the "A": opens the text again
            ASSERT_TRUE(f.tool().isEditing());
        }
        f.key(Qt::Key_A, Qt::ControlModifier);
        f.key(Qt::Key_Delete);
        f.click(20, 8); // empty canvas
        ASSERT_EQ(f.art().layers.size(), 3u);
        EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 1);
        EXPECT_EQ(f.art().activeLayerIndex, 1);
        EXPECT_TRUE(f.tool().pendingPlacement()) << "the press placed the next text";
        f.type("C");
        ASSERT_EQ(f.art().layers.size(), 4u);
        EXPECT_EQ(f.art().layers[2].parentGroupId, group);
    }
}

} // namespace
} // namespace ferno
