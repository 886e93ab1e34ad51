#include "history/SavedHistory.h"

#include "SpillTestSupport.h"
#include "base/AtomicFile.h"
#include "base/ManualScheduler.h"
#include "history/ArtworkDiff.h"
#include "history/BaseSnapshot.h"
#include "history/HistoryByteIO.h"
#include "history/HistoryRestore.h"
#include "model/DocumentLimits.h"
#include "platform/Digest.h"
#include "platform/compression/Lzfse.h"
#include "support/HostileHistory.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ferno;
using namespace ferno::spilltest;
using ferno::HistoryFileFormat::Bytes;

namespace {

class SavedHistoryTest : public ::testing::Test {
protected:
    TempHome home;
    std::shared_ptr<AppSettings> settings = makeSettings();
    ManualScheduler scheduler;
    ManualWorker worker;
    fs::path documentFile = home.root / "art" / "cat.frn";

    SavedHistoryTest() { settings->setPersistSessionHistory(true); }

    SavedHistory::RestoreResult open(HistoryManager& manager, Document& document)
    {
        return SavedHistory::documentOpened(manager, documentFile, *settings,
            HistoryDiskStore::Services {&scheduler, &worker}, document.updater(), document.getter());
    }
    fs::path savedFile() const
    {
        return HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(documentFile));
    }
    // A payload-less step, then three dots, the last one undone.
    void editAndSave(Document& document)
    {
        HistoryManager manager(*settings);
        ASSERT_FALSE(open(manager, document).restored);
        manager.record(
            "Rename Layer", "pencil.line", HistoryActionCategory::layerOperation, std::nullopt, std::nullopt, [] {},
            [] {});
        document.stroke(manager, 0, "Dot 0");
        document.stroke(manager, 1, "Dot 1");
        document.stroke(manager, 2, "Dot 2");
        manager.undo();
        ASSERT_EQ(document.red(2), 0);
        SavedHistory::documentSaved(manager, document.artwork, documentFile, *settings);
    }
};

TEST_F(SavedHistoryTest, SaveCloseAndReopenRestoresTheHistoryAndKeepsItsFile)
{
    Document document;
    editAndSave(document);
    ASSERT_TRUE(fs::exists(savedFile()));
    const auto saved = decodeHistoryFile(savedFile());
    EXPECT_EQ(saved.header.entryCount, 3); // the step without a payload is not saved
    EXPECT_EQ(saved.header.currentIndex, 2); // counted among saved steps: "Dot 2" stays undone
    EXPECT_EQ(saved.header.canvasWidth, 8);

    // Reopened from the same file.
    Document reopened;
    reopened.artwork = document.artwork;
    HistoryManager manager(*settings);
    const auto result = open(manager, reopened);
    ASSERT_TRUE(result.restored);
    EXPECT_FALSE(result.refusal);
    // Kept until the next save: this run's changes may yet be thrown away.
    EXPECT_TRUE(fs::exists(savedFile()));
    EXPECT_EQ(reopened.updates, 0); // restoring runs no action

    ASSERT_EQ(manager.entryCount(), 3);
    EXPECT_EQ(manager.currentIndex(), 2);
    const std::vector<std::string> names = {"Dot 0", "Dot 1", "Dot 2"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(manager.entries()[i].actionName, names[i]);
        EXPECT_EQ(manager.entries()[i].iconName, "pencil");
    }

    manager.redo();
    EXPECT_EQ(reopened.red(2), 0xFF);
    manager.undo();
    manager.undo();
    manager.undo();
    EXPECT_EQ(reopened.red(0), 0);
    EXPECT_EQ(reopened.red(1), 0);
    EXPECT_EQ(reopened.red(2), 0);
    EXPECT_EQ(manager.currentIndex(), 0);

    // The store accounts every restored payload.
    auto store = std::dynamic_pointer_cast<HistoryDiskStore>(manager.diskStore());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->currentMemoryUsage(), 3 * 8);

    // A second opening of the file as saved finds the same history.
    HistoryManager again(*settings);
    Document third;
    third.artwork = document.artwork;
    EXPECT_TRUE(open(again, third).restored);
    EXPECT_EQ(again.entryCount(), 3);
}

// Open a.frn, save as b.frn: b's history is filed under b and restored with
// it; a's saved history is not touched.
TEST_F(SavedHistoryTest, SaveAsFilesTheHistoryUnderTheNewFile)
{
    Document document;
    editAndSave(document); // cat.frn with its saved history
    const fs::path other = home.root / "art" / "dog.frn";
    const fs::path otherSaved = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(other));

    HistoryManager manager(*settings);
    Document opened;
    opened.artwork = document.artwork;
    ASSERT_TRUE(open(manager, opened).restored);
    opened.stroke(manager, 5, "Dot 5");
    SavedHistory::documentSaved(manager, opened.artwork, other, *settings);
    auto store = std::dynamic_pointer_cast<HistoryDiskStore>(manager.diskStore());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->documentID(), HistoryDiskStore::documentIDForFile(other));
    EXPECT_EQ(store->currentMemoryUsage(), 3 * 8); // the steps held are charged to the new store
    ASSERT_TRUE(fs::exists(otherSaved));
    EXPECT_TRUE(fs::exists(savedFile())); // cat.frn's own saved history is left as it was

    // Reopening dog.frn restores its history.
    documentFile = other;
    HistoryManager reopened(*settings);
    Document dog;
    dog.artwork = opened.artwork;
    ASSERT_TRUE(open(reopened, dog).restored);
    EXPECT_EQ(reopened.entryCount(), 3); // Dot 0, Dot 1 and Dot 5 (the undone Dot 2 was pruned)
    EXPECT_EQ(reopened.entries().back().actionName, "Dot 5");
}

TEST_F(SavedHistoryTest, UnreadableFileIsKeptAndNothingRestored)
{
    Document document;
    editAndSave(document);
    const std::string good = readFile(savedFile());
    const std::vector<std::string> damaged = {
        "not a history file at all",
        good.substr(0, good.size() / 2),
        good.substr(0, 20),
        "",
    };
    for (const auto& bytes : damaged) {
        writeFileAtomically(savedFile(), bytes);
        Document reopened;
        reopened.artwork = document.artwork;
        HistoryManager manager(*settings);
        const auto result = open(manager, reopened);
        EXPECT_FALSE(result.restored) << bytes.size();
        EXPECT_FALSE(result.refusal);
        EXPECT_EQ(manager.entryCount(), 0);
        EXPECT_EQ(readFile(savedFile()), bytes);
    }
}

