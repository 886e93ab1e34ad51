#include "app/SingleInstance.h"

#include "shell/OpenRequest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string_view>

#include <sys/socket.h>
#include <unistd.h>

namespace ferno {

SingleInstance::SingleInstance(QString serverName, QObject* parent) : QObject(parent), name_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString base = QStringLiteral("ferno-%1.socket").arg(::getuid());
    if (!runtime.isEmpty() && QDir(runtime).exists()) return QDir(runtime).filePath(base);
    return base;
}

namespace {

// A request ends with a line break (the encoded request holds none); the
// running program answers this line once it has taken the request, and
// opens the files once the launch, having heard it, confirms with the
// second. A launch that stopped waiting sends no confirmation, so a program
// that answers late opens nothing the launch then opens itself.
constexpr char requestEnd = '\n';
constexpr std::string_view takenAnswer = "taken\n";
constexpr std::string_view openConfirmation = "open\n";

// The socket's folder may be shared (no runtime folder): another user's
// program neither gets this user's paths nor sends it any.
bool peerIsThisUser(qintptr descriptor)
{
    return SingleInstance::acceptsPeer(SingleInstance::peerUser(descriptor), ::getuid());
}

} // namespace

std::optional<uid_t> SingleInstance::peerUser(qintptr descriptor)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
        || length != sizeof peer)
        return std::nullopt;
    return peer.uid;
}

bool SingleInstance::acceptsPeer(std::optional<uid_t> peer, uid_t self)
{
    return peer && *peer == self;
}

bool SingleInstance::forwardToRunning(const std::vector<std::string>& paths, int timeoutMs, int patienceMs) const
{
    return handOver(paths, timeoutMs, patienceMs) == Handover::taken;
}

SingleInstance::Handover SingleInstance::handOver(
    const std::vector<std::string>& paths, int timeoutMs, int patienceMs) const
{
    QElapsedTimer clock;
    clock.start();
    const auto left = [&](int limit) { return std::max(0, limit - int(clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs)) return Handover::nobody;
    if (!peerIsThisUser(socket.socketDescriptor())) return Handover::notTaken;
    OpenRequest request;
    for (const auto& p : paths)
        if (OpenRequest::isAcceptablePath(p) && request.paths.size() < OpenRequest::maxPaths) request.paths.push_back(p);
    socket.write(QByteArray::fromStdString(request.encode() + requestEnd));
    if (!socket.waitForBytesWritten(left(timeoutMs))) return Handover::notTaken;
    // Written is not taken: a program whose window hangs, or something else
    // listening here, reads nothing or reads and drops it. Only the answer
    // counts. A program busy for a while (opening a large file, starting)
    // answers once it is free: it is waited for while it stays connected,
    // for it would open the files too if this launch opened them itself.
    QByteArray answer;
    while (answer.size() < qsizetype(takenAnswer.size()) && left(patienceMs) > 0
        && socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(std::min(left(patienceMs), 250))) {
            if (socket.error() == QLocalSocket::SocketTimeoutError) continue;
            break;
        }
        answer += socket.read(qint64(takenAnswer.size()) - answer.size());
    }
    if (answer.toStdString() != takenAnswer) {
        socket.abort();
        return Handover::notTaken;
    }
    socket.write(openConfirmation.data(), qint64(openConfirmation.size()));
    const bool confirmed = socket.waitForBytesWritten(std::max(left(patienceMs), timeoutMs));
    socket.disconnectFromServer();
    return confirmed ? Handover::taken : Handover::notTaken;
}

bool SingleInstance::listen()
{
    if (isListening()) return true;
    // A running program answers: its socket is not ours to take. Asked
    // first, since listening with access options puts the new socket in
    // place of an existing one without a word.
    {
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false;
        }
    }
    delete server_;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket left by a program that ended without closing it.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::isListening() const
{
    return server_ && server_->isListening();
}

QString SingleInstance::lockFilePath() const
{
    const QString file = name_ + QStringLiteral(".lock");
    return QFileInfo(file).isAbsolute() ? file : QDir::temp().filePath(file);
}

SingleInstance::Claim SingleInstance::claimOrForward(
    const std::vector<std::string>& paths, int timeoutMs, int patienceMs)
{
    // Held from the look for a running program until this one answers, so a
    // launch that starts meanwhile finds it rather than a free socket. A
    // lock left by a program that died is taken over by QLockFile. Only a
    // lock another launch holds is waited for: what cannot be taken at all
    // (a folder in its place, a file that is no lock, no right to write) is
    // passed over at once, as if there were no lock.
    QLockFile lock(lockFilePath());
    bool locked = lock.tryLock(0);
    if (!locked && lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, application;
        if (lock.getLockInfo(&pid, &host, &application)) locked = lock.tryLock(10 * timeoutMs);
    }
    const Handover first = handOver(paths, timeoutMs, patienceMs);
    if (first == Handover::taken) return Claim::forwarded;
    // Something is there that did not take the files (and was waited for):
    // its socket is not ours, and it is not asked again.
    if (first == Handover::notTaken) return Claim::alone;
    const bool listening = listen();
    if (locked) lock.unlock();
    if (listening) return Claim::listening;
    // Someone answered after all (without the lock): hand the paths over.
    if (forwardToRunning(paths, timeoutMs, patienceMs)) return Claim::forwarded;
    return Claim::alone;
}

void SingleInstance::received(std::vector<std::string> paths)
{
    if (onOpenRequest)
        onOpenRequest(paths);
    else
        pending_.push_back(std::move(paths));
}

void SingleInstance::deliverPending()
{
    if (!onOpenRequest) return;
    auto waiting = std::move(pending_);
    pending_.clear();
    for (const auto& paths : waiting) onOpenRequest(paths);
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->read(qint64(OpenRequest::maxBytes) + 2 - buffer->size()));
            const qsizetype end = buffer->indexOf(requestEnd);
            if (end < 0) {
                // Past the bound the peer is cut off and nothing is opened.
                if (std::size_t(buffer->size()) > OpenRequest::maxBytes) socket->abort();
                return;
            }
            const auto result = OpenRequest::decode(std::string_view(buffer->constData(), std::size_t(end)));
            auto* request = std::get_if<OpenRequest>(&result);
            if (!request) {
                socket->abort();
                return;
            }
            // Answered once; opened once the launch confirms it heard the
            // answer, which it no longer does once it has stopped waiting.
            disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
            socket->write(takenAnswer.data(), qint64(takenAnswer.size()));
            socket->flush();
            buffer->remove(0, end + 1);
            auto confirmed = [this, socket, buffer, paths = request->paths] {
                if (buffer->size() < qsizetype(openConfirmation.size()))
                    buffer->append(socket->read(qint64(openConfirmation.size()) - buffer->size()));
                if (buffer->size() < qsizetype(openConfirmation.size())) return;
                const bool open = buffer->toStdString() == openConfirmation;
                disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
                socket->disconnectFromServer();
                // Handed on last: whatever the handler does (a dialog may
                // run its own loop) the launch is not kept waiting.
                if (open) received(paths);
            };
            connect(socket, &QLocalSocket::readyRead, this, confirmed);
            if (buffer->size() || socket->bytesAvailable()) confirmed();
        });
        // A request that ends without its line break is not taken.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that neither finishes nor goes away is dropped.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    }
}

} // namespace ferno
