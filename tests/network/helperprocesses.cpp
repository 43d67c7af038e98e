// SPDX-License-Identifier: MIT
#include "helperprocesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        if (!exe.isEmpty() && exe == program)
            found << pid;
    }
    return found;
}

qint64 Capabilities(qint64 pid, const char *set)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray field = QByteArray(set) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().toLongLong(nullptr, 16);
    }
    return -1;
}
