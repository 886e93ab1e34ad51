#include "ui/kit/QtKeys.h"
#include "app/SingleInstance.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

using namespace ferno;

TEST(QtKeysTest, QtKeysInTheShellsVocabulary)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        KeyCombo expected;
    };
    const Case cases[] = {
        {Qt::Key_BraceRight, Qt::ShiftModifier, "}", {"]", KeyModifiers::shift}},
        {Qt::Key_A, Qt::ShiftModifier, "A", {"a", KeyModifiers::shift}},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", {"!", KeyModifiers::shift}},
        {Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, "", {"delete", 3}},
        {Qt::Key_Delete, Qt::NoModifier, "", {"forwarddelete", 0}},
        {Qt::Key_A, Qt::ControlModifier, "\x01", {"a", KeyModifiers::command}},
        {Qt::Key_A, Qt::MetaModifier, "a", {"a", KeyModifiers::control}},
        {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, "E", {"e", 7}},
        {Qt::Key_Return, Qt::ControlModifier, "\r", {"return", KeyModifiers::command}},
        {Qt::Key_Equal, Qt::ControlModifier, "=", {"=", KeyModifiers::command}},
        {Qt::Key_Y, Qt::AltModifier | Qt::ShiftModifier, "Y", {"y", 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.linuxText());
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(keyComboFromQt(event), c.expected);
    }
}

TEST(QtKeysTest, MenuKeysRoundTripThroughQt)
{
    for (const KeyCombo& combo : {KeyCombo("delete", 3), KeyCombo("e", 7), KeyCombo("=", 1), KeyCombo("]", 2),
             KeyCombo("return", 1), KeyCombo("i", 5), KeyCombo("a", 9)}) {
        SCOPED_TRACE(combo.linuxText());
        const QKeySequence seq = keySequenceFor(combo);
        ASSERT_EQ(seq.count(), 1);
        EXPECT_EQ(seq.toString(QKeySequence::PortableText).toStdString(), combo.keyEquivalentText());
        const QKeyCombination k = seq[0];
        QKeyEvent event(QEvent::KeyPress, k.key(), k.keyboardModifiers());
        EXPECT_EQ(keyComboFromQt(event), combo);
    }
}

namespace {

// A launch runs in its own process; here on a thread of its own, while this
// one answers as the running program's event loop does.
template <class F> auto whileAnswering(F launch)
{
    auto done = std::async(std::launch::async, std::move(launch));
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done.get();
}

} // namespace

