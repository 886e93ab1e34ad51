// The update check over Qt Network against a server on the loopback
// interface (never the network): the fetcher's answers, its refusal of
// plain HTTP, its body limit and time-out, and the whole check from the
// request to the notice card and its buttons.

#include "base/ManualScheduler.h"
#include "editor/UpdateCheck.h"
#include "platform/qt/QtWebFetcher.h"
#include "settings/InMemoryDefaultsStore.h"
#include "support/QtTestApp.h"
#include "ui/kit/DialogButton.h"
#include "ui/window/CardHost.h"
#include "ui/window/UpdateNoticeCard.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace ferno;

namespace {

// Used to build and compare addresses. The requests themselves go to the loopback server, so this
// name is not looked up.
constexpr std::string_view host = "updates.ferno.test";

// A tiny HTTP/1.1 server on 127.0.0.1 with one canned answer.
class LoopbackServer {
public:
    enum class Mode {
        answer, // status and body, with a Content-Length
        streamUntilClosed, // the body with no declared length, then close
        silent, // reads the request, never answers
    };

    LoopbackServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // The socket is also the context object, so the connection ends when the socket is
                // deleted.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free one, which url() then reads back. A constructor
        // cannot use ASSERT, so the result is kept for the test to check.
        started = server_.listen(QHostAddress::LocalHost, 0);
    }

    QString url(const QString& path = QString::fromLatin1(updateCheckPath.data())) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    bool started = false;
    Mode mode = Mode::answer;
    int status = 200;
    QByteArray body;
    QList<QByteArray> requestLines;

private:
    // A request may arrive in pieces, so the bytes are gathered per socket and nothing is answered
    // until the blank line that ends the headers.
    void serve(QTcpSocket* socket)
    {
        QByteArray& pending = buffers_[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n")) return;
        // Noted before the silent mode returns, so a test can wait for a request that gets no
        // answer.
        requestLines.push_back(pending.left(pending.indexOf("\r\n")));
        pending.clear();
        if (mode == Mode::silent) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/json\r\n";
        // Without a declared length the end of the body is marked by the connection closing, so a
        // client learns the size only by reading.
        if (mode == Mode::answer) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        socket->write(body);
        // Closes after the bytes already written have been sent, so a large body is not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

// Creates the application and turns the proxy off. It has to come before any socket, fetcher or
// widget, which is why it is the first local in the tests and the first member of NoticeFixture.
struct Network {
    Network()
    {
        test::qtApp();
        // Loopback traffic never goes through a proxy the machine may name.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
};

// Runs the event loop until the fetch answers (bounded).
std::optional<WebFetchReply> fetch(QtWebFetcher& fetcher, const QString& url, std::size_t limit = 1 << 20)
{
    // The default limit of 1 << 20 is 1,048,576 bytes. The 30 seconds of the request run on the
    // fetcher's scheduler, which is not advanced here, while the 10,000 milliseconds of the wait
    // are real time.
    std::optional<WebFetchReply> reply;
    fetcher.get(WebFetchRequest {url.toStdString(), limit, 30}, [&](WebFetchReply r) { reply = std::move(r); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 10000));
    return reply;
}

// Sends the check's HTTPS address to the loopback server instead: the
// rule that builds the address stays as the program has it. Notes each
// answer, offer or not.
class RedirectingFetcher : public WebFetcher {
public:
    // Both the inner fetcher and the target are set for good here. The inner one is held by
    // reference and must outlive this object.
    RedirectingFetcher(WebFetcher& inner, QString target)
        : inner_(inner)
        , target_(std::move(target))
    {
    }
    void get(WebFetchRequest request, Done done) override
    {
        // The address is noted before it is replaced, so a test sees what the check asked for and
        // not where the request went.
        asked.push_back(request.url);
        request.url = target_.toStdString();
        inner_.get(std::move(request), [this, done = std::move(done)](WebFetchReply reply) {
            // Counted in the same call that hands the answer on, so once a waiting test sees the
            // count, the check has dealt with the answer too.
            ++answers;
            done(std::move(reply));
        });
    }
    // Redirected like get(), but neither the address nor the answer is noted.
    void post(WebPostRequest request, Done done) override
    {
        request.url = target_.toStdString();
        inner_.post(std::move(request), std::move(done));
    }
    std::vector<std::string> asked;
    int answers = 0;

private:
    WebFetcher& inner_;
    QString target_;
};

} // namespace

TEST(UpdateCheckNetwork, TheFetcherHandsBackStatusAndBody)
{
    Network net;
    LoopbackServer server;
    ASSERT_TRUE(server.started);
    ManualScheduler scheduler;
    // The option set to true admits plain HTTP to the loopback interface, which this server needs.
    QtWebFetcher fetcher(scheduler, QtWebFetcher::Options {true});

    server.body = R"({"version":"1.0"})";
    auto reply = fetch(fetcher, server.url());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, WebFetchReply::Outcome::received);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, R"({"version":"1.0"})");
    EXPECT_TRUE(reply->isSuccess());
    ASSERT_EQ(server.requestLines.size(), 1);
    EXPECT_EQ(server.requestLines[0], "GET /api/latest-version.php HTTP/1.1");

    // An error status is still an answer: the outcome stays "received", and isSuccess() is what
    // tells 500 from 200.
    server.status = 500;
    reply = fetch(fetcher, server.url());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, WebFetchReply::Outcome::received);
    EXPECT_EQ(reply->status, 500);
    EXPECT_FALSE(reply->isSuccess());
    EXPECT_EQ(fetcher.runningCount(), 0u);
    // A finished fetch must take back its time-out, or it would remain in the scheduler.
    EXPECT_EQ(scheduler.pendingCount(), 0u); // no time-out left behind
}

