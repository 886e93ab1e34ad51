#include "app/SingleInstance.h"

#include "shell/OpenRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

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

bool SingleInstance::forwardToRunning(const std::vector<std::string>& paths, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    OpenRequest request;
    for (const auto& p : paths)
        if (OpenRequest::isAcceptablePath(p) && request.paths.size() < OpenRequest::maxPaths) request.paths.push_back(p);
    const QByteArray bytes = QByteArray::fromStdString(request.encode());
    socket.write(bytes);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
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

SingleInstance::Claim SingleInstance::claimOrForward(const std::vector<std::string>& paths, int timeoutMs)
{
    // Held from the look for a running program until this one answers, so a
    // launch that starts meanwhile finds it rather than a free socket. A
    // lock left by a program that died is taken over by QLockFile.
    QLockFile lock(lockFilePath());
    const bool locked = lock.tryLock(10 * timeoutMs);
    if (forwardToRunning(paths, timeoutMs)) return Claim::forwarded;
    const bool listening = listen();
    if (locked) lock.unlock();
    if (listening) return Claim::listening;
    // Someone answered after all (without the lock): hand the paths over.
    if (forwardToRunning(paths, timeoutMs)) return Claim::forwarded;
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
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
            buffer->append(socket->readAll());
            // Past the bound the peer is cut off and nothing is opened.
            if (std::size_t(buffer->size()) > OpenRequest::maxBytes) socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            if (std::size_t(buffer->size()) <= OpenRequest::maxBytes)
                buffer->append(socket->readAll().left(qsizetype(OpenRequest::maxBytes + 1)));
            socket->deleteLater();
            const auto result = OpenRequest::decode(std::string_view(buffer->constData(), std::size_t(buffer->size())));
            if (auto* request = std::get_if<OpenRequest>(&result)) received(request->paths);
        });
        // A peer that neither finishes nor goes away is dropped.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    }
}

} // namespace ferno
