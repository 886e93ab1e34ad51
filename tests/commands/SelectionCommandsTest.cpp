// The Select and Edit menu commands over a session: selections, pixel
// edits under them, crop and trim, the clipboards and the paste family.

#include "../editor/EditorTestSupport.h"
#include "../platform/ImageFixtures.h"
#include "support/FakePasteboard.h"

#include "base/AtomicFile.h"
#include "commands/OperationCards.h"
#include "commands/SelectionCommands.h"
#include "commands/SelectionEdits.h"
#include "documents/DialogState.h"
#include "documents/SelectionClipboard.h"
#include "editor/CommandFrame.h"
#include "editor/DialogCards.h"
#include "history/HistoryManager.h"
#include "kit/ToastCenter.h"
#include "platform/image/PngCodec.h"
#include "platform/image/TiffCodec.h"

#include <gtest/gtest.h>

#include <random>

using namespace ferno;
using namespace ferno::editortest;
using ferno::test::FakePasteboard;

namespace {

// Every test here works through one of these. The member order matters: members die in reverse, so
// watch is disconnected before the warnings vector it fills, and the session goes before the
// pasteboard its services point to.
struct Fixture {
    EditorTestEnvironment env;
    FakePasteboard pasteboard;
    SelectionClipboard clipboard;
    std::shared_ptr<EditorSession> session;
    std::vector<std::string> warnings;
    ScopedConnection watch;

    // The clipboard must be set for testing before a command runs, or the commands would not use
    // this fixture's own. The setter takes no session, so the pointer is shared: with two fixtures
    // alive the newest one holds it, and the end of either clears it.
    explicit Fixture(int w = 8, int h = 8)
    {
        registerSelectionCommands(env.routes);
        selection::setClipboardForTesting(&clipboard);
        EditorServices services = env.services();
        services.pasteboard = &pasteboard;
        session = EditorSession::make(env.documents.makeDocument(w, h), services);
        // Canvas warnings are collected in the order they are posted, and the tests compare the
        // whole list, so an extra warning fails them as surely as a missing one. A warning without
        // a message text is kept as "?".
        watch = env.center().observe(std::string(canvasWarningNotification), [this](const Notification& n) {
            warnings.push_back(n.info<std::string>(std::string(infoKey::message)).value_or("?"));
        });
    }
    // Runs before the members are destroyed, so the shared pointer is cleared while the clipboard
    // it names still exists.
    ~Fixture() { selection::setClipboardForTesting(nullptr); }

