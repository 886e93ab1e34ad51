// What the Export dialog's settings write: numbered frame ranges, names
// that stay in their folder, the sheet named after the export, and the
// panels each mode asks with.

#include "commands/ExportDialogRun.h"
#include "export/ExportDialogModel.h"
#include "export/ExportFixtures.h"
#include "export/ExportRequest.h"
#include "export/RepeatLastExport.h"
#include "platform/image/PngCodec.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace ferno {
namespace {

namespace fs = std::filesystem;

// Runs export requests against fresh temporary folders and checks what lands on disk: file names,
// decoded pixels, JSON text and raw GIF bytes. Some tests build the request by hand through
// sequenceRequest, while others set up an ExportDialogModel and ask it for the request or the
// panel. Each run that writes gets a Folder of its own, and names() lists the whole directory, so
// a stray extra file fails a comparison just as a missing one does.
struct Folder {
    fs::path path;
    Folder()
    {
        // The process id keeps test processes apart, and the counter keeps apart folders alive
        // together in one process, such as f, proposed and plain below.
        static std::atomic<int> next {0};
        path = fs::temp_directory_path()
            / ("ferno-exportruns-" + std::to_string(::getpid()) + "-" + std::to_string(next++));
        // Files left under the same path by an earlier process with this id would otherwise show
        // up in names().
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // The files go with the object, so they must be read before its scope closes.
    ~Folder() { fs::remove_all(path); }
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(path)) out.insert(e.path().filename().string());
        return out;
    }
};

std::vector<std::uint8_t> readBytes(const fs::path& p)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The ends from and to count frames from 1 and may come in either order. The first file gets the
// number start, and pad is the fewest digits, 0 adding none.
ExportRequest sequenceRequest(const fs::path& folder, int from, int to, int start = 1, int pad = 0)
{
    ExportRequest r;
    r.mode = ExportMode::frameSequence;
    r.destination = folder;
    r.sequence = ExportRequest::Sequence {from, to, start, pad, "export"};
    return r;
}

TEST(ExportDialogRuns, FrameRangesAreOrderedClampedAndNumberedFromStart)
{
    const Artwork five = exporttest::animation(4, 2, {100, 100, 100, 100, 100});
    {
        Folder f;
        // The range 4 to 2 is put in order as frames 2, 3 and 4, but the files count from start,
        // so they are numbered 1 to 3.
        ASSERT_TRUE(runExport(five, 0, sequenceRequest(f.path, 4, 2)));
        EXPECT_EQ(f.names(), (std::set<std::string> {"export1.png", "export2.png", "export3.png"}));
        // export1 is frame 2 (index 1).
        const RgbaImage first = decodePng(readBytes(f.path / "export1.png"));
        // The pattern depends on the frame: pixel (1, 0) is 90, 170, 1 at index 1 but 50, 200, 0
        // at index 0, so a wrong frame cannot pass.
        EXPECT_EQ(first.pixels, exporttest::framePattern(4, 2, 1));
    }
    {
        Folder f;
        // A range that overlaps the animation is cut to it: 0 to 9 becomes 1 to 5.
        ASSERT_TRUE(runExport(five, 0, sequenceRequest(f.path, 0, 9)));
        EXPECT_EQ(f.names().size(), 5u);
    }
    {
        Folder f;
        // A range wholly past the end is refused, not clamped onto frame 5, and leaves no file
        // behind.
        EXPECT_FALSE(runExport(five, 0, sequenceRequest(f.path, 7, 9)));
        EXPECT_TRUE(f.names().empty());
        EXPECT_FALSE(sequenceFrames(ExportRequest::Sequence {7, 9, 1, 0, "x"}, 5));
    }
    {
        Folder f;
        // Frame 1 alone, numbered from 0 with three digits, gives 000.
        ExportRequest r = sequenceRequest(f.path, 1, 1, 0, 3);
        r.format = ExportFormat::jpeg;
        ASSERT_TRUE(runExport(five, 0, r));
        EXPECT_EQ(f.names(), (std::set<std::string> {"export000.jpg"}));
    }
    // Padding never shortens a number: 1000 keeps its four digits with a pad of 3.
    EXPECT_EQ(sequenceFileName("export", 1000, 3, 0, "png"), "export1000.png");
    // An empty base leaves just the number; the fallback to "export" belongs to safeExportName.
    EXPECT_EQ(sequenceFileName("", 1, 0, 0, "png"), "1.png");
}

TEST(ExportDialogRuns, NamesStayInTheirFolder)
{
    struct Case {
        const char* typed;
        const char* safe;
    };
    // Separators and parent steps are dropped and outer spaces trimmed; a name with nothing left
    // becomes "export".
    for (const Case& c : {Case {"walk", "walk"}, Case {"../x", "x"}, Case {"a/b\\c", "abc"}, Case {"", "export"},
             Case {"  ", "export"}, Case {"..", "export"}, Case {" hero ", "hero"}})
        EXPECT_EQ(safeExportName(c.typed), c.safe) << c.typed;
}

