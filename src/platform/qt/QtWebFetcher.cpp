/*
 * Runs GET and POST requests through one network manager and gives each at most one answer. Both
 * check the address, then track files the reply in running_ with its limit, timer and callback.
 * The reply's signals and the time-out all end in settle, which removes the entry before calling
 * back, so the first to arrive decides and later ones find nothing.
 */
#include "platform/qt/QtWebFetcher.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <utility>

namespace ferno {

namespace {

// Qt reads ahead of us no further than this, so a large body is never held
// in full before its size is seen.
constexpr qint64 readAhead = 64 * 1024;

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

WebFetchReply failure(WebFetchReply::Outcome outcome, std::string text)
{
    WebFetchReply reply;
    reply.outcome = outcome;
    reply.errorText = std::move(text);
    return reply;
}

constexpr const char* tooLargeText = "The answer was larger than expected.";

} // namespace

QtWebFetcher::QtWebFetcher(Scheduler& scheduler, QObject* parent)
    : QtWebFetcher(scheduler, Options {}, parent)
{
}

QtWebFetcher::QtWebFetcher(Scheduler& scheduler, Options options, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , options_(options)
    , manager_(new QNetworkAccessManager(this))
{
}

QtWebFetcher::~QtWebFetcher()
{
    auto running = std::move(running_);
    // Emptied before the aborts, since abort emits finished; a moved-from map is not promised to
    // be empty.
    running_.clear();
    for (auto& [reply, fetch] : running) {
        scheduler_.cancel(fetch.timer);
        reply->disconnect(this);
        reply->abort();
    }
    // The manager, a child of this object, deletes the replies.
}

// Moves done away only when it refuses. The caller may still use done when a URL comes back, and
// must return without touching it otherwise.
std::optional<QUrl> QtWebFetcher::allowedUrl(const std::string& text, Done& done)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const bool https = url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
    const bool testHttp = options_.allowLoopbackHttp && url.isValid() && url.scheme() == QLatin1String("http")
        && isLoopback(url.host());
    if (https || testHttp) return url;
    // Answered later, as every fetch is; not at all once this is gone.
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done)] {
            WebFetchReply refused;
            refused.errorText = "Only secure (https) addresses are asked.";
            done(std::move(refused));
        },
        Qt::QueuedConnection);
    return std::nullopt;
}

static QNetworkRequest sameOriginRequest(const QUrl& url)
{
    QNetworkRequest ask(url);
    ask.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    ask.setMaximumRedirectsAllowed(5);
    return ask;
}

void QtWebFetcher::get(WebFetchRequest request, Done done)
{
    const auto url = allowedUrl(request.url, done);
    if (!url) return;
    track(manager_->get(sameOriginRequest(*url)), request.maxBodyBytes, request.timeout, std::move(done));
}

void QtWebFetcher::post(WebPostRequest request, Done done)
{
    const auto url = allowedUrl(request.url, done);
    if (!url) return;
    QNetworkRequest ask = sameOriginRequest(*url);
    ask.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(request.contentType));
    // A copy of the bytes: request ends with this call, while the upload goes on after it.
    const QByteArray body(request.body.data(), qsizetype(request.body.size()));
    track(manager_->post(ask, body), request.maxBodyBytes, request.timeout, std::move(done));
}

void QtWebFetcher::track(QNetworkReply* reply, std::size_t maxBodyBytes, double timeout, Done done)
{
    reply->setReadBufferSize(readAhead);

    // The entry must exist before the timer and the signals are set up, because each of their
    // handlers looks the reply up here and does nothing without it.
    Running& fetch = running_[reply];
    fetch.done = std::move(done);
    fetch.maxBodyBytes = maxBodyBytes;
    fetch.timer = scheduler_.after(timeout, [this, reply] {
        if (running_.count(reply)) settle(reply, failure(WebFetchReply::Outcome::timedOut, "The request timed out."));
    });

    // A declared length over the limit ends the fetch before any body.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const auto it = running_.find(reply);
        if (it == running_.end()) return;
        bool known = false;
        const qulonglong length = reply->header(QNetworkRequest::ContentLengthHeader).toULongLong(&known);
        if (known && length > it->second.maxBodyBytes)
            settle(reply, failure(WebFetchReply::Outcome::tooLarge, tooLargeText));
    });
    connect(reply, &QIODevice::readyRead, this, [this, reply] {
        const auto it = running_.find(reply);
        if (it != running_.end() && !readArrived(reply, it->second))
            settle(reply, failure(WebFetchReply::Outcome::tooLarge, tooLargeText));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (running_.count(reply)) settleFinished(reply);
    });
}

// Keeps the body at or under its limit, so the subtraction below cannot wrap. With a limit of 100
// and 60 bytes held, 40 more are taken; 41 give false and are left unread.
bool QtWebFetcher::readArrived(QNetworkReply* reply, Running& fetch)
{
    const qint64 available = reply->bytesAvailable();
    if (available <= 0) return true;
    if (std::size_t(available) > fetch.maxBodyBytes - fetch.body.size()) return false;
    const QByteArray bytes = reply->read(available);
    fetch.body.append(bytes.constData(), std::size_t(bytes.size()));
    return true;
}

void QtWebFetcher::settleFinished(QNetworkReply* reply)
{
    // at needs the entry to be there; the finished handler has checked it.
    Running& fetch = running_.at(reply);
    // Bytes may still wait in the reply when it finishes, so they are read, and held to the limit,
    // once more.
    if (!readArrived(reply, fetch)) return settle(reply, failure(WebFetchReply::Outcome::tooLarge, tooLargeText));
    // An HTTP status means an answer came, whatever it says (a 500 too);
    // judging it is the caller's.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    WebFetchReply answer;
    if (status.isValid()) {
        answer.outcome = WebFetchReply::Outcome::received;
        answer.status = status.toInt();
        answer.body = std::move(fetch.body);
    } else {
        // Qt's words name the host and the cause, never the request's body.
        answer.errorText = reply->errorString().toStdString();
        if (answer.errorText.empty()) answer.errorText = "The server could not be reached.";
    }
    settle(reply, std::move(answer));
}

void QtWebFetcher::settle(QNetworkReply* reply, WebFetchReply answer)
{
    const auto it = running_.find(reply);
    if (it == running_.end()) return;
    // Moved out because erasing the entry destroys it; the reference that readyRead passed to
    // readArrived is dead after that as well.
    Done done = std::move(it->second.done);
    scheduler_.cancel(it->second.timer);
    running_.erase(it);
    // Before abort, which would otherwise send finished back into this object.
    reply->disconnect(this);
    if (reply->isRunning()) reply->abort();
    // Deferred, as settle is often called from one of this reply's own signals.
    reply->deleteLater();
    // Last, when the entry is gone: a callback that starts another fetch or reads runningCount
    // sees this one as ended.
    if (done) done(std::move(answer));
}

} // namespace ferno