    const Artwork& art() const { return session->document().document().artwork; }
    // Changes a copy of the artwork and writes it back whole, without recording a history step.
    // Tests rely on this: after several edits steps() is still 0, and undo() goes to the last
    // command rather than to the setup made here.
    void edit(const std::function<void(Artwork&)>& change)
    {
        Artwork a = art();
        change(a);
        CommandFrame(*session).write(std::move(a));
    }
    HistoryManager& history() { return session->history(); }
    int steps() { return int(history().entryCount()); }
    // Puts a cel of the given size and position on layer 0.
    void setCel(int w, int h, Point position, const std::vector<std::uint8_t>& rgba = {})
    {
        edit([&](Artwork& a) {
            Trace cel;
            // With no bytes given the cel has its size but no drawn pixels, which the tests use
            // for a layer that has a cel and yet nothing to select.
            cel.image = rgba.empty() ? PixelBuffer(w, h) : PixelBuffer(w, h, std::span<const std::uint8_t>(rgba));
            cel.position = position;
            a.frames[0].traces[a.layers[0].id] = cel;
        });
    }
    // The coordinates are those of the cel, not of the canvas: with the cel at (3, 0), canvas (4,
    // 1) is read as (1, 1). A layer with no cel in the active frame gives PixelColor {}, the value
    // a deleted pixel is also compared with.
    PixelColor celPixel(int layer, int x, int y) const
    {
        const auto image = art().activeCelImage(layer);
        return image ? image->pixelColor(x, y) : PixelColor {};
    }
};

std::string lastStep(Fixture& f)
{
    // The current index counts the steps that are applied, so the newest of these sits at index -
    // 1. After an undo this names the step before the undone one, and with nothing applied it
    // gives an empty string.
    const auto& entries = f.history().entries();
    const auto index = f.history().currentIndex();
    return index > 0 ? entries[std::size_t(index - 1)].actionName : "";
}

Selection rect(double x, double y, double w, double h)
{
    // Leaves the alpha map unset, so the whole rectangle counts as selected. The sides are doubles
    // because a selection may be less than one pixel wide, as the copy test needs.
    Selection s;
    s.bounds = Rect {{x, y}, {w, h}};
    return s;
}

std::size_t selectedCount(const Selection& s)
{
    // Asks contains() for each whole pixel inside the bounds, since the bounds alone say nothing
    // about holes: an inverted selection spans the full canvas and still leaves out its middle.
    std::size_t n = 0;
    for (std::int64_t y = s.top(); y < s.top() + s.integerHeight(); ++y)
        for (std::int64_t x = s.left(); x < s.left() + s.integerWidth(); ++x) n += s.contains(x, y);
    return n;
}

std::vector<std::uint8_t> opaque(int w, int h, std::uint8_t seed)
{
    std::vector<std::uint8_t> px(std::size_t(w * h * 4));
    // Byte i is seed + 7i modulo 256, so red grows by 28 from one pixel to the next and repeats
    // after 64 pixels. An 8 x 8 image thus has no two equal pixels, while in a 64 wide image all
    // rows are alike. The second loop then overwrites each alpha with 255.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t(seed + i * 7);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

} // namespace

// ---- Selections ----

TEST(PixelFilterCommands, FiltersSeeTheSelectionThroughTheCelPosition)
{
    Fixture f;
    f.setCel(4, 4, {3, 0}, opaque(4, 4, 20));
    // Both colours are read before the filter runs. Cel (1, 1) lies under the selected canvas
    // pixel (4, 1), because 4 - 3 = 1; cel (0, 1) is its left neighbour at canvas (3, 1) and must
    // stay as it is. A filter that ignored the cel position would fail on both.
    const PixelColor kept = f.celPixel(0, 0, 1), turned = f.celPixel(0, 1, 1);
    f.edit([](Artwork& a) { a.selection = rect(4, 1, 1, 1); });
    selection::invertColors(*f.session);
    EXPECT_EQ(f.celPixel(0, 0, 1), kept);
    EXPECT_EQ(f.celPixel(0, 1, 1), (PixelColor {std::uint8_t(255 - turned.r), std::uint8_t(255 - turned.g),
                                       std::uint8_t(255 - turned.b), turned.a}));
    EXPECT_EQ(lastStep(f), "Invert Colors");

    // The normal map and the selective anti-aliasing record their own steps.
    selection::applyNormalMap(*f.session);
    EXPECT_EQ(lastStep(f), "Normal Map");
    selection::applySelectiveAA(*f.session);
    EXPECT_EQ(lastStep(f), "Selective AA");

    // No cel in the active frame, or a group: nothing changes, and the
    // canvas says why (the menus disable the items with the same words).
    const int steps = f.steps();
    f.edit([](Artwork& a) { a.frames[0].traces.clear(); });
    selection::invertColors(*f.session);
    EXPECT_EQ(f.steps(), steps);
    EXPECT_EQ(f.warnings, (std::vector<std::string> {"Nothing is drawn on this layer in this frame"}));
    f.warnings.clear();
    f.edit([](Artwork& a) {
        ArtworkLayer group = ArtworkLayer::make("Group", 8, 8);
        group.isGroup = true;
        a.layers.push_back(group);
    });
    // The group is appended after layer 0, so it has index 1. The filters act on the active layer
    // of the tool manager, which is why it is set here.
    f.session->toolManager().activeLayerIndex.set(1);
    // Each of the two filters has to refuse for itself, hence the same warning twice in the list
    // below.
    for (auto filter : {selection::invertColors, selection::applyNormalMap}) filter(*f.session);
    EXPECT_EQ(f.steps(), steps);
    EXPECT_EQ(f.warnings, (std::vector<std::string>(2, "A group has no pixels of its own: choose one of its layers")));
}

TEST(SelectionCommands, SelectAllDeselectAndInverse)
{
    Fixture f;
    // Deselecting with nothing selected records no step, so undo never lands on a change that did
    // nothing.
    selection::deselect(*f.session);
    EXPECT_EQ(f.steps(), 0);
    selection::selectAll(*f.session);
    ASSERT_TRUE(f.art().selection);
    EXPECT_EQ(f.art().selection->bounds, (Rect {{0, 0}, {8, 8}}));
    // A full selection has no inverse: a warning and no step.
    selection::inverse(*f.session);
    EXPECT_EQ(f.warnings, (std::vector<std::string> {"No pixels selected."}));
    EXPECT_EQ(f.steps(), 1);

    f.edit([](Artwork& a) { a.selection = rect(2, 2, 4, 4); });
    selection::inverse(*f.session);
    ASSERT_TRUE(f.art().selection);
    EXPECT_EQ(f.art().selection->bounds, (Rect {{0, 0}, {8, 8}}));
    // The canvas has 64 pixels and the old selection 4 x 4 = 16, which leaves 48. The bounds grow
    // to the whole canvas, so the hole is known only from the selection's own map, which
    // contains(3, 3) looks into.
    EXPECT_EQ(selectedCount(*f.art().selection), 48u);
    EXPECT_FALSE(f.art().selection->contains(3, 3));

    selection::deselect(*f.session);
    EXPECT_FALSE(f.art().selection);
    // The first undo takes back the deselect and the second the inverse. The rectangle it returns
    // to was put in by edit() and has no step of its own: the inverse keeps the selection it
    // found.
    f.history().undo();
    EXPECT_EQ(selectedCount(*f.art().selection), 48u);
    f.history().undo();
    EXPECT_EQ(f.art().selection->bounds, (Rect {{2, 2}, {4, 4}}));
}

TEST(SelectionCommands, LoadSelectionReadsAlphaThroughTheCelPosition)
{
    Fixture f(16, 16);
    std::vector<std::uint8_t> px(8 * 8 * 4, 0);
    // The index is (row * width + column) * 4, plus 3 for alpha. These two lines set alpha in row
    // 4 at columns 3 and 5, with all colours left at zero, so only alpha can make the selection.
    px[(4 * 8 + 3) * 4 + 3] = 128;
    px[(4 * 8 + 5) * 4 + 3] = 255;
    f.setCel(8, 8, {0, 0}, px);
    selection::loadFromLayer(*f.session, 0);
    ASSERT_TRUE(f.art().selection);
    EXPECT_EQ(f.art().selection->bounds, (Rect {{3, 4}, {3, 1}}));
    // The bounds run from column 3 to column 5, so the map has three entries. The transparent
    // column 4 stays in it as 0, and the half transparent pixel keeps its 128 instead of being
    // rounded to selected or not.
    EXPECT_EQ(f.art().selection->alphaMap, (std::optional<std::vector<std::uint8_t>>({128, 0, 255})));

    // The same pixels moved by (10, -2): column 3 becomes 13 and row 4 becomes 2. The selection is
    // in canvas coordinates and ends at 16, the right edge of the canvas.
    f.setCel(8, 8, {10, -2}, px);
    selection::loadFromLayer(*f.session, 0);
    EXPECT_EQ(f.art().selection->bounds, (Rect {{13, 2}, {3, 1}}));

    f.setCel(8, 8, {0, 0});
    selection::loadFromLayer(*f.session, 0);
    EXPECT_EQ(f.warnings, (std::vector<std::string> {"No pixels selected."}));
}

TEST(SelectionCommands, SelectByColorIsExactAndOffsetAware)
{
    Fixture f;
    std::vector<std::uint8_t> px(4 * 4 * 4, 0);
    const auto put = [&](int x, int y, PixelColor c) {
        px[std::size_t((y * 4 + x) * 4)] = c.r, px[std::size_t((y * 4 + x) * 4 + 1)] = c.g;
        px[std::size_t((y * 4 + x) * 4 + 2)] = c.b, px[std::size_t((y * 4 + x) * 4 + 3)] = c.a;
    };
    put(0, 0, {255, 0, 0, 255});
    // Differs from the colour asked for by one step of alpha and nothing else. If the match had
    // any tolerance, or left out alpha, the bounds below would be two pixels wide.
    put(1, 0, {255, 0, 0, 254});
    f.setCel(4, 4, {3, 0}, px);
    f.edit([](Artwork& a) { a.activeLayerIndex = 0; });
    selection::selectByColor(*f.session, {255, 0, 0, 255});
    ASSERT_TRUE(f.art().selection);
    EXPECT_EQ(f.art().selection->bounds, (Rect {{3, 0}, {1, 1}}));
    // A colour found nowhere gives a warning. Since the list holds this one message, the
    // successful search before it warned of nothing.
    selection::selectByColor(*f.session, {0, 255, 0, 255});
    EXPECT_EQ(f.warnings, (std::vector<std::string> {"No pixels of this color on the current layer."}));
}

TEST(SelectionCommands, ExpandAndContractFollowTheDiamond)
{
    Fixture f(9, 9);
    f.edit([](Artwork& a) { a.selection = rect(4, 4, 1, 1); });
    // A distance of 1 counts along rows and columns, so one pixel grows into itself and its four
    // direct neighbours, five in all. The diagonal neighbour (3, 3) is two steps away and stays
    // out.
    selection::modify(*f.session, selection::Modify::expand, 1, false);
    ASSERT_TRUE(f.art().selection);
    EXPECT_EQ(selectedCount(*f.art().selection), 5u);
    EXPECT_FALSE(f.art().selection->contains(3, 3));
    EXPECT_EQ(lastStep(f), "Expand Selection");

    f.edit([](Artwork& a) { a.selection = rect(3, 3, 3, 3); });
    selection::modify(*f.session, selection::Modify::contract, 1, false);
    // In the 3 x 3 square from (3, 3) only the centre (4, 4) has all of its direct neighbours
    // selected, so it alone is left.
    EXPECT_EQ(f.art().selection->bounds, (Rect {{4, 4}, {1, 1}}));
    f.edit([](Artwork& a) { a.selection = rect(3, 3, 3, 3); });
    const int before = f.steps();
    // No pixel of a 3 x 3 square is deep enough to survive a contraction by 2. The selection is
    // then removed rather than kept empty, and this still counts as one step that can be undone.
    selection::modify(*f.session, selection::Modify::contract, 2, false);
    EXPECT_FALSE(f.art().selection);
    EXPECT_EQ(f.steps(), before + 1);
    EXPECT_EQ(lastStep(f), "Contract Selection");

    // At the canvas edge: kept unless the edge counts.
    f.edit([](Artwork& a) { a.selection = rect(0, 0, 3, 3); });
    selection::modify(*f.session, selection::Modify::contract, 1, false);
    // With the last argument false the area beyond the canvas does not eat into the selection:
    // only column 2 and row 2, which touch unselected pixels, are lost, and 2 x 2 remain at the
    // corner. With true, column 0 and row 0 go as well, leaving just (1, 1).
    EXPECT_EQ(f.art().selection->bounds, (Rect {{0, 0}, {2, 2}}));
    f.edit([](Artwork& a) { a.selection = rect(0, 0, 3, 3); });
    selection::modify(*f.session, selection::Modify::contract, 1, true);
    EXPECT_EQ(f.art().selection->bounds, (Rect {{1, 1}, {1, 1}}));
}

TEST(SelectionEdits, DistanceTransformEqualsTheBruteForceDiamond)
{
    // The seed is fixed, so all 60 trials are the same on each run and a failing trial number can
    // be looked up again.
    std::mt19937 random(7);
    for (int trial = 0; trial < 60; ++trial) {
        // The sides run from 1 to 14 and the radius from 1 to 5, so masks smaller than the radius,
        // even a single pixel, are among the cases.
        const int W = 1 + int(random() % 14), H = 1 + int(random() % 14), r = 1 + int(random() % 5);
        const bool atBounds = random() % 2;
        std::vector<std::uint8_t> mask(std::size_t(W * H));
        for (auto& m : mask) m = random() % 3 == 0;
        std::vector<std::uint8_t> expanded = mask, contracted = mask;
        // The expected results are written to copies while the loops read the untouched mask.
        // Writing into the mask itself would let pixels just added spread further.
        std::vector<std::uint8_t> wantExpanded = mask, wantContracted = mask;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (!mask[std::size_t(y * W + x)]) continue;
                bool clear = false;
                // Row dy of the diamond reaches r - |dy| to each side: for r = 2 the rows hold 1,
                // 3, 5, 3 and 1 cells, 13 in all.
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -(r - std::abs(dy)); dx <= r - std::abs(dy); ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        const bool inside = nx >= 0 && ny >= 0 && nx < W && ny < H;
                        if (inside) wantExpanded[std::size_t(ny * W + nx)] = 1;
                        // A set pixel is lost when any cell of its diamond is unset. Cells outside
                        // the mask count as unset only with atBounds; otherwise they are passed
                        // over.
                        if ((!inside && atBounds) || (inside && !mask[std::size_t(ny * W + nx)])) clear = true;
                    }
                if (clear) wantContracted[std::size_t(y * W + x)] = 0;
            }
        // Both functions work in place on their mask, so each gets its own copy of the same start.
        expandMask(expanded, W, H, r);
        contractMask(contracted, W, H, r, atBounds);
        EXPECT_EQ(expanded, wantExpanded) << "trial " << trial;
        EXPECT_EQ(contracted, wantContracted) << "trial " << trial;
    }
}

