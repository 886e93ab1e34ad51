#include "app/SingleInstance.h"

#include "shell/OpenRequest.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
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
            if (auto* request = std::get_if<OpenRequest>(&result); request && onOpenRequest) onOpenRequest(request->paths);
        });
        // A peer that neither finishes nor goes away is dropped.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    }
}

} // namespace ferno