// A history file the reader cannot trust (a cel position no cel may hold,
// a list of what was left out that is no list of names, bytes after the
// last step) brings back no step: the file stays, and the History panel's
// note says the saved steps could not be read. A position within what a cel
// may hold comes back.
TEST_F(SavedHistoryTest, AHistoryTheReaderRefusesBringsBackNothingAndSaysSo)
{
    Document document;
    editAndSave(document);
    const auto saved = decodeHistoryFile(savedFile());
    ASSERT_FALSE(saved.entries.empty());
    const auto withMove = [&](Point to) {
        auto header = saved.header;
        header.entryCount = std::int64_t(saved.entries.size()) + 1;
        header.currentIndex.reset();
        // Without checks, so the record added by hand is read as a record
        // and not as damage.
        Bytes file = test::withoutChecks(HistoryFileFormat::encode(header, saved.entries));
        historyio::append(file, test::offsetRecord("Move", {0, 0}, to));
        return file;
    };
    // The file as the writer lays it out, with the header's JSON given.
    const auto withHeader = [&](Json header) {
        std::vector<Bytes> records;
        for (const auto& entry : saved.entries) HistoryFileFormat::encodeEntry(entry, records.emplace_back());
        return test::streamWithHeader(header, records);
    };
    const auto headerWith = [&](const char* key, Json value) {
        Json header = HistoryFileFormat::encodeHeader(saved.header);
        header[key] = std::move(value);
        return header;
    };
    Bytes trailing = HistoryFileFormat::encode(saved.header, saved.entries);
    trailing.insert(trailing.end(), {0x01, 0x02, 0x03});
    Bytes halfRecord = HistoryFileFormat::encode(saved.header, saved.entries);
    {
        Bytes record;
        HistoryFileFormat::encodeEntry(saved.entries.front(), record);
        halfRecord.insert(halfRecord.end(), record.begin(), record.begin() + std::ptrdiff_t(record.size() / 2));
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<std::string, Bytes>> refused = {
        {"a move to not-a-number", withMove({std::nan(""), 4})},
        {"a move to infinity", withMove({2, inf})},
        {"a move to minus infinity", withMove({-inf, -inf})},
        {"a move far beyond any cel", withMove({1e300, 0})},
        {"a move just past what a cel may hold", withMove({0, -double(maxCelPosition) - 1})},
        {"notKept a number", withHeader(headerWith("notKept", 5))},
        {"notKept a list of numbers", withHeader(headerWith("notKept", Json::array({1, 2})))},
        {"notKept a text", withHeader(headerWith("notKept", "Merge Down"))},
        {"bytes after the last step", trailing},
        {"half a record after the last step", halfRecord},
    };
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        writeFileAtomically(savedFile(), bytes);
        Document reopened;
        reopened.artwork = document.artwork;
        HistoryManager manager(*settings);
        EXPECT_FALSE(open(manager, reopened).restored);
        EXPECT_EQ(manager.entryCount(), 0);
        EXPECT_EQ(manager.leftOutSteps(), std::vector<std::string> {"the saved steps, which could not be read"});
        EXPECT_FALSE(manager.leftOutStepsKeptWithFile());
        EXPECT_EQ(reopened.artwork.frames[0].trace(reopened.artwork.layers[0].id)->position, (Point {0, 0}));
        EXPECT_TRUE(fs::exists(savedFile()));
    }

    for (const Point to : {Point {-3, 7}, Point {double(maxCelPosition), -double(maxCelPosition)}}) {
        writeFileAtomically(savedFile(), withMove(to));
        Document reopened;
        reopened.artwork = document.artwork;
        HistoryManager manager(*settings);
        ASSERT_TRUE(open(manager, reopened).restored);
        EXPECT_EQ(manager.leftOutSteps(), saved.header.notKept.value_or(std::vector<std::string> {}));
        EXPECT_EQ(manager.entries().back().actionName, "Move");
        manager.undo();
        manager.redo();
        EXPECT_EQ(reopened.artwork.frames[0].trace(reopened.artwork.layers[0].id)->position, to);
    }
}