// ---- Pixel edits ----

TEST(SelectionCommands, DeleteMapsCanvasToCelAndUndoFindsTheCelById)
{
    Fixture f;
    f.setCel(4, 4, {3, 0}, opaque(4, 4, 1));
    // The pixels are copied into a vector of their own because the view belongs to an image that
    // the delete is about to replace; undo is later compared with these bytes.
    const auto original = f.art().activeCelImage(0)->pixels();
    const std::vector<std::uint8_t> originalBytes(original.begin(), original.end());
    f.edit([](Artwork& a) { a.selection = rect(5, 1, 1, 1); });
    // Made after the setup edits, so it counts only what the delete posts, which must be one
    // notification for the whole command.
    Posts mutated(f.env.center(), documentMutatedNotification);
    selection::deleteSelected(*f.session);
    // The selected canvas pixel (5, 1) is cel (2, 1), as 5 - 3 = 2. Its neighbour (1, 1) keeps its
    // alpha.
    EXPECT_EQ(f.celPixel(0, 2, 1), PixelColor {});
    EXPECT_EQ(f.celPixel(0, 1, 1).a, 255);
    EXPECT_EQ(lastStep(f), "Delete Selection");
    EXPECT_EQ(mutated.seen.size(), 1u);

    // Another frame becomes active: undo still restores the edited frame.
    f.edit([](Artwork& a) {
        a.frames.push_back(Frame {});
        a.activeFrameIndex = 1;
    });
    // The active frame is now the new, empty one. An undo that wrote to whatever is active would
    // leave frame 0 damaged and give frame 1 a cel, so both are checked below.
    f.history().undo();
    f.edit([](Artwork& a) { a.activeFrameIndex = 0; });
    const auto restored = f.art().activeCelImage(0)->pixels();
    EXPECT_EQ(std::vector<std::uint8_t>(restored.begin(), restored.end()), originalBytes);
    EXPECT_FALSE(f.art().frames[1].trace(f.art().layers[0].id));

    // Without a selection the whole cel is cleared.
    f.edit([](Artwork& a) { a.selection.reset(); });
    selection::deleteSelected(*f.session);
    EXPECT_EQ(lastStep(f), "Clear Trace Content");
    EXPECT_EQ(f.celPixel(0, 0, 0), PixelColor {});
}

// A group's own cel is no picture (a flatten of the group would drop it):
// Fill, Delete and Paste into Layer with the group active write nothing,
// record nothing and say why, as the filters and the canvas tools do.
TEST(SelectionCommands, CelEditsRefuseAGroup)
{
    Fixture f;
    f.setCel(8, 8, {0, 0}, opaque(8, 8, 3));
    selection::selectAll(*f.session);
    // Fills the clipboard while the drawn layer is still active, so Paste into Layer has pixels at
    // hand later and it is the group that stops it.
    selection::copy(*f.session);
    f.edit([](Artwork& a) {
        ArtworkLayer group = ArtworkLayer::make("Group", 8, 8);
        group.isGroup = true;
        a.layers[0].parentGroupId = group.id;
        a.layers.push_back(group);
    });
    f.session->toolManager().activeLayerIndex.set(1);
    const int steps = f.steps();
    // Clears what the setup may have warned of, as the three refusals below are compared with the
    // complete list.
    f.warnings.clear();
    selection::fill(*f.session, {9, 9, 9, 9});
    selection::deleteSelected(*f.session);
    selection::pasteIntoLayer(*f.session);
    EXPECT_EQ(f.steps(), steps);
    EXPECT_EQ(f.warnings, (std::vector<std::string>(3, "A group has no pixels of its own: choose one of its layers")));
    EXPECT_FALSE(f.art().frames[0].trace(f.art().layers[1].id)) << "the group was given a cel";
}

