// SPDX-License-Identifier: MIT
#include "spillfile.h"

#include "capture/packetcopy.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends gather here before a write: a few milliseconds of a flood.
constexpr std::size_t BufferSize = 1 << 20;
constexpr int NameDraws = 16;
constexpr char NamePrefix[] = ".vq-spill-";
constexpr int NameDigits = 16;

bool namedFilesForTesting = false;

// The reason for a failed call, in Spanish for those a user meets with a disk.
QString Reason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("no queda espacio en el disco");
    case EDQUOT:
        return QStringLiteral("se ha agotado la cuota de disco");
    case EFBIG:
        return QStringLiteral("el archivo ha llegado al tamaño máximo");
    case EIO:
        return QStringLiteral("error de entrada/salida del disco");
    case EACCES:
    case EPERM:
        return QStringLiteral("sin permiso para escribir en la carpeta");
    case EROFS:
        return QStringLiteral("la carpeta es de solo lectura");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("la carpeta no existe");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

bool IsSpillLeaf(const char *leaf)
{
    const std::size_t prefix = std::strlen(NamePrefix);
    if (std::strlen(leaf) != prefix + NameDigits || std::strncmp(leaf, NamePrefix, prefix) != 0)
        return false;
    for (int i = 0; i < NameDigits; ++i) {
        const char c = leaf[prefix + std::size_t(i)];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Deletes the named spill files a kill left in the folder between their making and their
// unlinking: regular files of this user under a spill file's name that nobody holds locked.
void SweepLeftFiles(int folder)
{
    const int listed = ::dup(folder);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        struct stat named
        {
        };
        if (!IsSpillLeaf(entry->d_name)
            || ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(folder, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened
        {
        };
        if (::fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino
            && opened.st_dev == named.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A file of the folder under a fresh random name, locked, then unlinked: it has a name only
// while the lock tells a sweep that it is in use. -1 with errno on failure.
int CreateNamedThenUnlinked(int folder)
{
    for (int draw = 0; draw < NameDraws; ++draw) {
        const QByteArray leaf = NamePrefix
                                + QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                                      .rightJustified(NameDigits, '0');
        const int fd = ::openat(folder, leaf.constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        ::unlinkat(folder, leaf.constData(), 0);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsUsableFolder(const QByteArray &path)
{
    struct stat st
    {
    };
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && ::access(path.constData(), W_OK | X_OK) == 0;
}

} // namespace

TSpillFile::~TSpillFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString TSpillFile::Folder()
{
    // The runtime folder and, on many systems, /tmp are memory; datagrams by the gigabyte
    // belong on a disk.
    QByteArray folder = qgetenv("TMPDIR");
    if (!IsUsableFolder(folder))
        folder = "/var/tmp";
    if (!IsUsableFolder(folder))
        folder = QFile::encodeName(QDir::tempPath());
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return QFile::decodeName(folder);
}

void TSpillFile::SetNamedFilesForTesting(bool named)
{
    namedFilesForTesting = named;
}

bool TSpillFile::Create()
{
    folder_ = Folder();
    const QByteArray path = QFile::encodeName(folder_);
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Fail("no se puede crear el archivo temporal de la lista en", errno);
    // Whichever way this one is made, a named one that a kill left (see below) goes first.
    SweepLeftFiles(folder);
    // O_EXCL: the unnamed file can never be given a name.
    int fd = namedFilesForTesting
                 ? -1
                 : ::openat(folder, ".", O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        fd = CreateNamedThenUnlinked(folder);
    const int error = errno;
    ::close(folder);
    if (fd < 0)
        return Fail("no se puede crear el archivo temporal de la lista en", error);
    (void)::fchmod(fd, 0600);
    fd_ = fd;
    return true;
}

bool TSpillFile::Append(const std::uint8_t *bytes,
                        std::uint32_t length,
                        std::uint32_t originalLength,
                        std::int64_t timestampUs,
                        std::uint64_t &offset)
{
    if (Failed() || (fd_ < 0 && !Create()))
        return false;
    const std::uint64_t size = RecordHeaderSize + std::uint64_t(length);
    if (segments_.empty() || segments_.back().Used + size > SegmentSize) {
        if (!StartSegment())
            return false;
    }
    if (buffer_.size() + size > BufferSize && !Flush())
        return false;
    if (buffer_.capacity() < BufferSize)
        buffer_.reserve(BufferSize);
    // The record header as pcap_dump writes it: seconds (rounded down) and microseconds as
    // 32-bit fields, then the captured and original lengths, all in the host's byte order.
    const std::int64_t seconds = FloorDivide(timestampUs, 1'000'000);
    const std::uint32_t header[4]
        = {std::uint32_t(std::int32_t(seconds)), std::uint32_t(timestampUs - seconds * 1'000'000),
           length, std::max(originalLength, length)};
    const std::size_t at = buffer_.size();
    buffer_.resize(at + std::size_t(size));
    std::memcpy(buffer_.data() + at, header, RecordHeaderSize);
    if (length > 0)
        std::memcpy(buffer_.data() + at + RecordHeaderSize, bytes, length);
    offset = bufferStart_ + at + RecordHeaderSize;
    segments_.back().Used += size;
    ++records_;
    return true;
}

bool TSpillFile::StartSegment()
{
    if (!Flush())
        return false;
    // Every slot the file spans is in use or free: with none free, the new one is the next.
    std::uint64_t slot;
    if (freeSlots_.empty()) {
        slot = SpannedSlots();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    segments_.push_back({slot, 0});
    bufferStart_ = slot * SegmentSize;
    return true;
}

bool TSpillFile::Flush()
{
    if (Failed())
        return false;
    std::size_t done = 0;
    while (done < buffer_.size()) {
        ssize_t written;
        if (failAfter_ == 0) {
            failAfter_ = -1;
            // As a disk that fills midway: the first half lands, then the write fails.
            written = ::pwrite(fd_, buffer_.data() + done, (buffer_.size() - done) / 2,
                               off_t(bufferStart_ + done));
            if (written >= 0) {
                done += std::size_t(written);
                errno = ENOSPC;
                written = -1;
            }
        } else {
            if (failAfter_ > 0)
                --failAfter_;
            written = ::pwrite(fd_, buffer_.data() + done, buffer_.size() - done,
                               off_t(bufferStart_ + done));
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            if (written_ && done > 0)
                written_(bufferStart_, bufferStart_ + done);
            std::vector<std::uint8_t>().swap(buffer_);
            return Fail(
                "no se pueden escribir los datagramas en el archivo temporal de la lista en",
                error);
        }
        done += std::size_t(written);
    }
    if (written_ && done > 0)
        written_(bufferStart_, bufferStart_ + done);
    bufferStart_ += done;
    buffer_.clear();
    writtenRecords_ = records_;
    return true;
}

const std::uint8_t *TSpillFile::Buffered(std::uint64_t offset, std::uint32_t length) const
{
    if (offset < bufferStart_ || offset + length > bufferStart_ + buffer_.size())
        return nullptr;
    return buffer_.data() + (offset - bufferStart_);
}

void TSpillFile::ReleaseBefore(std::uint64_t offset)
{
    const std::uint64_t slot = offset / SegmentSize;
    while (segments_.size() > 1 && segments_.front().Slot != slot) {
        freeSlots_.push_back(segments_.front().Slot);
        segments_.pop_front();
    }
}

void TSpillFile::Clear()
{
    if (fd_ >= 0)
        (void)::ftruncate(fd_, 0);
    if (written_ && SpannedSlots() > 0)
        written_(0, SpannedSlots() * SegmentSize);
    segments_.clear();
    std::vector<std::uint64_t>().swap(freeSlots_);
    std::vector<std::uint8_t>().swap(buffer_);
    bufferStart_ = 0;
    records_ = writtenRecords_ = 0;
    failure_.clear();
}

std::uint64_t TSpillFile::FileSize() const
{
    struct stat st
    {
    };
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

bool TSpillFile::Fail(const char *what, int error)
{
    failure_
        = QStringLiteral("%1 %2: %3")
              .arg(QString::fromUtf8(what), folder_.isEmpty() ? Folder() : folder_, Reason(error));
    return false;
}
