// One rule for Merge Down and Merge Selected: a merge keeps what the canvas
// shows, or it is refused with the reason (as a warning on the canvas from
// the menus, in the layers panel's status line from the panel) and nothing
// changes. "Top", a blue 6 x 6 square, goes onto the layer below it, of
// each kind: what a saved file of the result shows is what was shown before.

#include "LayerCommandsTestSupport.h"

#include "commands/LayerCommandRoutes.h"
#include "commands/MergeCommands.h"
#include "documents/DocumentState.h"
#include "editor/CommandRoutes.h"
#include "formats/ArtworkFileFormat.h"
#include "panels/layers/LayersController.h"
#include "render/FlattenFrame.h"
#include "shell/AppCommand.h"
#include "text/PixelFont.h"

#include "../documents/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace ferno {
namespace {

using namespace layertest;

constexpr int W = 12;
constexpr int H = 10;

void fill(Artwork& art, int layer, PixelColor color, int x0, int y0, int size)
{
    PixelBuffer image(W, H);
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) image.writePixel(x, y, color);
    Trace cel;
    cel.image = std::move(image);
    art.frames[0].traces.insert_or_assign(art.layers[std::size_t(layer)].id, cel);
}

// BG (grey), the layers the case makes (the last is the one below Top),
// and Top, a blue 6 x 6 square at (3, 2), active.
Artwork scene(const std::function<void(Artwork&)>& below)
{
    Artwork art = artworkWith({"BG"}, 1, W, H);
    fill(art, 0, {90, 90, 90, 255}, 0, 0, W);
    below(art);
    art.layers.push_back(ArtworkLayer::make("Top", W, H));
    fill(art, int(art.layers.size()) - 1, blue, 3, 2, 6);
    return art;
}

ArtworkLayer& addLayer(Artwork& art, const std::string& name)
{
    art.layers.push_back(ArtworkLayer::make(name, W, H));
    return art.layers.back();
}

struct Case {
    const char* name;
    std::function<void(Artwork&)> below;
    const char* refusal; // null: both merges go ahead
};

const Case cases[] = {
    {"a plain layer",
        [](Artwork& art) {
            addLayer(art, "Layer 1");
            fill(art, 1, red, 1, 1, 4);
        },
        nullptr},
    {"a text layer",
        [](Artwork& art) {
            ArtworkLayer& layer = addLayer(art, "HI");
            layer.isText = true;
            TextContent text;
            text.runs = {{PixelFont::builtinRef(), PixelColor {0, 0, 0, 255}}};
            text.content = {{"H", 0}, {"I", 0}};
            text.boxMode = BoxMode::point({1, 1});
            layer.text = text;
        },
        "Cannot merge into a text layer"},
    {"a tilemap layer",
        [](Artwork& art) {
            Tileset tileset = Tileset::make("tiles", 2, 2);
            tileset.tiles.push_back(PixelBuffer::filled(2, 2, PixelColor {0, 135, 81, 255}.packed()));
            ArtworkLayer& layer = addLayer(art, "Tiles");
            layer.isTilemap = true;
            layer.tilesetID = tileset.id;
            layer.tileWidth = layer.tileHeight = 2;
            layer.gridWidth = W / 2;
            layer.gridHeight = H / 2;
            art.tilesets.push_back(tileset);
            Trace cel;
            cel.image = PixelBuffer(W, H);
            cel.tilemapGrid = std::vector<std::uint32_t>(std::size_t(W / 2 * H / 2), 1);
            cel.tilemapGridWidth = W / 2;
            cel.tilemapGridHeight = H / 2;
            art.frames[0].traces.insert_or_assign(layer.id, cel);
        },
        "Cannot merge into a tilemap layer"},
    {"a mask layer",
        [](Artwork& art) {
            ArtworkLayer& mask = addLayer(art, "BG Mask");
            mask.isMask = true;
            art.layers[0].maskLayerID = mask.id;
            fill(art, 1, {255, 255, 255, 255}, 0, 0, W);
        },
        "Cannot merge into a mask layer"},
    {"a layer inside a hidden group",
        [](Artwork& art) {
            ArtworkLayer& group = addLayer(art, "Group 1");
            group.isGroup = true;
            group.isVisible = false;
            const Uuid g = group.id;
            addLayer(art, "C1").parentGroupId = g;
            fill(art, 2, red, 0, 0, 3);
            addLayer(art, "C2").parentGroupId = g;
            fill(art, 3, green, 5, 5, 3);
        },
        "Cannot merge into a layer in a hidden group"},
    {"a hidden layer",
        [](Artwork& art) {
            addLayer(art, "Layer 1").isVisible = false;
            fill(art, 1, red, 1, 1, 4);
        },
        "Cannot merge into a hidden layer"},
};

