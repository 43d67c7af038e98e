// SPDX-License-Identifier: MIT
#include "bytestore.h"

#include "platform/exception.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr qint64 MoveChunk = 1 << 20;
// Names drawn before a store gives up creating its file. A draw meets a taken name only when
// someone planted files by the million; each draw is a fresh random name, never a wait.
constexpr int NameDraws = 16;
constexpr int NameDigits = 8;
constexpr char NameSuffix[] = ".KVTD";

QByteArray NativePath(const QString &name)
{
    return QFile::encodeName(name);
}

// Eight upper-case hexadecimal digits and ".KVTD", as MakeWorkFileName makes them.
bool IsWorkFileLeaf(const char *leaf)
{
    if (std::strlen(leaf) != std::size_t(NameDigits) + std::strlen(NameSuffix))
        return false;
    for (int i = 0; i < NameDigits; ++i) {
        const char c = leaf[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return std::strcmp(leaf + NameDigits, NameSuffix) == 0;
}

QString RandomName(const QString &folder)
{
    const quint32 draw = QRandomGenerator::system()->generate();
    return folder + QStringLiteral("%1").arg(draw, NameDigits, 16, QChar(u'0')).toUpper()
           + QLatin1StringView(NameSuffix);
}

// A random name in the folder (ending in '/') that no file takes now, as far as a few draws go.
QString FreshName(const QString &folder)
{
    QString name = RandomName(folder);
    struct stat st
    {
    };
    for (int draw = 1; draw < NameDraws && ::lstat(NativePath(name).constData(), &st) == 0; ++draw)
        name = RandomName(folder);
    return name;
}

// $XDG_RUNTIME_DIR if it is this user's private folder, else the temporary directory; with
// one '/' at the end.
QString WorkFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st
    {
    };
    QString folder;
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700) {
        folder = QFile::decodeName(runtime);
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation).trimmed();
        if (folder.isEmpty())
            folder = QDir::tempPath();
    }
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Deletes the working files in the folder that a view of this user left when it was killed:
// regular files of the user under a working file's name that no live store holds locked.
// Anything else (another user's file, a link, a FIFO, a locked file) is left as it is, and
// only the user's own regular files are ever opened.
void SweepLeftFiles(const QString &folder)
{
    const int dirFd = ::open(NativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR *dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return;
    }
    const uid_t user = ::geteuid();
    while (const dirent *entry = ::readdir(dir)) {
        struct stat named
        {
        };
        if (!IsWorkFileLeaf(entry->d_name)
            || ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(named.st_mode) || named.st_uid != user)
            continue;
        // Non-blocking and not through a link, should the name have changed hands meanwhile.
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened
        {
        };
        if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates the file at `path`: new, owner-only, never through a link, and locked before it
// appears under its name, so that a view starting meanwhile never takes it for a left one.
// Where the file system cannot make an unnamed file, it is created under its name and locked
// at once; where it cannot lock, the file goes unlocked (and so is never swept either).
// -1 with errno set on failure (EEXIST: the name is taken).
int CreateLockedFile(const QByteArray &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)::fchmod(fd, 0600);
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW)
            == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        if (error == EEXIST) {
            errno = error;
            return -1;
        }
    }
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)::fchmod(fd, 0600);
        (void)::flock(fd, LOCK_EX | LOCK_NB);
    }
    return fd;
}

} // namespace

QString MakeWorkFileName()
{
    const QString folder = WorkFolder();
    SweepLeftFiles(folder);
    return FreshName(folder);
}

TByteStore::TByteStore(QString fileName)
    : fileName_(std::move(fileName))
    , cache_(std::make_unique<std::array<unsigned char, CacheSize>>())
{}

TByteStore::~TByteStore()
{
    for (const int fd : {fd_, heldFd_}) {
        if (fd >= 0)
            ::close(fd);
    }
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
    // Our own file from before, emptied by Close and still locked, is taken again.
    if (heldFd_ >= 0) {
        if (IsOwnFile() && ::ftruncate(heldFd_, 0) == 0) {
            fd_ = std::exchange(heldFd_, -1);
            return;
        }
        ::close(std::exchange(heldFd_, -1));
    }
    ownInode_ = 0;
    QString folder = QFileInfo(fileName_).path();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    for (int draw = 0; draw < NameDraws; ++draw) {
        // Anything under the name (another view's or user's file, a link) is left alone.
        const int fd = CreateLockedFile(NativePath(fileName_));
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
        fileName_ = FreshName(folder);
    }
    throw Exception(QStringLiteral("Cannot create file %1").arg(fileName_));
}

void TByteStore::Close()
{
    if (fd_ < 0)
        return;
    (void)::ftruncate(fd_, 0);
    heldFd_ = std::exchange(fd_, -1);
}

void TByteStore::Remove()
{
    if (IsOwnFile())
        ::unlink(NativePath(fileName_).constData());
    ownInode_ = 0;
    if (heldFd_ >= 0)
        ::close(std::exchange(heldFd_, -1));
}

// Whether the name still leads to the file this store created, not to one that another
// view or another user put there.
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

int TByteStore::DataSize() const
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
