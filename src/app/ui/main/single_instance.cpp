#include "app/ui/main/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kActivate[] = "activate";
constexpr int kMaxMessage = 16;

// A Unix socket path may hold about 107 bytes.
constexpr int kMaxSocketPath = 100;

}  // namespace

TOnlyOpenOnce::TOnlyOpenOnce(QString socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

TOnlyOpenOnce::~TOnlyOpenOnce() {
    if (server_)
        server_->close();
}

QString TOnlyOpenOnce::SocketPathFor(const QString& appFolder, const QString& uniqueString) {
    const QString inFolder = QDir(appFolder).filePath(uniqueString);
    if (inFolder.toUtf8().size() <= kMaxSocketPath)
        return inFolder;
    // A long program folder: a private folder of this user in the temporary folder.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(appFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    const QString dir = QDir::tempPath() + "/tarvolen-" + QString::number(::getuid());
    ::mkdir(dir.toLocal8Bit().constData(), 0700);
    return dir + "/" + uniqueString + "-" + hash;
}

bool TOnlyOpenOnce::Loaded() {
    {
        QLocalSocket other;
        other.connectToServer(path_);
        if (other.waitForConnected(1000)) {
            other.write(kActivate);
            other.flush();
            other.waitForBytesWritten(1000);
            other.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket file left by a crash is replaced.
    QLocalServer::removeServer(path_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(path_)) {
        connect(server_, &QLocalServer::newConnection, this, &TOnlyOpenOnce::Accept);
    }
    return true;
}

void TOnlyOpenOnce::Accept() {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            const QByteArray message = peer->peek(kMaxMessage + 1);
            if (message == kActivate) {
                peer->readAll();
                peer->disconnectFromServer();
                emit ActivationRequested();
            } else if (message.size() > kMaxMessage || !QByteArray(kActivate).startsWith(message)) {
                peer->abort();  // anything else is not ours to answer
            }
        });
        // A peer that says nothing is not kept waiting for ever.
        QTimer::singleShot(3000, peer, [peer] { peer->abort(); });
    }
}
