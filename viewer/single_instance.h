// One running viewer per e-book. Each first instance listens on a local socket in a folder
// that only its user can enter; a second start counts the live sockets of its book and hands
// its file to them, and to no viewer of another book.
#pragma once

#include <QObject>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace paginor {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(std::string identity, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The live viewers with this identity, this one included. When this is the only one it
    // starts listening for handovers. Sockets left behind by ended viewers are removed.
    // FileError when the meeting folder (RuntimeDirectory) cannot be used.
    int CountInstances();

    // Hands the text (tag 58) to every other live viewer of the same book.
    void Broadcast(const std::string& text);

    // A viewer that is ending takes no more handovers, and a new start no longer counts it.
    void StopListening();

signals:
    // A handover from a process of the same user, on the main thread.
    void HandoverReceived(const std::string& text, int tag);

private:
    void Accept();
    void Receive(QLocalSocket* socket);

    std::string identity_;
    std::string directory_;
    QLocalServer* server_ = nullptr;
};

} // namespace paginor
