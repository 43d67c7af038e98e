// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the application on SIGTERM, SIGINT and SIGHUP as closing its windows does: every
// top-level window is closed and the event loops are left, so that the caller's main returns
// and destroys the window (stopping a capture helper, deleting the hex view's working file)
// instead of the process dying with them in place.
//
// The signal handler only writes the signal's number into a pipe (async-signal-safe); the
// GUI thread reads it through a QSocketNotifier. One instance at a time; it needs a
// QApplication, and its destructor gives the three signals their default action back.
class TSignalQuit : public QObject
{
    Q_OBJECT

public:
    explicit TSignalQuit(QObject *parent = nullptr);
    ~TSignalQuit() override;

    // False when the pipe or the handlers could not be set up; the signals then keep
    // their default action.
    bool Installed() const { return notifier_ != nullptr; }
    // True once a signal has come: the windows are closing because of it, and close at once,
    // asking nothing.
    static bool Ending();

signals:
    // Emitted on the GUI thread, before the windows are closed.
    void Received(int signalNumber);

private:
    void ReadPipe();

    int pipe_[2] = {-1, -1};
    QSocketNotifier *notifier_ = nullptr;
};
