/*
 * Checks file replacement and the choice of per-user folders against the real file system and
 * environment. The file tests work in a temporary folder of their own, made at the start and
 * removed at the end, and count what remains in it to find leftovers. The folder test needs no
 * files: it sets environment variables step by step and compares the resulting paths.
 */
#include "base/AtomicFile.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace ferno;
namespace fs = std::filesystem;

namespace {
// The process id keeps test runs going on at the same time apart. Anything left under the same
// name is removed first, because the tests count directory entries.
fs::path freshFolder(const char* name)
{
    auto dir = fs::temp_directory_path() / ("ferno-test-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}
} // namespace

TEST(AtomicFileTest, WritesWholeAndReplaces)
{
    const auto dir = freshFolder("atomic");
    const auto file = dir / "doc.frn";
    writeFileAtomically(file, std::string_view("first"));
    EXPECT_EQ(readFile(file), "first");
    ::chmod(file.c_str(), 0640);
    writeFileAtomically(file, std::string_view("second, longer"));
    EXPECT_EQ(readFile(file), "second, longer");
    // The mode set between the two saves must survive. Renaming a new file into place would
    // otherwise bring that file's own mode and lose the group's read right.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No temporary files left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(AtomicFileTest, FailureLeavesOldFileAndReports)
{
    const auto dir = freshFolder("atomic-fail");
    const auto file = dir / "doc.frn";
    writeFileAtomically(file, std::string_view("good"));

    // The target's folder is missing: nothing can be written.
    EXPECT_THROW(writeFileAtomically(dir / "missing" / "x.frn", std::string_view("x")), FileWriteError);

    // The target is a non-empty folder: the rename fails, the temporary goes.
    fs::create_directories(dir / "folder" / "inside");
    EXPECT_THROW(writeFileAtomically(dir / "folder", std::string_view("x")), FileWriteError);
    EXPECT_EQ(readFile(file), "good");
    // The two entries are doc.frn and the folder, so the failed rename left no temporary, and the
    // missing folder was not created either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    fs::remove_all(dir);
}

TEST(AtomicFileTest, FollowsLinksAndRefusesSpecialFiles)
{
    const auto dir = freshFolder("atomic-link");
    const auto target = dir / "real.frn";
    writeFileAtomically(target, std::string_view("old"));
    fs::create_symlink(target, dir / "link.frn");
    writeFileAtomically(dir / "link.frn", std::string_view("new"));
    // Renaming over the link itself would turn it into a regular file and leave real.frn with the
    // old text. The link must stay and its target must change.
    EXPECT_TRUE(fs::is_symlink(dir / "link.frn"));
    EXPECT_EQ(readFile(target), "new");

    EXPECT_THROW(writeFileAtomically("/dev/null", std::string_view("x")), FileWriteError);
    // Replacing a device by rename would put a regular file in its place, so the test also looks
    // that the device is still one.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    fs::remove_all(dir);
}

TEST(AtomicFileTest, NextSaveRemovesTemporariesOfKilledSavesOlderThanADay)
{
    const auto dir = freshFolder("atomic-stale");
    auto leave = [&](const std::string& name, std::chrono::hours age) {
        const auto path = dir / name;
        writeFileAtomically(path, std::string_view("left"));
        // Backdates from the file's own write time, which avoids converting between the file clock
        // and the system clock.
        fs::last_write_time(path, fs::last_write_time(path) - age);
    };
    // One hour past the limit of a day. The 23 hour file below lies one hour short of it and has
    // to stay.
    const std::chrono::hours old {25};
    leave(".doc.frn.tmp-a1B2c3", old);        // a killed save of this document
    leave(".other.frn.tmp-ZZZZZZ", old);      // of another file in the folder
    leave(".doc.frn.tmp-x9y8z7", std::chrono::hours {23}); // may still be being written
    leave("doc.frn.tmp-a1B2c3", old);         // not hidden: not ours
    leave(".doc.frn.tmp-a1B2", old);          // suffix too short
    leave(".doc.frn.tmp-a1B2c!", old);        // not what mkstemp makes
    leave("notes.txt", old);
    fs::create_directories(dir / ".sub.tmp-abcdef");
    fs::create_directories(dir / "inner");
    leave("inner/.doc.frn.tmp-a1B2c3", old); // only the folder written in is swept

    writeFileAtomically(dir / "doc.frn", std::string_view("saved"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    // A directory is listed in no set order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    // Of the files left directly in the folder, two are gone: the 25 hour old temporaries of
    // doc.frn and other.frn with six letters or digits as suffix.
    EXPECT_EQ(left,
        (std::vector<std::string> {".doc.frn.tmp-a1B2", ".doc.frn.tmp-a1B2c!", ".doc.frn.tmp-x9y8z7",
            ".sub.tmp-abcdef", "doc.frn", "doc.frn.tmp-a1B2c3", "inner", "notes.txt"}));
    EXPECT_TRUE(fs::exists(dir / "inner" / ".doc.frn.tmp-a1B2c3"));
    fs::remove_all(dir);
}

TEST(FoldersTest, EnvironmentChoosesFolders)
{
    struct Case {
        const char* overrideVar;
        const char* xdgVar;
        // A pointer to the function under test, so one loop can put the three folders through the
        // same steps.
        fs::path (*get)();
        const char* homeSuffix;
    };
    const Case cases[] = {
        {"FERNO_DATA_HOME", "XDG_DATA_HOME", folders::applicationSupport, ".local/share/Ferno"},
        {"FERNO_CACHE_HOME", "XDG_CACHE_HOME", folders::caches, ".cache/Ferno"},
        {"FERNO_CONFIG_HOME", "XDG_CONFIG_HOME", folders::config, ".config/Ferno"},
    };
    // Walks up the order of precedence: the home default, then the XDG variable, then the
    // program's own override. The variables are cleared first, since a value from the caller's
    // environment would win over the default.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overrideVar);
        ::unsetenv(c.overrideVar);
        ::setenv("HOME", "/home/artist", 1);
        ::unsetenv(c.xdgVar);
        EXPECT_EQ(c.get(), fs::path("/home/artist") / c.homeSuffix);
        ::setenv(c.xdgVar, "relative/ignored", 1);
        // A relative XDG path is passed over and the home default still applies.
        EXPECT_EQ(c.get(), fs::path("/home/artist") / c.homeSuffix);
        ::setenv(c.xdgVar, "/xdg", 1);
        EXPECT_EQ(c.get(), fs::path("/xdg/Ferno"));
        ::setenv(c.overrideVar, "/tmp/override", 1);
        // The XDG variable is still set here, which shows that the override wins. Its path is
        // taken as it stands, while the XDG path gets "Ferno" appended.
        EXPECT_EQ(c.get(), fs::path("/tmp/override"));
        ::unsetenv(c.overrideVar);
        ::unsetenv(c.xdgVar);
    }
}