enum class Merge { down, selected };

TEST(MergeRule, EachMergeKeepsWhatIsShownOrRefusesWithTheReason)
{
    for (const Case& c : cases) {
        for (const Merge merge : {Merge::down, Merge::selected}) {
            for (const bool fromPanel : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (merge == Merge::down ? ", Merge Down" : ", Merge Selected")
                    + (fromPanel ? ", from the layers panel" : ", from the menu"));
                LayerSession s;
                registerLayerCommands(s.env.routes, LayerCommandPorts {});
                s.load(scene(c.below));
                s.env.focused = s.session->id();
                const int top = int(s.art().layers.size()) - 1;
                s.tools().activeLayerIndex.set(top);
                s.tools().selectedLayerIndices.set({top - 1, top});
                const std::vector<std::string> namesBefore = s.names();
                const std::vector<std::uint8_t> shown = flattenFrame(0, s.art());
                LayersController panel(*s.session, s.env.documents.scheduler);
                if (merge == Merge::down) {
                    if (fromPanel)
                        panel.mergeDown();
                    else
                        s.session->perform(AppCommand::mergeDown);
                } else {
                    if (fromPanel)
                        panel.mergeSelected();
                    else
                        s.session->run(editorCommand::mergeSelected);
                }
                if (c.refusal) {
                    EXPECT_EQ(s.names(), namesBefore);
                    EXPECT_EQ(s.steps(), 0u);
                    EXPECT_EQ(fromPanel ? panel.statusMessage().value_or("") : s.lastWarning(), c.refusal);
                } else {
                    EXPECT_EQ(s.names(), std::vector<std::string>(namesBefore.begin(), namesBefore.end() - 1));
                    EXPECT_EQ(s.steps(), 1u);
                    EXPECT_FALSE(panel.statusMessage());
                }
                // The base keeps its kind.
                const ArtworkLayer& base = s.art().layers[std::size_t(top - 1)];
                EXPECT_EQ(base.isText, std::string(c.name) == "a text layer");
                EXPECT_EQ(base.isTilemap, std::string(c.name) == "a tilemap layer");

                // Saved and read back, the file shows what was shown.
                const auto path = s.env.documents.file("merged.frn");
                s.session->document().writeAs(path);
                const Artwork reread = artworkFileFormat::decode(doctest::fileBytes(path));
                EXPECT_EQ(flattenFrame(0, reread), shown);
                EXPECT_EQ(flattenFrame(0, s.art()), shown);
            }
        }
    }
}