TEST_F(SavedHistoryTest, APipeInPlaceOfTheSavedHistoryIsPassedOverUnopened)
{
    // Opening a pipe for reading waits for a writer that may never come:
    // the reader thread, and the program's quit with it, would wait too.
    Document document;
    editAndSave(document);
    fs::remove(savedFile());
    ASSERT_EQ(::mkfifo(savedFile().c_str(), 0600), 0);
    Document reopened;
    reopened.artwork = document.artwork;
    HistoryManager manager(*settings);
    auto opening = std::async(std::launch::async, [&] { return open(manager, reopened); });
    const bool answered = opening.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!answered) {
        // Lets the waiting open go on and find the pipe empty.
        const int writer = ::open(savedFile().c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_FALSE(opening.get().restored);
    EXPECT_TRUE(answered) << "the pipe was opened";
    EXPECT_EQ(manager.entryCount(), 0);
    EXPECT_TRUE(fs::exists(fs::symlink_status(savedFile())));
}

TEST_F(SavedHistoryTest, APositionTheFileDoesNotRecordCountsEveryStepApplied)
{
    // One dot, saved with the picture holding it. A position before the
    // first step or past the last is none the file can have written: the
    // picture is read as holding every step, as when the header names no
    // position, so no redo paints a step the picture already holds.
    Document document;
    {
        HistoryManager manager(*settings);
        ASSERT_FALSE(open(manager, document).restored);
        document.stroke(manager, 0, "Dot 0");
        SavedHistory::documentSaved(manager, document.artwork, documentFile, *settings);
    }
    const auto saved = decodeHistoryFile(savedFile());
    ASSERT_EQ(saved.entries.size(), 1u);
    const std::vector<std::pair<std::optional<std::int64_t>, std::int64_t>> cases
        = {{-5, 1}, {-1, 1}, {std::numeric_limits<std::int64_t>::min(), 1}, {9, 1}, {std::nullopt, 1}, {0, 0}, {1, 1}};
    for (const auto& [index, expected] : cases) {
        SCOPED_TRACE(index ? std::to_string(*index) : "none");
        auto header = saved.header;
        header.currentIndex = index;
        writeFileAtomically(savedFile(), HistoryFileFormat::encode(header, saved.entries));
        Document reopened;
        reopened.artwork = document.artwork;
        HistoryManager manager(*settings);
        ASSERT_TRUE(open(manager, reopened).restored);
        EXPECT_EQ(manager.currentIndex(), expected);
    }
}

TEST_F(SavedHistoryTest, AFileLargerThanTheHistoryCanHoldIsJudgedUnreadAndKept)
{
    Document document;
    editAndSave(document);
    const std::string good = readFile(savedFile());
    // Sparse, so the test costs no disk: a start, then zeros up to 3 GiB.
    constexpr std::uintmax_t huge = std::uintmax_t(3) << 30;
    for (const std::string& start : {std::string(), good.substr(0, 10), good}) {
        writeFileAtomically(savedFile(), start);
        fs::resize_file(savedFile(), huge);
        Document reopened;
        reopened.artwork = document.artwork;
        HistoryManager manager(*settings);
        const std::uint64_t peak = test::peakMemoryOf([&] { open(manager, reopened); });
        EXPECT_LT(peak, std::uint64_t(32) << 20) << start.size();
        EXPECT_FALSE(open(manager, reopened).restored) << start.size();
        EXPECT_EQ(manager.entryCount(), 0);
        EXPECT_EQ(fs::file_size(savedFile()), huge);
    }
    fs::remove(savedFile());
}

TEST_F(SavedHistoryTest, ReadLimitsFollowWhatTheDocumentsHistoryCanHold)
{
    Document document;
    const auto small = SavedHistory::readLimits(document.artwork, 50);
    // The records of the longest history any limit keeps, and a base
    // snapshot at each of its positions: the restore keeps the newest steps.
    EXPECT_EQ(small.maxEntries, 19999u);
    EXPECT_LT(small.maxFileBytes, std::uint64_t(128) << 20);
    EXPECT_LE(small.maxTotalPayloadBytes, small.maxFileBytes);
    // A saved history of its own fits: three one-pixel dots.
    editAndSave(document);
    EXPECT_NO_THROW(HistoryFileFormat::decodeFile(savedFile(), SavedHistory::readLimits(document.artwork, 1)));
    auto tooFew = SavedHistory::readLimits(document.artwork, 1);
    tooFew.maxEntries = 2;
    EXPECT_THROW(HistoryFileFormat::decodeFile(savedFile(), tooFew), HistoryFileError);
    EXPECT_LT(SavedHistory::readLimits(document.artwork, 1).maxFileBytes, small.maxFileBytes);

    // Larger pictures, more steps and tilesets allow more; memory caps all.
    Artwork large = Artwork::make(1024, 1024);
    const auto big = SavedHistory::readLimits(large, 50);
    EXPECT_GT(big.maxPayloadBytes, std::size_t(2 * 4 * 1024 * 1024));
    EXPECT_GT(big.maxFileBytes, small.maxFileBytes);
    EXPECT_GT(SavedHistory::readLimits(document.artwork, 500).maxFileBytes, small.maxFileBytes);
    Artwork tiled = document.artwork;
    tiled.addTilemapLayer(std::nullopt, 64, 64);
    tiled.tilesets.back().tiles.resize(100, PixelBuffer(64, 64));
    EXPECT_GT(SavedHistory::readLimits(tiled, 50).maxPayloadBytes, small.maxPayloadBytes + 100 * 64 * 64 * 4);
    // A canvas scaled down to one pixel, its tiles with it: the tilemap steps
    // from before the scale hold the old 16 x 16 tiles, and a history of a
    // few such steps still reads.
    Artwork scaled = Artwork::make(1, 1);
    scaled.addTilemapLayer(std::nullopt, 1, 1);
    EXPECT_GE(SavedHistory::readLimits(scaled, 5).maxTilePixels, std::uint64_t(4 * 16 * 16));
    const auto capped = SavedHistory::readLimits(large, 9999, std::uint64_t(1) << 30);
    EXPECT_LE(capped.maxFileBytes, std::uint64_t(1) << 30);
    EXPECT_LE(capped.maxTotalPayloadBytes, std::uint64_t(1) << 30);
}

TEST_F(SavedHistoryTest, HistoryOfAnotherDocumentIsRefusedAndKept)
{
    Document document;
    editAndSave(document);
    const std::string bytes = readFile(savedFile());

    struct Case {
        const char* what;
        std::function<void(Artwork&)> change;
    };
    const std::vector<Case> cases = {
        {"wider canvas", [](Artwork& a) { a.width += 1; }},
        {"taller canvas", [](Artwork& a) { a.height += 1; }},
        {"another layer", [](Artwork& a) { a.layers.push_back(ArtworkLayer::make("Layer 2", a.width, a.height)); }},
        {"a layer with another id", [](Artwork& a) { a.layers[0].id = Uuid::random(); }},
        {"another frame", [](Artwork& a) { a.frames.push_back(Frame {}); }},
    };
    for (const auto& c : cases) {
        Document other;
        other.artwork = document.artwork;
        c.change(other.artwork);
        HistoryManager manager(*settings);
        const auto result = open(manager, other);
        EXPECT_FALSE(result.restored) << c.what;
        ASSERT_TRUE(result.refusal) << c.what;
        EXPECT_EQ(result.refusal->kind(), HistoryFileError::Kind::incompatibleDocument);
        EXPECT_STREQ(result.refusal->what(), "History file is incompatible with this document");
        EXPECT_EQ(manager.entryCount(), 0);
        EXPECT_EQ(readFile(savedFile()), bytes) << c.what;
    }
}

TEST_F(SavedHistoryTest, SavingWithoutStoredStepsOrWithTheSettingOffDeletesTheOldFile)
{
    Document document;
    editAndSave(document);
    ASSERT_TRUE(fs::exists(savedFile()));

    // Nothing with a payload left: an older file must not come back later.
    {
        HistoryManager manager(*settings);
        Document reopened;
        reopened.artwork = document.artwork;
        ASSERT_TRUE(open(manager, reopened).restored);
        SavedHistory::documentSaved(manager, reopened.artwork, documentFile, *settings);
        ASSERT_TRUE(fs::exists(savedFile()));
        manager.clear();
        SavedHistory::documentSaved(manager, reopened.artwork, documentFile, *settings);
        EXPECT_FALSE(fs::exists(savedFile()));
    }

    editAndSave(document);
    ASSERT_TRUE(fs::exists(savedFile()));
    settings->setPersistSessionHistory(false);
    HistoryManager manager(*settings); // no store needed to delete
    SavedHistory::documentSaved(manager, document.artwork, documentFile, *settings);
    EXPECT_FALSE(fs::exists(savedFile()));
}

TEST_F(SavedHistoryTest, SettingOffNeitherRestoresNorTouchesTheFile)
{
    Document document;
    editAndSave(document);
    settings->setPersistSessionHistory(false);
    HistoryManager manager(*settings);
    Document reopened;
    reopened.artwork = document.artwork;
    EXPECT_FALSE(open(manager, reopened).restored);
    EXPECT_TRUE(manager.diskStore()); // the store is attached all the same
    EXPECT_TRUE(fs::exists(savedFile()));
}

TEST_F(SavedHistoryTest, DocumentWithoutStoreSavesNothing)
{
    Document document;
    HistoryManager manager(*settings);
    document.stroke(manager, 0, "Dot");
    EXPECT_FALSE(SavedHistory::saveHistory(manager, document.artwork));
    EXPECT_FALSE(SavedHistory::restoreHistory(manager, document.updater(), document.getter()).restored);
    EXPECT_FALSE(fs::exists(HistoryDiskStore::persistedHistoryDirectory()));
}

TEST_F(SavedHistoryTest, ExportAndImportAWholeHistory)
{
    Document document;
    HistoryManager manager(*settings);
    const fs::path exported = home.root / "exported.fernohist";

    // An empty history without a store: a valid file named after the artwork.
    SavedHistory::exportHistory(manager, document.artwork, exported);
    auto decoded = decodeHistoryFile(exported);
    EXPECT_EQ(decoded.header.documentID, document.artwork.id);
    EXPECT_EQ(decoded.header.entryCount, 0);
    EXPECT_EQ(decoded.header.currentIndex, 0);
    EXPECT_FALSE(decoded.header.baseSnapshotIncluded);

    manager.record(
        "Snapshot", "camera", HistoryActionCategory::general, std::nullopt,
        HistoryPayload(HistoryPayload::BaseSnapshot {{1, 2, 3}}), [] {}, [] {});
    document.stroke(manager, 3, "Dot 3");
    document.stroke(manager, 4, "Dot 4");
    manager.undo();
    SavedHistory::exportHistory(manager, document.artwork, exported);
    decoded = decodeHistoryFile(exported);
    EXPECT_EQ(decoded.header.entryCount, 3);
    EXPECT_EQ(decoded.header.currentIndex, 2);
    EXPECT_TRUE(decoded.header.baseSnapshotIncluded);
    EXPECT_EQ(decoded.entries[1].id, manager.serializablePayloads()[1]->id);

    Document target;
    target.artwork = document.artwork;
    HistoryManager imported(*settings);
    SavedHistory::importHistory(imported, exported, target.updater(), target.getter());
    EXPECT_EQ(imported.entryCount(), 3);
    EXPECT_EQ(imported.currentIndex(), 2);
    imported.redo();
    EXPECT_EQ(target.red(4), 0xFF);
    EXPECT_TRUE(fs::exists(exported)); // an import keeps its file

    // Into a document it does not describe: refused, history unchanged.
    Document other;
    HistoryManager untouched(*settings);
    other.stroke(untouched, 0, "Mine");
    try {
        SavedHistory::importHistory(untouched, exported, other.updater(), other.getter());
        ADD_FAILURE() << "import into another document succeeded";
    } catch (const HistoryFileError& error) {
        EXPECT_EQ(error.kind(), HistoryFileError::Kind::incompatibleDocument);
    }
    ASSERT_EQ(untouched.entryCount(), 1);
    EXPECT_EQ(untouched.entries()[0].actionName, "Mine");

    // Into one of the same canvas, layers and frames holding other pixels:
    // its undo and redo would write the exported steps' pixels into it.
    Document sameShape;
    sameShape.artwork = document.artwork;
    HistoryManager itsOwn(*settings);
    sameShape.stroke(itsOwn, 7, "Elsewhere");
    const Artwork before = sameShape.artwork;
    try {
        SavedHistory::importHistory(itsOwn, exported, sameShape.updater(), sameShape.getter());
        ADD_FAILURE() << "import into other content succeeded";
    } catch (const HistoryFileError& error) {
        EXPECT_EQ(error.kind(), HistoryFileError::Kind::incompatibleDocument);
        EXPECT_EQ(std::string(error.what()),
            "This history file was recorded on another document: its steps do not match what this document holds, "
            "so none were imported");
    }
    ASSERT_EQ(itsOwn.entryCount(), 1);
    EXPECT_EQ(itsOwn.entries()[0].actionName, "Elsewhere");
    EXPECT_EQ(SavedHistory::contentDigest(sameShape.artwork), SavedHistory::contentDigest(before));
    // What only shows the document does not count.
    Artwork shown = document.artwork;
    shown.id = Uuid::random();
    shown.activeFrameIndex = 0;
    EXPECT_EQ(SavedHistory::contentDigest(shown), SavedHistory::contentDigest(document.artwork));

    EXPECT_THROW(
        SavedHistory::importHistory(untouched, home.root / "missing.fernohist", other.updater(), other.getter()),
        std::runtime_error);
}

class HistoryRestoreTest : public ::testing::Test {
protected:
    std::shared_ptr<AppSettings> settings = makeSettings();
    Document document;
    HistoryManager manager {*settings};

    std::vector<SerializableHistoryEntry> threeSteps() const
    {
        std::vector<SerializableHistoryEntry> entries;
        for (int i = 0; i < 3; ++i) {
            auto entry = makeEntry("Dot " + std::to_string(i));
            entry.payload = boxPayload(1, 0xFF, i);
            entries.push_back(entry);
        }
        return entries;
    }
};

TEST_F(HistoryRestoreTest, PositionIsClampedToTheRestoredSteps)
{
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {{2, 2}, {10, 3}, {-1, 0}, {0, 0}, {3, 3}};
    for (const auto& [index, expected] : cases) {
        HistoryRestore::restoreEntries(manager, threeSteps(), index, document.updater(), document.getter());
        EXPECT_EQ(manager.entryCount(), 3);
        EXPECT_EQ(manager.currentIndex(), expected) << index;
    }
    HistoryRestore::restoreEntries(manager, {}, 5, document.updater(), document.getter());
    EXPECT_EQ(manager.entryCount(), 0);
    EXPECT_EQ(manager.currentIndex(), 0);
    EXPECT_EQ(document.updates, 0);
}

TEST_F(HistoryRestoreTest, RestoredStepsUndoAndRedoByTheirPayloads)
{
    auto entries = threeSteps();
    // The document shows the two applied dots.
    for (int x = 0; x < 2; ++x)
        HistoryManager::applyBoundingBoxDelta(
            entries[static_cast<std::size_t>(x)].payload.get<HistoryPayload::BoundingBox>()->redo, document.artwork);
    HistoryRestore::restoreEntries(manager, entries, 2, document.updater(), document.getter());
    manager.undo(); // entry 1
    EXPECT_EQ(document.red(1), 0);
    EXPECT_EQ(document.red(0), 0xFF);
    manager.undo(); // entry 0
    EXPECT_EQ(document.red(0), 0);
    manager.redo(); // entry 0 again
    EXPECT_EQ(document.red(0), 0xFF);
    EXPECT_EQ(document.red(2), 0);
}

// A restored step remembers which layer its index named when it was restored:
// after an unrecorded change moved that layer, undo and redo change nothing
// rather than write into the layer now at that index.
TEST_F(HistoryRestoreTest, RestoredStepsChangeNothingOnceTheirLayerMoved)
{
    const HistoryPayload box = boxPayload(2, 0xFF, 0, 0);
    const auto* boxData = box.get<HistoryPayload::BoundingBox>();
    const std::vector<std::pair<std::string, HistoryPayload>> cases = {
        {"bounding box", box},
        {"tiled", HistoryPayload(HistoryPayload::TiledDeltas {{boxData->undo}, {boxData->redo}})},
        {"full buffer",
            HistoryPayload(HistoryPayload::FullBuffer {
                0, std::vector<std::uint8_t>(8 * 2 * 4, 0), std::vector<std::uint8_t>(8 * 2 * 4, 0xFF)})},
        {"offset", HistoryPayload(HistoryPayload::Offset {0, Point {0, 0}, Point {3, 1}})},
    };
    for (const auto& [name, payload] : cases) {
        SCOPED_TRACE(name);
        Document doc;
        doc.artwork.layers.push_back(ArtworkLayer::make("Second", 8, 2));
        Trace cel;
        cel.image = PixelBuffer(8, 2);
        doc.artwork.frames[0].traces[doc.artwork.layers[1].id] = cel;
        SerializableHistoryEntry entry = makeEntry(name);
        entry.payload = payload;
        HistoryManager history(*settings);
        HistoryRestore::restoreEntries(history, {entry}, 0, doc.updater(), doc.getter());

        std::swap(doc.artwork.layers[0], doc.artwork.layers[1]); // moved without a step
        const Artwork before = doc.artwork;
        history.redo();
        history.undo();
        history.redo();
        for (const auto& layer : before.layers) {
            const Trace* was = before.frames[0].trace(layer.id);
            const Trace* now = doc.artwork.frames[0].trace(layer.id);
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(now->image.pixels()[0], was->image.pixels()[0]) << layer.name;
            EXPECT_EQ(now->position, was->position) << layer.name;
        }
    }
    // Where the layer stayed, the restored step works as before.
    Document doc;
    SerializableHistoryEntry entry = makeEntry("Dot");
    entry.payload = box;
    HistoryRestore::restoreEntries(manager, {entry}, 0, doc.updater(), doc.getter());
    manager.redo();
    EXPECT_EQ(doc.red(1), 0xFF);
}

TEST_F(HistoryRestoreTest, StructuralAndInertStepsMoveThePositionOnly)
{
    SerializableHistoryEntry structural = makeEntry("Add Layer");
    structural.category = HistoryActionCategory::layerOperation;
    structural.payload = HistoryPayload(HistoryPayload::Structural {{'{', '}'}});
    SerializableHistoryEntry noOp = makeEntry("Nothing");
    noOp.payload = HistoryPayload(HistoryPayload::NoOp {});
    HistoryRestore::restoreEntries(manager, {structural, noOp}, 2, document.updater(), document.getter());
    const Artwork before = document.artwork;
    manager.undo();
    manager.undo();
    manager.redo();
    EXPECT_EQ(manager.currentIndex(), 1);
    EXPECT_EQ(document.updates, 0);
    EXPECT_EQ(HistoryRestore::serializableEntries(manager).size(), 2u);
    EXPECT_TRUE(HistoryRestore::serializableEntries(manager)[0].payload.is<HistoryPayload::Structural>());
}

TEST_F(HistoryRestoreTest, StepsComeBackWhateverTheRecordingSwitchesSay)
{
    settings->setHistoryRecordPixelChanges(false);
    HistoryRestore::restoreEntries(manager, threeSteps(), 3, document.updater(), document.getter());
    EXPECT_EQ(manager.entryCount(), 3);
    EXPECT_EQ(manager.currentIndex(), 3);
}

TEST_F(HistoryRestoreTest, RestoringKeepsEveryStepAndTheNextRecordingPrunes)
{
    settings->setMaxHistoryActions(2);
    const auto saved = threeSteps();
    HistoryRestore::restoreEntries(manager, saved, 2, document.updater(), document.getter());
    ASSERT_EQ(manager.entryCount(), 3);
    EXPECT_EQ(manager.currentIndex(), 2);
    EXPECT_EQ(document.updates, 0);
    // The storable twins keep their saved ids and dates; the steps get fresh ids.
    ASSERT_TRUE(manager.serializablePayloads()[0]);
    EXPECT_EQ(manager.serializablePayloads()[0]->id, saved[0].id);
    EXPECT_EQ(manager.serializablePayloads()[0]->timestamp, saved[0].timestamp);
    EXPECT_NE(manager.entries()[0].id, saved[0].id);

    manager.record(
        "Rename", "pencil.line", HistoryActionCategory::layerOperation, std::nullopt, std::nullopt, [] {}, [] {});
    ASSERT_EQ(manager.entryCount(), 2);
    EXPECT_EQ(manager.entries()[0].actionName, "Dot 1");
    EXPECT_EQ(manager.entries()[1].actionName, "Rename");
}

TEST_F(HistoryRestoreTest, SavedPositionCountsOnlyStepsWithPayloads)
{
    document.stroke(manager, 0, "Dot 0");
    manager.record(
        "Rename", "pencil.line", HistoryActionCategory::layerOperation, std::nullopt, std::nullopt, [] {}, [] {});
    document.stroke(manager, 1, "Dot 1");
    document.stroke(manager, 2, "Dot 2");
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {{4, 3}, {3, 2}, {2, 1}, {1, 1}, {0, 0}};
    for (const auto& [position, saved] : cases) {
        manager.jump(position);
        EXPECT_EQ(HistoryRestore::serializableCurrentIndex(manager), saved) << position;
    }
}

} // namespace

