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
    // Starts answering later launches; false when the socket cannot be made.
    bool listen();

    std::function<void(const std::vector<std::string>&)> onOpenRequest;

private:
    void accept();

    QString name_;
    QLocalServer* server_ = nullptr;
};

} // namespace ferno