TEST(UpdateCheckNetwork, TheFetcherStopsReadingPastTheLimit)
{
    Network net;
    LoopbackServer server;
    ASSERT_TRUE(server.started);
    ManualScheduler scheduler;
    QtWebFetcher fetcher(scheduler, QtWebFetcher::Options {true});
    // 2 << 20 is 2,097,152 bytes, twice the default limit of fetch().
    server.body = QByteArray(2 << 20, 'x');

    // With a declared length the size can be known from the headers. In the streamed case it shows
    // only while reading, so both ways have to be tried.
    for (auto mode : {LoopbackServer::Mode::answer, LoopbackServer::Mode::streamUntilClosed}) {
        SCOPED_TRACE(int(mode));
        server.mode = mode;
        const auto reply = fetch(fetcher, server.url());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->outcome, WebFetchReply::Outcome::tooLarge);
        // The part read before the limit is dropped and not handed over as if it were whole.
        EXPECT_TRUE(reply->body.empty());
    }
    // Exactly the limit is fine.
    server.mode = LoopbackServer::Mode::streamUntilClosed;
    // 1000 bytes against a limit of 1000: the limit itself is allowed, and the body has no
    // declared length, so the count comes from reading.
    server.body = QByteArray(1000, 'y');
    const auto whole = fetch(fetcher, server.url(), 1000);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->outcome, WebFetchReply::Outcome::received);
    EXPECT_EQ(whole->body.size(), 1000u);
}

TEST(UpdateCheckNetwork, TheFetcherAsksHttpsOnlyAndGivesUpOnTime)
{
    Network net;
    LoopbackServer server;
    ASSERT_TRUE(server.started);
    ManualScheduler scheduler;
    {
        // Without the test switch plain HTTP is refused before anything is sent.
        QtWebFetcher strict(scheduler);
        // The first address would work with the option on, so its refusal comes from the scheme
        // and not from the server. The others are a file and a text that is no web address.
        for (const QString& url : {server.url(), QStringLiteral("file:///etc/hostname"), QStringLiteral("nonsense")}) {
            const auto reply = fetch(strict, url);
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->outcome, WebFetchReply::Outcome::failed);
        }
        // The switch admits the loopback interface only.
        QtWebFetcher loopbackOnly(scheduler, QtWebFetcher::Options {true});
        // An address reserved for documentation, so it is not the loopback interface and must be
        // refused even with the option on.
        const auto foreign = fetch(loopbackOnly, QStringLiteral("http://192.0.2.1/"));
        ASSERT_TRUE(foreign);
        EXPECT_EQ(foreign->outcome, WebFetchReply::Outcome::failed);
        // A refused fetch must not merely report failure: the server may not have seen any
        // request.
        EXPECT_TRUE(server.requestLines.isEmpty());
    }

    server.mode = LoopbackServer::Mode::silent;
    QtWebFetcher fetcher(scheduler, QtWebFetcher::Options {true});
    std::optional<WebFetchReply> reply;
    fetcher.get(WebFetchRequest {server.url().toStdString(), 1 << 20, 30}, [&](WebFetchReply r) { reply = r; });
    // Waits in real time until the request has arrived, so that the time-out below ends a fetch
    // that is truly running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requestLines.isEmpty(); }, 10000));
    ASSERT_EQ(server.requestLines.size(), 1);
    // 29 of the 30 seconds pass without an answer, and the next one reaches the limit, so the
    // time-out comes neither early nor late.
    scheduler.advance(29);
    EXPECT_FALSE(reply);
    scheduler.advance(1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, WebFetchReply::Outcome::timedOut);

    // A fetcher that goes while a fetch runs calls nobody.
    bool called = false;
    {
        QtWebFetcher leaving(scheduler, QtWebFetcher::Options {true});
        leaving.get(WebFetchRequest {server.url().toStdString(), 1 << 20, 30}, [&](WebFetchReply) { called = true; });
        // The second request line shows that this fetch is under way before its fetcher is
        // destroyed at the end of the block.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestLines.size() == 2; }, 10000));
    }
    // Well past the 30 seconds, so a time-out left behind by the destroyed fetcher would run now.
    scheduler.advance(60);
    QApplication::processEvents();
    EXPECT_FALSE(called);
}