namespace {

// What one save kept of a history, and what its reopening brought back.
struct SavedAndReopened {
    std::vector<std::string> saved; // the names of the file's steps
    std::optional<std::int64_t> savedIndex;
    std::optional<std::vector<std::string>> notKept;
    std::vector<std::string> reopened; // the names of the reopened history's steps
    std::int64_t reopenedIndex = 0;
    std::vector<std::string> leftOut;
};

std::vector<std::string> namesOf(const std::vector<SerializableHistoryEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.actionName);
    return names;
}

std::vector<std::string> namesOf(const HistoryManager& manager)
{
    std::vector<std::string> names;
    for (const auto& e : manager.entries()) names.push_back(e.actionName);
    return names;
}

} // namespace

// The saved history holds the run of steps around the position that replays
// onto the document as saved: a step without a payload, or a change made
// without any step, ends it, and its name goes with the file instead.
TEST_F(SavedHistoryTest, OnlyTheStepsThatReplayOntoTheSavedDocumentAreKept)
{
    const auto rename = [](HistoryManager& manager) {
        manager.record(
            "Rename Layer", "pencil.line", HistoryActionCategory::layerOperation, std::nullopt, std::nullopt, [] {},
            [] {});
    };
    const auto pick = [](HistoryManager& manager) {
        manager.record(
            "Set Foreground Color", "paintpalette", HistoryActionCategory::swatch, std::nullopt, std::nullopt, [] {},
            [] {}, StepKeeping::passedOver);
    };
    const auto select = [](HistoryManager& manager) {
        manager.record(
            "Select", "rectangle.dashed", HistoryActionCategory::selection, std::nullopt,
            HistoryPayload(HistoryPayload::SelectionChange {}), [] {}, [] {});
    };
    const struct {
        const char* name;
        std::function<void(HistoryManager&, Document&, AppSettings&)> edit;
        std::vector<std::string> kept;
        std::int64_t index;
        std::vector<std::string> notKept;
    } cases[] = {
        {"a step without a payload before the position",
            [&](HistoryManager& m, Document& d, AppSettings&) {
                d.stroke(m, 0, "Dot 0");
                rename(m);
                d.stroke(m, 1, "Dot 1");
                d.stroke(m, 2, "Dot 2");
                m.undo();
            },
            {"Dot 1", "Dot 2"}, 1, {"Rename Layer"}},
        {"one after it, undone",
            [&](HistoryManager& m, Document& d, AppSettings&) {
                d.stroke(m, 0, "Dot 0");
                rename(m);
                d.stroke(m, 1, "Dot 1");
                m.jump(1);
            },
            {"Dot 0"}, 1, {"Rename Layer"}},
        {"the position right after it",
            [&](HistoryManager& m, Document& d, AppSettings&) {
                d.stroke(m, 0, "Dot 0");
                rename(m);
                d.stroke(m, 1, "Dot 1");
                m.undo();
            },
            {"Dot 1"}, 0, {"Rename Layer"}},
        {"an edit of a kind not recorded",
            [&](HistoryManager& m, Document& d, AppSettings& s) {
                d.stroke(m, 0, "Dot 0");
                s.setHistoryRecordPixelChanges(false);
                d.stroke(m, 1, "Unrecorded");
                s.setHistoryRecordPixelChanges(true);
                d.stroke(m, 2, "Dot 2");
            },
            {"Dot 2"}, 1, {"edits with no undo step"}},
        {"a step pruned from between others",
            [&](HistoryManager& m, Document& d, AppSettings& s) {
                s.setMaxHistoryActions(3);
                s.setHistoryPruningEnabled(true);
                d.stroke(m, 0, "Dot 0");
                select(m);
                d.stroke(m, 1, "Dot 1");
                d.stroke(m, 2, "Dot 2");
            },
            {"Dot 1", "Dot 2"}, 2, {"Dot 0 + Select"}},
        {"every step kept", [&](HistoryManager& m, Document& d, AppSettings&) { d.stroke(m, 0, "Dot 0"); }, {"Dot 0"},
            1, {}},
        {"a step that changes nothing the kept ones replay onto",
            [&](HistoryManager& m, Document& d, AppSettings&) {
                d.stroke(m, 0, "Dot 0");
                pick(m);
                d.stroke(m, 1, "Dot 1");
                pick(m);
                d.stroke(m, 2, "Dot 2");
                m.undo();
            },
            {"Dot 0", "Dot 1", "Dot 2"}, 2, {}},
        {"such a step of a kind not recorded",
            [&](HistoryManager& m, Document& d, AppSettings& s) {
                d.stroke(m, 0, "Dot 0");
                s.setHistoryRecordSwatches(false);
                pick(m);
                s.setHistoryRecordSwatches(true);
                d.stroke(m, 1, "Dot 1");
            },
            {"Dot 0", "Dot 1"}, 2, {}},
        {"such a step pruned from between others",
            [&](HistoryManager& m, Document& d, AppSettings& s) {
                s.setMaxHistoryActions(3);
                s.setHistoryPruningEnabled(true);
                d.stroke(m, 0, "Dot 0");
                pick(m);
                d.stroke(m, 1, "Dot 1");
                d.stroke(m, 2, "Dot 2");
            },
            {"Dot 0 + Set Foreground Color", "Dot 1", "Dot 2"}, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto caseSettings = makeSettings();
        caseSettings->setPersistSessionHistory(true);
        std::swap(settings, caseSettings);
        fs::remove(savedFile()); // the last case's history is of another document
        Document document;
        {
            HistoryManager manager(*settings);
            ASSERT_FALSE(open(manager, document).restored);
            c.edit(manager, document, *settings);
            SavedHistory::documentSaved(manager, document.artwork, documentFile, *settings);
        }
        const auto saved = decodeHistoryFile(savedFile());
        EXPECT_EQ(namesOf(saved.entries), c.kept);
        EXPECT_EQ(saved.header.currentIndex, c.index);
        EXPECT_EQ(saved.header.notKept, c.notKept);

        Document reopened;
        reopened.artwork = document.artwork;
        HistoryManager manager(*settings);
        open(manager, reopened);
        EXPECT_EQ(namesOf(manager), c.kept);
        EXPECT_EQ(manager.currentIndex(), c.index);
        EXPECT_EQ(manager.leftOutSteps(), c.notKept);
        // Undo and redo to either end replay the kept steps only.
        manager.jump(0);
        manager.jump(manager.entryCount());
        manager.jump(c.index);
        const auto now = reopened.artwork.frames[0].trace(reopened.artwork.layers[0].id)->image.pixels();
        const auto was = document.artwork.frames[0].trace(document.artwork.layers[0].id)->image.pixels();
        EXPECT_TRUE(std::equal(now.begin(), now.end(), was.begin(), was.end()));
        std::swap(settings, caseSettings);
    }
}

// A step that took others in when they were pruned is saved under the name
// that says so and reopened as such: the count of pruned steps, its name,
// and what it holds come back, and the next fold goes on counting from them.
TEST_F(SavedHistoryTest, AFoldedStepAndThePrunedCountComeBackAfterReopening)
{
    const auto pick = [](HistoryManager& manager) {
        manager.record(
            "Set Foreground Color", "paintpalette", HistoryActionCategory::swatch, std::nullopt, std::nullopt, [] {},
            [] {}, StepKeeping::passedOver);
    };
    settings->setMaxHistoryActions(3);
    settings->setHistoryPruningEnabled(true);
    Document document;
    {
        HistoryManager manager(*settings);
        ASSERT_FALSE(open(manager, document).restored);
        document.stroke(manager, 0, "Dot 0");
        document.stroke(manager, 1, "Dot 1");
        pick(manager);
        pick(manager); // the first pick folds into "Dot 1"
        document.stroke(manager, 2, "Dot 2"); // the second into it too
        document.stroke(manager, 3, "Dot 3"); // "Dot 0" cut
        ASSERT_EQ(
            namesOf(manager), (std::vector<std::string> {"Dot 1 + Set Foreground Color + 1 more", "Dot 2", "Dot 3"}));
        ASSERT_EQ(manager.totalPrunedCount(), 3);
        SavedHistory::documentSaved(manager, document.artwork, documentFile, *settings);
    }
    const auto saved = decodeHistoryFile(savedFile());
    EXPECT_EQ(
        namesOf(saved.entries), (std::vector<std::string> {"Dot 1 + Set Foreground Color + 1 more", "Dot 2", "Dot 3"}));
    EXPECT_EQ(saved.header.prunedCount, 3);
    ASSERT_TRUE(saved.entries[0].folded);
    EXPECT_EQ(saved.entries[0].folded->steps, 3);

    Document reopened;
    reopened.artwork = document.artwork;
    HistoryManager manager(*settings);
    ASSERT_TRUE(open(manager, reopened).restored);
    EXPECT_EQ(namesOf(manager), (std::vector<std::string> {"Dot 1 + Set Foreground Color + 1 more", "Dot 2", "Dot 3"}));
    EXPECT_EQ(manager.totalPrunedCount(), 3);
    ASSERT_TRUE(manager.entries()[0].folded);
    EXPECT_EQ(*manager.entries()[0].folded, *saved.entries[0].folded);
    // Undone to the start, the folded step takes back its dot.
    manager.jump(0);
    EXPECT_EQ(reopened.red(1), 0);
    manager.jump(3);
    EXPECT_EQ(reopened.red(1), 0xFF);
    // "Dot 3" takes a pick in, then "Dot 1 …" is cut: the count goes on.
    pick(manager);
    EXPECT_EQ(namesOf(manager),
        (std::vector<std::string> {"Dot 1 + Set Foreground Color + 1 more", "Dot 2", "Dot 3 + Set Foreground Color"}));
    reopened.stroke(manager, 4, "Dot 4");
    EXPECT_EQ(namesOf(manager), (std::vector<std::string> {"Dot 2", "Dot 3 + Set Foreground Color", "Dot 4"}));
    EXPECT_EQ(manager.totalPrunedCount(), 5);
}

// Older steps pruned and every step still listed changing nothing a saved
// step replays onto: the file tells the count, so the reopened history
// stands after those steps ("Step 2"), not at the original document; saved
// again unchanged, the file is left as it is.
TEST_F(SavedHistoryTest, StepsPrunedComeBackCountedWhenNoListedStepIsKept)
{
    const auto pick = [](HistoryManager& manager) {
        manager.record(
            "Set Foreground Color", "paintpalette", HistoryActionCategory::swatch, std::nullopt, std::nullopt, [] {},
            [] {}, StepKeeping::passedOver);
    };
    settings->setMaxHistoryActions(2);
    settings->setHistoryPruningEnabled(false);
    Document document;
    {
        HistoryManager manager(*settings);
        ASSERT_FALSE(open(manager, document).restored);
        document.stroke(manager, 0, "Dot 0");
        document.stroke(manager, 1, "Dot 1");
        pick(manager);
        pick(manager);
        ASSERT_EQ(namesOf(manager), (std::vector<std::string> {"Set Foreground Color", "Set Foreground Color"}));
        ASSERT_EQ(manager.totalPrunedCount(), 2);
        SavedHistory::documentSaved(manager, document.artwork, documentFile, *settings);
    }
    ASSERT_TRUE(fs::exists(savedFile()));
    EXPECT_EQ(decodeHistoryFile(savedFile()).header.prunedCount, 2);

    Document reopened;
    reopened.artwork = document.artwork;
    HistoryManager manager(*settings);
    open(manager, reopened);
    EXPECT_EQ(manager.entryCount(), 0);
    EXPECT_EQ(manager.totalPrunedCount(), 2);
    const Bytes before = readFileBytes(savedFile());
    EXPECT_FALSE(SavedHistory::saveHistory(manager, reopened.artwork)) << "written again";
    EXPECT_EQ(readFileBytes(savedFile()), before);
}

// Reopened, the history keeps the names of the steps the file left out and
// saves them again (an unchanged save leaves the file as it is), so the note
// stays with the file until the history is cleared; with nothing kept and
// nothing to tell, the file goes.
TEST_F(SavedHistoryTest, TheNoteOfWhatWasNotKeptStaysWithTheFile)
{
    Document document;
    {
        HistoryManager manager(*settings);
        open(manager, document);
        document.stroke(manager, 0, "Dot 0");
        manager.record(
            "Merge Down", "arrow.down", HistoryActionCategory::layerOperation, std::nullopt, std::nullopt, [] {},
            [] {});
        SavedHistory::documentSaved(manager, document.artwork, documentFile, *settings);
    }
    auto saved = decodeHistoryFile(savedFile());
    EXPECT_TRUE(saved.entries.empty());
    EXPECT_EQ(saved.header.notKept, std::vector<std::string> {"Merge Down"});

    for (int reopening = 0; reopening < 2; ++reopening) {
        SCOPED_TRACE(reopening);
        HistoryManager manager(*settings);
        Document reopened;
        reopened.artwork = document.artwork;
        open(manager, reopened);
        EXPECT_EQ(manager.entryCount(), 0);
        EXPECT_EQ(manager.leftOutSteps(), std::vector<std::string> {"Merge Down"});
        SavedHistory::documentSaved(manager, reopened.artwork, documentFile, *settings);
        EXPECT_EQ(decodeHistoryFile(savedFile()).header.notKept, std::vector<std::string> {"Merge Down"});
        // Saved again unchanged, the file of no steps is left byte for byte.
        const Bytes before = readFileBytes(savedFile());
        EXPECT_FALSE(SavedHistory::saveHistory(manager, reopened.artwork)) << "written again";
        EXPECT_EQ(readFileBytes(savedFile()), before);
    }

    HistoryManager manager(*settings);
    Document reopened;
    reopened.artwork = document.artwork;
    open(manager, reopened);
    manager.clear();
    EXPECT_TRUE(manager.leftOutSteps().empty());
    SavedHistory::documentSaved(manager, reopened.artwork, documentFile, *settings);
    EXPECT_FALSE(fs::exists(savedFile()));
}

// A history saved by an earlier version names nothing it left out, so none
// of its steps can be shown to meet what it was recorded on: reopening
// brings back no step (the file stays) and the note says why; importing it
// is refused and the history stays as it was.
TEST_F(SavedHistoryTest, AnEarlierVersionsHistoryBringsBackNoStepAndSaysWhy)
{
    Document document;
    editAndSave(document);
    auto earlier = decodeHistoryFile(savedFile());
    ASSERT_FALSE(earlier.entries.empty());
    earlier.header.notKept.reset();
    writeFileAtomically(savedFile(), HistoryFileFormat::encode(earlier.header, earlier.entries));

    Document reopened;
    reopened.artwork = document.artwork;
    HistoryManager manager(*settings);
    const auto result = open(manager, reopened);
    EXPECT_FALSE(result.restored);
    EXPECT_EQ(manager.entryCount(), 0);
    EXPECT_EQ(manager.leftOutSteps(), std::vector<std::string> {"the steps an earlier version saved"});
    EXPECT_TRUE(fs::exists(savedFile()));

    HistoryManager mine(*settings);
    reopened.stroke(mine, 0, "Mine");
    try {
        SavedHistory::importHistory(mine, savedFile(), reopened.updater(), reopened.getter());
        ADD_FAILURE() << "an earlier version's history was imported";
    } catch (const HistoryFileError& error) {
        EXPECT_EQ(error.kind(), HistoryFileError::Kind::incompatibleDocument);
        // It says why: the file is of this document, from an earlier version.
        EXPECT_STREQ(error.what(),
            "This history file was written by an earlier version of Ferno: its steps cannot be checked against "
            "this document, so none were imported");
    }
    EXPECT_EQ(namesOf(mine), std::vector<std::string> {"Mine"});
}

// A whole-cel step (a moved selection's pixels, a cel's position) names its
// frame: restored, it acts on that cel whichever frame is shown. One of an
// earlier version names none: it is known to meet its cel only in a
// one-frame document, and is left out of any other.
TEST_F(HistoryRestoreTest, AWholeCelStepActsOnTheFrameItNamesOrIsLeftOut)
{
    const std::vector<std::uint8_t> oldPixels(8 * 2 * 4, 0), newPixels(8 * 2 * 4, 0x7F);
    HistoryPayload::FullBuffer named {0, oldPixels, newPixels, 1};
    // The frame survives the payload's coding; a plain whole cel names none.
    const auto bytes = HistoryFileFormat::encodePayload(named);
    EXPECT_EQ(HistoryFileFormat::decodePayload(HistoryPayload(named).entryType(), bytes)
                  .get<HistoryPayload::FullBuffer>()
                  ->frameIndex,
        std::optional<std::int64_t>(1));
    const auto plain = HistoryFileFormat::encodePayload(HistoryPayload::FullBuffer {0, oldPixels, newPixels});
    EXPECT_EQ(HistoryFileFormat::decodePayload(HistoryPayload::fullBufferType, plain)
                  .get<HistoryPayload::FullBuffer>()
                  ->frameIndex,
        std::nullopt);
    HistoryPayload::Offset moved {0, {0, 0}, {2, 1}, 1};
    const auto offsetBytes = HistoryFileFormat::encodePayload(moved);
    EXPECT_EQ(HistoryFileFormat::decodePayload(HistoryPayload(moved).entryType(), offsetBytes)
                  .get<HistoryPayload::Offset>()
                  ->frameIndex,
        std::optional<std::int64_t>(1));

    document.artwork.insertFrame(1, 100);
    Trace cel;
    cel.image = PixelBuffer(8, 2);
    document.artwork.frames[1].traces[document.artwork.layers[0].id] = cel;
    document.artwork.activeFrameIndex = 0;
    const auto pixelsOf = [&](int frame) {
        const auto pixels
            = document.artwork.frames[std::size_t(frame)].trace(document.artwork.layers[0].id)->image.pixels();
        return std::vector<std::uint8_t>(pixels.begin(), pixels.end());
    };
    const auto frame0 = pixelsOf(0);

    SerializableHistoryEntry step = makeEntry("Move");
    step.payload = named;
    HistoryRestore::restoreEntries(manager, {step}, 0, document.updater(), document.getter());
    manager.redo();
    EXPECT_EQ(pixelsOf(0), frame0);
    EXPECT_EQ(pixelsOf(1), newPixels);
    manager.undo();
    EXPECT_EQ(pixelsOf(1), oldPixels);

    SerializableHistoryEntry unnamed = makeEntry("Move");
    unnamed.payload = HistoryPayload::FullBuffer {0, oldPixels, newPixels, std::nullopt};
    SerializableHistoryEntry dot = makeEntry("Dot");
    const auto kept = HistoryRestore::replayableSteps({unnamed, dot}, 2, {"Merge Down"}, 2);
    EXPECT_EQ(namesOf(kept.entries), std::vector<std::string> {"Dot"});
    EXPECT_EQ(kept.currentIndex, 1);
    EXPECT_EQ(kept.notKept, (std::vector<std::string> {"Merge Down", "Move"}));
    EXPECT_EQ(HistoryRestore::replayableSteps({unnamed, dot}, 2, {}, 1).entries.size(), 2u);
}

// A whole-cel step that changed its cel's size and place (a transform, a
// move that grew the cel) carries both with its frame: restored, its undo
// and redo give the cel and its layer back their sizes, place and pixels.
// A reader of payloads without it passes it over; a side whose picture
// does not hold its pixels is refused.
TEST_F(HistoryRestoreTest, AWholeCelStepWithItsGeometryGivesTheCelBackItsSizeAndPlace)
{
    const std::vector<std::uint8_t> small(8 * 2 * 4, 0x11), grown(10 * 3 * 4, 0x7F);
    HistoryPayload::FullBuffer step {
        0, small, grown, 0, CelGeometry {0, 0, 8, 2, 8, 2}, CelGeometry {-1, -0.5, 10, 3, 10, 3}};
    // With its geometry the step has an entry type of its own.
    const std::uint8_t type = HistoryPayload(step).entryType();
    EXPECT_EQ(type, HistoryPayload::placedFullBufferType);
    const auto bytes = HistoryFileFormat::encodePayload(step);
    const auto read = HistoryFileFormat::decodePayload(type, bytes);
    ASSERT_TRUE(read.get<HistoryPayload::FullBuffer>());
    EXPECT_EQ(read.get<HistoryPayload::FullBuffer>()->oldGeometry, step.oldGeometry);
    EXPECT_EQ(read.get<HistoryPayload::FullBuffer>()->newGeometry, step.newGeometry);
    auto lying = step;
    lying.newGeometry->width = 11;
    EXPECT_THROW(HistoryFileFormat::decodePayload(type, HistoryFileFormat::encodePayload(lying)), HistoryFileError);

    SerializableHistoryEntry entry = makeEntry("Transform");
    entry.payload = step;
    HistoryRestore::restoreEntries(manager, {entry}, 0, document.updater(), document.getter());
    const auto cel = [&] { return *document.artwork.frames[0].trace(document.artwork.layers[0].id); };
    manager.redo();
    EXPECT_EQ(cel().image.width(), 10);
    EXPECT_EQ(cel().image.height(), 3);
    EXPECT_EQ(cel().position, (Point {-1, -0.5}));
    EXPECT_EQ(document.artwork.layers[0].width, 10);
    const auto pixels = cel().image.pixels();
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), grown.begin(), grown.end()));
    manager.undo();
    EXPECT_EQ(cel().image.width(), 8);
    EXPECT_EQ(cel().position, (Point {0, 0}));
    EXPECT_EQ(document.artwork.layers[0].width, 8);
    const auto back = cel().image.pixels();
    EXPECT_TRUE(std::equal(back.begin(), back.end(), small.begin(), small.end()));
}

