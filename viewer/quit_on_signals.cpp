#include "quit_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace paginor {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// Read end, write end; written from the signal handler.
int pipeEnds[2] = {-1, -1};

void WriteSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // A full pipe already holds a request to end.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void SetHandler(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::Read);
    for (int signal : kSignals)
        SetHandler(signal, WriteSignal);
}

QuitOnSignals::~QuitOnSignals() {
    if (!notifier_)
        return;
    for (int signal : kSignals)
        SetHandler(signal, SIG_DFL);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void QuitOnSignals::Drain() {
    if (!notifier_)
        return;
    char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1)
        if (!received_)
            received_ = static_cast<unsigned char>(byte);
}

int QuitOnSignals::Received() {
    Drain();
    return received_;
}

void QuitOnSignals::Read() {
    Drain();
    // Leaves every event loop that runs now, the main one and those of modal prompts.
    QCoreApplication::exit(0);
}

void QuitOnSignals::EndLikeTheSignal() {
    if (!received_)
        return;
    SetHandler(received_, SIG_DFL);
    ::raise(received_);
}

} // namespace paginor
