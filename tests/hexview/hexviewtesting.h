// SPDX-License-Identifier: MIT
#pragma once

// Small helpers shared by the hex view's widget suites.
#include "hexview/hexeditor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

// Bytes that differ from their neighbours and from a shifted copy of themselves.
inline QByteArray PatternBytes(int size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 0x9E3779B9u ^ quint32(seed);
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

// Bytes 0, 1, 2, ... of the given count (wrapping at 256).
inline QByteArray CountingBytes(int count)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char(i);
    return bytes;
}

constexpr int MiB = 1 << 20;

// Data with `needle` planted at each of `at` over a background of 0x00..0xFF counting up by
// seven, which has no run of two equal bytes and no letters next to letters.
inline QByteArray Planted(int size, const QList<int> &at, const QByteArray &needle = "GIF8")
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7) & 0xFF);
    for (int p : at)
        bytes.replace(p, needle.size(), needle);
    return bytes;
}

// A store whose file already holds bytes.
inline void Fill(TByteStore &store, const QByteArray &bytes)
{
    store.Create();
    store.SetFileSize(bytes.size());
    store.Write(bytes.constData(), 0, bytes.size());
}

// Gives the test process a temporary directory of its own for the views' working files.
// Their names come from the millisecond clock, so suites running side by side would
// otherwise meet each other's files under the names they check.
class OwnTempDir
{
public:
    OwnTempDir() { qputenv("TMPDIR", dir_.path().toLocal8Bit()); }
    bool IsValid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};

// Shows the view on the offscreen screen and waits until it is exposed; its window then
// exists and the empty start has run.
[[nodiscard]] inline bool ShowEditor(THexEditor &editor, QSize size = QSize(640, 320))
{
    editor.resize(size);
    editor.show();
    return QTest::qWaitForWindowExposed(&editor);
}

// Runs what is pending, including updates that a first round only schedules.
inline void Settle()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
}

// Counts the events of one type that reach a widget.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type)
        : type_(type)
    {
        watched->installEventFilter(this);
    }
    int Count() const { return count_; }
    void Reset() { count_ = 0; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            ++count_;
        return false;
    }

private:
    QEvent::Type type_;
    int count_ = 0;
};

// The OnStateChanged calls a view has made, and whether each named the view as sender.
struct StateChangeLog
{
    explicit StateChangeLog(THexEditor &editor)
    {
        editor.OnStateChanged = [this, &editor](QObject *sender) {
            ++calls;
            allFromEditor = allFromEditor && sender == &editor;
        };
    }
    int calls = 0;
    bool allFromEditor = true;
};

// Lowers the file-size limit of the process until destroyed, also when a test fails; a
// write past it then fails (with SIGXFSZ ignored) as on a full disk.
struct FileSizeLimit
{
    rlimit saved{};
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};
