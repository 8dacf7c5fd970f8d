#include "single_instance.h"

#include "files.h"
#include "handover.h"
#include "system_dirs.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace paginor {

namespace {

constexpr char kSocketPrefix[] = "viewer-";
constexpr int kConnectMilliseconds = 1000;

// Socket names carry a digest of the identity, which may be long or hold any byte.
std::string IdentityDigest(const std::string& identity) {
    return QCryptographicHash::hash(QByteArray::fromStdString(identity), QCryptographicHash::Sha1)
        .toHex()
        .left(16)
        .toStdString();
}

// The sockets of the viewers of one book: their names end in the identity's digest.
std::vector<std::string> SocketNames(const std::string& dir, const std::string& identity) {
    const std::string ownKind = "-" + IdentityDigest(identity);
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(dir.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.rfind(kSocketPrefix, 0) == 0 && name.size() > ownKind.size() &&
                name.compare(name.size() - ownKind.size(), ownKind.size(), ownKind) == 0)
                names.push_back(name);
        }
        ::closedir(listing);
    }
    return names;
}

// A viewer that ended without closing its socket leaves the file behind; it is removed.
bool IsLive(const std::string& path) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (socket.waitForConnected(kConnectMilliseconds)) {
        socket.abort();
        return true;
    }
    if (socket.error() == QLocalSocket::ConnectionRefusedError ||
        socket.error() == QLocalSocket::ServerNotFoundError)
        ::unlink(path.c_str());
    return false;
}

// Held while counting and starting to listen, so that two viewers started at once do not
// both find the other and both end. A link planted in its place is not followed.
class FolderLock {
public:
    explicit FolderLock(const std::string& dir)
        : fd_(::open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
        if (fd_ < 0)
            throw FileErrorFromErrno("Cannot open file", dir + "/lock");
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

bool FromSameUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                        &size) == 0 &&
           peer.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(std::string identity, QObject* parent)
    : QObject(parent), identity_(std::move(identity)) {}

SingleInstance::~SingleInstance() {
    StopListening();
}

void SingleInstance::StopListening() {
    if (server_)
        server_->close();
}

int SingleInstance::CountInstances() {
    directory_ = RuntimeDirectory();
    const FolderLock lock(directory_);
    int count = 1;
    for (const std::string& name : SocketNames(directory_, identity_))
        if (IsLive(directory_ + "/" + name))
            ++count;
    if (count == 1) {
        const std::string path = directory_ + "/" + kSocketPrefix + std::to_string(::getpid()) +
                                 "-" + IdentityDigest(identity_);
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(QString::fromStdString(path));
        if (!server_->listen(QString::fromStdString(path)))
            throw FileError("Cannot listen on " + path + ": " +
                            server_->errorString().toStdString());
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
    }
    return count;
}

void SingleInstance::Broadcast(const std::string& text) {
    const QByteArray message = QByteArray::fromStdString(EncodeHandover({HandoverTag, text}));
    const QString own = server_ ? server_->fullServerName() : QString();
    for (const std::string& name : SocketNames(directory_, identity_)) {
        const QString path = QString::fromStdString(directory_ + "/" + name);
        if (path == own)
            continue;
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(kConnectMilliseconds))
            continue;
        socket.write(message);
        socket.waitForBytesWritten(kConnectMilliseconds);
        socket.disconnectFromServer();
    }
}

void SingleInstance::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!FromSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Receive(socket); });
        // A sender that wrote and left at once may still have its message waiting.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            Receive(socket);
            socket->deleteLater();
        });
    }
}

void SingleInstance::Receive(QLocalSocket* socket) {
    if (socket->bytesAvailable() < static_cast<qint64>(HandoverMessageSize))
        return;
    const std::optional<Handover> handover =
        DecodeHandover(socket->read(HandoverMessageSize).toStdString());
    socket->disconnectFromServer();
    if (handover)
        emit HandoverReceived(handover->text, handover->tag);
}

} // namespace paginor