TEST(ExportDialogRuns, PanelsProposeTheExportName)
{
    ExportDialogModel::Ports ports;
    ExportDialogModel model(exporttest::animation(4, 2, {100, 100}), ExportMode::currentFrame, ports);
    EXPECT_EQ(exportDialogPanelRequest(model).proposedName, "export.png");
    model.setFormat(ExportFormat::jpeg);
    EXPECT_EQ(exportDialogPanelRequest(model).proposedName, "export.jpg");
    model.setMode(ExportMode::animation);
    model.setFormat(ExportFormat::apng);
    // APNG files share the png extension with still images.
    EXPECT_EQ(exportDialogPanelRequest(model).proposedName, "export.png");
    model.setMode(ExportMode::spriteSheet);
    model.setExportName("walk");
    EXPECT_EQ(exportDialogPanelRequest(model).proposedName, "walk_sheet.png");
    // The fallback name is chosen before the suffix is added, so the result is not a bare
    // "_sheet.png".
    model.setExportName("");
    EXPECT_EQ(exportDialogPanelRequest(model).proposedName, "export_sheet.png");
    model.setMode(ExportMode::frameSequence);
    // A sequence writes many files, so the panel asks for a folder instead of a file name.
    EXPECT_EQ(exportDialogPanelRequest(model).kind, FilePanelRequest::Kind::chooseFolder);
}

TEST(ExportDialogRuns, TheSheetIsNamedAfterTheExport)
{
    Folder f;
    ExportDialogModel::Ports ports;
    ExportDialogModel model(exporttest::animation(4, 2, {100, 100}), ExportMode::spriteSheet, ports);
    model.setExportName("walk");
    // The typed name and the chosen file differ on purpose, to show which of them wins.
    ExportRequest r = model.request(f.path / "hero.png");
    ASSERT_TRUE(runExport(model.artwork(), 0, r));
    EXPECT_EQ(f.names(), (std::set<std::string> {"hero.json", "hero.png"}));
    const auto text = readBytes(f.path / "hero.json");
    const auto json = nlohmann::json::parse(text.begin(), text.end());
    EXPECT_EQ(json["meta"]["image"], "hero.png");
    // Its frames are named after the file, not the dialog's name field.
    EXPECT_NE(json.dump().find("hero_000.png"), std::string::npos);
    EXPECT_EQ(json.dump().find("walk"), std::string::npos);

    // Saved under the name the dialog proposes, the frames take the typed name.
    Folder proposed;
    ASSERT_TRUE(runExport(model.artwork(), 0, model.request(proposed.path / "walk_sheet.png")));
    const auto named = readBytes(proposed.path / "walk_sheet.json");
    // The suffix stays out of the frame names: a match inside "walk_sheet_000.png" is impossible,
    // so this proves the shorter form.
    EXPECT_NE(std::string(named.begin(), named.end()).find("walk_000.png"), std::string::npos);

    Folder plain;
    SpriteSheetExportConfig c = model.sheet();
    c.exportJSON = false;
    model.setSheet(c);
    ASSERT_TRUE(runExport(model.artwork(), 0, model.request(plain.path / "hero.png")));
    EXPECT_EQ(plain.names(), (std::set<std::string> {"hero.png"}));
}

TEST(ExportDialogRuns, LoopCountsReachTheGifAndTheRecordKeepsTheLoop)
{
    Folder f;
    ExportDialogModel::Ports ports;
    ExportDialogModel model(exporttest::animation(4, 2, {100, 100}), ExportMode::animation, ports);
    model.setLoopCount(3);
    model.setScale(2);
    const ExportRequest r = model.request(f.path / "walk.gif");
    ASSERT_TRUE(runExport(model.artwork(), 0, r));
    const auto bytes = readBytes(f.path / "walk.gif");
    const std::string text(bytes.begin(), bytes.end());
    const auto at = text.find("NETSCAPE2.0");
    // The offsets below count from this match, so the test must stop when there is none.
    ASSERT_NE(at, std::string::npos);
    // Three plays: two repeats after the first.
    EXPECT_EQ(std::uint8_t(text[at + 11]), 3);
    // The 11 characters of the identifier are followed by a block size of 3, the id 1 and the
    // repeat count in two bytes, low byte first.
    EXPECT_EQ(std::uint8_t(text[at + 12]), 1);
    EXPECT_EQ(std::uint8_t(text[at + 13]) | std::uint8_t(text[at + 14]) << 8, 2);

    const RepeatLastExport::Record record = RepeatLastExport::recordOf(r);
    EXPECT_EQ(record.mode, "Animation");
    EXPECT_EQ(record.format, "GIF");
    EXPECT_EQ(record.scale, 2);
    // The record keeps only whether the export repeats, not the count: 3 plays give true and 1
    // gives false.
    EXPECT_TRUE(record.loop);
    model.setLoopCount(1);
    EXPECT_FALSE(RepeatLastExport::recordOf(model.request(f.path / "once.gif")).loop);
    // One play: no loop block at all.
    ASSERT_TRUE(runExport(model.artwork(), 0, model.request(f.path / "once.gif")));
    const auto once = readBytes(f.path / "once.gif");
    EXPECT_EQ(std::string(once.begin(), once.end()).find("NETSCAPE2.0"), std::string::npos);
}

} // namespace
} // namespace ferno