// An indexed cel stays indexed through the edits that make its picture
// anew (a fill of the whole cel, a filter): its palette-index plane goes
// on, to be brought into step with the new pixels, and its undo gives the
// plane back.
TEST(SelectionCommands, EditsMakingAPictureAnewKeepItsIndexPlane)
{
    // Both edits go through the same checks: one replaces every pixel by one colour, the other
    // computes a new picture from the old one.
    const std::vector<std::pair<const char*, std::function<void(EditorSession&)>>> edits {
        {"Fill", [](EditorSession& s) { selection::fill(s, {9, 9, 9, 255}); }},
        {"Normal Map", [](EditorSession& s) { selection::applyNormalMap(s); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // A new fixture for each edit, so the second does not start from the result or the history
        // of the first.
        Fixture f;
        f.setCel(8, 8, {0, 0}, opaque(8, 8, 3));
        const std::vector<std::uint8_t> plane(64, 2);
        // The plane holds one index per pixel, 8 x 8 = 64 entries. It is set on the image already
        // in the document, after the cel is in place.
        f.edit([&](Artwork& a) { a.frames[0].traces[a.layers[0].id].image.setPixelIndices(plane); });
        const int steps = f.steps();
        edit(*f.session);
        ASSERT_EQ(f.steps(), steps + 1);
        const auto after = f.art().activeCelImage(0);
        ASSERT_TRUE(after && after->pixelIndices()) << "the plane was dropped";
        // Only the size is compared here, since the indices may change with the new pixels. After
        // the undo the values themselves must be the original ones.
        EXPECT_EQ(after->pixelIndices()->size(), plane.size());
        f.history().undo();
        const auto undone = f.art().activeCelImage(0);
        ASSERT_TRUE(undone && undone->pixelIndices());
        EXPECT_EQ(*undone->pixelIndices(), plane);
    }
}

TEST(SelectionCommands, FillAndInvertRefuseLockedLayersAndAncestors)
{
    Fixture f;
    f.setCel(8, 8, {0, 0}, opaque(8, 8, 3));
    f.edit([](Artwork& a) {
        a.selection = rect(1, 1, 2, 2);
        ArtworkLayer group = ArtworkLayer::make("Group", 8, 8);
        group.isGroup = true;
        // The lock is on the group and not on the layer being edited, so the commands have to look
        // up through parentGroupId to refuse. One warning is expected from each of the three and
        // no step at all.
        group.isLocked = true;
        a.layers[0].parentGroupId = group.id;
        a.layers.push_back(group);
    });
    selection::fill(*f.session, {9, 9, 9, 9});
    selection::invertColors(*f.session);
    selection::deleteSelected(*f.session);
    EXPECT_EQ(f.warnings, (std::vector<std::string>(3, "Layer is locked.")));
    EXPECT_EQ(f.steps(), 0);

    f.edit([](Artwork& a) { a.layers[1].isLocked = false; });
    selection::fill(*f.session, {9, 9, 9, 9});
    // The fill replaces the pixels instead of blending: over opaque pixels the result is exactly
    // the given colour, its low alpha included. Pixel (3, 3) is just outside the 2 x 2 selection
    // from (1, 1) and stays opaque.
    EXPECT_EQ(f.celPixel(0, 1, 1), (PixelColor {9, 9, 9, 9}));
    EXPECT_EQ(f.celPixel(0, 3, 3).a, 255);

    // Returns a copy, so bytes taken before an edit can still be compared after it.
    const auto bytes = [&] {
        const auto p = f.art().activeCelImage(0)->pixels();
        return std::vector<std::uint8_t>(p.begin(), p.end());
    };
    const auto before = bytes();
    selection::invertColors(*f.session);
    EXPECT_NE(bytes(), before);
    // Inverting twice gives back each byte, as 255 - (255 - v) = v; 31 becomes 224 and then 31
    // again.
    selection::invertColors(*f.session);
    EXPECT_EQ(bytes(), before);
    // The history holds the fill and two inversions. Two undos go back to the filled state and the
    // redo applies the first inversion, so the bytes must again differ from the filled ones.
    f.history().undo();
    f.history().undo();
    f.history().redo();
    EXPECT_NE(bytes(), before);
}

TEST(SelectionCommands, CropToSelectionAndTrim)
{
    Fixture f(16, 16);
    f.setCel(16, 16, {0, 0}, opaque(16, 16, 5));
    // Canvas (4, 4) is the top-left corner of the selection used next, so after the crop this
    // colour must be found at (0, 0).
    const PixelColor corner = f.celPixel(0, 4, 4);
    f.edit([](Artwork& a) { a.selection = rect(4, 4, 8, 6); });
    selection::cropToSelection(*f.session);
    EXPECT_EQ(f.art().width, 8);
    EXPECT_EQ(f.art().height, 6);
    EXPECT_FALSE(f.art().selection);
    EXPECT_EQ(f.celPixel(0, 0, 0), corner);
    f.history().undo();
    EXPECT_EQ(f.art().width, 16);
    // The crop drops the selection along with the outer pixels, and one undo brings back both the
    // size and the selection.
    EXPECT_TRUE(f.art().selection);

    Fixture t(32, 32);
    std::vector<std::uint8_t> px(32 * 32 * 4, 0);
    // Two pixels are drawn, at (4, 6) and at (9, 20), the second with an alpha of just 1. The
    // trimmed size counts both ends: 9 - 4 + 1 = 6 wide and 20 - 6 + 1 = 15 high, so even the
    // faintest pixel is kept.
    px[(6 * 32 + 4) * 4 + 3] = 255;
    px[(20 * 32 + 9) * 4 + 3] = 1;
    t.setCel(32, 32, {0, 0}, px);
    selection::trimContent(*t.session);
    EXPECT_EQ(t.art().width, 6);
    EXPECT_EQ(t.art().height, 15);
    EXPECT_EQ(t.celPixel(0, 0, 0).a, 255);
    EXPECT_EQ(lastStep(t), "Trim Content");

    // Nothing to trim: a full or an empty canvas records nothing.
    Fixture full(4, 4), empty(4, 4);
    full.setCel(4, 4, {0, 0}, opaque(4, 4, 0));
    selection::trimContent(*full.session);
    selection::trimContent(*empty.session);
    EXPECT_EQ(full.steps() + empty.steps(), 0);
}

// ---- Clipboard and paste ----

TEST(ClipboardCommands, CopyThenPasteGivesTheExactBytesAndOurCopyIsNotReRead)
{
    Fixture f(64, 64);
    std::vector<std::uint8_t> px = opaque(10, 7, 9);
    px[3] = 128; // half transparent survives exactly
    // The second pixel becomes fully transparent but keeps its colour bytes. A copy that
    // premultiplied or cleared such pixels would lose them and fail the exact comparison.
    px[7] = 0;
    std::vector<std::uint8_t> cel(64 * 64 * 4, 0);
    // Copies the 10 x 7 block row by row, 10 * 4 = 40 bytes each, into rows that are 64 pixels
    // long. The rest of the cel stays transparent.
    for (int y = 0; y < 7; ++y) std::memcpy(&cel[std::size_t((y * 64) * 4)], &px[std::size_t(y * 10 * 4)], 40);
    f.setCel(64, 64, {0, 0}, cel);
    f.edit([](Artwork& a) { a.selection = rect(0, 0, 10, 7); });
    selection::copy(*f.session);
    ASSERT_TRUE(f.clipboard.pixels.get());
    EXPECT_EQ(*f.clipboard.pixels.get(), px);
    EXPECT_FALSE(f.pasteboard.png.empty());
    EXPECT_TRUE(looksLikeTiff(f.pasteboard.tiff));
    // The clipboard notes the pasteboard's change count after our own copy. While the two are
    // equal the paste uses the kept pixels, which is why reads stays at 0 below.
    EXPECT_EQ(f.clipboard.lastReadPasteboardChangeCount.get(), f.pasteboard.count);

    f.edit([](Artwork& a) { a.selection.reset(); });
    const auto number = f.art().nextLayerNumber;
    selection::paste(*f.session);
    EXPECT_EQ(f.pasteboard.reads, 0);
    ASSERT_EQ(f.art().layers.size(), 2u);
    EXPECT_EQ(f.art().layers[1].name, "Layer " + std::to_string(number));
    EXPECT_EQ(f.art().nextLayerNumber, number + 1);
    // With no selection the block is centred on the canvas: (64 - 10) / 2 = 27 across, and (64 -
    // 7) / 2 = 28.5, rounded up to 29, down.
    EXPECT_EQ(f.art().activeCelPosition(1), (Point {27, 29}));
    const auto pasted = f.art().activeCelImage(1)->pixels();
    EXPECT_EQ(std::vector<std::uint8_t>(pasted.begin(), pasted.end()), px);
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 1);

    // Redo gives back the very layer, so the steps after it still find it.
    const Uuid pastedId = f.art().layers[1].id;
    f.history().undo();
    EXPECT_EQ(f.art().layers.size(), 1u);
    // Undo gives back the layer number too, so the next new layer does not skip a number; redo
    // uses the number again.
    EXPECT_EQ(f.art().nextLayerNumber, number);
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 0);
    f.history().redo();
    EXPECT_EQ(f.art().layers[1].name, "Layer " + std::to_string(number));
    EXPECT_EQ(f.art().layers[1].id, pastedId);
    EXPECT_EQ(f.art().nextLayerNumber, number + 1);

    // A copy under one pixel puts nothing anywhere.
    const auto count = f.pasteboard.count;
    f.edit([](Artwork& a) { a.selection = rect(0, 0, 0.5, 3); });
    selection::copy(*f.session);
    EXPECT_EQ(f.pasteboard.count, count);
    // The kept block is still that of the first copy: a copy that takes nothing must not empty the
    // clipboard either.
    EXPECT_EQ(*f.clipboard.pixels.get(), px);
}

