/*
 * Checks the tileset panel against a small tilemap: its thumbnails and empty states, how it fits
 * narrow widths, tile swapping, zones, selecting a tile's instances, and the stamp's mirror and
 * turn buttons. TilesetHarness loads the artwork, makes the tilemap layer active and builds the
 * panel on a focus set to that session. Tests act on the panel or the tool manager, call settle()
 * where the panel has to catch up, and compare the result with the artwork, the history or a
 * thumbnail's pixel. The last test needs no session and checks when TilemapGridPreview rebuilds
 * its picture.
 */
#include "ui/panels/tileset/TilesetPanel.h"

#include "../../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"

#include "docking/DockablePanel.h"
#include "documents/DocumentState.h"
#include "editor/FocusHolder.h"
#include "history/HistoryManager.h"
#include "model/Artwork.h"
#include "model/TileCellFlags.h"
#include "model/Tileset.h"
#include "tools/TilemapStamp.h"
#include "tools/ToolManager.h"
#include "ui/panels/PanelIconButton.h"
#include "ui/panels/tileset/TilemapGridPreview.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <array>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// A 16 by 8 canvas under 4 by 4 tiles, which makes a map of four columns and two rows. The tests
// count on those eight cells and on five tiles of plainly different colour.
struct TilesetHarness {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<TilesetPanel> panel;

    TilesetHarness()
    {
        test::qtApp();
        session = env.makeSession(16, 8);
        // Works on a copy of the artwork and loads the finished copy back as a whole, so no
        // half-built tilemap reaches the document.
        Artwork art = session->document().document().artwork;
        art.addTilemapLayer("Map", 4, 4);
        Tileset& t = art.tilesets[0];
        // Tile i is filled with red i * 40, from 40 to 200, so a single pixel tells which tile a
        // thumbnail shows.
        for (int i = 1; i <= 5; ++i) t.addTile(PixelBuffer::filled(4, 4, PixelColor {std::uint8_t(i * 40), 0, 0, 255}.packed()));
        Trace& cel = art.frames[0].traces[art.layers.back().id];
        cel.tilesetID = t.id;
        // Row by row: tiles 1 to 4 fill the upper row, tile 5 starts the lower one, and the last
        // three cells hold 0.
        cel.tilemapGrid = std::vector<std::uint32_t> {1, 2, 3, 4, 5, 0, 0, 0};
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        // Moves the manual clock past the period that follows a load, so the tests start with it
        // over.
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        // Index 1 is the tilemap layer, which was added above the session's own layer.
        session->toolManager().activeLayerIndex.set(1);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        focus->setState(session);
        panel = std::make_unique<TilesetPanel>(*focus);
        panel->resize(200, 400);
        panel->show();
        settle();
    }
    // Takes the panel down before the focus it was built on, with the session still there for
    // both.
    ~TilesetHarness()
    {
        panel.reset();
        focus.reset();
    }
    void settle() { env.documents.scheduler.runPending(); }
    const Artwork& art() { return session->document().document().artwork; }
    // Each of the five tiles is one flat colour, so the corner pixel stands for the whole
    // thumbnail.
    QRgb shown(std::int64_t tile) { return panel->grid()->thumbnail(tile).pixel(0, 0); }
};