// A damaged step is rebuilt from the base snapshot below it and the
// document above. Where the step itself gave the layer's cels new ids (a
// merge makes them anew) and the next step's records name the new ones
// (a shared copy of one), the rebuilt step's undo gives the old ids back
// and its redo the new ones, so the copy still finds its source.
TEST_F(HistoryRestoreTest, ARebuiltStepThatGaveCelsNewIdsGivesBackBothSides)
{
    Document start; // one layer, 8 x 2
    start.artwork.frames.push_back(Frame {});
    Trace second;
    second.image = PixelBuffer(8, 2);
    start.artwork.frames[1].traces[start.artwork.layers[0].id] = second;
    Artwork merged = start.artwork;
    const Uuid layer = merged.layers[0].id;
    for (Frame& frame : merged.frames) {
        Trace& cel = frame.traces.at(layer);
        cel.id = Uuid::random();
        cel.image.writePixel(1, 1, PixelColor {255, 0, 0, 255});
    }
    Artwork linked = merged;
    Trace& copy = linked.frames[1].traces.at(layer);
    copy.isShared = true;
    copy.sharedSourceID = linked.frames[0].traces.at(layer).id;

    const auto linkStep = artworkdiff::payloadOf(merged, linked);
    ASSERT_TRUE(linkStep && linkStep->get<HistoryPayload::ArtworkChange>());
    HistoryRestore::SplitHistory split;
    split.steps = {makeEntry("Merge"), makeEntry("Link")};
    split.steps[0].payload = HistoryPayload::NoOp {}; // its record came back damaged
    split.steps[1].payload = *linkStep;
    split.applied = 2;
    split.snapshots = {{0, basesnapshot::make(start.artwork)}};
    split.damaged = {0};
    HistoryRestore::rebuildDamaged(split, linked, std::size_t(1) << 24);
    ASSERT_TRUE(split.damaged.empty());

    const auto ids = [&](const Artwork& art) {
        std::vector<std::pair<Uuid, std::optional<Uuid>>> out;
        for (const Frame& frame : art.frames) {
            const Trace& cel = frame.traces.at(layer);
            out.emplace_back(cel.id, cel.sharedSourceID);
        }
        return out;
    };
    Artwork at = linked;
    const auto step = [&](std::size_t i, bool undo) {
        const auto actions = HistoryRestore::makeUndoRedoActions(
            split.steps[i].payload, [&](Artwork a) { at = std::move(a); }, [&] { return at; });
        (undo ? actions.first : actions.second)();
    };
    step(1, true);
    step(0, true);
    EXPECT_EQ(ids(at), ids(start.artwork));
    EXPECT_EQ(at.frames[0].traces.at(layer).image.pixelColor(1, 1), PixelColor {});
    step(0, false);
    EXPECT_EQ(ids(at), ids(merged));
    step(1, false);
    EXPECT_EQ(ids(at), ids(linked));
    EXPECT_EQ(at.frames[1].traces.at(layer).image.pixelColor(1, 1), (PixelColor {255, 0, 0, 255}));
}

