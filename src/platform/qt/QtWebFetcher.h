#pragma once

#include "base/Scheduler.h"
#include "platform/WebFetcher.h"

#include <QObject>
#include <QUrl>

#include <map>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace ferno {

// The program's web fetcher on Qt Network, for GET and POST alike. Only
// HTTPS addresses are asked;
// redirects stay on the same scheme, host and port. A body is read as it
// arrives and the fetch stops as soon as it passes the request's limit;
// the time-out runs on the scheduler.
class QtWebFetcher final : public QObject, public WebFetcher {
    Q_OBJECT
public:
    struct Options {
        // Tests serve plain HTTP on the loopback interface; nothing else
        // may turn this on.
        bool allowLoopbackHttp = false;
    };

    explicit QtWebFetcher(Scheduler& scheduler, QObject* parent = nullptr);
    QtWebFetcher(Scheduler& scheduler, Options options, QObject* parent = nullptr);
    // Fetches still running stop; their done is not called.
    ~QtWebFetcher() override;

    void get(WebFetchRequest request, Done done) override;
    void post(WebPostRequest request, Done done) override;
    std::size_t runningCount() const { return running_.size(); }

private:
    // The address when it may be asked; else the refusal is answered later.
    std::optional<QUrl> allowedUrl(const std::string& url, Done& done);
    void track(QNetworkReply* reply, std::size_t maxBodyBytes, double timeout, Done done);
    struct Running {
        Done done;
        std::size_t maxBodyBytes = 0;
        Scheduler::TaskId timer = 0;
        std::string body;
    };
    // Reads what arrived; false when the body went past its limit.
    bool readArrived(QNetworkReply* reply, Running& running);
    void settle(QNetworkReply* reply, WebFetchReply answer);
    void settleFinished(QNetworkReply* reply);

    Scheduler& scheduler_;
    Options options_;
    QNetworkAccessManager* manager_;
    std::map<QNetworkReply*, Running> running_;
};

} // namespace ferno
