// Ends the viewer cleanly on SIGTERM, SIGINT and SIGHUP. The signal handler only writes a byte
// into a pipe; the event loop reads it and leaves every loop it runs (a modal prompt included),
// so that the window's clean-up removes the private folder as at any other exit.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace paginor {

class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    // One at a time; the signals keep their former handling when no pipe could be made.
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

    // The signal that asked the program to end, or 0; also one that came while no event loop
    // ran.
    int Received();

    // After the clean-up: ends the process by the signal received, with its default action, so
    // that whoever started the viewer sees why it ended. Returns when no signal came.
    void EndLikeTheSignal();

private:
    void Drain();
    void Read();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};

} // namespace paginor
