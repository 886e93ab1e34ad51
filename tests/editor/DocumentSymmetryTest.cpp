// A document keeps its drawing symmetry: a file opens with the symmetry it
// was saved with and the first stroke mirrors; the symmetry chosen in the
// window goes into the file at the next save. Opening or showing a document
// never marks it unsaved; changing its symmetry does, as the file would
// then differ.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "canvas/input/CanvasInput.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "canvas/overlays/SymmetryAxes.h"
#include "editor/CommandFrame.h"
#include "formats/ArtworkFileCodec.h"
#include "shell/SymmetryMenuModel.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace doctest;

struct SymmetryFixture {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session = env.makeSession(32, 8);
    editortest::DocumentCanvasHost host {session->document()};
    ToolManagerToolSource source {session->toolManager()};
    std::unique_ptr<CanvasInput> input;

    SymmetryFixture()
    {
        // View and canvas agree at zoom 1: the canvas spans 0...32.
        session->canvasViewModel().zoomLevel = 1;
        input = std::make_unique<CanvasInput>(host, session->canvasViewModel(), source,
            CanvasInput::Environment {&env.documents.scheduler, &env.center(), env.documents.settings.get()},
            session->id());
    }
    ToolManager& tools() const { return session->toolManager(); }
    DocumentState& document() const { return session->document(); }
    const Artwork& art() const { return document().shownArtwork(); }
    void open(const fs::path& file)
    {
        ASSERT_EQ(session->open(file), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    }
    void drag(std::vector<Point> points)
    {
        input->mouseDown(editortest::pointerAt(points.front().x, points.front().y));
        for (std::size_t i = 1; i < points.size(); ++i)
            input->mouseDragged(editortest::pointerAt(points[i].x, points[i].y));
        input->mouseUp(editortest::pointerAt(points.back().x, points.back().y));
        env.documents.scheduler.advance(0);
        document().historyManager().flushPendingStrokes();
        env.documents.scheduler.advance(1);
    }
    fs::path file(const std::string& name) const { return env.documents.file(name); }
};

SymmetryState vertical(double axisX)
{
    SymmetryState s;
    s.mode = SymmetryMode {SymmetryMode::vertical};
    s.enabled = true;
    s.axisX = axisX;
    return s;
}

SymmetryState savedSymmetry(const fs::path& file)
{
    const Bytes bytes = fileBytes(file);
    return ArtworkFileCodec::standard().decode(bytes).symmetry;
}

TEST(DocumentSymmetry, AFileOpensWithItsSymmetryAndTheFirstStrokeMirrors)
{
    SymmetryFixture f;
    Artwork saved = Artwork::make(32, 8);
    saved.symmetry = vertical(15.5);
    const fs::path file = f.file("mirrored.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(saved));

    f.open(file);
    EXPECT_EQ(f.tools().symmetryState(), vertical(15.5));
    EXPECT_FALSE(f.document().isDirty()) << "opening is no edit";

    f.tools().setCurrentTool(f.tools().pencilTool);
    f.drag({{2.5, 3.5}});
    const Uuid layer = f.art().layers[0].id;
    EXPECT_EQ(f.art().pixel(layer, 2, 3).a, 255);
    EXPECT_EQ(f.art().pixel(layer, 29, 3).a, 255) << "mirrored across x = 15.5";

    // Opening another file takes its symmetry (none), writing nothing back.
    const fs::path plain = f.file("plain.frn");
    writeBytes(plain, ArtworkFileCodec::standard().encode(Artwork::make(32, 8)));
    f.open(plain);
    EXPECT_FALSE(f.tools().symmetryState().isActive());
    EXPECT_FALSE(f.document().isDirty());
    EXPECT_EQ(savedSymmetry(file), vertical(15.5));
}

TEST(DocumentSymmetry, TheSymmetryChosenInTheWindowIsSavedAndComesBack)
{
    SymmetryFixture f;
    const fs::path file = f.file("chosen.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(Artwork::make(32, 8)));
    f.open(file);

    // The options row's menu, then the axis dragged on the canvas.
    SymmetryMenuModel menu(f.tools());
    menu.choose("Vertical");
    EXPECT_TRUE(f.document().isDirty()) << "the file would differ";
    const SymmetryState chosen = f.tools().symmetryState();
    const Point handle = symmetryAxesGeometry(chosen, 32, 8, f.host.canvasRect(), 1).handleCentre;
    f.drag({handle, {handle.x + 2, handle.y}, {handle.x + 4, handle.y}});
    const SymmetryState moved = f.tools().symmetryState();
    ASSERT_TRUE(moved.isActive());
    ASSERT_NE(moved.axisX, chosen.axisX) << "the axis moved";
    EXPECT_EQ(f.art().symmetry, moved);

    f.document().write();
    EXPECT_FALSE(f.document().isDirty());
    EXPECT_EQ(savedSymmetry(file), moved);

    auto reopened = f.env.makeSession(32, 8);
    ASSERT_EQ(reopened->open(file), std::nullopt);
    f.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    EXPECT_EQ(reopened->toolManager().symmetryState(), moved);
    EXPECT_FALSE(reopened->document().isDirty());
}

TEST(DocumentSymmetry, UndoingAnEditKeepsTheSymmetryTheToolsShow)
{
    // A whole-artwork step from before the symmetry changed: undoing it
    // takes the edit back, not the symmetry, and the save says what the
    // window shows.
    SymmetryFixture f;
    const fs::path file = f.file("undo.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(Artwork::make(32, 8)));
    f.open(file);
    CommandFrame(*f.session).run({"Fill", "drop.fill"}, [](Artwork& a, int&) {
        a.setPixel(0, 1, 1, PixelColor {9, 9, 9, 255});
        return true;
    });
    SymmetryMenuModel(f.tools()).choose("Horizontal");
    const SymmetryState chosen = f.tools().symmetryState();
    f.document().historyManager().undo();
    EXPECT_EQ(f.tools().symmetryState(), chosen);
    f.document().write();
    EXPECT_EQ(savedSymmetry(file), chosen);
}

} // namespace
} // namespace ferno