namespace {

// One window with its card host, the update notice's builder, a check
// whose requests go to the loopback server, and what "Download" opened.
struct NoticeFixture {
    NoticeFixture()
    {
        window.resize(800, 600);
        window.show();
        // The builder has to be in place before a check makes an offer, since it makes the card.
        // The page to open is put in a list here instead of going to a browser.
        cards.setBuilder(DialogCard::updateAvailable,
            updateNoticeCard(UpdateNoticeActions {
                &defaults, std::string(host), [this](const QUrl& page) { opened.push_back(page); }}));
    }

    // Runs one check against the server's answer; true when an offer came.
    bool check(const QByteArray& body, int status = 200, std::string running = "1.5")
    {
        server.body = body;
        server.status = status;
        // The redirect and the check live only for this call, so the wait below must see the
        // answer before they go. The defaults belong to the fixture and carry a skipped version
        // over to the next call.
        RedirectingFetcher redirect(fetcher, server.url());
        UpdateCheck update(redirect, defaults, std::move(running));
        bool offered = false;
        EXPECT_TRUE(update.start(host, [&](UpdateOffer offer) {
            offered = true;
            showUpdateOffer(dialogs, offer);
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return redirect.answers == 1; }, 10000));
        // One request, sent to the HTTPS address built from the host. This also holds for answers
        // that lead to no offer.
        EXPECT_EQ(redirect.asked, (std::vector<std::string> {"https://updates.ferno.test/api/latest-version.php"}));
        return offered;
    }

    // The order matters: the application comes before the window, the scheduler before the
    // fetcher, and the dialogs, scheduler and window before the card host that uses them.
    // Destruction runs the other way round.
    Network net;
    LoopbackServer server;
    ManualScheduler scheduler;
    QtWebFetcher fetcher {scheduler, QtWebFetcher::Options {true}};
    InMemoryDefaultsStore defaults;
    DialogState dialogs {host};
    QWidget window;
    CardHost cards {dialogs, scheduler, &window};
    std::vector<QUrl> opened;
};

// A missing dialog or label gives an empty string, so the comparison in the test fails with a
// message instead of following a null pointer.
QString labelText(FernoDialog* dialog, const char* name)
{
    auto* label = dialog ? dialog->card()->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QString();
}

// A null button fails the test but returns only from this helper, and the caller goes on. The
// short advance runs what the click has scheduled for the next 0.1 seconds.
void press(ManualScheduler& scheduler, DialogButton* button)
{
    ASSERT_TRUE(button);
    button->click();
    scheduler.advance(0.1);
}

} // namespace

