#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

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

    // How long a launch waits for a running program that is there (its
    // socket stays connected) but busy, before it opens the files itself.
    static constexpr int defaultPatienceMs = 30000;

    // Hands the paths to a running program; true when one took them. The
    // program is reached and sent the request within timeoutMs; its answer
    // is awaited while it stays connected, up to patienceMs. A program that
    // answers after that opens nothing of it: the launch says it wants the
    // files opened only once it has the answer.
    bool forwardToRunning(
        const std::vector<std::string>& paths, int timeoutMs = 2000, int patienceMs = defaultPatienceMs) const;
    // Starts answering later launches; false when the socket cannot be made
    // or another program already answers on it (its socket is never taken).
    bool listen();
    bool isListening() const;

    enum class Claim { forwarded, listening, alone };
    // What a launch does first: hands its paths to the running program or,
    // with none, becomes it. Launches are taken one at a time under a lock
    // file, so two started at the same moment end in one program that has
    // both requests. `alone`: no socket could be made; run without one.
    Claim claimOrForward(
        const std::vector<std::string>& paths, int timeoutMs = 2000, int patienceMs = defaultPatienceMs);

    // The user the process at the other end of a connected local socket
    // runs as; none for a descriptor that is no such socket.
    static std::optional<uid_t> peerUser(qintptr descriptor);
    // Whether a peer may hand this program files or be handed them: only
    // a process of the same user.
    static bool acceptsPeer(std::optional<uid_t> peer, uid_t self);

    // Requests that come before it is set are kept and handed to it by
    // deliverPending(), so none is lost while the program starts.
    std::function<void(const std::vector<std::string>&)> onOpenRequest;
    void deliverPending();

private:
    enum class Handover { taken, nobody, notTaken };
    Handover handOver(const std::vector<std::string>& paths, int timeoutMs, int patienceMs) const;
    void accept();
    void received(std::vector<std::string> paths);
    QString lockFilePath() const;

    QString name_;
    QLocalServer* server_ = nullptr;
    std::vector<std::vector<std::string>> pending_;
};

} // namespace ferno
