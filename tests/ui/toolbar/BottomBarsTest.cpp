/*
 * Runs the status bar and the utilities bar as real Qt widgets on a test editor session and checks
 * what they display and what their buttons change. Each test builds its own BarsFixture, then
 * pushes state in through pointer reports on the shared CursorState, document edits, focus
 * switches or canvas view-model calls. The results are read back from child widgets looked up by
 * object name. Clicks and keystrokes go the other way, from widget to canvas view model and
 * history.
 */
#include "ui/toolbar/StatusBar.h"
#include "ui/toolbar/UtilitiesBar.h"

#include "../../editor/EditorTestSupport.h"
#include "editor/CommandFrame.h"
#include "support/QtTestApp.h"

#include "editor/CursorState.h"
#include "editor/FocusHolder.h"
#include "history/HistoryManager.h"
#include "render/Compositor.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/DialogButton.h"
#include "ui/toolbar/BarControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace ferno {
namespace {

// Owns one 64 x 32 session and both bars watching it through the same FocusHolder. The cursor is
// shared by every document the focus switches to, so a test can leave a reading behind from an
// earlier document.
struct BarsFixture {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    CursorState cursor;
    std::unique_ptr<StatusBar> status;
    std::unique_ptr<UtilitiesBar> utilities;

    BarsFixture()
    {
        // Qt needs the application object before any QWidget is constructed, so this comes ahead
        // of the bars.
        test::qtApp();
        session = env.makeSession(64, 32);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        focus->setState(session);
        status = std::make_unique<StatusBar>(cursor, *focus);
        utilities = std::make_unique<UtilitiesBar>(*focus, *env.documents.settings, env.documents.scheduler);
        status->resize(900, StatusBar::barHeight);
        utilities->resize(900, 30);
        // isVisible() is false for a child until its top-level widget is shown, so shown() depends
        // on these two calls.
        status->show();
        utilities->show();
    }
    // The bars were built on references to the focus holder and the cursor, so they go first. The
    // remaining members are then destroyed in reverse order of declaration, which leaves env for
    // last.
    ~BarsFixture()
    {
        utilities.reset();
        status.reset();
        focus.reset();
    }
    QString text(QWidget& bar, const char* name)
    {
        auto* readout = bar.findChild<ReadoutText*>(QString::fromLatin1(name));
        return readout ? readout->text() : QStringLiteral("<none>");
    }
    // False both for a hidden child and for a name that matches nothing.
    bool shown(QWidget& bar, const char* name)
    {
        auto* child = bar.findChild<QWidget*>(QString::fromLatin1(name));
        return child && child->isVisible();
    }
    // The name must match an existing BarIconButton, because the lookup result is dereferenced
    // directly.
    BarIconButton& button(QWidget& bar, const char* name)
    {
        return *bar.findChild<BarIconButton*>(QString::fromLatin1(name));
    }
    void click(QWidget& target) { QTest::mouseClick(&target, Qt::LeftButton, Qt::NoModifier, target.rect().center()); }
    // Changes a copy of the document and hands the whole copy back, so the bars see one
    // replacement however many fields the callback touches. It works on the fixture's own session,
    // even while the focus is on another one.
    void edit(const std::function<void(Artwork&)>& change)
    {
        FernoFileDocument document = session->document().artwork();
        change(document.artwork);
        session->document().clearSilentArtwork(std::move(document));
    }
};

TEST(BottomBarsTest, StatusBarShowsThePointerReadout)
{
    BarsFixture f;
    // Numbers are padded on the left: 5 takes two places in the position, 8 and 0 take three in
    // the RGB text. In hex the same colour is FF, 08, 00.
    f.cursor.report(Point {5, 12}, PixelColor {255, 8, 0, 255}, {"Ink", "Sketch"});
    EXPECT_EQ(f.text(*f.status, "statusPosition"), "(X:  5, Y: 12)");
    EXPECT_EQ(f.text(*f.status, "statusRGB"), "RGB: 255,   8,   0");
    EXPECT_EQ(f.text(*f.status, "statusHex"), "HEX: FF0800");
    EXPECT_EQ(f.text(*f.status, "statusLayers"), "Ink > Sketch");
    EXPECT_EQ(f.text(*f.status, "statusZoom"), "100%");
    EXPECT_FALSE(f.shown(*f.status, "statusCell"));
    EXPECT_FALSE(f.shown(*f.status, "statusSelection"));

    // A pointer move only repaints: the position keeps its width.
    auto* position = f.status->findChild<ReadoutText*>(QStringLiteral("statusPosition"));
    const int width = position->width();
    // The last pixel of a 64 x 32 canvas. Its text is as long as the earlier one because the
    // single digit 5 was padded to two places.
    f.cursor.report(Point {63, 31}, PixelColor {}, {});
    EXPECT_EQ(position->width(), width);
    EXPECT_EQ(f.text(*f.status, "statusLayers"), "");
}

TEST(BottomBarsTest, StatusBarFollowsTheDocument)
{
    BarsFixture f;
    f.edit([](Artwork& art) {
        art.layers[0].isTilemap = true;
        art.layers[0].tileWidth = 16;
        art.layers[0].tileHeight = 16;
        art.activeLayerIndex = 0;
        Selection selection;
        selection.bounds = Rect {{1, 1}, {10, 4}};
        art.selection = selection;
    });
    // With 16-pixel tiles, y 20 falls in row 20 / 16 = 1. The x of -4 lies left of the canvas, and
    // the expected column is 0, not -1.
    f.cursor.report(Point {-4, 20}, PixelColor {}, {});
    EXPECT_TRUE(f.shown(*f.status, "statusCell"));
    EXPECT_EQ(f.text(*f.status, "statusCell"), "Cell: 0, 1");
    EXPECT_TRUE(f.shown(*f.status, "statusSelection"));
    EXPECT_EQ(f.text(*f.status, "statusSelection"), "W: 10  H: 4");
}

// An edit under a resting pointer (a fill) and a switch to another
// document read the pixel under the pointer again: the bar never keeps the
// colour or the layer names of what was there before.
TEST(BottomBarsTest, StatusBarReadsThePixelAgainAfterAnEditAndATabSwitch)
{
    BarsFixture f;
    f.edit([](Artwork& art) { art.layers[0].name = "Ink"; });
    // The report carries a blank colour and no names, so the FF0800 and "Ink" expected below can
    // only come from the bar reading the document itself.
    f.cursor.report(Point {5, 12}, PixelColor {}, {});
    f.edit([](Artwork& art) { art.setPixel(0, 5, 12, PixelColor {255, 8, 0, 255}); });
    EXPECT_EQ(f.text(*f.status, "statusHex"), "HEX: FF0800");
    EXPECT_EQ(f.text(*f.status, "statusLayers"), "Ink");

    // Another tab without that layer or colour there.
    auto other = f.env.makeSession(64, 32);
    f.focus->setState(other);
    EXPECT_EQ(f.text(*f.status, "statusHex"), "HEX: 000000");
    EXPECT_EQ(f.text(*f.status, "statusLayers"), "");
    // The last report was made while this session had the focus, so its reading applies again on
    // return.
    f.focus->setState(f.session);
    EXPECT_EQ(f.text(*f.status, "statusLayers"), "Ink");
}

// A document the pointer has not been over yet (one reopened, or another
// tab) shows no position, and no colour or names from the last one's place,
// until its own canvas reports the pointer.
TEST(BottomBarsTest, StatusBarShowsNoPositionForADocumentThePointerHasNotBeenOver)
{
    BarsFixture f;
    EXPECT_EQ(f.text(*f.status, "statusPosition"), "") << "no reading yet";
    f.edit([](Artwork& art) { art.setPixel(0, 5, 12, PixelColor {255, 8, 0, 255}); });
    f.cursor.report(Point {5, 12}, PixelColor {255, 8, 0, 255}, {"Layer 1"});
    EXPECT_EQ(f.text(*f.status, "statusPosition"), "(X:  5, Y: 12)");

    auto reopened = f.env.makeSession(16, 16);
    CommandFrame(*reopened).write([] {
        Artwork art = Artwork::make(16, 16);
        // Blue sits exactly where the pointer rested in the first document, so a position carried
        // over would show up as 0000FF instead of 000000.
        art.setPixel(0, 5, 12, PixelColor {0, 0, 255, 255});
        return art;
    }());
    f.focus->setState(reopened);
    EXPECT_EQ(f.text(*f.status, "statusPosition"), "");
    EXPECT_EQ(f.text(*f.status, "statusHex"), "HEX: 000000");
    EXPECT_EQ(f.text(*f.status, "statusLayers"), "");
    // Its canvas reports the pointer: the bar reads it.
    f.cursor.report(Point {7, 3}, PixelColor {}, {});
    EXPECT_EQ(f.text(*f.status, "statusPosition"), "(X:  7, Y:  3)");
    f.cursor.report(Point {5, 12}, PixelColor {0, 0, 255, 255}, {"Layer 1"});
    EXPECT_EQ(f.text(*f.status, "statusHex"), "HEX: 0000FF");
    // The first document's reading is now the other's: nothing shows for it.
    f.focus->setState(f.session);
    EXPECT_EQ(f.text(*f.status, "statusPosition"), "");
}

// Over a tilemap the bar reads the tile's colour and names the layer; over
// a layer multiplied onto it, the colour the canvas shows.
TEST(BottomBarsTest, StatusBarReadsWhatTheCanvasShowsOverATilemap)
{
    BarsFixture f;
    f.cursor.report(Point {5, 12}, PixelColor {}, {});
    f.edit([](Artwork& art) {
        art.addTilemapLayer("Map", 8, 8);
        Tileset& tiles = art.tilesets.at(0);
        const auto grass
            = std::uint32_t(tiles.addTile(PixelBuffer::filled(8, 8, PixelColor {0, 135, 81, 255}.packed())));
        // Cell 0, 1 of an 8-pixel grid covers x 0 to 7 and y 8 to 15, which includes the resting
        // pointer at 5, 12.
        art.frames[0].traces.at(art.layers[1].id).setTilemapCell(0, 1, grass);
    });
    EXPECT_EQ(f.text(*f.status, "statusHex"), "HEX: 008751");
    EXPECT_EQ(f.text(*f.status, "statusLayers"), "Map");
    f.edit([](Artwork& art) {
        art.addLayer();
        art.layers[2].name = "Shade";
        art.layers[2].blendMode = BlendMode::multiply;
        art.setPixel(2, 5, 12, PixelColor {128, 128, 128, 255});
    });
    // The expected colour comes from the compositor, not from a constant, so the test holds the
    // bar to the same blending and rounding as the rendered frame.
    const std::vector<std::uint8_t> shown = compositeFrame(f.session->document().shownArtwork(), 0);
    // Four bytes per pixel, row after row at width 64: (768 + 5) * 4 = 3092 is the red byte of
    // pixel 5, 12.
    const std::size_t i = (12 * 64 + 5) * 4;
    char hex[16];
    std::snprintf(hex, sizeof hex, "HEX: %02X%02X%02X", shown[i], shown[i + 1], shown[i + 2]);
    EXPECT_EQ(f.text(*f.status, "statusHex"), QString::fromLatin1(hex));
    // 808080 is the multiply layer's own colour. Getting it would mean the bar read the top layer
    // alone and not the blend.
    EXPECT_NE(f.text(*f.status, "statusHex"), "HEX: 808080");
    EXPECT_EQ(f.text(*f.status, "statusLayers"), "Shade > Map");
}

TEST(BottomBarsTest, ZoomButtonsStepAndDisableAtTheEnds)
{
    BarsFixture f;
    CanvasViewModel& canvas = f.session->canvasViewModel();
    f.click(f.button(*f.status, "zoomIn"));
    // The zoom level is checked only after the test scheduler has been moved forward, and the
    // label only after the display state is flushed.
    f.env.documents.scheduler.advance(1.0);
    EXPECT_DOUBLE_EQ(canvas.zoomLevel, 2);
    canvas.flushDisplayState();
    EXPECT_EQ(f.text(*f.status, "statusZoom"), "200%");
    // At either end only the button leading further out of range is disabled; at 128 zooming out
    // must still work.
    canvas.setDisplayZoomLevel(128);
    EXPECT_FALSE(f.button(*f.status, "zoomIn").isEnabled());
    EXPECT_TRUE(f.button(*f.status, "zoomOut").isEnabled());
    canvas.setDisplayZoomLevel(0.083333);
    EXPECT_FALSE(f.button(*f.status, "zoomOut").isEnabled());
}

TEST(BottomBarsTest, UtilitiesBarReadsOutAndSwitches)
{
    BarsFixture f;
    EXPECT_EQ(f.text(*f.utilities, "utilitiesSize"), "64 x 32");
    EXPECT_EQ(f.text(*f.utilities, "utilitiesColorMode"), "RGBA Color");
    EXPECT_EQ(f.button(*f.utilities, "rulersSwitch").toolTip(), "Toggle Rulers");
    EXPECT_EQ(f.button(*f.utilities, "tileSwitch").toolTip(), "Tile Mode (Off)");
    EXPECT_EQ(f.button(*f.utilities, "snapSwitch").toolTip(), "Cursor Snap to Grid (Off)");
    EXPECT_EQ(f.button(*f.utilities, "gridSwitch").toolTip(), "Toggle Grid (1px)");
    EXPECT_FALSE(f.shown(*f.utilities, "mirrorSymbol"));

    // Any document change reaches the readout, a colour-mode change too.
    f.edit([](Artwork& art) { art.colorMode = ColorMode::grayscale; });
    EXPECT_EQ(f.text(*f.utilities, "utilitiesColorMode"), "Grayscale");

    CanvasViewModel& canvas = f.session->canvasViewModel();
    f.click(f.button(*f.utilities, "tileSwitch"));
    EXPECT_EQ(canvas.tileMode(), TileMode::both);
    EXPECT_TRUE(f.button(*f.utilities, "tileSwitch").isOn());
    EXPECT_EQ(f.button(*f.utilities, "tileSwitch").toolTip(), "Tile Mode (Both)");
    // Switching the tile mode also adds a history entry, and back() is the newest one.
    EXPECT_EQ(f.session->history().entries().back().actionName, "Tile Mode: Both");
    f.click(f.button(*f.utilities, "gridSwitch"));
    EXPECT_TRUE(canvas.showGrid());
    // Set on the view model and not through a button, so the symbol appears only if the bar
    // follows the canvas.
    canvas.setMirrorView(true);
    EXPECT_TRUE(f.shown(*f.utilities, "mirrorSymbol"));
}

TEST(BottomBarsTest, GridSizePopoverAppliesOnReturn)
{
    BarsFixture f;
    UtilitiesBarModel& model = *f.utilities->model();
    // The text is set before the popover opens, and the field is expected to start with it.
    model.customGridText.set("1");
    model.showCustomGridSheet.set(true);
    // ASSERT ends the test here, before the popup is looked up and dereferenced on the next line.
    ASSERT_TRUE(f.utilities->popups().isPopupOpen(UtilitiesBar::gridPopupID));
    auto* field = f.utilities->popups().popup(UtilitiesBar::gridPopupID)->findChild<QLineEdit*>("gridSizeField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "1");
    // With the old "1" selected, typing replaces it. The field then holds "+24", and the leading
    // plus sign is accepted as 24.
    field->selectAll();
    QTest::keyClicks(field, "+24");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(f.session->canvasViewModel().gridSize(), 24);
    EXPECT_TRUE(f.session->canvasViewModel().showGrid());
    // Return must close the popover on both sides, the model's flag and the popup host.
    EXPECT_FALSE(model.showCustomGridSheet.get());
    EXPECT_FALSE(f.utilities->popups().isPopupOpen(UtilitiesBar::gridPopupID));
}

} // namespace
} // namespace ferno
