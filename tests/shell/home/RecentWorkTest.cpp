/*
 * Checks how recent paths become the home screen's entries in two passes: firstPass builds names
 * and shortened paths for files that exist, and detailPass reads bytes to add sizes and
 * thumbnails. FakeFiles serves both from memory and counts the bytes it hands out, so a test can
 * prove that something was not read. The loader tests hold background jobs in a ManualWorker and
 * their landing in a ManualScheduler, so a pass lands only after the worker and then the scheduler
 * are run, in an order the test picks. The last test uses a real worker thread with a simulated
 * clock.
 */
#include "shell/home/RecentWork.h"

#include "base/ManualScheduler.h"
#include "formats/ArtworkFileFormat.h"
#include "history/BackgroundWorker.h"
#include "model/Artwork.h"
#include "platform/image/PngCodec.h"
#include "platform/image/TiffCodec.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/RecentFiles.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace ferno {
namespace {

// Keeps existence and contents apart, so a file can be present for firstPass and still fail to
// read. Paths are matched as exact strings.
class FakeFiles final : public RecentFileSystem {
public:
    std::map<std::string, std::vector<std::uint8_t>> contents;
    std::set<std::string> present;

    void add(const std::string& path, std::vector<std::uint8_t> bytes = {})
    {
        present.insert(path);
        contents[path] = std::move(bytes);
    }
    bool exists(const std::filesystem::path& path) const override { return present.count(path.string()) > 0; }
    // Bytes handed out, whole reads and fronts apart.
    mutable std::map<std::string, std::size_t> wholeBytesRead;
    // Mutable because the interface's read functions are const.
    mutable std::map<std::string, std::size_t> frontBytesRead;

