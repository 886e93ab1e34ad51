#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLocalServer;

namespace ferno {

// One running program per user: a second launch hands its files to the
// first over a local socket that only this user can reach, and exits. What
// arrives is outside input: it is read up to a size bound, within a time
// bound, and checked (absolute paths only) before anything opens.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's program.
    static QString defaultServerName();

    // Hands the paths to a running program; true when one took them.
    bool forwardToRunning(const std::vector<std::string>& paths, int timeoutMs = 2000) const;
    // Starts answering later launches; false when the socket cannot be made
    // or another program already answers on it (its socket is never taken).
    bool listen();
    bool isListening() const;

    enum class Claim { forwarded, listening, alone };
    // What a launch does first: hands its paths to the running program or,
    // with none, becomes it. Launches are taken one at a time under a lock
    // file, so two started at the same moment end in one program that has
    // both requests. `alone`: no socket could be made; run without one.
    Claim claimOrForward(const std::vector<std::string>& paths, int timeoutMs = 2000);

    // Requests that come before it is set are kept and handed to it by
    // deliverPending(), so none is lost while the program starts.
    std::function<void(const std::vector<std::string>&)> onOpenRequest;
    void deliverPending();

private:
    void accept();
    void received(std::vector<std::string> paths);
    QString lockFilePath() const;

    QString name_;
    QLocalServer* server_ = nullptr;
    std::vector<std::vector<std::string>> pending_;
};

} // namespace ferno
