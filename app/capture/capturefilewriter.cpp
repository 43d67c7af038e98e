// SPDX-License-Identifier: MIT
#include "capturefilewriter.h"

#include "pcapngwriter.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <pcap/pcap.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names drawn for the temporary file before giving up; one is taken only by a planted file.
constexpr int TemporaryNameDraws = 16;
// Records gather in memory up to this much before a write.
constexpr std::size_t WriteChunk = 1 << 20;

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString UnreadableText()
{
    return QStringLiteral("los bytes de una fila no se pueden leer");
}

// A descriptor closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The mode the saved file gets: a file of the user's own that it replaces keeps its
// permission bits; anything else is for its owner alone. False, with the reason, for a name
// that must not be written through: a link (its target is never touched) or no regular file.
bool ModeFor(int folder, const QByteArray &leaf, mode_t &mode, QString &error)
{
    mode = 0600;
    struct stat old
    {
    };
    if (::fstatat(folder, leaf.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        error = SystemError(errno);
        return false;
    }
    if (S_ISLNK(old.st_mode)) {
        error = QStringLiteral(
            "es un enlace simbólico; no se escribe a través de él. Elija otro nombre.");
        return false;
    }
    if (!S_ISREG(old.st_mode)) {
        error = QStringLiteral("no es un archivo normal. Elija otro nombre.");
        return false;
    }
    if (old.st_uid == ::geteuid())
        mode = old.st_mode & 0777;
    return true;
}

// A new file, owner-only, under a fresh random name in the folder.
int CreateTemporary(int folder, QByteArray &name)
{
    for (int draw = 0; draw < TemporaryNameDraws; ++draw) {
        const quint64 random = QRandomGenerator::system()->generate64();
        name = ".vq-save-" + QByteArray::number(random, 16) + ".tmp";
        const int fd = ::openat(folder, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The pcapng form, on the open stream, which it closes.
bool WritePcapngRecords(FILE *stream,
                        mode_t mode,
                        int count,
                        const std::function<PacketCopy(int)> &datagram,
                        const std::function<QString(int)> &comment,
                        QString &error)
{
    TPcapngWriter writer(stream);
    for (int i = 0; i < count && writer.Good(); ++i) {
        const PacketCopy copy = datagram(i);
        if (copy.Unreadable) {
            std::fclose(stream);
            error = UnreadableText();
            return false;
        }
        writer.Write(copy, comment ? comment(i) : QString());
    }
    const int fd = fileno(stream);
    const bool written = writer.Good() && std::fflush(stream) == 0 && !std::ferror(stream)
                         && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const int failure = errno;
    std::fclose(stream);
    if (!written)
        error = SystemError(failure);
    return written;
}

// The pcap form: the file's header from libpcap, then the records, into the open file (which
// it closes), then its mode, and a flush to disk. False with the reason on failure.
bool WritePcapRecords(int fd,
                      mode_t mode,
                      const std::function<bool(TCaptureRecordWriter &, QString &)> &records,
                      TCaptureRecordWriter &writer,
                      QString &error)
{
    // libpcap writes through a second descriptor of the same open file: closing its stream
    // leaves ours, at the offset after the header.
    const int headerFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE *stream = headerFd >= 0 ? ::fdopen(headerFd, "wb") : nullptr;
    if (stream == nullptr) {
        error = SystemError(errno);
        if (headerFd >= 0)
            ::close(headerFd);
        ::close(fd);
        return false;
    }
    pcap_t *dead = pcap_open_dead_with_tstamp_precision(DLT_RAW, int(MaxDatagramLength),
                                                        PCAP_TSTAMP_PRECISION_MICRO);
    pcap_dumper_t *dumper = pcap_dump_fopen(dead, stream);
    if (dumper == nullptr) {
        error = QString::fromLocal8Bit(pcap_geterr(dead));
        std::fclose(stream);
        pcap_close(dead);
        ::close(fd);
        return false;
    }
    bool written = pcap_dump_flush(dumper) == 0 && !std::ferror(stream);
    int failure = errno;
    pcap_dump_close(dumper); // closes the stream and its descriptor
    pcap_close(dead);
    if (written && !records(writer, error)) {
        written = false;
        failure = writer.Error();
    } else if (written) {
        written = writer.Finish() && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
        failure = writer.Error() != 0 ? writer.Error() : errno;
    }
    ::close(fd);
    if (!written && error.isEmpty())
        error = SystemError(failure);
    return written;
}

// Writes the file under a random name in its folder, with `write` given the new descriptor
// (which it closes) and the mode to give it, then renames it into place.
bool WriteAtomically(const QString &path,
                     const std::function<bool(int fd, mode_t mode)> &write,
                     QString &error)
{
    error.clear();
    const QFileInfo info(path);
    const QByteArray leaf = QFile::encodeName(info.fileName());
    if (leaf.isEmpty() || leaf == "." || leaf == "..") {
        error = SystemError(EISDIR);
        return false;
    }
    // The folder is opened once: the checks, the temporary file and the rename all happen
    // in that same folder, whatever becomes of its path meanwhile.
    const Descriptor folder(
        ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
        error = SystemError(errno);
        return false;
    }
    mode_t mode = 0600;
    if (!ModeFor(folder.Get(), leaf, mode, error))
        return false;
    QByteArray temporary;
    const int fd = CreateTemporary(folder.Get(), temporary);
    if (fd < 0) {
        error = SystemError(errno);
        return false;
    }
    // A link planted under the name after the check is replaced itself by the rename, never
    // followed.
    if (!write(fd, mode)
        || ::renameat(folder.Get(), temporary.constData(), folder.Get(), leaf.constData()) != 0) {
        if (error.isEmpty())
            error = SystemError(errno);
        ::unlinkat(folder.Get(), temporary.constData(), 0);
        return false;
    }
    return true;
}

} // namespace

TCaptureFormat FormatOfName(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pcapng"), Qt::CaseInsensitive) == 0
               ? TCaptureFormat::Pcapng
               : TCaptureFormat::Pcap;
}

// A record as pcap_dump writes it: seconds (rounded down) and microseconds as 32-bit fields,
// the captured and the original length, in the host's byte order.
bool TCaptureRecordWriter::Write(const PacketCopy &datagram, std::uint32_t originalLength)
{
    const std::int64_t seconds = FloorDivide(datagram.TimestampUs, 1'000'000);
    const std::uint32_t header[4] = {std::uint32_t(std::int32_t(seconds)),
                                     std::uint32_t(datagram.TimestampUs - seconds * 1'000'000),
                                     datagram.Length, std::max(originalLength, datagram.Length)};
    const std::size_t at = buffer_.size();
    buffer_.resize(at + sizeof header + datagram.Length);
    std::memcpy(buffer_.data() + at, header, sizeof header);
    if (datagram.Length > 0)
        std::memcpy(buffer_.data() + at + sizeof header, datagram.Bytes, datagram.Length);
    return buffer_.size() < WriteChunk || Drain();
}

bool TCaptureRecordWriter::Copy(int descriptor, std::uint64_t offset, std::uint64_t length)
{
    if (!Drain())
        return false;
    loff_t from = loff_t(offset);
    while (length > 0) {
        const ssize_t copied
            = ::copy_file_range(descriptor, &from, fd_, nullptr,
                                std::size_t(std::min<std::uint64_t>(length, 1 << 30)), 0);
        if (copied > 0) {
            length -= std::uint64_t(copied);
            continue;
        }
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied == 0
            || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP
                && errno != EBADF)) {
            error_ = copied == 0 ? EIO : errno;
            return false;
        }
        // Between file systems that cannot copy on their own side: through memory.
        buffer_.resize(std::size_t(std::min<std::uint64_t>(length, WriteChunk)));
        const ssize_t got = ::pread(descriptor, buffer_.data(), buffer_.size(), off_t(from));
        if (got <= 0) {
            error_ = got == 0 ? EIO : errno;
            buffer_.clear();
            return false;
        }
        buffer_.resize(std::size_t(got));
        from += got;
        length -= std::uint64_t(got);
        if (!Drain())
            return false;
    }
    return true;
}

bool TCaptureRecordWriter::Finish()
{
    return Drain();
}

bool TCaptureRecordWriter::Drain()
{
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error_ = written < 0 ? errno : EIO;
            buffer_.clear();
            return false;
        }
        done += std::size_t(written);
    }
    buffer_.clear();
    return true;
}