    std::optional<std::vector<std::uint8_t>> read(
        const std::filesystem::path& path, std::uint64_t maxBytes) const override
    {
        const auto it = contents.find(path.string());
        // A file over maxBytes is refused whole, never cut, and adds nothing to the count.
        if (it == contents.end() || it->second.size() > maxBytes) return std::nullopt;
        wholeBytesRead[path.string()] += it->second.size();
        return it->second;
    }
    std::optional<std::vector<std::uint8_t>> readFront(
        const std::filesystem::path& path, std::size_t count) const override
    {
        const auto it = contents.find(path.string());
        if (it == contents.end()) return std::nullopt;
        // A file shorter than count is returned entire; the min keeps the end iterator inside the
        // contents. Ten bytes asked for 64 KiB give ten.
        std::vector<std::uint8_t> front(it->second.begin(), it->second.begin() + std::min(count, it->second.size()));
        frontBytesRead[path.string()] += front.size();
        return front;
    }
};

// Encodes a real artwork with an opaque background, whose blue value of 30 a thumbnail check looks
// for later.
std::vector<std::uint8_t> artworkFile(int width, int height)
{
    Artwork artwork = Artwork::make(width, height);
    artwork.backgroundColor = {10, 20, 30, 255};
    return artworkFileFormat::encode(artwork);
}

TEST(RecentWork, OnlyTheFirstEighteenAreExaminedAndMissingFilesAreSkipped)
{
    FakeFiles files;
    std::vector<std::string> paths;
    for (int i = 1; i <= 25; ++i) {
        const std::string path = "/home/ann/Art/file" + std::to_string(i) + ".frn";
        paths.push_back(path);
        // Both gaps lie within the first 18, so 18 - 2 = 16 entries remain and the last is file18.
        // Were the gaps filled from further down the list, file20 would be last.
        if (i != 3 && i != 10) files.add(path);
    }
    const auto entries = recentWork::firstPass(paths, files, "/home/ann");
    ASSERT_EQ(entries.size(), 16u);
    EXPECT_EQ(entries.front().name, "file1");
    EXPECT_EQ(entries.back().name, "file18");
    // The first pass leaves the details empty, since they need the files' bytes.
    for (const RecentFile& entry : entries) {
        EXPECT_FALSE(entry.dimensions);
        EXPECT_FALSE(entry.thumbnail);
    }
}

TEST(RecentWork, NamesPathsAndSymbols)
{
    struct Case {
        const char* path;
        const char* home;
        const char* name;
        const char* relative;
        const char* symbol;
    };
    // The name loses only its last extension, so castle.old.frn gives castle.old. A slash at the
    // end of the home folder makes no difference, and the symbol depends on the extension's exact
    // case.
    const Case cases[] = {
        {"/home/ann/Art/castle.old.frn", "/home/ann", "castle.old", "~/Art/castle.old.frn", "doc"},
        {"/home/ann/Art/castle.frn", "/home/ann/", "castle", "~/Art/castle.frn", "doc"},
        // Only the leading folder: a later repeat stays.
        {"/home/ann/backup/home/ann/x.png", "/home/ann", "x", "~/backup/home/ann/x.png", "doc"},
        // Another user's folder that starts with the same letters.
        {"/home/anna/x.png", "/home/ann", "x", "/home/anna/x.png", "doc"},
        {"/media/disk/sprite.idxt", "/home/ann", "sprite", "/media/disk/sprite.idxt", "paintbrush.pointed"},
        {"/media/disk/sprite.IDXT", "/home/ann", "sprite", "/media/disk/sprite.IDXT", "doc"},
    };
    for (const Case& c : cases) {
        FakeFiles files;
        files.add(c.path);
        const auto entries = recentWork::firstPass({c.path}, files, c.home);
        ASSERT_EQ(entries.size(), 1u) << c.path;
        EXPECT_EQ(entries[0].name, c.name);
        EXPECT_EQ(entries[0].relativePath, c.relative);
        EXPECT_EQ(recentWork::entrySymbol(c.path), c.symbol);
    }
}

TEST(RecentWork, DetailsGiveArtworkSizesAndPicturesAndPlaceholdersForBadFiles)
{
    FakeFiles files;
    files.add("/a/gameboy.frn", artworkFile(160, 144));
    RgbaImage picture(3, 2);
    picture.pixel(1, 1)[0] = 255;
    picture.pixel(1, 1)[3] = 255;
    files.add("/a/picture.png", encodePng(picture));
    std::vector<std::uint8_t> truncated = artworkFile(32, 32);
    // Half the file still begins like an artwork but cannot be decoded to its end; it has to give
    // neither size nor picture.
    truncated.resize(truncated.size() / 2);
    files.add("/a/truncated.frn", truncated);
    files.add("/a/huge.frn", std::vector<std::uint8_t>(4096, 0xAB));
    files.add("/a/unreadable.frn");
    // Erasing the contents alone leaves the path present, so firstPass lists the file and the
    // later read fails.
    files.contents.erase("/a/unreadable.frn");
    // A PNG whose header declares a side beyond the limits.
    std::vector<std::uint8_t> hostile = encodePng(picture);
    // A PNG holds its width big-endian in bytes 16 to 19, so the width of 3 becomes 0x7F000003,
    // over two billion.
    hostile[16] = 0x7F; // width's high byte
    files.add("/a/hostile.png", hostile);

    recentWork::DetailLimits limits;
    limits.maxFileBytes = 4000; // /a/huge.frn is over it
    limits.thumbnailWidth = 80;
    limits.thumbnailHeight = 64;
    const auto entries = recentWork::firstPass(
        {"/a/gameboy.frn", "/a/picture.png", "/a/truncated.frn", "/a/huge.frn", "/a/unreadable.frn", "/a/hostile.png"},
        files, "/home/ann");
    ASSERT_EQ(entries.size(), 6u);
    // The result has one entry for each one given, in the same order, which is what lets the
    // checks below compare by index.
    const auto detailed = recentWork::detailPass(entries, files, limits);
    ASSERT_EQ(detailed.size(), 6u);

    EXPECT_EQ(detailed[0].dimensions, "160×144");
    ASSERT_TRUE(detailed[0].thumbnail);
    // Made at the size it is shown at: 160 × 144 fitted into 80 × 64.
    EXPECT_EQ(detailed[0].thumbnail->height, 64);
    // Height is the tighter side: 64/144 is less than 80/160. The width follows as 160 × 64/144 =
    // 71.1, cut to 71.
    EXPECT_EQ(detailed[0].thumbnail->width, 71);
    EXPECT_EQ(detailed[0].thumbnail->pixel(0, 0)[2], 30);
    // The detailed entry has a new id, so a comparison by id tells it from the first pass's entry
    // for the same file.
    EXPECT_NE(detailed[0].id, entries[0].id);
    EXPECT_EQ(detailed[0].name, "gameboy");

    EXPECT_FALSE(detailed[1].dimensions);
    ASSERT_TRUE(detailed[1].thumbnail);
    // A small picture is not enlarged.
    EXPECT_EQ(detailed[1].thumbnail->width, 3);
    EXPECT_EQ(detailed[1].thumbnail->pixel(1, 1)[0], 255);

    // The four bad files fail for different reasons but end alike: the entry stays in its place
    // with its path and no details.
    for (std::size_t i = 2; i < 6; ++i) {
        EXPECT_FALSE(detailed[i].dimensions) << i;
        EXPECT_FALSE(detailed[i].thumbnail) << i;
        EXPECT_EQ(detailed[i].relativePath, entries[i].relativePath);
    }
}

TEST(RecentWork, TiffPicturesGetTheirPictureAsOtherPicturesDo)
{
    // Told by its header (either byte order), as the picture reader tells it;
    // like every picture file that is not an artwork file, it shows no size.
    FakeFiles files;
    RgbaImage picture(3, 2);
    picture.pixel(2, 1)[1] = 200;
    picture.pixel(2, 1)[3] = 255;
    files.add("/a/scan.tif", encodeTiff(picture));
    std::vector<std::uint8_t> notTiff = encodeTiff(picture);
    // Bytes 2 and 3 of a TIFF hold the number 42 in the file's own byte order. With 41 in byte 2
    // they no longer do, whichever order the encoder wrote.
    notTiff[2] = 41;
    files.add("/a/odd.tif", notTiff);
    const auto detailed
        = recentWork::detailPass(recentWork::firstPass({"/a/scan.tif", "/a/odd.tif"}, files, "/home/ann"), files, {});
    ASSERT_EQ(detailed.size(), 2u);
    ASSERT_TRUE(detailed[0].thumbnail);
    // At 3×2 nothing is scaled, so the thumbnail must equal the source pixel for pixel.
    EXPECT_EQ(*detailed[0].thumbnail, picture);
    EXPECT_FALSE(detailed[0].dimensions);
    EXPECT_FALSE(detailed[1].thumbnail);
    // The file that is no picture is not read past its front.
    EXPECT_EQ(files.wholeBytesRead["/a/odd.tif"], 0u);
}

// A picture's decoding hears the pass give up as it goes (between its rows
// or strips), not only once it is done: given up halfway, the entry keeps
// its name and path and no picture.
TEST(RecentWork, APictureDecodeStopsWhenThePassGivesUp)
{
    FakeFiles files;
    RgbaImage picture(64, 64);
    // Every fourth byte is alpha and stays opaque; the others follow their index, so the rows
    // carry varied content.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = std::uint8_t(i % 4 == 3 ? 255 : i);
    files.add("/a/scan.tif", encodeTiff(picture));
    files.add("/a/shot.png", encodePng(picture.pixels, picture.width, picture.height));
    for (const char* path : {"/a/scan.tif", "/a/shot.png"}) {
        SCOPED_TRACE(path);
        const RecentFile entry = recentWork::firstPass({path}, files, "/home/ann").at(0);
        int asked = 0;
        // The counter only grows from 1, so this callback never gives up; it just counts how often
        // it is asked.
        const RecentFile whole = recentWork::detailed(entry, files, {}, [&] { return ++asked < 0; });
        ASSERT_TRUE(whole.thumbnail);
        // The run below gives up at the third question, so it can stop a decode only if at least
        // three are asked.
        ASSERT_GE(asked, 3) << "the decoder asks as it goes";
        // Given up once the file is read, while it is decoded.
        int left = 2;
        // From 2 the counter goes to 1, 0 and then -1, so the first two questions get a no and the
        // third a yes.
        const RecentFile given = recentWork::detailed(entry, files, {}, [&] { return --left < 0; });
        EXPECT_FALSE(given.thumbnail);
        EXPECT_EQ(given.name, whole.name);
        EXPECT_EQ(given.relativePath, whole.relativePath);
    }
}

TEST(RecentWork, FilesAreReadOnlyAsFarAsTheirDetailsNeed)
{
    FakeFiles files;
    // Zeros, as large as the whole-file budget allows: not a kind with details.
    recentWork::DetailLimits limits;
    limits.frontBytes = 64 << 10;
    limits.maxFileBytes = 128 << 10;
    files.add("/a/zeros.frn", std::vector<std::uint8_t>(limits.maxFileBytes, 0));
    // An artwork file past the whole-file budget: its size from its front.
    Artwork large = Artwork::make(256, 200);
    // The 204,800 bytes of noise hardly compress, so the encoded file stays above the 128 KiB
    // budget, where a flat picture could shrink below it. The fixed seed makes the file the same
    // on every run.
    std::vector<std::uint8_t> noise(std::size_t(256) * 200 * 4);
    std::uint32_t seed = 1;
    for (std::uint8_t& byte : noise) {
        // Unsigned arithmetic wraps at 32 bits by design. The top byte is taken because the low
        // bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        byte = std::uint8_t(seed >> 24);
    }
    large.frames[0].traces[large.layers[0].id].image = PixelBuffer(256, 200, noise);
    const std::vector<std::uint8_t> largeFile = artworkFileFormat::encode(large);
    ASSERT_GT(largeFile.size(), limits.maxFileBytes);
    files.add("/a/large.frn", largeFile);
    files.add("/a/small.frn", artworkFile(16, 8));

    const auto entries = recentWork::firstPass({"/a/zeros.frn", "/a/large.frn", "/a/small.frn"}, files, "/home/ann");
    const auto detailed = recentWork::detailPass(entries, files, limits);
    ASSERT_EQ(detailed.size(), 3u);
    EXPECT_FALSE(detailed[0].dimensions);
    EXPECT_FALSE(detailed[0].thumbnail);
    EXPECT_EQ(detailed[1].dimensions, "256×200");
    // The size is known from the front, but a thumbnail would need the whole file, which is over
    // the budget.
    EXPECT_FALSE(detailed[1].thumbnail);
    EXPECT_EQ(detailed[2].dimensions, "16×8");
    EXPECT_TRUE(detailed[2].thumbnail);
    // This file is exactly as large as the budget, so a whole read within it would have been
    // served and counted. Zero shows that the front alone decided. A path never read also gives 0,
    // since operator[] creates the entry.
    EXPECT_EQ(files.wholeBytesRead["/a/zeros.frn"], 0u);
    EXPECT_EQ(files.wholeBytesRead["/a/large.frn"], 0u);
    EXPECT_LE(files.frontBytesRead["/a/zeros.frn"], limits.frontBytes);
    EXPECT_LE(files.frontBytesRead["/a/large.frn"], limits.frontBytes);

    // Once stopped, a pass reads no further file; its entries keep names and paths.
    std::atomic<bool> stop {true};
    files.frontBytesRead.clear();
    // The flag is already set when the pass begins, so not even a front is read, yet all three
    // entries come back. It is atomic and passed by address, so it can also be set from another
    // thread during a pass.
    const auto stopped = recentWork::detailPass(entries, files, limits, &stop);
    ASSERT_EQ(stopped.size(), 3u);
    EXPECT_EQ(stopped[2].name, "small");
    EXPECT_FALSE(stopped[2].dimensions);
    EXPECT_TRUE(files.frontBytesRead.empty());
}

// The store is declared before the recents that are built on it. A loader made in a test body is
// destroyed before these members, so the worker, scheduler and recents it was given outlive it.
struct RecentWorkLoaderTest : ::testing::Test {
    InMemoryDefaultsStore store;
    RecentDocuments recents {store};
    std::shared_ptr<FakeFiles> files = std::make_shared<FakeFiles>();
    ManualWorker worker;
    ManualScheduler scheduler;

