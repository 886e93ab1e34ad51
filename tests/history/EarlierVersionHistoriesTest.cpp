// Histories saved by earlier versions of this editor, whose plain layouts
// carry a whole cel's frame and geometry, an offset's frame or a cel's
// growth after their last field: reopened with the document they were saved
// with, each undoes and redoes through the states that version gave when it
// reopened them. tests/data/history/earlier/README says how the files were
// made.

#include "history/SavedHistory.h"

#include "SpillTestSupport.h"
#include "base/AtomicFile.h"
#include "base/ManualScheduler.h"
#include "formats/ArtworkFileCodec.h"
#include "platform/Digest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ferno;
using namespace ferno::spilltest;

namespace {

// Every layer's size, then every cel: place, size, painted pixels and a
// digest of its bytes (as the program that made the files writes them).
std::vector<std::string> stateOf(const Artwork& art)
{
    std::vector<std::string> lines;
    for (std::size_t l = 0; l < art.layers.size(); ++l)
        lines.push_back("layer " + std::to_string(l) + " " + art.layers[l].name + " "
            + std::to_string(art.layers[l].width) + " x " + std::to_string(art.layers[l].height));
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        for (std::size_t l = 0; l < art.layers.size(); ++l) {
            std::string line = "frame " + std::to_string(f) + " layer " + std::to_string(l) + ": ";
            const Trace* cel = art.frames[f].trace(art.layers[l].id);
            if (!cel) {
                lines.push_back(line + "no cel");
                continue;
            }
            const PixelBuffer& image = cel->image;
            std::vector<std::uint8_t> bytes;
            int painted = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const PixelColor p = image.pixelColor(x, y);
                    bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
                    painted += p.a != 0;
                }
            char place[64];
            std::snprintf(place, sizeof place, "at (%g, %g) ", cel->position.x, cel->position.y);
            lines.push_back(line + place + std::to_string(image.width()) + " x " + std::to_string(image.height())
                + ", " + std::to_string(painted) + " painted, " + digest::sha256Hex(bytes).substr(0, 16));
        }
    return lines;
}

void addState(std::vector<std::string>& out, const std::string& title, const Artwork& art)
{
    out.push_back(title);
    for (const auto& line : stateOf(art)) out.push_back("  " + line);
}

std::vector<std::string> linesOf(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class EarlierVersionHistories : public ::testing::TestWithParam<const char*> {
protected:
    TempHome home;
    std::shared_ptr<AppSettings> settings = makeSettings();
    ManualScheduler scheduler;
    ManualWorker worker;
};

TEST_P(EarlierVersionHistories, UndoAndRedoThroughTheStatesThatVersionGave)
{
    const fs::path folder = fs::path(FERNO_TEST_DATA_DIR) / "history" / "earlier";
    const std::string name = GetParam();
    settings->setPersistSessionHistory(true);
    const std::vector<std::uint8_t> bytes = readFileBytes(folder / (name + ".frn"));
    Document document;
    document.artwork = ArtworkFileCodec::standard().decode(bytes);
    HistoryManager manager(*settings);
    SavedHistory::attachStore(manager, home.root / "art" / (name + ".frn"), *settings,
        HistoryDiskStore::Services {&scheduler, &worker}, digest::sha256Hex(bytes));
    const auto decoded = HistoryFileFormat::decodeFile(folder / (name + ".fernohist"),
        SavedHistory::readLimits(document.artwork, settings->maxHistoryActions()));
    const auto result = SavedHistory::installHistory(manager, decoded, document.updater(), document.getter());

    // What that version gave, in the form its program wrote it.
    std::vector<std::string> got;
    got.push_back(std::string("restored ") + (result.restored ? "yes" : "no") + ", "
        + std::to_string(manager.entryCount()) + " steps, at " + std::to_string(manager.currentIndex()));
    for (const auto& e : manager.entries()) got.push_back("step " + e.actionName);
    for (const auto& n : manager.leftOutSteps()) got.push_back("left out " + n);
    const std::int64_t at = manager.currentIndex();
    addState(got, "state " + std::to_string(at), document.artwork);
    for (std::int64_t i = at; i > 0; --i) {
        manager.undo();
        addState(got, "state " + std::to_string(i - 1), document.artwork);
    }
    for (std::int64_t i = 0; i < manager.entryCount(); ++i) {
        manager.redo();
        addState(got, "state " + std::to_string(i + 1), document.artwork);
    }
    const std::vector<std::string> want = linesOf(folder / (name + ".states"));
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got, want);
}

// By the commit of the version that saved them.
INSTANTIATE_TEST_SUITE_P(Saved, EarlierVersionHistories,
    ::testing::Values("6335cf28/move-and-grow", "6335cf28/tiled-growth", "306227a4/move-and-grow",
        "306227a4/tiled-growth"),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

} // namespace
