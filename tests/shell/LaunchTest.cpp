/*
 * Checks the start-up rules of the shell: launch mode and Qt platform chosen from environment
 * variables, window frames computed from a screen, and the decoding and queueing of requests to
 * open files. The environment and the screen are passed in as plain values, so no test depends on
 * the machine it runs on. The queueing tests share a fixture whose clock moves only when a test
 * advances it, and a path counts as opened when its notification arrives.
 */
#include "shell/Launch.h"
#include "shell/OpenRequest.h"

#include <gtest/gtest.h>

using namespace ferno;

// The two variables are read differently: for playgrounds an empty value is enough, while previews
// need exactly "1", so "true" leaves the mode normal.
TEST(LaunchTest, ModeFromEnvironment)
{
    using Env = std::map<std::string, std::string>;
    EXPECT_EQ(launchModeFromEnvironment(Env {}), LaunchMode::normal);
    EXPECT_EQ(launchModeFromEnvironment(Env {{"XCODE_RUNNING_FOR_PLAYGROUNDS", ""}}), LaunchMode::placeholder);
    EXPECT_EQ(launchModeFromEnvironment(Env {{"XCODE_RUNNING_FOR_PREVIEWS", "1"}}), LaunchMode::previews);
    EXPECT_EQ(launchModeFromEnvironment(Env {{"XCODE_RUNNING_FOR_PREVIEWS", "true"}}), LaunchMode::normal);
}

// The frame is 90% of the screen, at most 1600 by 1000, and centred. For 1000 x 700 that is 900 x
// 630 at (50, 35). For 2560 x 1415 both sides hit the cap, so x = (2560 - 1600) / 2 = 480 and y =
// 25 + (1415 - 1000) / 2 = 232.5; the 25 is the screen's own top offset.
TEST(LaunchTest, FirstWindowFrame)
{
    EXPECT_EQ(firstWindowFrame({0, 0, 1000, 700}), (WindowFrame {50, 35, 900, 630}));
    EXPECT_EQ(firstWindowFrame({0, 25, 2560, 1415}), (WindowFrame {480, 232.5, 1600, 1000}));
}

// A frame keeps its size where it can and is moved just far enough to fit: a bottom edge at 215 +
// 834 = 1049 passes 1000, so y becomes 1000 - 834 = 166.
TEST(LaunchTest, NewWindowFramesFitTheScreen)
{
    const WindowFrame screen {0, 0, 1600, 1000};
    const struct {
        WindowFrame wanted, fitted;
    } cases[] = {
        {{100, 100, 1280, 834}, {100, 100, 1280, 834}}, // inside: kept
        {{160, 215, 1284, 834}, {160, 166, 1284, 834}}, // past the bottom: moved up
        {{1300, 888, 1254, 884}, {346, 116, 1254, 884}}, // a tab dropped near the corner
        {{-40, -10, 400, 300}, {0, 0, 400, 300}}, // past the top left
        {{10, 10, 2000, 1200}, {0, 0, 1600, 1000}}, // larger than the screen: shrunk
    };
    for (const auto& c : cases) EXPECT_EQ(fitWindowFrame(c.wanted, screen), c.fitted);
    // On a screen that does not start at zero, the limits are that screen's own edges, so the
    // frame goes to (1600, 24).
    EXPECT_EQ(fitWindowFrame({0, 0, 300, 200}, {1600, 24, 1280, 1000}), (WindowFrame {1600, 24, 300, 200}));
}

TEST(OpenRequestTest, RoundTripAndRefusals)
{
    // The accented name checks that UTF-8 paths survive encoding and decoding.
    OpenRequest request {{"/home/a/Hero.png", "/tmp/\u00e9t\u00e9.frn"}};
    auto decoded = OpenRequest::decode(request.encode());
    ASSERT_TRUE(std::holds_alternative<OpenRequest>(decoded));
    EXPECT_EQ(std::get<OpenRequest>(decoded).paths, request.paths);

    std::string many = R"({"open":[)";
    // The loop runs to i == maxPaths inclusive, which gives one path more than the limit.
    for (std::size_t i = 0; i <= OpenRequest::maxPaths; ++i) many += std::string(i ? "," : "") + "\"/a\"";
    many += "]}";
    // The leading slash makes the path absolute, so its length, one byte over maxPathBytes, is
    // what gets it refused.
    const std::string tooLong
        = R"({"open":[")" + std::string("/") + std::string(OpenRequest::maxPathBytes, 'a') + "\"]}";
    // In order: not JSON, no object at the top, a string instead of a list, a number in the list,
    // a relative path, a line break in a path, a byte that is not UTF-8, then one past each of the
    // three limits. A refusal is returned as a string, not thrown.
    for (const std::string& bad :
        {std::string("nope"), std::string(R"(["/a"])"), std::string(R"({"open":"/a"})"), std::string(R"({"open":[1]})"),
            std::string(R"({"open":["relative.png"]})"), std::string(R"({"open":["/a\nb"]})"),
            std::string("{\"open\":[\"/a\xff\"]}"), many, tooLong, std::string(OpenRequest::maxBytes + 1, ' ')}) {
        // Some inputs are very long, so the failure message shows just their first 40 characters.
        SCOPED_TRACE(bad.substr(0, 40));
        EXPECT_TRUE(std::holds_alternative<std::string>(OpenRequest::decode(bad)));
    }
}

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "shell/PendingOpens.h"

