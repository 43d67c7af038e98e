// SPDX-License-Identifier: MIT
#include "openedfile.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Remembers a file's times and first bytes at the opening and holds later reads against them.
// Check goes from cheap to costly: the stored verdict, then fstat, then the first bytes if the
// times moved. Only a rewritten start is remembered for good, in broken_; other failures are
// judged anew at each call.
constexpr qsizetype StartBytes = 4096;

bool SameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The file's first `count` bytes, or fewer where it ends before.
QByteArray StartOf(int fd, qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // pread leaves the descriptor's file offset alone; a failed read gives an empty array.
    const ssize_t got = count > 0 ? ::pread(fd, bytes.data(), std::size_t(count), 0) : 0;
    bytes.resize(got > 0 ? qsizetype(got) : 0);
    return bytes;
}

} // namespace

TOpenedFile::TOpenedFile(int descriptor, QString path)
    : fd_(descriptor)
    , path_(std::move(path))
{
    struct stat st
    {
    };
    if (::fstat(fd_, &st) == 0) {
        modified_ = st.st_mtim;
        changed_ = st.st_ctim;
    }
    start_ = StartOf(fd_, StartBytes);
}

TOpenedFile::~TOpenedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool TOpenedFile::Check(std::uint64_t end, QString &reason)
{
    reason = broken_;
    if (!broken_.isEmpty())
        return false;
    const QString name = QFileInfo(path_).fileName();
    struct stat st
    {
    };
    if (::fstat(fd_, &st) != 0) {
        reason = QStringLiteral("no se puede leer %1").arg(name);
        return false;
    }
    // The change time is compared too, because a program can set the modification time back.
    if (!SameTime(st.st_mtim, modified_) || !SameTime(st.st_ctim, changed_)) {
        // Cut short or grown, the start is what it was; written anew, it is not.
        const QByteArray now = StartOf(fd_, start_.size());
        // If 1000 of 4096 bytes remain and equal the old first 1000, the file was only cut short;
        // at full length all must match.
        if (now.size() < start_.size() ? !start_.startsWith(now) : now != start_) {
            broken_ = QStringLiteral("%1 ha cambiado mientras estaba abierto; sus filas siguen "
                                     "en la lista, pero sus bytes ya no son los de ellas")
                          .arg(name);
            reason = broken_;
            return false;
        }
        // With the new times stored, the next check needs only the fstat again.
        modified_ = st.st_mtim;
        changed_ = st.st_ctim;
    }
    // `end` is exclusive: a file of 1000 bytes passes for 1000 and fails for 1001.
    if (std::uint64_t(st.st_size) < end) {
        reason = QStringLiteral("%1 se ha acortado mientras estaba abierto; la fila sigue en "
                                "la lista, pero sus bytes ya no están en el archivo")
                     .arg(name);
        return false;
    }
    return true;
}