TEST(ClipboardCommands, CopyMergedOfASelectionOffTheCanvasPastesInPlace)
{
    Fixture f(8, 8);
    const std::vector<std::uint8_t> px = opaque(8, 8, 3);
    f.setCel(8, 8, {0, 0}, px);
    // 6 x 6 from (-2, -2): a third of it hangs off the top-left corner.
    f.edit([](Artwork& a) { a.selection = rect(-2, -2, 6, 6); });
    selection::copyMerged(*f.session);
    EXPECT_EQ(f.clipboard.width.get(), 6);
    EXPECT_EQ(f.clipboard.height.get(), 6);

    selection::paste(*f.session);
    ASSERT_EQ(f.art().layers.size(), 2u);
    EXPECT_EQ(f.art().activeCelPosition(1), (Point {-2, -2}));
    const auto pasted = f.art().activeCelImage(1);
    ASSERT_TRUE(pasted);
    // The width is asserted before the loop reads pixels by position, since those reads count on a
    // block of six columns.
    ASSERT_EQ(pasted->width(), 6);
    for (int y = -2; y < 4; ++y)
        for (int x = -2; x < 4; ++x) {
            // Canvas positions become block positions by adding 2, the negative of the block's
            // corner. Canvas (1, 0) is block (3, 2) and is compared with source byte (0 * 8 + 1) *
            // 4 = 4. Rows and columns below zero had no canvas under them and must be transparent.
            const PixelColor got = pasted->pixelColor(x + 2, y + 2);
            if (x < 0 || y < 0) {
                EXPECT_EQ(got.a, 0) << x << ", " << y << ": off the canvas";
                continue;
            }
            const std::uint8_t* want = &px[std::size_t((y * 8 + x) * 4)];
            EXPECT_EQ(got, (PixelColor {want[0], want[1], want[2], want[3]})) << x << ", " << y;
        }
}

TEST(ClipboardCommands, AnotherProgramsImageWinsAndTooLargeOnesOpenTheCard)
{
    Fixture f(64, 64);
    // A block of our own, one pixel in size, is there first. The 2 x 3 image offered after it must
    // win, which the layer width of 2 shows.
    f.clipboard.set(std::vector<std::uint8_t>(4, 1), 1, 1);
    f.pasteboard.offer(RgbaImage(2, 3, opaque(2, 3, 4)));
    selection::paste(*f.session);
    EXPECT_EQ(f.art().layers.back().width, 2);
    EXPECT_EQ(f.pasteboard.reads, 1);

    // Only TIFF bytes on offer.
    RgbaImage tiffImage(3, 1, opaque(3, 1, 8));
    f.pasteboard.image.reset();
    f.pasteboard.png.clear();
    f.pasteboard.tiff = encodeTiff(tiffImage);
    // Raised by hand because the fake's bytes were replaced directly. Without a new count the
    // change would look like the content already read.
    ++f.pasteboard.count;
    selection::paste(*f.session);
    const auto pasted = f.art().activeCelImage(int(f.art().layers.size()) - 1)->pixels();
    EXPECT_EQ(std::vector<std::uint8_t>(pasted.begin(), pasted.end()), tiffImage.pixels);

    const int before = f.steps();
    RgbaImage huge;
    // One pixel over the largest side that is pasted. Only the size is set and no pixels are
    // given, as the refusal depends on the size alone.
    huge.width = 4097;
    huge.height = 10;
    f.pasteboard.offer(huge);
    selection::paste(*f.session);
    EXPECT_TRUE(f.session->dialogs().showPasteWarning.get());
    EXPECT_EQ(f.session->dialogs().pasteWarningWidth.get(), 4097);
    EXPECT_EQ(f.session->dialogs().pasteWarningHeight.get(), 10);
    EXPECT_EQ(f.steps(), before);

    // Exactly 4096 wide is still allowed, and the layer keeps that width although the canvas is
    // only 64 wide.
    f.clipboard.set(std::vector<std::uint8_t>(4096 * 2 * 4, 7), 4096, 2);
    selection::paste(*f.session);
    EXPECT_EQ(f.steps(), before + 1);
    EXPECT_EQ(f.art().layers.back().width, 4096);
}

// Another program's image as it offers it: PNG bytes, with a pattern that
// tells every pixel from its neighbours.
RgbaImage patterned(int w, int h)
{
    RgbaImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            // Red and green hold the low bytes of x and y, and blue their higher parts. Pixel
            // (2468, 18) gives red 164, green 18 and blue 9 * 16 + 0 = 144. Blue wraps for wide
            // images, so columns 4096 apart look the same, but neighbours never do.
            p[2] = std::uint8_t((x >> 8) * 16 + (y >> 8));
            p[3] = 255;
        }
    return image;
}

