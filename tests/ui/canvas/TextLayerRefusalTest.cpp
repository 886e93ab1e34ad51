/*
 * Drives real Qt mouse events through a managed canvas and checks what they leave in the artwork,
 * the history and the notification centre. The fixture turns pixel coordinates into view points,
 * plays a whole drag, and collects the name carried by each conversion request in a list the tests
 * compare. One test runs the refused tools over a text layer under both symmetry settings and both
 * right-button behaviours. The other makes the same right-button drag on a pixel layer, where it
 * has to paint, so a canvas that ignored the right button altogether could not pass both.
 */
#include "ManagedCanvasFixture.h"

#include "canvas/input/CanvasInput.h"
#include "documents/CommandNames.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno::canvasviewtest {
namespace {

// A text layer's picture is drawn from its text: a tool that writes pixels
// is refused there by either button, with the card that offers the
// conversion, and nothing is written or recorded.
struct TextLayerFixture : ManagedCanvasFixture {
    explicit TextLayerFixture(Artwork art) : ManagedCanvasFixture(std::move(art), {80, 80})
    {
        // A request without an "object" string is kept as an empty entry, so it still counts and
        // fails the comparison with the tool's name.
        watch = env.center.observe(std::string(command::requestTextLayerConvert),
            [this](const Notification& n) { asked.push_back(n.info<std::string>("object").value_or("")); });
    }
    ~TextLayerFixture()
    {
        bridge.reset();
        QApplication::processEvents();
    }
    // The view point at the centre of pixel (x, y): the 64 x 64 canvas sits at (8, 8).
    QPointF at(int x, int y) const { return {8 + 8 * x + 4.0, 8 + 8 * y + 4.0}; }
    // Follows Qt's convention: button is the one that changed, so a move passes NoButton, while
    // buttons holds those down after the event, so a release passes none.
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, p, surface()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface(), &e);
    }
    void drag(Qt::MouseButton button)
    {
        mouse(QEvent::MouseButtonPress, at(1, 1), button, button);
        mouse(QEvent::MouseMove, at(2, 2), Qt::NoButton, button);
        mouse(QEvent::MouseMove, at(5, 3), Qt::NoButton, button);
        mouse(QEvent::MouseButtonRelease, at(5, 3), button, Qt::NoButton);
        // Moves the manual clock on by 1.5 seconds in five steps, running what is due after each,
        // so delayed work has its chance to record or write before the test looks.
        for (int i = 0; i < 5; ++i) {
            env.scheduler.advance(0.3);
            env.scheduler.runPending();
        }
    }
    std::vector<std::string> asked;
    // Declared after the list its callback fills, so it is destroyed before that list.
    ScopedConnection watch;
};

Artwork textLayerArtwork()
{
    Artwork art = Artwork::make(8, 8);
    art.layers[0].isText = true;
    // The picture the text was last drawn into: what a stroke must not touch.
    Trace cel;
    cel.image = PixelBuffer(8, 8);
    cel.image.writePixel(3, 3, PixelColor {10, 20, 30, 255});
    // Setting the pixel above is part of building the picture, so its dirty state is dropped
    // before the test begins.
    cel.image.clearDirtyState();
    art.frames[0].traces.emplace(art.layers[0].id, std::move(cel));
    return art;
}

TEST(TextLayerRefusal, EveryToolThatWritesIsRefusedByEitherButton)
{
    const Artwork original = textLayerArtwork();
    const std::pair<const char*, PencilRightClickBehavior> rightBehaviours[] = {
        {"paints the background colour", PencilRightClickBehavior::paintBackground},
        {"erases", PencilRightClickBehavior::erase},
    };
    for (const bool symmetry : {true, false})
        for (const auto& [behaviourName, behaviour] : rightBehaviours) {
            // A new fixture for each of the four combinations, built from a copy, so original
            // stays the untouched reference.
            TextLayerFixture f(original);
            f.env.settings->setPencilRightClickBehavior(behaviour);
            SymmetryState s = f.manager.symmetryState();
            s.enabled = symmetry;
            s.mode = SymmetryMode {SymmetryMode::horizontal};
            f.manager.symmetryState.set(s);
            // Both colours differ from the picture's (10, 20, 30), so a stroke in either one would
            // show in the pixel comparison.
            f.manager.setForegroundColor(PixelColor {200, 0, 0, 255});
            f.manager.setBackgroundColor(PixelColor {0, 200, 0, 255});
            int refusedTools = 0;
            for (Tool* tool : f.manager.allTools()) {
                const std::string name = tool->name();
                if (canvasTools::worksOnTextLayer(name)) continue;
                ++refusedTools;
                f.manager.setCurrentTool(*tool);
                for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
                    SCOPED_TRACE(testing::Message() << name << (button == Qt::LeftButton ? ", left" : ", right")
                                                    << ", right button " << behaviourName
                                                    << (symmetry ? ", symmetry on" : ""));
                    f.asked.clear();
                    const auto steps = f.state->historyManager().entryCount();
                    f.drag(button);
                    EXPECT_EQ(f.state->historyManager().entryCount(), steps);
                    const Artwork shown = f.state->shownArtwork();
                    EXPECT_TRUE(shown.layers[0].isText);
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x)
                            ASSERT_EQ(shown.pixel(shown.layers[0].id, x, y),
                                original.pixel(original.layers[0].id, x, y))
                                << x << "," << y;
                    // The left button asks for every such tool; the right
                    // button for the tools it strokes with.
                    const bool rightStrokes = name == "Pencil" || name == "Brush";
                    // The comparison is with a list of exactly one name, so a drag with two moves
                    // may ask only once.
                    if (button == Qt::LeftButton || rightStrokes)
                        EXPECT_EQ(f.asked, std::vector<std::string> {name});
                    else
                        EXPECT_TRUE(f.asked.empty());
                    // A refused press must not leave the view believing a button is held after the
                    // release.
                    EXPECT_FALSE(f.view->isMousePressed);
                }
            }
            // Guards against an empty pass: if the filter above skipped nearly every tool, the
            // loop would check almost nothing.
            EXPECT_GE(refusedTools, 8);
        }
}

// Beside the refusal the right button still strokes where it may.
TEST(TextLayerRefusal, TheRightButtonStillPaintsAPixelLayer)
{
    TextLayerFixture f(Artwork::make(8, 8));
    f.env.settings->setPencilRightClickBehavior(PencilRightClickBehavior::paintBackground);
    SymmetryState s = f.manager.symmetryState();
    s.enabled = true;
    s.mode = SymmetryMode {SymmetryMode::horizontal};
    f.manager.symmetryState.set(s);
    f.manager.setBackgroundColor(PixelColor {0, 200, 0, 255});
    f.manager.setCurrentTool(*f.manager.tool("pencil"));
    const auto steps = f.state->historyManager().entryCount();
    f.drag(Qt::RightButton);
    // The whole drag makes one history entry; stopping here on failure keeps the next line from
    // reading an unrelated last entry.
    ASSERT_EQ(f.state->historyManager().entryCount(), steps + 1);
    EXPECT_EQ(f.state->historyManager().entries().back().actionName, "Pencil Stroke");
    const Artwork shown = f.state->shownArtwork();
    EXPECT_EQ(shown.pixel(shown.layers[0].id, 1, 1), (PixelColor {0, 200, 0, 255}));
    EXPECT_TRUE(f.asked.empty());
}

} // namespace
} // namespace ferno::canvasviewtest