    // Noting a path puts it at the front of the recents, so the file added last is listed first.
    void addArtwork(const std::string& path, int w, int h)
    {
        files->add(path, artworkFile(w, h));
        recents.note(path);
    }
};

TEST_F(RecentWorkLoaderTest, TheDetailPassLandsInOneAssignment)
{
    addArtwork("/a/one.frn", 8, 8);
    addArtwork("/a/two.frn", 16, 4);
    RecentWorkLoader loader(recents, files, worker, scheduler, "/home/ann");
    int changes = 0;
    // Declared after the loader, so it disconnects before the loader and its signal are destroyed.
    ScopedConnection watch(loader.changed, loader.changed.connect([&] { ++changes; }));
    loader.load();
    // The first pass runs inside load() itself, so names are there and one change is reported
    // before any job runs.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(loader.files().size(), 2u);
    EXPECT_EQ(loader.files()[0].name, "two");
    EXPECT_FALSE(loader.files()[0].dimensions);
    ASSERT_EQ(worker.pendingCount(), 1u);
    // Runs the detail pass on this thread. Its result is only queued on the scheduler until
    // runPending.
    worker.runAll();
    // Nothing shows until the main thread takes it.
    EXPECT_FALSE(loader.files()[0].dimensions);
    scheduler.runPending();
    // One more change for both files together, not one for each.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(loader.files()[0].dimensions, "16×4");
    EXPECT_EQ(loader.files()[1].dimensions, "8×8");
}

TEST_F(RecentWorkLoaderTest, ClearEmptiesTheRecentsAndALatePassDoesNotRefillIt)
{
    addArtwork("/a/one.frn", 8, 8);
    RecentWorkLoader loader(recents, files, worker, scheduler, "/home/ann");
    loader.load();
    loader.clear();
    EXPECT_TRUE(loader.files().empty());
    EXPECT_TRUE(recents.paths().empty());
    // The job was queued before the clear and still runs; its result must be dropped when it
    // lands.
    worker.runAll();
    scheduler.runPending();
    EXPECT_TRUE(loader.files().empty());

    // A reload supersedes an earlier pass too.
    addArtwork("/a/two.frn", 4, 4);
    loader.load();
    loader.load();
    ASSERT_EQ(worker.pendingCount(), 2u);
    // Index 1 is the newer pass. It lands first, and then the older one is run and landed, so a
    // superseded result arrives last.
    worker.run(1);
    scheduler.runPending();
    worker.run(0);
    scheduler.runPending();
    ASSERT_EQ(loader.files().size(), 1u);
    EXPECT_EQ(loader.files()[0].dimensions, "4×4");

    // A person's open stops the pass under way: no file is read for it.
    files->frontBytesRead.clear();
    loader.load();
    loader.stop();
    worker.runAll();
    scheduler.runPending();
    EXPECT_TRUE(files->frontBytesRead.empty());
    ASSERT_EQ(loader.files().size(), 1u);
    // load() put the bare first-pass entry back, and the stopped pass adds nothing to it, so the
    // size shown earlier is gone.
    EXPECT_FALSE(loader.files()[0].dimensions);
    // The next pass runs in full.
    loader.load();
    worker.runAll();
    scheduler.runPending();
    EXPECT_EQ(loader.files()[0].dimensions, "4×4");

    // A loader gone before its pass lands is left alone.
    auto late = std::make_unique<RecentWorkLoader>(recents, files, worker, scheduler, "/home/ann");
    late->load();
    worker.runAll();
    // The job has run and its landing is queued when the loader goes. The landing must notice that
    // and not touch the destroyed object; there is no expectation, as a crash would be the
    // failure.
    late.reset();
    scheduler.runPending();
}

// A file whose picture takes too long (a slow decode, a stuck disk) is given
// up by the clock: the pass goes on with the next file and lands, the slow
// one with its name and path alone.
TEST(RecentWorkGivingUp, ASlowPictureIsGivenUpAndTheOthersStillLand)
{
    InMemoryDefaultsStore store;
    RecentDocuments recents {store};
    auto files = std::make_shared<FakeFiles>();
    // Empty contents suffice, because the detailer set below takes the place of reading. The slow
    // file is noted last and so comes first, and with a single worker thread it holds up the fast
    // one until it is given up.
    for (const char* path : {"/a/fast.frn", "/a/slow.frn"}) {
        files->add(path);
        recents.note(path);
    }
    // The detailer sets and reads these on the worker's thread while the test uses them on its
    // own.
    std::atomic<bool> entered {false}, released {false}, gaveUp {false};
    ManualScheduler scheduler;
    ThreadPoolWorker worker(1);
    RecentWorkLoader loader(recents, files, worker, scheduler, "/home/ann");
    loader.setDetailer([&](const RecentFile& entry, const std::function<bool()>& givenUp) {
        RecentFile result = entry;
        if (entry.name == "slow") {
            entered = true;
            while (!released && !givenUp()) std::this_thread::yield();
            // The loop ends either by release or by giving up; only the second counts as given up.
            gaveUp = !released;
            if (gaveUp) return result;
        }
        result.dimensions = entry.name == "slow" ? "1×1" : "2×2";
        return result;
    });
    // Ends the detailer's loop if an ASSERT leaves the test early. Being declared after the worker
    // and the loader, it is destroyed first, so neither has to shut down around a detailer that is
    // still spinning.
    struct Release {
        std::atomic<bool>& released;
        ~Release() { released = true; }
    } release {released};

    loader.load();
    // The simulated clock is moved only once the slow picture is under way.
    ASSERT_TRUE(test::waitUntil([&] { return entered.load(); }));
    // Half a second short of the limit nothing may be given up or landed; the one second added
    // below passes the limit by half a second.
    scheduler.advance(RecentWorkLoader::givingUpSeconds - 0.5);
    EXPECT_FALSE(gaveUp);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(1);
    // The limit runs on the simulated clock, but the worker reacts in real time, so its landing
    // has to be waited for.
    ASSERT_TRUE(test::waitUntil([&] { return scheduler.pendingCount() > 0; })) << "the slow picture was never given up";
    scheduler.runPending();
    EXPECT_TRUE(gaveUp);
    ASSERT_EQ(loader.files().size(), 2u);
    EXPECT_EQ(loader.files()[0].name, "slow");
    EXPECT_FALSE(loader.files()[0].dimensions);
    EXPECT_EQ(loader.files()[1].dimensions, "2×2");
}

} // namespace
} // namespace ferno
