#include "formats/ArtworkJsonKeys.h"

#include "model/Artwork.h"
#include "model/ArtworkLayer.h"

#include "support/TestDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace ferno {
namespace {

namespace fs = std::filesystem;

// A record member whose name the filter lacks would vanish from every file
// opened, silently: each quoted name in the sources of the records' codecs
// and of the artwork file's readers must be kept.
TEST(ArtworkJsonKeys, EveryNameTheRecordsCodecsUseIsKept)
{
    const fs::path top = fs::path(FERNO_TEST_DATA_DIR) / ".." / "..";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(top / "src" / "model")) files.push_back(entry.path());
    for (const char* f : {"ArtworkFileReader.cpp", "ArtworkCelReader.cpp", "ArtworkFileFormat.cpp"})
        files.push_back(top / "src" / "formats" / f);
    ASSERT_GT(files.size(), 20u) << top;

    const JsonKeyFilter& filter = artworkFileFormat::recordJsonKeys();
    const std::regex quoted("\"([A-Za-z_][A-Za-z0-9_]*)\"");
    std::size_t names = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), quoted), end; it != end; ++it) {
            ++names;
            EXPECT_TRUE(filter.keys.contains((*it)[1].str())) << (*it)[1] << " in " << file.filename();
        }
    }
    EXPECT_GT(names, 300u);
    // The effect fields, named through a macro, and the maps keyed by data.
    for (const char* key : {"outlineThickness", "fillColor", "keyframes", "colorNames", "metadata"})
        EXPECT_TRUE(filter.keys.contains(key)) << key;
    for (const char* map : {"keyframes", "colorNames", "metadata"}) EXPECT_TRUE(filter.dataMaps.contains(map)) << map;
}

// A layer record's own members are its fields alone: every one it writes is kept.
TEST(ArtworkJsonKeys, ALayerRecordKeepsEveryFieldItWrites)
{
    ArtworkLayer layer = ArtworkLayer::make("Layer", 4, 4);
    layer.parentGroupId = layer.tilesetID = layer.maskLayerID = Uuid::random();
    layer.tileWidth = layer.tileHeight = layer.gridWidth = layer.gridHeight = 8;
    layer.text = TextContent {};
    layer.userColor = CodableColor {};
    const Json written = writeJson(layer);
    EXPECT_EQ(written.size(), 29u);
    const JsonKeyFilter& filter = artworkFileFormat::layerRecordJsonKeys();
    ASSERT_TRUE(filter.rootKeys);
    for (const auto& [key, value] : written.items()) EXPECT_TRUE(filter.rootKeys->contains(key)) << key;
    EXPECT_EQ(filter.rootKeys->size(), written.size());
}

// So does every other record, with every optional field set: a field its
// filter lacked would vanish from every file opened.
TEST(ArtworkJsonKeys, EveryRecordKeepsEveryFieldItWrites)
{
    namespace aff = artworkFileFormat;
    Trace cel;
    cel.sharedSourceID = cel.tilesetID = cel.traceContentID = Uuid::random();
    cel.tilemapGrid = std::vector<std::uint32_t> {1};
    cel.tilemapGridWidth = cel.tilemapGridHeight = 1;
    cel.effects = LayerEffectList {};
    Frame frame;
    frame.name = "F";
    Palette palette;
    palette.originalColors = palette.colors;
    Cutout cutout;
    cutout.pivot = Point {};
    Tileset tileset;
    tileset.categories.push_back(TileCategory {});
    Json frameJson = writeJson(frame);
    frameJson.erase("traces"); // a frame record holds its cels in chunks of their own
    const struct {
        const char* name;
        Json written;
        const JsonKeyFilter& filter;
    } records[] = {
        {"cel", writeJson(cel), aff::celRecordJsonKeys()},
        {"frame", frameJson, aff::recordJsonKeys(aff::OwnRecord::frame)},
        {"palette", writeJson(palette), aff::recordJsonKeys(aff::OwnRecord::palette)},
        {"cycle", writeJson(Cycle {}), aff::recordJsonKeys(aff::OwnRecord::cycle)},
        {"cutout", writeJson(cutout), aff::recordJsonKeys(aff::OwnRecord::cutout)},
        {"audio track", writeJson(AudioTrack {}), aff::recordJsonKeys(aff::OwnRecord::audioTrack)},
        {"tileset", writeJson(tileset), aff::tilesetRecordJsonKeys()},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(r.filter.rootKeys);
        for (const auto& [key, value] : r.written.items()) EXPECT_TRUE(r.filter.rootKeys->contains(key)) << key;
        EXPECT_EQ(r.filter.rootKeys->size(), r.written.size());
    }
}

} // namespace
} // namespace ferno
