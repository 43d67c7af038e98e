// SPDX-License-Identifier: MIT
#include "bytestore.h"

#include "platform/exception.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 MoveChunk = 1 << 20;

QByteArray NativePath(const QString &name)
{
    return QFile::encodeName(name);
}

} // namespace

QString MakeWorkFileName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation).trimmed();
    if (dir.isEmpty())
        dir = QDir::tempPath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    QString candidate;
    do {
        // The monotonic millisecond count, as a tick count of the system.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const quint32 ticks
            = quint32(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
        candidate = dir + QStringLiteral("%1.KVTD").arg(ticks, 8, 16, QChar(u'0')).toUpper();
    } while (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink());
    return candidate;
}

TByteStore::TByteStore(QString fileName)
    : fileName_(std::move(fileName))
    , cache_(std::make_unique<std::array<unsigned char, CacheSize>>())
{}

TByteStore::~TByteStore()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TByteStore::Fail(const char *what) const
{
    const int error = errno;
    throw Exception(QStringLiteral("%1 %2: %3")
                        .arg(QString::fromLatin1(what), fileName_,
                             QString::fromLocal8Bit(std::strerror(error))));
}

void TByteStore::Create()
{
    if (fd_ >= 0)
        return;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = NativePath(fileName_);
        // Our own file from before is replaced; anything else under the name is left alone.
        if (IsOwnFile())
            ::unlink(path.constData());
        const int fd
            = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            struct stat st
            {
            };
            ::fstat(fd, &st);
            fd_ = fd;
            ownDevice_ = st.st_dev;
            ownInode_ = st.st_ino;
            return;
        }
        if (errno != EEXIST && errno != ELOOP)
            break;
        fileName_ = MakeWorkFileName();
    }
    throw Exception(QStringLiteral("Cannot create file %1").arg(fileName_));
}

void TByteStore::Close()
{
    if (fd_ < 0)
        return;
    (void)::ftruncate(fd_, 0);
    ::close(fd_);
    fd_ = -1;
}

void TByteStore::Remove()
{
    if (IsOwnFile())
        ::unlink(NativePath(fileName_).constData());
    ownInode_ = 0;
}

// Whether the name still leads to the file this store created, not to one that another
// view (given the same name in the same millisecond) or another user put there.
bool TByteStore::IsOwnFile() const
{
    struct stat st
    {
    };
    return ownInode_ != 0 && ::lstat(NativePath(fileName_).constData(), &st) == 0
           && S_ISREG(st.st_mode) && st.st_dev == ownDevice_ && st.st_ino == ownInode_;
}

qint64 TByteStore::FileSize() const
{
    if (fd_ < 0)
        return 0;
    struct stat st
    {
    };
    if (::fstat(fd_, &st) != 0)
        Fail("Cannot read the size of file");
    return st.st_size;
}

// Counts a write and tells whether it is the one a test asked to fail.
bool TByteStore::InjectedFailure()
{
    ++writeCount_;
    if (failAfter_ < 0)
        return false;
    if (failAfter_-- > 0)
        return false;
    errno = EIO;
    return true;
}

void TByteStore::SetFileSize(qint64 size)
{
    if (InjectedFailure())
        Fail("Cannot write file");
    const qint64 old = FileSize();
    // Reserving the space first makes a full disk fail here, before any byte has moved.
    if (size > old) {
        const int error = ::posix_fallocate(fd_, old, size - old);
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            errno = error;
            Fail("Cannot write file");
        }
    }
    if (::ftruncate(fd_, size) != 0)
        Fail("Cannot write file");
}

// Gives the file its size back after a failed change; shrinking a file to a size it had
// needs no room, and nothing better can be done if it fails all the same.
void TByteStore::RestoreSize(qint64 size) const
{
    (void)::ftruncate(fd_, size);
}

void TByteStore::Read(char *dest, qint64 position, qint64 count) const
{
    while (count > 0) {
        ++readCount_;
        const ssize_t n = ::pread(fd_, dest, std::size_t(count), position);
        if (n < 0 && errno == EINTR)
            continue;
        // A regular file reads short only at its end.
        if (n <= 0 || n < count)
            return;
        dest += n;
        position += n;
        count -= n;
    }
}