TEST(UpdateCheckNetwork, ANewerVersionOpensTheNoticeAndDownloadOpensItsPage)
{
    NoticeFixture f;
    ASSERT_TRUE(f.server.started);
    // The running version is "0", so 1.0 counts as newer. The markup in the notes must reach the
    // label unchanged.
    ASSERT_TRUE(f.check(R"({"version":"1.0","notes":"<b>Bold</b> & more"})", 200, "0"));
    FernoDialog* dialog = f.cards.dialog();
    ASSERT_EQ(f.cards.shownCard(), DialogCard::updateAvailable);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(labelText(dialog, "updateHeadline"), QStringLiteral("Ferno 1.0 is available."));
    // Notes are text, never markup.
    auto* notes = dialog->card()->findChild<QLabel*>(QStringLiteral("updateNotes"));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->textFormat(), Qt::PlainText);
    EXPECT_EQ(notes->text(), QStringLiteral("<b>Bold</b> & more"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Download"));
    EXPECT_EQ(dialog->secondaryButton()->text(), QStringLiteral("Skip This Version"));

    press(f.scheduler, dialog->confirmButton());
    ASSERT_EQ(f.opened.size(), 1u);
    // The answer names no page, so the download page on the check's own host is opened.
    EXPECT_EQ(f.opened[0], QUrl(QStringLiteral("https://updates.ferno.test/download.php")));
    EXPECT_FALSE(f.dialogs.showUpdateAvailableNotice.get());
    EXPECT_FALSE(f.defaults.string(skippedUpdateVersionKey)); // a download skips nothing
}

TEST(UpdateCheckNetwork, TheHistoryShowsNewestFirstAndSkipSilencesTheVersion)
{
    NoticeFixture f;
    ASSERT_TRUE(f.server.started);
    // The running version is 1.5 by default, so the 1.5 entry is left out and the other two are
    // sorted. The notes for 1.7 come from its history entry, "seven", and not from the outer
    // "top".
    ASSERT_TRUE(f.check(R"({"version":"1.7","notes":"top","history":[
        {"version":"1.5","notes":"old"},{"version":"1.7","notes":"seven"},{"version":"1.6","notes":"six"}]})"));
    FernoDialog* dialog = f.cards.dialog();
    ASSERT_TRUE(dialog);
    auto* list = dialog->card()->findChild<QWidget*>(QStringLiteral("updateHistory"));
    ASSERT_TRUE(list);
    QStringList texts;
    // Taken in the order the labels are found, so this checks the sorting as well as the texts.
    for (QLabel* label : list->findChildren<QLabel*>()) texts.push_back(label->text());
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("Version 1.7"), QStringLiteral("seven"), QStringLiteral("Version 1.6"),
            QStringLiteral("six")}));
    EXPECT_FALSE(dialog->card()->findChild<QLabel*>(QStringLiteral("updateNotes"))); // the list stands for them

    press(f.scheduler, dialog->secondaryButton());
    // The skipped version is kept in the defaults, where the next check finds it.
    EXPECT_EQ(f.defaults.string(skippedUpdateVersionKey), "1.7");
    EXPECT_FALSE(f.dialogs.showUpdateAvailableNotice.get());
    // Skipping closes the notice without opening a page.
    EXPECT_TRUE(f.opened.empty());

    // The next launch's check finds the same version: nothing shows.
    EXPECT_FALSE(f.check(R"({"version":"1.7"})"));
    EXPECT_EQ(f.cards.shownCard(), std::nullopt);
}

TEST(UpdateCheckNetwork, RefusedAnswersShowNothing)
{
    NoticeFixture f;
    ASSERT_TRUE(f.server.started);
    // The body offers a much newer version, so it is the status alone that refuses it.
    EXPECT_FALSE(f.check(R"({"version":"9.0"})", 500));
    // Well-formed JSON with a newer version, but over 2 MiB long, so its size is what rules it
    // out.
    EXPECT_FALSE(f.check("{\"version\":\"9.0\",\"notes\":\"" + QByteArray(2 << 20, 'x') + "\"}"));
    // An equal version is not an update.
    EXPECT_FALSE(f.check(R"({"version":"1.10"})", 200, "1.10"));
    EXPECT_EQ(f.cards.shownCard(), std::nullopt);

    // 1.9 against 1.10 does notify; its foreign page is replaced.
    ASSERT_TRUE(f.check(R"({"version":"1.10","url":"https://evil.example/get"})", 200, "1.9"));
    press(f.scheduler, f.cards.dialog()->confirmButton());
    ASSERT_EQ(f.opened.size(), 1u);
    // The button must lead to the check's own host, whatever page the answer names.
    EXPECT_EQ(f.opened[0].host(), QStringLiteral("updates.ferno.test"));

    // The same rule for an address that is no web page. The version is 1.11 this time, and the
    // list of opened pages grows from one to two.
    ASSERT_TRUE(f.check(R"({"version":"1.11","url":"file:///etc/passwd"})", 200, "1.9"));
    press(f.scheduler, f.cards.dialog()->confirmButton());
    ASSERT_EQ(f.opened.size(), 2u);
    EXPECT_EQ(f.opened[1], QUrl(QStringLiteral("https://updates.ferno.test/download.php")));
}