void offerPng(FakePasteboard& pasteboard, const RgbaImage& image)
{
    // The decoded image and the TIFF bytes are removed so that PNG is the only form on offer, and
    // the count is raised to mark it as new content.
    pasteboard.image.reset();
    pasteboard.tiff.clear();
    pasteboard.png = encodePng(image);
    ++pasteboard.count;
}

TEST(ClipboardCommands, ARefusedImageIsNeverFollowedByTheOldBlock)
{
    Fixture f(64, 64);
    f.setCel(64, 64, {0, 0}, opaque(64, 64, 5));
    f.edit([](Artwork& a) { a.selection = rect(0, 0, 3, 3); });
    // Puts a 3 x 3 block of our own on the clipboard before the foreign image arrives. This is the
    // block that must not turn up when that image is refused.
    selection::copy(*f.session);
    f.edit([](Artwork& a) { a.selection.reset(); });
    offerPng(f.pasteboard, patterned(5000, 100));
    const int steps = f.steps();
    const std::size_t layers = f.art().layers.size();

    // Paste refuses with the card, every time, and never pastes the old block.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Lowered before each attempt, so the second one must raise the card by itself and cannot
        // pass on the flag left by the first.
        f.session->dialogs().showPasteWarning.set(false);
        selection::paste(*f.session);
        EXPECT_TRUE(f.session->dialogs().showPasteWarning.get());
        EXPECT_EQ(f.session->dialogs().pasteWarningWidth.get(), 5000);
        EXPECT_EQ(f.steps(), steps);
        EXPECT_EQ(f.art().layers.size(), layers);
    }
    f.session->dialogs().showPasteWarning.set(false);
    selection::pasteInPlace(*f.session);
    selection::pasteIntoLayer(*f.session);
    EXPECT_EQ(f.steps(), steps);
    // Cleared so that the check after Paste as New Layer speaks of that command alone.
    f.session->dialogs().showPasteWarning.set(false);

    // Paste as New Layer takes it whatever its size: the part on the canvas,
    // centred (offsets (64 - 5000) / 2 = -2468 across, (64 - 100) / 2 = -18 down).
    selection::pasteAsNewLayer(*f.session);
    EXPECT_FALSE(f.session->dialogs().showPasteWarning.get());
    ASSERT_EQ(f.art().layers.size(), layers + 1);
    EXPECT_EQ(f.art().layers.back().name, "Pasted Layer");
    const RgbaImage source = patterned(5000, 100);
    const int top = int(layers);
    for (const auto& [x, y] :
        {std::pair {0, 0}, std::pair {63, 0}, std::pair {0, 63}, std::pair {63, 63}, std::pair {31, 40}}) {
        const std::uint8_t* want = source.pixel(x + 2468, y + 18);
        EXPECT_EQ(f.celPixel(top, x, y), (PixelColor {want[0], want[1], want[2], want[3]})) << x << ", " << y;
    }

    // Our own copy is pasted again once it is the newest.
    f.edit([](Artwork& a) { a.selection = rect(0, 0, 64, 64); });
    // The copy is 64 wide, unlike the old 3 x 3 block and the 5000 wide image, so the width of the
    // pasted layer tells which of them was used.
    selection::copy(*f.session);
    selection::paste(*f.session);
    EXPECT_EQ(f.art().layers.back().width, 64) << "the new layer's own pixels, copied whole";
    EXPECT_FALSE(f.session->dialogs().showPasteWarning.get());
}

TEST(ClipboardCommands, PasteAsNewLayerTakesTheCentreOfAHugeImage)
{
    // 5000 x 5000 on 64 x 64: no card, the 64 x 64 centre.
    Fixture f(64, 64);
    offerPng(f.pasteboard, patterned(5000, 5000));
    selection::pasteAsNewLayer(*f.session);
    EXPECT_FALSE(f.session->dialogs().showPasteWarning.get());
    ASSERT_EQ(f.art().layers.size(), 2u);
    const RgbaImage source = patterned(5000, 5000);
    for (const auto& [x, y] : {std::pair {0, 0}, std::pair {63, 63}, std::pair {10, 50}}) {
        // The offset is (5000 - 64) / 2 = 2468 on both axes: layer pixel (0, 0) is source pixel
        // (2468, 2468).
        const std::uint8_t* want = source.pixel(x + 2468, y + 2468);
        EXPECT_EQ(f.celPixel(1, x, y), (PixelColor {want[0], want[1], want[2], want[3]})) << x << ", " << y;
    }
    EXPECT_EQ(lastStep(f), "Paste as New Layer");
}

void offerPngBytes(FakePasteboard& pasteboard, std::vector<std::uint8_t> png)
{
    // Takes bytes that are already encoded, so a test can offer a cut-off file, or an image too
    // large to be kept here as pixels.
    pasteboard.image.reset();
    pasteboard.tiff.clear();
    pasteboard.png = std::move(png);
    ++pasteboard.count;
}