void TByteStore::Write(const char *source, qint64 position, qint64 count)
{
    if (count <= 0)
        return;
    if (InjectedFailure()) {
        const qint64 half = count / 2;
        if (half > 0 && ::pwrite(fd_, source, std::size_t(half), position) < 0)
            Fail("Cannot write file");
        errno = EIO;
        Fail("Cannot write file");
    }
    while (count > 0) {
        const ssize_t n = ::pwrite(fd_, source, std::size_t(count), position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            Fail("Cannot write file");
        }
        source += n;
        position += n;
        count -= n;
    }
}

// The chunks go from the end back when moving up and from the start on when moving down, so
// that no chunk overwrites bytes still to be read. `done` counts the bytes whose chunks are
// whole at their destination; when a write fails, `chunk` still holds the source bytes of the
// chunk in hand.
void TByteStore::CopyRun(
    qint64 from, qint64 to, qint64 count, std::vector<char> &chunk, qint64 &done)
{
    const bool up = to > from;
    for (done = 0; done < count;) {
        const qint64 n = std::min<qint64>(MoveChunk, count - done);
        const qint64 offset = up ? count - done - n : done;
        Read(chunk.data(), from + offset, n);
        Write(chunk.data(), to + offset, n);
        done += n;
    }
}

void TByteStore::Move(qint64 from, qint64 to, qint64 count)
{
    if (count <= 0 || from == to)
        return;
    std::vector<char> chunk(std::size_t(std::min(count, MoveChunk)));
    const bool up = to > from;
    qint64 done = 0;
    try {
        CopyRun(from, to, count, chunk, done);
    } catch (...) {
        // The chunk in hand holds its source bytes as they were; the chunks copied before it
        // are whole at their destination, from where they go back. Neither way back touches
        // the other's bytes.
        const qint64 n = std::min<qint64>(MoveChunk, count - done);
        const qint64 offset = up ? count - done - n : done;
        std::vector<char> spare(chunk.size());
        qint64 restored = 0;
        if (up)
            CopyRun(to + offset + n, from + offset + n, count - offset - n, spare, restored);
        else
            CopyRun(to, from, offset, spare, restored);
        Write(chunk.data(), from + offset, n);
        throw;
    }
}

void TByteStore::Insert(const char *source, qint64 count, qint64 position)
{
    const qint64 old = FileSize();
    try {
        SetFileSize(old + count);
    } catch (...) {
        RestoreSize(old);
        throw;
    }
    bool moved = false;
    try {
        Move(position, position + count, old - position);
        moved = true;
        Write(source, position, count);
    } catch (...) {
        // A failed move has put the rest back itself; after a failed write the rest sits
        // count bytes up, whole.
        if (moved)
            Move(position + count, position, old - position);
        RestoreSize(old);
        throw;
    }
}

void TByteStore::Remove(qint64 first, qint64 end, QByteArrayView removed)
{
    const qint64 size = FileSize();
    bool moved = false;
    try {
        Move(end, first, size - end);
        moved = true;
        SetFileSize(size - (end - first));
    } catch (...) {
        // A failed move has put the rest back itself; after a failed shrink the rest sits
        // at first, whole. Then the run goes back in place.
        if (moved)
            Move(first, end, size - end);
        Write(removed.data(), first, removed.size());
        throw;
    }
}

int TByteStore::DataSize()
{
    if (cachedSize_ != -1 && cacheStart_ != -1)
        return cachedSize_;
    cachedSize_ = int(FileSize());
    return cachedSize_;
}

void TByteStore::EnsureCached(int position, int bytesPerLine)
{
    if (cacheStart_ != -1 && cacheStart_ <= position
        && qint64(position) + bytesPerLine <= qint64(cacheStart_) + CacheSize)
        return;
    cachedSize_ = -1;
    const int start = std::max(position - CacheSize / 2, 0);
    if (fd_ >= 0)
        Read(reinterpret_cast<char *>(cache_->data()), start, CacheSize);
    cacheStart_ = start;
}

void TByteStore::UpdateCache(int position, unsigned char value)
{
    if (cacheStart_ != -1 && cacheStart_ <= position
        && qint64(position) < qint64(cacheStart_) + CacheSize)
        (*cache_)[std::size_t(position - cacheStart_)] = value;
}