// A mask above goes only with the layer it masks; a selection over shown
// and hidden layers, or without two layers, is refused as well.
TEST(MergeRule, SelectionsThatWouldChangeThePictureAreRefused)
{
    struct Selection {
        const char* name;
        std::function<void(Artwork&)> build;
        std::set<int> selected;
        const char* refusal;
    };
    const Selection selections[] = {
        {"a hidden layer into a shown one",
            [](Artwork& art) {
                addLayer(art, "Hidden").isVisible = false;
                fill(art, 1, red, 1, 1, 4);
            },
            {0, 1}, "Cannot merge a hidden layer into a shown one"},
        {"a mask without its layer",
            [](Artwork& art) {
                addLayer(art, "Other");
                ArtworkLayer& mask = addLayer(art, "Mask");
                mask.isMask = true;
                art.layers[0].maskLayerID = mask.id;
            },
            {1, 2}, "Cannot merge a mask into another layer"},
        {"one layer", [](Artwork&) {}, {1}, "Select two or more layers to merge"},
        {"a layer in a hidden group into a shown one",
            [](Artwork& art) {
                ArtworkLayer& group = addLayer(art, "Group 1");
                group.isGroup = true;
                group.isVisible = false;
                const Uuid g = group.id;
                addLayer(art, "Inside").parentGroupId = g;
                fill(art, 2, red, 1, 1, 4);
            },
            {0, 2}, "Cannot merge a layer in a hidden group into a shown one"},
        {"across a layer that overlaps the lower one",
            [](Artwork& art) {
                addLayer(art, "Mid");
                fill(art, 1, red, 6, 6, 4);
            },
            {0, 2}, "Cannot merge across \"Mid\": it overlaps the selected layers"},
    };
    for (const Selection& c : selections) {
        SCOPED_TRACE(c.name);
        LayerSession s;
        s.load(scene(c.build));
        s.tools().selectedLayerIndices.set(c.selected);
        const std::vector<std::string> namesBefore = s.names();
        LayersController panel(*s.session, s.env.documents.scheduler);
        EXPECT_FALSE(panel.mergeSelected());
        EXPECT_EQ(panel.statusMessage().value_or(""), c.refusal);
        EXPECT_EQ(s.names(), namesBefore);
        EXPECT_EQ(s.steps(), 0u);
    }
}

// Merge Selected of "Low" and "High" with "Mid" between them, unselected:
// High's picture must stay over Mid and Low's under whatever it was under.
// Where Mid paints nowhere Low does, the merged layer takes High's place
// and the picture holds in every frame; where it does, the merge is refused.
TEST(MergeRule, MergeSelectedAcrossAnUnselectedLayerKeepsThePictureOrRefuses)
{
    const PixelColor green {0, 200, 0, 255};
    struct Across {
        const char* name;
        int lowWidth; // Low fills the columns left of it
        bool merges;
    };
    for (const Across c : {Across {"Mid beside Low", 3, true}, Across {"Mid over Low", 6, false}}) {
        SCOPED_TRACE(c.name);
        LayerSession s;
        Artwork art = artworkWith({"BG", "Low", "Mid", "High"}, 2, 16, 16);
        for (int f = 0; f < 2; ++f) {
            const auto square = [&](int layer, PixelColor color, int x0, int y0, int w, int h) {
                PixelBuffer image(16, 16);
                for (int y = y0; y < y0 + h; ++y)
                    for (int x = x0; x < x0 + w; ++x) image.writePixel(x, y, color);
                Trace cel;
                cel.image = std::move(image);
                art.frames[std::size_t(f)].traces.insert_or_assign(art.layers[std::size_t(layer)].id, cel);
            };
            square(0, {255, 255, 255, 255}, 0, 0, 16, 16);
            square(1, green, 0, 0, c.lowWidth, 16);
            square(2, blue, 4, 4 + f, 8, 8);
            square(3, red, 8 - f, 8, 8, 8);
        }
        s.load(art);
        const std::vector<std::uint8_t> shown[2] = {flattenFrame(0, s.art()), flattenFrame(1, s.art())};
        s.tools().selectedLayerIndices.set({1, 3});
        EXPECT_EQ(mergeSelectedLayers(*s.session), c.merges);
        EXPECT_EQ(flattenFrame(0, s.art()), shown[0]);
        EXPECT_EQ(flattenFrame(1, s.art()), shown[1]);
        if (!c.merges) {
            EXPECT_EQ(s.names(), (std::vector<std::string> {"BG", "Low", "Mid", "High"}));
            EXPECT_EQ(s.lastWarning(), "Cannot merge across \"Mid\": it overlaps the selected layers");
            continue;
        }
        EXPECT_EQ(s.names(), (std::vector<std::string> {"BG", "Mid", "Low"}));
        EXPECT_EQ(s.tools().activeLayerIndex(), 2);
        s.history().undo();
        EXPECT_EQ(s.names(), (std::vector<std::string> {"BG", "Low", "Mid", "High"}));
        s.history().redo();
        EXPECT_EQ(s.names(), (std::vector<std::string> {"BG", "Mid", "Low"}));
        EXPECT_EQ(flattenFrame(1, s.art()), shown[1]);
    }
}

} // namespace
} // namespace ferno