namespace {

// The content digest as it was first written, a pixel at a time through
// pixel(): the value every saved history's header holds, which the digest
// must keep whatever form a cel's pixels are kept in.
std::string contentDigestPixelByPixel(const Artwork& artwork)
{
    digest::Sha256 sha;
    const auto number = [&](double v) {
        std::uint8_t bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        sha.update(bytes);
    };
    number(artwork.width);
    number(artwork.height);
    number(double(artwork.layers.size()));
    for (const ArtworkLayer& layer : artwork.layers) sha.update(layer.id.bytes());
    number(double(artwork.frames.size()));
    std::vector<std::uint8_t> row;
    for (const Frame& frame : artwork.frames)
        for (const ArtworkLayer& layer : artwork.layers) {
            const Trace* cel = frame.trace(layer.id);
            number(cel ? 1 : 0);
            if (!cel) continue;
            number(cel->position.x);
            number(cel->position.y);
            const PixelBuffer& image = cel->image;
            number(image.width());
            number(image.height());
            row.resize(std::size_t(std::max(image.width(), 0)) * 4);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const std::uint32_t packed = image.pixel(x, y);
                    std::memcpy(row.data() + std::size_t(x) * 4, &packed, 4);
                }
                sha.update(row);
            }
        }
    return sha.hex();
}

