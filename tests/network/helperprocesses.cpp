// SPDX-License-Identifier: MIT
#include "helperprocesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Both functions read /proc afresh on each call: one matches the program link of every numbered
// entry, the other picks one hexadecimal line out of a status file.
QList<qint64> ProcessesRunning(const QString &path)
{
    const QString program = QFileInfo(path).canonicalFilePath();
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        // A process whose program file was replaced shows " (deleted)" after the name.
        QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        exe.remove(QStringLiteral(" (deleted)"));
        // The link reads as empty when the process has gone or may not be inspected; without this
        // test it would match a path that does not exist, whose canonical form is also empty.
        if (!exe.isEmpty() && exe == program)
            found << pid;
    }
    return found;
}

std::optional<quint64> StatusMask(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The colon makes the whole field name match, not just its beginning.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith(name))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(name.size()).trimmed().toULongLong(&ok, 16);
        return ok ? std::optional<quint64>(mask) : std::nullopt;
    }
    return std::nullopt;
}
