// SPDX-License-Identifier: MIT
#pragma once

// One measured step of a benchmark: its time, and its peak memory above the process's size
// just before it. The peak is VmHWM from /proc/self/status, reset before the step through
// /proc/self/clear_refs; where the kernel does not offer the reset, the peak is the process's
// whole life's, and the line says so.
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

// A field of /proc/self/status in KiB, -1 when it cannot be read.
inline long StatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts a new peak at the current size; false where the kernel does not offer it.
inline bool ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Measures from its making to its end, and prints one line then.
class Step
{
public:
    explicit Step(const char *name)
        : name_(name)
    {
        peakReset_ = ResetPeak();
        before_ = StatusKiB("VmRSS");
        timer_.start();
    }
    ~Step()
    {
        const double ms = timer_.nsecsElapsed() / 1e6;
        const long peak = StatusKiB("VmHWM");
        std::printf("  %-46s %10.1f ms   peak %+8.1f MiB%s\n", name_, ms, (peak - before_) / 1024.0,
                    peakReset_ ? "" : " (cumulative)");
        std::fflush(stdout);
    }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

private:
    const char *name_;
    bool peakReset_ = false;
    long before_ = 0;
    QElapsedTimer timer_;
};