TEST(ClipboardCommands, PasteAsNewLayerTakesThePartOfAnImageLargerThanItsBudgetWhole)
{
    // 9000 x 9000 and 16384 x 4200 are more than the 256 MiB a part may keep
    // whole; the layer needs only their 64 x 64 centre.
    for (const auto& [w, h] : {std::pair {9000, 9000}, std::pair {16384, 4200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Fixture f(64, 64);
        // At four bytes a pixel these are 324,000,000 and 275,251,200 bytes, both above 256 MiB,
        // which is 268,435,456.
        offerPngBytes(f.pasteboard, test::gradientPng(w, h));
        selection::pasteAsNewLayer(*f.session);
        EXPECT_FALSE(f.session->dialogs().showPasteWarning.get());
        ASSERT_EQ(f.art().layers.size(), 2u);
        EXPECT_EQ(lastStep(f), "Paste as New Layer");
        // For 9000 x 9000 the corner is at (4468, 4468), for 16384 x 4200 at (8160, 2068). The
        // expected colour is computed from the position, so the test never holds the whole image.
        const int ox = (w - 64) / 2, oy = (h - 64) / 2;
        for (const auto& [x, y] : {std::pair {0, 0}, std::pair {63, 63}, std::pair {10, 50}}) {
            const auto want = test::gradientPixel(x + ox, y + oy);
            EXPECT_EQ(f.celPixel(1, x, y), (PixelColor {want[0], want[1], want[2], want[3]})) << x << ", " << y;
        }
    }
}

TEST(ClipboardCommands, PasteAsNewLayerTellsWhyItTookNothing)
{
    // Past the side a part is read of, or an image that does not decode:
    // no layer, no step, and the card says why.
    test::Bytes damaged = test::gradientPng(5000, 40);
    // Half of the bytes are cut off the end: the file still begins as a PNG but cannot be decoded
    // to its end.
    damaged.resize(damaged.size() / 2);
    struct Case {
        const char* name;
        test::Bytes png;
        std::string title;
        std::string says;
    };
    // 16385 is one more than the widest image taken in the test above. The two cases must differ
    // in title and message, though both raise the same card.
    const Case cases[] = {
        {"wider than a part is read of", test::gradientPng(16385, 2), "Image Too Large", "16385 \u00d7 2 px"},
        {"damaged", damaged, "Cannot Read Image", "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(64, 64);
        offerPngBytes(f.pasteboard, c.png);
        selection::pasteAsNewLayer(*f.session);
        const DialogState& dialogs = f.session->dialogs();
        EXPECT_TRUE(dialogs.showPasteWarning.get());
        EXPECT_EQ(cardTitle(DialogCard::pasteWarning, dialogs), c.title);
        EXPECT_NE(pasteWarningMessage(dialogs).first.find(c.says), std::string::npos)
            << pasteWarningMessage(dialogs).first;
        EXPECT_EQ(f.steps(), 0);
        EXPECT_EQ(f.art().layers.size(), 1u);
    }
    // A later paste of a block that is too large tells only its size again.
    Fixture f(64, 64);
    offerPngBytes(f.pasteboard, damaged);
    selection::pasteAsNewLayer(*f.session);
    // The card is closed before the second paste. What it said about the damaged image must not be
    // left over when the next image is merely too large.
    f.session->dialogs().showPasteWarning.set(false);
    offerPng(f.pasteboard, patterned(5000, 10));
    selection::paste(*f.session);
    EXPECT_EQ(cardTitle(DialogCard::pasteWarning, f.session->dialogs()), "Image Too Large");
    EXPECT_NE(pasteWarningMessage(f.session->dialogs()).first.find("4096 \u00d7 4096"), std::string::npos);
}

TEST(ClipboardCommands, PasteIntoLayerSelectsWhatItWroteAndUndoRestoresBoth)
{
    Fixture f(64, 64);
    std::vector<std::uint8_t> img = opaque(10, 10, 2);
    img[3] = 0; // a transparent pixel writes nothing
    f.clipboard.set(img, 10, 10);
    // Makes the block just set count as the newest content, so the paste takes it instead of
    // reading the pasteboard.
    f.pasteboard.count = f.clipboard.lastReadPasteboardChangeCount.get();
    f.edit([](Artwork& a) { a.selection = rect(0, 0, 2, 2); });
    selection::pasteIntoLayer(*f.session);
    ASSERT_TRUE(f.art().selection);
    EXPECT_EQ(f.art().selection->bounds, (Rect {{27, 27}, {10, 10}}));
    // The block has 100 pixels, one of them transparent and so not written, which leaves 99
    // selected. The former 2 x 2 selection neither limits the paste nor joins the new selection.
    EXPECT_EQ(selectedCount(*f.art().selection), 99u);
    // The block starts at (64 - 10) / 2 = 27, so (27, 27) is its transparent first pixel and (28,
    // 27) the opaque one beside it.
    EXPECT_EQ(f.celPixel(0, 28, 27).a, 255);
    EXPECT_EQ(f.celPixel(0, 27, 27).a, 0);
    f.history().undo();
    EXPECT_EQ(f.art().selection->bounds, (Rect {{0, 0}, {2, 2}}));
    EXPECT_EQ(f.celPixel(0, 28, 27).a, 0);
    f.history().redo();
    EXPECT_EQ(selectedCount(*f.art().selection), 99u);
}

TEST(ClipboardCommands, PasteInPlaceAsNewLayerAndTheLayerCap)
{
    Fixture f(64, 64);
    f.clipboard.set(opaque(100, 50, 1), 100, 50);
    f.pasteboard.count = f.clipboard.lastReadPasteboardChangeCount.get();
    const auto number = f.art().nextLayerNumber;
    selection::pasteInPlace(*f.session);
    // The block is 100 x 50, and what hangs over the canvas is cut off: the layer is 64 wide. With
    // no selection it starts at the top-left corner, so row 49 is its last drawn row and row 50 is
    // empty.
    EXPECT_EQ(f.art().layers.back().width, 64);
    EXPECT_EQ(f.celPixel(1, 63, 49).a, 255);
    EXPECT_EQ(f.celPixel(1, 0, 50).a, 0);
    EXPECT_EQ(f.art().nextLayerNumber, number + 1);

    selection::pasteAsNewLayer(*f.session);
    EXPECT_EQ(f.art().layers.back().name, "Pasted Layer");
    // This layer has a fixed name, so it uses up no layer number; only the numbered paste before
    // it did.
    EXPECT_EQ(f.art().nextLayerNumber, number + 1);
    // Centred: offset (64 - 100) / 2 = -18 across, 7 down.
    EXPECT_EQ(f.celPixel(2, 0, 6).a, 0);
    EXPECT_EQ(f.celPixel(2, 0, 7).a, 255);

    f.edit([](Artwork& a) {
        while (a.layers.size() < Artwork::maxLayerCount) a.addLayer();
    });
    const int steps = f.steps();
    const auto layers = f.art().layers.size();
    selection::paste(*f.session);
    selection::pasteInPlace(*f.session);
    selection::pasteAsNewLayer(*f.session);
    EXPECT_EQ(f.steps(), steps);
    EXPECT_EQ(f.art().layers.size(), layers);
    // One warning for each of the three refused pastes. The list was never cleared, so the two
    // pastes that worked gave none.
    EXPECT_EQ(f.warnings.size(), 3u);
}

TEST(ClipboardCommands, ReceiversAreRegisteredForTheMenuNames)
{
    Fixture f;
    for (const char* name : {"selectAll", "selectAllPixels", "deselect", "inverseSelection", "copySelection",
             "cutSelection", "deleteSelection", "copyMerged", "pasteSelection", "pasteInPlace", "pasteIntoLayer",
             "cropToSelection", "trimContent", "invertColors", "applyNormalMap", "applySelectiveAA", "saveCutout",
             "loadCutout", "fillSelection"})
        EXPECT_TRUE(f.env.routes.isReceived(name)) << name;
    f.setCel(8, 8, {0, 0}, opaque(8, 8, 1));
    // Run by name as a menu would, instead of calling the functions, so the registration made by
    // the fixture is tested as well.
    EXPECT_TRUE(f.session->run("selectAllPixels"));
    EXPECT_TRUE(f.session->run("cutSelection"));
    // A cut both clears the pixels and keeps them on the clipboard; the next checks cover the
    // second half.
    EXPECT_EQ(f.celPixel(0, 2, 2).a, 0);
    ASSERT_TRUE(f.clipboard.pixels.get());
    EXPECT_EQ(f.clipboard.width.get(), 8);
    EXPECT_TRUE(f.session->run("copyMerged"));
    EXPECT_EQ(f.clipboard.width.get(), 8);
}

// ---- Cutouts ----

TEST(CutoutCommands, SaveWritesTheSelectedCelPixelsAndLoadCentresALayer)
{
    Fixture f(32, 32);
    ToastCenter toasts;
    // Replaces the fixture's session by one whose services also name this toast centre, so failed
    // reads and writes of files can be seen. It has to come before setCel, which draws into
    // whichever session is current.
    f.session = EditorSession::make(f.env.documents.makeDocument(32, 32), [&] {
        EditorServices s = f.env.services();
        s.pasteboard = &f.pasteboard;
        s.toasts = &toasts;
        return s;
    }());
    f.setCel(8, 8, {3, 0}, opaque(8, 8, 6));
    const PixelColor shown = f.celPixel(0, 2, 3); // canvas (5, 3)
    f.edit([](Artwork& a) { a.selection = rect(5, 3, 4, 2); });
    // The folder name carries a random id, so test runs at the same time do not write over each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("ferno-cutout-" + Uuid::random().toString());
    std::filesystem::create_directories(dir);
    const auto file = dir / "hero.idle.png";
    ASSERT_TRUE(selection::saveCutoutTo(*f.session, file));
    const std::string bytes = readFile(file);
    const RgbaImage saved = decodePng(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(saved.width, 4);
    EXPECT_EQ(saved.height, 2);
    // The first saved pixel is the selection's corner, canvas (5, 3), which is cel (2, 3) with the
    // cel at (3, 0). Reading the cel at (5, 3) instead would give another colour.
    EXPECT_EQ((PixelColor {saved.pixels[0], saved.pixels[1], saved.pixels[2], saved.pixels[3]}), shown);

    ASSERT_TRUE(selection::loadCutoutFrom(*f.session, file));
    // Only the last extension is taken off, so a dot inside the name stays.
    EXPECT_EQ(f.art().layers.back().name, "hero.idle");
    // The 4 x 2 image is centred on the canvas: (32 - 4) / 2 = 14 and (32 - 2) / 2 = 15. The
    // selection still in place does not draw it to itself.
    EXPECT_EQ(f.art().activeCelPosition(1), (Point {14, 15}));
    EXPECT_EQ(lastStep(f), "Load Cutout");
    f.history().undo();
    EXPECT_EQ(f.art().layers.size(), 1u);

    // A file that is no image, and a folder that cannot be written: toasts.
    EXPECT_FALSE(selection::loadCutoutFrom(*f.session, dir / "missing.png"));
    EXPECT_TRUE(toasts.message().has_value());
    EXPECT_FALSE(selection::saveCutoutTo(*f.session, dir / "no" / "such" / "cutout.png"));
    std::filesystem::remove_all(dir);
}

TEST(PixelFilterCommands, EffectStepsAndCardFilters)
{
    Fixture f;
    f.setCel(8, 8, {0, 0}, opaque(8, 8, 40));
    const LayerEffect pending = LayerEffect::make(LayerEffectType::dynamicLight);
    ASSERT_TRUE(selection::addEffectToActiveLayer(*f.session, pending));
    // The same pending effect is added twice on purpose: each time the layer must get an effect
    // with a new id, or the two could not be told apart.
    ASSERT_TRUE(selection::addEffectToActiveLayer(*f.session, pending));
    const auto& effects = f.art().layers[0].effects;
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_NE(effects[0].id, effects[1].id);
    EXPECT_NE(effects[0].id, pending.id);
    // Copied, because effects refers into the document, which the undo below changes.
    const Uuid second = effects[1].id;
    // Selects the effect that the undo is about to remove. The handle has to be cleared then, or
    // it would point to an effect that is no longer there.
    f.session->toolManager().selectedDynamicLightEffect.set(ToolManager::GradientEffectHandle {0, second});
    f.history().undo();
    EXPECT_EQ(f.art().layers[0].effects.size(), 1u);
    EXPECT_FALSE(f.session->toolManager().selectedDynamicLightEffect.get());
    f.history().redo();
    // Redo must bring back the effect with the same id, so that later steps which name it still
    // find it.
    EXPECT_EQ(f.art().layers[0].effects.back().id, second);

    // A card's filter through the one filter command, undone by the cel's ids.
    const auto before = f.celPixel(0, 2, 2);
    ASSERT_TRUE(selection::applyPixelFilter(*f.session, "Lightness/Contrast", "sun.max",
        selection::lightnessContrastFilter(50, 0)));
    EXPECT_NE(f.celPixel(0, 2, 2), before);
    f.history().undo();
    EXPECT_EQ(f.celPixel(0, 2, 2), before);
}

TEST(CutoutCommands, SaveStopsWithoutACelAndUndoOfLoadGivesBackTheActiveLayer)
{
    Fixture f(8, 8);
    f.edit([](Artwork& a) {
        a.addLayer();
        a.addLayer();
        a.frames[0].traces.erase(a.layers[1].id);
        a.selection = rect(1, 1, 3, 3);
    });
    const auto dir = std::filesystem::temp_directory_path() / ("ferno-cutout-" + Uuid::random().toString());
    std::filesystem::create_directories(dir);
    const auto file = dir / "piece.png";

    // A selection over a layer with no cel in the frame writes nothing.
    f.session->toolManager().activeLayerIndex.set(1);
    EXPECT_FALSE(selection::saveCutoutTo(*f.session, file));
    EXPECT_FALSE(std::filesystem::exists(file));

    // Undo of the load makes active the layer that was, not the one below
    // the removed layer.
    writeFileAtomically(file, encodePng(RgbaImage(2, 2, opaque(2, 2, 1))));
    // Layer 0 is active before the load and the new layer lands on top at index 3. After the undo
    // the active index must be 0; an undo that just stepped down from the removed layer would give
    // 2.
    f.session->toolManager().activeLayerIndex.set(0);
    ASSERT_TRUE(selection::loadCutoutFrom(*f.session, file));
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 3);
    f.history().undo();
    EXPECT_EQ(f.art().layers.size(), 3u);
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 0);
    f.history().redo();
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 3);
    std::filesystem::remove_all(dir);
}

TEST(CutoutCommands, LayerFromImageSitsAboveTheActiveLayerInEveryFrame)
{
    Fixture f(8, 8);
    f.edit([](Artwork& a) {
        a.addLayer();
        // The second frame starts with no cels at all, so the loop below shows that the new layer
        // gets one in every frame and not only in the active one.
        a.frames.push_back(Frame {});
    });
    const auto dir = std::filesystem::temp_directory_path() / ("ferno-layer-" + Uuid::random().toString());
    std::filesystem::create_directories(dir);
    const auto file = dir / "hero.idle.png";
    writeFileAtomically(file, encodePng(RgbaImage(10, 3, opaque(10, 3, 1))));
    f.session->toolManager().activeLayerIndex.set(0);
    ASSERT_TRUE(selection::layerFromImageFile(*f.session, file));
    ASSERT_EQ(f.art().layers.size(), 3u);
    // The new layer goes in directly above the active layer 0, at index 1, and pushes the former
    // layer 1 up to 2.
    EXPECT_EQ(f.art().layers[1].name, "hero.idle");
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 1);
    for (const Frame& frame : f.art().frames) {
        const Trace* cel = frame.trace(f.art().layers[1].id);
        ASSERT_TRUE(cel);
        // The image is 10 x 3 and the canvas 8 wide, so the cel is cut to 8. Its rows 0 to 2 are
        // drawn up to the last column, and row 3 is transparent.
        EXPECT_EQ(cel->image.width(), 8);
        EXPECT_EQ(cel->image.pixelColor(7, 2).a, 255);
        EXPECT_EQ(cel->image.pixelColor(0, 3).a, 0);
    }
    f.history().undo();
    EXPECT_EQ(f.art().layers.size(), 2u);
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 0);
    std::filesystem::remove_all(dir);
}
