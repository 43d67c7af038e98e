// SPDX-License-Identifier: MIT
#include "signalquit.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the installed instance's pipe; -1 while none is installed.
volatile std::sig_atomic_t pipeWriteEnd = -1;
// A signal was read from the pipe (on the GUI thread).
bool ending = false;

void OnEndingSignal(int number)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request to end: dropping this one loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeWriteEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TSignalQuit::TSignalQuit(QObject *parent)
    : QObject(parent)
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    pipeWriteEnd = pipe_[1];
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : EndingSignals)
        ::sigaction(number, &action, nullptr);
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSignalQuit::ReadPipe);
}

TSignalQuit::~TSignalQuit()
{
    for (const int number : EndingSignals)
        std::signal(number, SIG_DFL);
    pipeWriteEnd = -1;
    for (const int end : pipe_) {
        if (end >= 0)
            ::close(end);
    }
}

bool TSignalQuit::Ending()
{
    return ending;
}

void TSignalQuit::ReadPipe()
{
    unsigned char numbers[16];
    const ssize_t count = ::read(pipe_[0], numbers, sizeof numbers);
    if (count <= 0)
        return;
    ending = true;
    emit Received(numbers[0]);
    // Closing a modal dialog first ends its own event loop; quit() then leaves whatever loop
    // is left, also when a window refused to close.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}
