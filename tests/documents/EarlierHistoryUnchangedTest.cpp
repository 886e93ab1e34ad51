// A document whose saved history an earlier version wrote (tests/data/
// history/earlier), opened with this one: a close or a save that records no
// step leaves that history file byte for byte, so the earlier version still
// reads its own steps; a save that moved the position or recorded a step
// writes it again, and this version brings it back as saved.

#include "RestoredHistorySupport.h"

#include <cctype>

using namespace ferno;
using namespace ferno::doctest;

namespace {

class EarlierHistoryUnchanged : public ::testing::TestWithParam<const char*> {
protected:
    DocumentTestEnvironment env;
    fs::path path;
    Bytes documentBytes;
    Bytes historyBytes;

    void SetUp() override
    {
        env.settings->setPersistSessionHistory(true);
        const fs::path folder = fs::path(FERNO_TEST_DATA_DIR) / "history" / "earlier";
        const std::string name = GetParam();
        path = env.file("art") / (fs::path(name).filename().string() + ".frn");
        fs::create_directories(path.parent_path());
        documentBytes = fileBytes(folder / (name + ".frn"));
        historyBytes = fileBytes(folder / (name + ".fernohist"));
        writeBytes(path, documentBytes);
        fs::create_directories(historyFileOf(path).parent_path());
        writeBytes(historyFileOf(path), historyBytes);
    }
    static fs::path historyFileOf(const fs::path& file)
    {
        return HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(file));
    }
    std::shared_ptr<DocumentState> open(const fs::path& file)
    {
        auto state = env.makeState(false);
        state->load(file);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        return state;
    }
};

TEST_P(EarlierHistoryUnchanged, ACloseOrSaveThatRecordsNoStepLeavesTheFileAsItWas)
{
    std::int64_t steps = 0, at = 0;
    {
        auto state = open(path);
        steps = state->historyManager().entryCount();
        at = state->historyManager().currentIndex();
        ASSERT_GT(steps, 0);
        ASSERT_GT(at, 0);
        EXPECT_FALSE(state->isDirty());
    }
    const fs::path other = path.parent_path() / "other.frn";
    const struct {
        const char* name;
        std::function<void(DocumentState&)> act;
        // Where a reopening of `reopened` stands, as steps and position;
        // none: the history file is left byte for byte.
        std::optional<std::pair<std::int64_t, std::int64_t>> written;
        fs::path reopened;
    } cases[] = {
        {"closed unchanged", [](DocumentState&) {}, std::nullopt, {}},
        {"undone and redone, closed",
            [](DocumentState& s) {
                s.historyManager().undo();
                s.historyManager().redo();
            },
            std::nullopt, {}},
        {"undone, the change thrown away", [](DocumentState& s) { s.historyManager().undo(); }, std::nullopt, {}},
        // The position is the document's as saved: the file says where.
        {"saved after an undo",
            [](DocumentState& s) {
                s.historyManager().undo();
                s.write();
            },
            std::pair {steps, at - 1}, path},
        {"a step, then saved",
            [](DocumentState& s) {
                dot(s, 0);
                s.write();
            },
            std::pair {at + 1, at + 1}, path},
        // The history goes with the new file; the old file's stays as it was.
        {"saved as another file", [&](DocumentState& s) { s.writeAs(other); }, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, documentBytes);
        writeBytes(historyFileOf(path), historyBytes);
        {
            auto state = open(path);
            ASSERT_EQ(state->historyManager().entryCount(), steps);
            c.act(*state);
            state->keepOrDropSavedHistory();
        }
        if (!c.written) {
            EXPECT_EQ(fileBytes(historyFileOf(path)), historyBytes);
        } else {
            auto state = open(c.reopened);
            EXPECT_EQ(state->historyManager().entryCount(), c.written->first);
            EXPECT_EQ(state->historyManager().currentIndex(), c.written->second);
        }
        // Still this version's to bring back, as it was saved.
        auto state = open(path);
        if (!c.written) {
            EXPECT_EQ(state->historyManager().entryCount(), steps);
            EXPECT_EQ(state->historyManager().currentIndex(), at);
        }
    }
    auto moved = open(other);
    EXPECT_EQ(moved->historyManager().entryCount(), steps);
    EXPECT_EQ(moved->historyManager().currentIndex(), at);
}

// A save of the unchanged document writes it again; its history stays byte
// for byte where the bytes are the same, and else comes back as saved.
TEST_P(EarlierHistoryUnchanged, ASaveOfTheUnchangedDocumentKeepsItsHistory)
{
    std::int64_t steps = 0, at = 0;
    {
        auto state = open(path);
        steps = state->historyManager().entryCount();
        at = state->historyManager().currentIndex();
        state->write();
        ASSERT_FALSE(state->saveError());
        state->keepOrDropSavedHistory();
        if (fileBytes(path) == documentBytes) {
            EXPECT_EQ(fileBytes(historyFileOf(path)), historyBytes);
        }
    }
    const Bytes saved = fileBytes(historyFileOf(path));
    {
        auto state = open(path);
        EXPECT_EQ(state->historyManager().entryCount(), steps);
        EXPECT_EQ(state->historyManager().currentIndex(), at);
        // Saved by this version, an unchanged save leaves it as it is.
        state->write();
        state->keepOrDropSavedHistory();
    }
    EXPECT_EQ(fileBytes(historyFileOf(path)), saved);
}

INSTANTIATE_TEST_SUITE_P(Saved, EarlierHistoryUnchanged,
    ::testing::Values(
        "6335cf28/move-and-grow", "6335cf28/tiled-growth", "306227a4/move-and-grow", "306227a4/tiled-growth"),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

} // namespace