TEST(SingleInstanceTest, ASecondLaunchHandsItsFilesOverAndJunkIsRefused)
{
    test::qtApp();
    const QString name = QDir::temp().filePath(QStringLiteral("ferno-test-%1-%2.socket").arg(::getuid()).arg(::getpid()));
    SingleInstance running(name);
    std::vector<std::vector<std::string>> received;
    running.onOpenRequest = [&](const std::vector<std::string>& paths) { received.push_back(paths); };
    ASSERT_TRUE(running.listen());

    auto waitFor = [&](std::size_t count) {
        QElapsedTimer t;
        t.start();
        while (received.size() < count && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    SingleInstance second(name);
    EXPECT_TRUE(whileAnswering([&] {
        return second.forwardToRunning({"/tmp/Hero.png", "relative.png", "/tmp/b.frn"});
    }));
    waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (std::vector<std::string>{"/tmp/Hero.png", "/tmp/b.frn"}));

    // A peer that sends something else opens nothing; nor does an oversized one.
    for (const QByteArray& junk : {QByteArray("{\"open\":[\"../x\"]}"), QByteArray(300 * 1024, '[')}) {
        QLocalSocket peer;
        peer.connectToServer(name);
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write(junk);
        peer.waitForBytesWritten(2000);
        peer.disconnectFromServer();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(received.size(), 1u);

    SingleInstance nobody(name + QStringLiteral(".absent"));
    EXPECT_FALSE(nobody.forwardToRunning({"/tmp/a.png"}, 200));
}

TEST(SingleInstanceTest, LaunchesAtTheSameMomentEndInOneProgramThatHasEveryRequest)
{
    test::qtApp();
    const QString name
        = QDir::temp().filePath(QStringLiteral("ferno-race-%1-%2.socket").arg(::getuid()).arg(::getpid()));
    std::vector<std::vector<std::string>> received;
    auto waitFor = [&](std::size_t count) {
        QElapsedTimer t;
        t.start();
        while (received.size() < count && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    };

    // The first launch becomes the program; its handler is set later, as the
    // program's is once its windows exist, and nothing sent before is lost.
    SingleInstance first(name);
    ASSERT_EQ(first.claimOrForward({"/tmp/a.frn"}), SingleInstance::Claim::listening);
    SingleInstance second(name);
    EXPECT_EQ(whileAnswering([&] { return second.claimOrForward({"/tmp/b.frn"}); }), SingleInstance::Claim::forwarded);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
    first.onOpenRequest = [&](const std::vector<std::string>& paths) { received.push_back(paths); };
    first.deliverPending();
    waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::vector<std::string> {"/tmp/b.frn"});

    // A launch that lost the race to look first never takes the running
    // program's socket: later launches still reach the first program.
    SingleInstance late(name);
    EXPECT_FALSE(late.listen());
    SingleInstance third(name);
    EXPECT_TRUE(whileAnswering([&] { return third.forwardToRunning({"/tmp/c.frn"}); }));
    waitFor(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], std::vector<std::string> {"/tmp/c.frn"});
}

TEST(SingleInstanceTest, ALaunchEndsOnlyWhenTheRunningProgramSaysItTookTheFiles)
{
    test::qtApp();
    const QString name
        = QDir::temp().filePath(QStringLiteral("ferno-deaf-%1-%2.socket").arg(::getuid()).arg(::getpid()));
    QLocalServer::removeServer(name);
    // Something on the socket that reads what it is sent and hangs up (or a
    // program whose window no longer answers): the files were not taken.
    QLocalServer deaf;
    ASSERT_TRUE(deaf.listen(name));
    std::size_t heard = 0;
    QObject::connect(&deaf, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* peer = deaf.nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [&heard, peer] {
                heard += std::size_t(peer->readAll().size());
                peer->disconnectFromServer();
            });
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    SingleInstance launch(name);
    EXPECT_FALSE(whileAnswering([&] { return launch.forwardToRunning({"/tmp/a.frn"}, 500); }));
    EXPECT_GT(heard, 0u);
    // The launch then opens the files itself: it neither forwards nor takes
    // a socket that something else answers on.
    EXPECT_EQ(whileAnswering([&] { return launch.claimOrForward({"/tmp/a.frn"}, 300); }), SingleInstance::Claim::alone);
    EXPECT_FALSE(launch.isListening());
}

TEST(SingleInstanceTest, ALockThatCannotBeTakenIsPassedOverAtOnce)
{
    test::qtApp();
    const QString name
        = QDir::temp().filePath(QStringLiteral("ferno-lock-%1-%2.socket").arg(::getuid()).arg(::getpid()));
    // A folder where the lock file goes, left by who knows what.
    const QString lockPath = name + QStringLiteral(".lock");
    ASSERT_TRUE(QDir().mkpath(lockPath));
    SingleInstance launch(name);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(launch.claimOrForward({"/tmp/a.frn"}, 500), SingleInstance::Claim::listening);
    // Waiting on the lock would take ten times the 500 ms given.
    EXPECT_LT(t.elapsed(), 2500);
    QDir(lockPath).removeRecursively();
}

namespace {

// The running program on a socket of its own, noting what it is handed.
struct RunningProgram {
    explicit RunningProgram(const char* tag)
        : name(QDir::temp().filePath(QStringLiteral("ferno-%1-%2-%3.socket").arg(tag).arg(::getuid()).arg(::getpid())))
        , program(name)
    {
        program.onOpenRequest = [this](const std::vector<std::string>& paths) { received.push_back(paths); };
    }
    QString name;
    SingleInstance program;
    std::vector<std::vector<std::string>> received;
};

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(SingleInstanceTest, AProgramBusyPastTheLaunchTimeoutGetsTheFilesOnceAndTheLaunchEnds)
{
    test::qtApp();
    RunningProgram running("busy");
    ASSERT_TRUE(running.program.listen());

    // The program's main thread opens a large file for longer than the
    // launch gives it to connect: the launch waits for it while it is there,
    // and the files open in it alone, once.
    SingleInstance launch(running.name);
    auto done = std::async(std::launch::async, [&] { return launch.claimOrForward({"/tmp/a.frn"}, 100); });
    const bool endedWhileBusy = done.wait_for(std::chrono::milliseconds(900)) == std::future_status::ready;
    const auto claim = whileAnswering([&] { return done.get(); });
    settle(300);
    EXPECT_FALSE(endedWhileBusy);
    EXPECT_EQ(claim, SingleInstance::Claim::forwarded);
    EXPECT_EQ(running.received, (std::vector<std::vector<std::string>> {{"/tmp/a.frn"}}));
    EXPECT_FALSE(launch.isListening());
}

TEST(SingleInstanceTest, AProgramThatAnswersAfterTheLaunchGaveUpOpensNothing)
{
    test::qtApp();
    RunningProgram running("late");
    ASSERT_TRUE(running.program.listen());
    const QString& name = running.name;

    // Busy past the launch's patience: the launch opens the file itself (in a
    // program without the socket), and the busy program, free again, must
    // not open it a second time.
    SingleInstance launch(name);
    auto done = std::async(std::launch::async, [&] { return launch.claimOrForward({"/tmp/a.frn"}, 100, 300); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(done.get(), SingleInstance::Claim::alone);
    settle(500);
    EXPECT_TRUE(running.received.empty());

    // A launch that gives up on a program that went away does not wait.
    SingleInstance gone(name + QStringLiteral(".gone"));
    QLocalServer::removeServer(name + QStringLiteral(".gone"));
    {
        QLocalServer closing;
        ASSERT_TRUE(closing.listen(name + QStringLiteral(".gone")));
        auto waiting = std::async(std::launch::async, [&] { return gone.forwardToRunning({"/tmp/b.frn"}, 500); });
        QElapsedTimer connected;
        connected.start();
        while (!closing.hasPendingConnections() && connected.elapsed() < 2000) closing.waitForNewConnection(20);
        delete closing.nextPendingConnection();
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(waiting.get());
        EXPECT_LT(t.elapsed(), 2000);
    }
}

TEST(SingleInstanceTest, OnlyAPeerOfThisUserIsAccepted)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(SingleInstance::peerUser(pair[0]), std::optional<uid_t>(::getuid()));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // No credentials to be had: refused, as is a descriptor that is none.
    EXPECT_EQ(SingleInstance::peerUser(pipeEnds[0]), std::nullopt);
    EXPECT_EQ(SingleInstance::peerUser(-1), std::nullopt);
    for (const int fd : {pair[0], pair[1], pipeEnds[0], pipeEnds[1]}) ::close(fd);

    const uid_t self = ::getuid();
    EXPECT_TRUE(SingleInstance::acceptsPeer(self, self));
    EXPECT_FALSE(SingleInstance::acceptsPeer(self + 1, self));
    EXPECT_FALSE(SingleInstance::acceptsPeer(0, 1000));
    EXPECT_FALSE(SingleInstance::acceptsPeer(std::nullopt, self));
}