TCaptureRecordWriter::TCaptureRecordWriter(int descriptor)
    : fd_(descriptor)
{}

bool WriteCaptureFile(const QString &path,
                      const std::function<bool(TCaptureRecordWriter &, QString &)> &records,
                      QString &error)
{
    return WriteAtomically(
        path,
        [&](int fd, mode_t mode) {
            TCaptureRecordWriter writer(fd);
            return WritePcapRecords(fd, mode, records, writer, error);
        },
        error);
}

bool WriteCaptureFile(const QString &path,
                      int count,
                      const std::function<PacketCopy(int)> &datagram,
                      QString &error,
                      TCaptureFormat format,
                      const std::function<QString(int)> &comment)
{
    if (format == TCaptureFormat::Pcap)
        return WriteCaptureFile(
            path,
            [count, &datagram](TCaptureRecordWriter &writer, QString &reason) {
                for (int i = 0; i < count; ++i) {
                    const PacketCopy copy = datagram(i);
                    if (copy.Unreadable) {
                        reason = UnreadableText();
                        return false;
                    }
                    if (!writer.Write(copy, copy.Length))
                        return false;
                }
                return true;
            },
            error);
    return WriteAtomically(
        path,
        [&](int fd, mode_t mode) {
            FILE *stream = ::fdopen(fd, "wb");
            if (stream == nullptr) {
                error = SystemError(errno);
                ::close(fd);
                return false;
            }
            return WritePcapngRecords(stream, mode, count, datagram, comment, error);
        },
        error);
}
