// The Qt fetcher's POST against a server on the loopback interface: the
// header and body arrive whole, the 60 s time-out runs on the scheduler, a
// plain address and a redirect to another host are refused, and every
// failure carries a plain reason.

#include "base/ManualScheduler.h"
#include "platform/qt/QtWebFetcher.h"
#include "support/QtTestApp.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace ferno;

namespace {

// Answers each request once it has its whole body (by Content-Length).
class PostServer {
public:
    // Everything here runs on the test's own thread, so connections are accepted, read and
    // answered only while the test lets Qt handle events, as qWaitFor() and qWait() do.
    PostServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port, which url() reads back, so two servers can run
        // side by side.
        started = server_.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path = QStringLiteral("/api/feedback.php")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    bool started = false;
    // When set, a whole request is still recorded but gets no answer, and the connection stays
    // open.
    bool silent = false;
    QByteArray answerHead = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    QByteArray request; // the last whole request, head and body

private:
    void serve(QTcpSocket* socket)
    {
        // TCP may deliver one request in several pieces, so each socket has its own buffer and
        // this runs again at each piece until the request is whole.
        QByteArray& pending = buffers_[socket];
        pending += socket->readAll();
        const qsizetype headEnd = pending.indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        qsizetype length = 0;
        // "content-length:" is 15 characters long, hence mid(15); trimmed() drops the carriage
        // return left by splitting at the line feed. Without this header the length stays 0 and
        // the request ends with its head.
        for (const QByteArray& line : pending.left(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        // The 4 is the blank-line mark between head and body: with headEnd at 100 and a length of
        // 2, the request is whole at 106 bytes.
        if (pending.size() < headEnd + 4 + length) return;
        request = pending;
        pending.clear();
        if (silent) return;
        socket->write(answerHead);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

struct Net {
    Net()
    {
        // NoProxy holds for the whole process and keeps a system proxy from taking the loopback
        // requests.
        test::qtApp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
};

// Turns the callback into a return value by handling events until the reply is there, for at most
// 10 s of real time. After that the result is empty, so callers assert it before they read it.
std::optional<WebFetchReply> post(QtWebFetcher& fetcher, WebPostRequest request)
{
    std::optional<WebFetchReply> reply;
    fetcher.post(std::move(request), [&](WebFetchReply r) { reply = std::move(r); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 10000));
    return reply;
}

} // namespace

TEST(WebFetcherPost, CarriesTheHeaderAndTheWholeBody)
{
    Net net;
    PostServer server;
    ASSERT_TRUE(server.started);
    ManualScheduler scheduler;
    QtWebFetcher fetcher(scheduler, QtWebFetcher::Options {true});
    WebPostRequest request;
    request.url = server.url().toStdString();
    // In UTF-8 the é takes 2 bytes and the ✓ takes 3, so a length counted in characters would cut
    // the body short.
    request.body = R"({"type":"Bug Report","message":"é ✓"})";
    const auto reply = post(fetcher, request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, WebFetchReply::Outcome::received);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(reply->errorText.empty());
    EXPECT_TRUE(server.request.startsWith("POST /api/feedback.php HTTP/1.1\r\n"));
    EXPECT_TRUE(server.request.toLower().contains("content-type: application/json\r\n"));
    EXPECT_TRUE(server.request.endsWith(QByteArray::fromStdString(request.body)));
}

TEST(WebFetcherPost, TimesOutOnTheSchedulerAfterSixtySeconds)
{
    Net net;
    PostServer server;
    server.silent = true;
    ManualScheduler scheduler;
    QtWebFetcher fetcher(scheduler, QtWebFetcher::Options {true});
    std::optional<WebFetchReply> reply;
    WebPostRequest request;
    request.url = server.url().toStdString();
    request.body = "{}";
    // Posted directly, since post() would wait for a reply that comes only once the scheduler is
    // advanced.
    fetcher.post(request, [&](WebFetchReply r) { reply = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.request.isEmpty(); }, 10000));
    // 59.9 s and then 0.2 s more make 60.1 s, which brackets the limit. The reply must be set when
    // advance() returns, as no Qt events are handled in between.
    scheduler.advance(59.9);
    EXPECT_FALSE(reply);
    scheduler.advance(0.2);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, WebFetchReply::Outcome::timedOut);
    EXPECT_EQ(reply->errorText, "The request timed out.");
}

TEST(WebFetcherPost, RefusesPlainAddressesAndRedirectsElsewhere)
{
    Net net;
    PostServer server;
    ManualScheduler scheduler;
    {
        QtWebFetcher strict(scheduler); // no loopback exception: http is refused
        WebPostRequest request;
        request.url = server.url().toStdString();
        const auto reply = post(strict, request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->outcome, WebFetchReply::Outcome::failed);
        EXPECT_FALSE(reply->errorText.empty());
        EXPECT_TRUE(server.request.isEmpty()); // nothing was sent
    }
    {
        // Another origin (a host name, not the address) must not be asked.
        PostServer elsewhere;
        // A 307 keeps the method and the body, so following it would post the body again to the
        // second server.
        server.answerHead = "HTTP/1.1 307 Temporary Redirect\r\nLocation: "
            + elsewhere.url().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")).toUtf8()
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        QtWebFetcher fetcher(scheduler, QtWebFetcher::Options {true});
        WebPostRequest request;
        request.url = server.url().toStdString();
        request.body = "{}";
        const auto reply = post(fetcher, request);
        ASSERT_TRUE(reply);
        EXPECT_FALSE(reply->isSuccess());
        // Handles events for 50 ms, so that a stray connection has time to arrive before its
        // absence is checked.
        QTest::qWait(50);
        EXPECT_TRUE(elsewhere.request.isEmpty());
    }
}