// Pending opens over a hand-driven scheduler, with the paths they post.
struct OpensFixture {
    // Members are built in this order and destroyed in reverse: the scheduler and center must
    // exist before the connection and the queue that use them.
    ManualScheduler scheduler;
    NotificationCenter center;
    std::vector<std::string> opened;
    // A notification without a path is recorded as "?", so it fails a comparison instead of
    // vanishing.
    ScopedConnection c = center.observe(PendingOpens::openNotification,
        [this](const Notification& n) { opened.push_back(n.info<std::string>("path").value_or("?")); });
    PendingOpens opens {center, scheduler};
};

TEST(PendingOpensTest, QueuedUntilAQuarterSecondAfterLaunchThenAtOnce)
{
    OpensFixture f;
    // The binding names the fixture's members by position, so adding or reordering a member there
    // means changing this line too.
    auto& [scheduler, center, opened, c, opens] = f;
    opens.request({"/a.png", "/b.frn"});
    opens.finishLaunching();
    scheduler.advance(0.1);
    EXPECT_TRUE(opened.empty());
    opens.request({"/c.png"}); // after launching: at once, ahead of the queued ones
    // 0.1 + 0.15 reaches the quarter second, when the two queued paths are posted in their
    // original order.
    scheduler.advance(0.15);
    EXPECT_EQ(opened, (std::vector<std::string> {"/c.png", "/a.png", "/b.frn"}));
}

// One request of a few KB once named one picture 64 times: 64 tabs. Each
// file opens once, and one request opens a bounded number of files.
TEST(PendingOpensTest, ARequestOpensEachFileOnceAndABoundedNumber)
{
    OpensFixture f;
    auto& [scheduler, center, opened, c, opens] = f;
    std::vector<std::string> told;
    opens.tell = [&](const std::string& m) { told.push_back(m); };
    opens.finishLaunching();
    scheduler.advance(1);

    opens.request(std::vector<std::string>(64, "/art/cat.png"));
    // Paths are compared after "." and ".." are resolved, so the first three spellings name one
    // file.
    opens.request({"/art/a.png", "/art/./a.png", "/art/x/../a.png", "/art/b.png"});
    EXPECT_EQ(opened, (std::vector<std::string> {"/art/cat.png", "/art/a.png", "/art/b.png"}));
    // Dropping duplicates is silent; the message is for files left out by the limit.
    EXPECT_TRUE(told.empty());

    opened.clear();
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("/art/" + std::to_string(i) + ".png");
    opens.request(many);
    // Stops the test here on a wrong count, before front() could read an empty vector.
    ASSERT_EQ(opened.size(), PendingOpens::maxFilesPerRequest);
    EXPECT_EQ(opened.front(), "/art/0.png");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Ferno opened the first 32 of the 40 files it was asked to open at once.");
}

// X is chosen when DISPLAY has a value and QT_QPA_PLATFORM has none. An empty variable counts as
// unset in both cases, and nullopt means no preference is stated, even when a Wayland display is
// present.
TEST(LaunchTest, AnXDisplayIsPreferredUnlessTheUserChoseAPlatform)
{
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env environment;
        std::optional<std::string> platform;
    };
    const Case cases[] = {
        {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "xcb"},
        {{{"DISPLAY", ":0"}}, "xcb"},
        {{{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}}, std::nullopt},
        {{{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}}, "xcb"},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, std::nullopt},
        {{{"DISPLAY", ""}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(preferredQtPlatform(c.environment), c.platform);
}