std::vector<std::uint8_t> patternBytes(std::size_t count, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = std::uint8_t((i * 2654435761u + seed) >> 13);
    return bytes;
}

} // namespace

// The digest reads a cel's bytes a row at a time, from its flat array or,
// for a picture read from a file, from its tiles: the value is the one a
// pixel at a time gives, so histories saved before still go back in.
TEST(ContentDigest, EqualsThePixelByPixelDigestForEveryFormOfCel)
{
    const auto fullTile
        = [](std::uint32_t seed) { return PixelTile::withBytes(patternBytes(PixelTile::byteCount, seed)); };
    // A tile holding fewer rows and columns than its place (the rest reads 0).
    PixelTile partial = PixelTile::zeroed(10, 20);
    {
        const auto bytes = patternBytes(partial.byteSize(), 13);
        std::memcpy(partial.mutableData(), bytes.data(), bytes.size());
    }
    struct Case {
        const char* name;
        std::function<PixelBuffer()> make;
    };
    const std::vector<Case> cases = {
        {"flat across tile edges", [] { return PixelBuffer(70, 67, patternBytes(70 * 67 * 4, 1)); }},
        {"flat, one column", [] { return PixelBuffer(1, 130, patternBytes(130 * 4, 2)); }},
        {"tiles, full and empty",
            [&] {
                return PixelBuffer::fromTiles(130, 70, {fullTile(3), {}, fullTile(4), {}, fullTile(5), {}});
            }},
        {"tiles, fewer than the grid",
            [&] {
                return PixelBuffer::fromTiles(130, 70, {fullTile(6), fullTile(7)});
            }},
        {"tiles, one holding part of its place",
            [&] {
                return PixelBuffer::fromTiles(100, 64, {partial, fullTile(8)});
            }},
        {"tiles at the edges",
            [&] {
                return PixelBuffer::fromTiles(65, 65, {fullTile(9), fullTile(10), fullTile(11), fullTile(12)});
            }},
        {"no pixels", [] { return PixelBuffer(0, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Artwork artwork = Artwork::make(64, 64);
        artwork.layers.push_back(ArtworkLayer::make("Second", 64, 64));
        Trace cel;
        cel.image = c.make();
        cel.position = {-3, 5};
        const bool tiled = !cel.image.hasBuiltPixels();
        artwork.frames.front().traces[artwork.layers.back().id] = cel;
        const std::string want = contentDigestPixelByPixel(artwork);
        EXPECT_EQ(SavedHistory::contentDigest(artwork), want);
        // A picture read from a file stays in its tiles.
        const Trace* kept = artwork.frames.front().trace(artwork.layers.back().id);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->image.hasBuiltPixels(), !tiled);
    }
}