TEST(TilesetPanel, ShowsTheTilesAndEmptyStates)
{
    TilesetHarness h;
    EXPECT_EQ(h.panel->countLabel()->text(), "Tiles: 5");
    // Tile 0 has a place in the grid but is left out of the count, hence six entries beside
    // "Tiles: 5".
    EXPECT_EQ(h.panel->grid()->tiles(), (std::vector<std::int64_t> {0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(h.panel->zoneRow());
    EXPECT_FALSE(h.panel->layerRow());
    EXPECT_FALSE(h.panel->addTileButton()->isEnabled()) << "no highlighted cell";
    h.session->toolManager().activeLayerIndex.set(0);
    // The active tilemap layer is dropped along with the change of index, so the panel has no
    // tilemap left to show.
    h.session->toolManager().activeTilemapLayerID.set(std::nullopt);
    h.settle();
    EXPECT_TRUE(h.panel->emptyState()->isVisibleTo(h.panel.get()));
    EXPECT_EQ(h.panel->emptyLabel()->text(), "Select a tilemap layer");

    // In a narrow sidebar the text wraps within the panel rather than being cut.
    h.panel->resize(90, 400);
    // Lets the new size pass through the layout; the label's measurements below would otherwise be
    // the old ones.
    QApplication::processEvents();
    const QLabel* text = h.panel->emptyLabel();
    EXPECT_TRUE(text->wordWrap());
    EXPECT_LE(text->mapTo(h.panel.get(), QPoint(text->width(), 0)).x(), h.panel->width());
    // Measures how tall the text becomes when wrapped at the label's present width. The height of
    // 10000 is just room enough not to limit the answer, and one pixel of difference is allowed.
    const QRect needed = text->fontMetrics().boundingRect(
        QRect(0, 0, text->contentsRect().width(), 10000), Qt::TextWordWrap | Qt::AlignHCenter, text->text());
    EXPECT_LE(needed.height(), text->contentsRect().height() + 1);
}

TEST(TilesetPanel, TheModeButtonsKeepTheirWholeLabelsInASidebarsWidth)
{
    // The tile size gives way before the controls and the count: "Pixel",
    // "Tile" and "Tiles: 5" stay whole in the sidebar's default width and in
    // the narrowest the panel's own foot bar allows.
    TilesetHarness h;
    const auto buttons = h.panel->findChildren<SettingsBarButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (const int width : {int(DockingEnvironment::defaultSidebarWidth), 200}) {
        h.panel->resize(width, 400);
        QApplication::processEvents();
        for (const SettingsBarButton* button : buttons)
            EXPECT_EQ(button->shownText(), button->text()) << "at " << width << " px";
        EXPECT_EQ(h.panel->countLabel()->text(), "Tiles: 5");
        // An ElidedLabel keeps its whole string in fullText(), while text() may be the cut form,
        // so the two differ exactly when the size had to give way.
        const ElidedLabel* size = h.panel->sizeLabel();
        EXPECT_LE(size->mapTo(h.panel.get(), QPoint(size->width(), 0)).x(), width) << "at " << width;
        EXPECT_EQ(size->fullText(), "4×4 px");
        // The tooltip matters just when the label is cut; at a width where it fits, nothing is
        // asked of it.
        if (size->text() != size->fullText()) EXPECT_EQ(size->toolTip(), "4×4 px") << "cut, it says itself whole";
    }
}

TEST(TilesetPanel, DraggingOneThumbnailOntoAnotherSwapsOnceAndUndoRedraws)
{
    TilesetHarness h;
    TileGridView* grid = h.panel->grid();
    // Read before the drag, because shown() gives whatever the grid displays at the time of the
    // call.
    const QRgb one = h.shown(1), three = h.shown(3);
    const QPointF from = grid->cellRect(1).center(), to = grid->cellRect(3).center();
    // A first step of 8 px gets the drag going, and the second lands on the middle of tile 3.
    test::drag(grid, from, {from + QPointF(8, 0), to});
    h.settle();
    ASSERT_EQ(h.session->history().entries().size(), 1u);
    EXPECT_EQ(h.session->history().entries().back().actionName, "Swap Tiles");
    // Ids 1 and 3 change places in the map and the tiles' pictures change places too, so the
    // canvas looks the same: cell 0 now names tile 3, whose picture is the red 40 that tile 1 had.
    EXPECT_EQ(*h.art().frames[0].trace(h.art().layers[1].id)->tilemapGrid,
        (std::vector<std::uint32_t> {3, 2, 1, 4, 5, 0, 0, 0}));
    EXPECT_EQ(h.shown(1), three);
    EXPECT_EQ(h.shown(3), one);
    h.session->history().undo();
    h.settle();
    EXPECT_EQ(h.shown(1), one) << "no stale thumbnail after undo";
    EXPECT_EQ(h.shown(3), three);
    // A click picks the stamp.
    const QPointF four = grid->cellRect(4).center();
    // Press and release at the same point, with no move between, count as a click and not as a
    // drag.
    test::sendMouse(grid, QEvent::MouseButtonPress, four);
    test::sendMouse(grid, QEvent::MouseButtonRelease, four);
    EXPECT_EQ(h.session->toolManager().selectedTileID(), 4u);
    h.settle();
    EXPECT_TRUE(h.panel->deleteTileButton()->isEnabled());
}

TEST(TilesetPanel, ZonesFromTheMenuNarrowTheGrid)
{
    TilesetHarness h;
    h.panel->gridState().selected = {0, 2, 4};
    // Tile 2 is part of the selection, so its menu offers the row that works on the whole
    // selection.
    const auto menu = h.panel->tileMenu(2);
    const auto newZone = std::find_if(menu.begin(), menu.end(), [](const StyledMenuRow& r) {
        return r.title == "New Zone from Selection\u2026";
    });
    ASSERT_NE(newZone, menu.end());
    // This just opens the form; the zone comes into being at commitNewZone(), with the blanks
    // around its name trimmed.
    newZone->action();
    ASSERT_TRUE(h.panel->newZoneForm()->isVisibleTo(h.panel.get()));
    h.panel->newZoneField()->setText(QStringLiteral("  Beach "));
    h.panel->commitNewZone();
    h.settle();
    ASSERT_EQ(h.art().tilesets[0].categories.size(), 1u);
    EXPECT_EQ(h.art().tilesets[0].categories[0].name, "Beach");
    // The new zone becomes the grid's filter at once, leaving its own three tiles.
    EXPECT_EQ(h.panel->grid()->tiles(), (std::vector<std::int64_t> {0, 2, 4}));
    ASSERT_TRUE(h.panel->zoneRow());
}

// "Select All Instances" selects on the canvas every cell of the shown
// tilemap layer's cel that shows a targeted tile, whatever its flips.
TEST(TilesetPanel, SelectAllInstancesSelectsTheCellsThatShowTheTile)
{
    TilesetHarness h;
    {
        Artwork art = h.art();
        // Cell 4 holds tile 2 with the horizontal flip bit set, so its raw number is not 2.
        // Comparing raw numbers would miss it.
        art.frames[0].traces[art.layers[1].id].tilemapGrid
            = std::vector<std::uint32_t> {2, 1, 2, 3, 2 | tilemapCell::flipHorizontal, 0, 0, 4};
        h.session->document().loadNewArtwork(std::move(art), std::nullopt);
        h.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        h.settle();
    }
    // Fetches the menu anew on each call, because what the row targets depends on the selection at
    // that time. A failed ASSERT leaves just this lambda.
    const auto run = [&](std::int64_t tile) {
        const auto menu = h.panel->tileMenu(tile);
        const auto row = std::find_if(
            menu.begin(), menu.end(), [](const StyledMenuRow& r) { return r.title == "Select All Instances"; });
        ASSERT_NE(row, menu.end());
        EXPECT_FALSE(row->disabled);
        ASSERT_TRUE(row->action);
        row->action();
    };
    // The 4 x 4 cells of a 16 x 8 canvas: which pixels end up selected.
    const auto selectedCells = [&] {
        std::vector<int> cells;
        const auto& selection = h.art().selection;
        if (!selection) return cells;
        for (int cell = 0; cell < 8; ++cell) {
            // Cell 5, for example, has its corner at x = 4, y = 4: column 1 and row 1, four pixels
            // each.
            const int x = (cell % 4) * 4, y = (cell / 4) * 4;
            int inside = 0;
            for (int py = y; py < y + 4; ++py)
                for (int px = x; px < x + 4; ++px) inside += selection->contains(px, py) ? 1 : 0;
            // A cell has 4 * 4 = 16 pixels; any count between 0 and 16 would mean the selection
            // does not follow the cell edges.
            EXPECT_TRUE(inside == 0 || inside == 16) << "cell " << cell << " is selected whole or not at all";
            if (inside == 16) cells.push_back(cell);
        }
        return cells;
    };

    // Later counts are compared with this one, so entries already in the history do not matter.
    const std::size_t steps = h.session->history().entries().size();
    run(2);
    // Cells 0 and 2 hold tile 2 plainly, and cell 4 holds it flipped.
    EXPECT_EQ(selectedCells(), (std::vector<int> {0, 2, 4}));
    ASSERT_EQ(h.session->history().entries().size(), steps + 1);
    EXPECT_EQ(h.session->history().entries().back().actionName, "Select All Instances");
    // A tile of the multi-selection targets the whole selection.
    h.panel->gridState().selected = {3, 4};
    run(4);
    // Cell 3 shows tile 3 and cell 7 shows tile 4. The cells of tile 2 are gone, so the new
    // selection replaces the old one.
    EXPECT_EQ(selectedCells(), (std::vector<int> {3, 7}));
    h.session->history().undo();
    EXPECT_EQ(selectedCells(), (std::vector<int> {0, 2, 4}));
    // A tile no cell shows keeps the selection and records nothing.
    h.panel->gridState().selected.clear();
    const std::size_t before = h.session->history().entries().size();
    // The map loaded above has no cell with tile 5.
    run(5);
    EXPECT_EQ(selectedCells(), (std::vector<int> {0, 2, 4}));
    EXPECT_EQ(h.session->history().entries().size(), before);
}

// The stamp buttons act on the stamp as it is drawn, and light by what it
// shows: after a turn, "mirror horizontally" still mirrors left to right.
TEST(TilesetPanel, TheStampButtonsMirrorAndLightTheStampAsDrawn)
{
    // The order is relied on below: a Press is the index into the buttons and into the letters
    // "XYT".
    enum Press { x, y, turn };
    using Picture = std::array<int, 9>; // a 3 x 3 tile, row by row
    // Does to a picture what the viewer should see a press do. For each place it finds where the
    // content comes from: a mirror in x fills place 0 from place 2, and a clockwise quarter turn
    // fills it from place 6, the bottom left corner.
    const auto apply = [](const Picture& p, Press press) {
        Picture out {};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const int from = press == x ? row * 3 + (2 - col)
                    : press == y            ? (2 - row) * 3 + col
                                            : (2 - col) * 3 + row; // a quarter clockwise
                out[std::size_t(row * 3 + col)] = p[std::size_t(from)];
            }
        return out;
    };
    // Draws the tile as the given flags show it. Each place gets the number of the tile pixel that
    // lookup() picks for it, so flags that change nothing give 0 to 8 in order.
    const auto shown = [](std::uint32_t flags) {
        Picture out {};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const auto [tx, ty] = tilemapCell::lookup(flags, 3, col, row);
                out[std::size_t(row * 3 + col)] = ty * 3 + tx;
            }
        return out;
    };
    // The lights describe the result, not the presses. Two turns light both mirrors and no turn,
    // since a half turn equals mirroring both ways. Order counts as well: a turn and then x lights
    // mirror X, but x and then a turn lights mirror Y, because the quarter turn carries the
    // mirrored direction round with it.
    const struct {
        std::vector<Press> presses;
        std::array<bool, 3> lit; // mirror X, mirror Y, turned
    } cases[] = {
        {{turn}, {false, false, true}},
        {{turn, x}, {true, false, true}},
        {{turn, y}, {false, true, true}},
        {{turn, turn}, {true, true, false}},
        {{turn, turn, turn, x}, {false, true, true}},
        {{x, turn}, {false, true, true}},
        {{x, y, turn, turn}, {false, false, false}},
    };
    for (const auto& c : cases) {
        // A fresh session for each case, so no flip or turn is carried over from the one before.
        TilesetHarness h;
        ToolManager& tools = h.session->toolManager();
        QAbstractButton* buttons[]
            = {h.panel->flipStampXButton(), h.panel->flipStampYButton(), h.panel->rotateStampButton()};
        Picture expected {0, 1, 2, 3, 4, 5, 6, 7, 8};
        std::string name;
        for (const Press press : c.presses) {
            buttons[press]->click();
            expected = apply(expected, press);
            // Spells the presses for the failure message, such as "TX" for a turn and then a
            // mirror in x.
            name += "XYT"[press];
        }
        h.settle();
        EXPECT_EQ(shown(tilemapStamp::flags(tools)), expected) << name;
        for (std::size_t k = 0; k < 3; ++k) {
            auto* button = static_cast<PanelIconButton*>(buttons[k]);
            // Compares which theme colour the button draws with, not the colour's value, so the
            // result does not depend on the theme.
            EXPECT_EQ(button->tint() == &AppTheme::accent, c.lit[k]) << name << " button " << k;
        }
    }
}

TEST(TilemapGridPreview, RebuildsForNewContentOfTheSameSize)
{
    test::qtApp();
    TilemapGridPreview preview;
    std::vector<std::uint8_t> a(50 * 40 * 4, 10), b(50 * 40 * 4, 200);
    preview.setImage(a, 50, 40);
    // The same bytes at the same size must not cause a second build, so the count stays at 1.
    preview.setImage(a, 50, 40);
    EXPECT_EQ(preview.imageBuilds(), 1);
    preview.setImage(b, 50, 40);
    EXPECT_EQ(preview.imageBuilds(), 2);
    EXPECT_EQ(qRed(preview.image().pixel(0, 0)), 200);
    // Ten bytes, where 50 * 40 * 4 = 8000 are needed; the earlier picture must not stay up in
    // their place.
    preview.setImage(std::span(a).first(10), 50, 40);
    EXPECT_TRUE(preview.image().isNull()) << "too few bytes: no picture";
}

} // namespace
} // namespace ferno
