// SPDX-License-Identifier: MIT
#include "capturefilewriter.h"

#include "pcapngwriter.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <pcap/pcap.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names drawn for the temporary file before giving up; one is taken only by a planted file.
constexpr int TemporaryNameDraws = 16;

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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

// The pcapng form of WriteRecords, on the open stream, which it closes.
bool WritePcapngRecords(FILE *stream,
                        mode_t mode,
                        int count,
                        const std::function<PacketCopy(int)> &datagram,
                        const std::function<QString(int)> &comment,
                        QString &error)
{
    TPcapngWriter writer(stream);
    for (int i = 0; i < count && writer.Good(); ++i)
        writer.Write(datagram(i), comment ? comment(i) : QString());
    const int fd = fileno(stream);
    const bool written = writer.Good() && std::fflush(stream) == 0 && !std::ferror(stream)
                         && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const int failure = errno;
    std::fclose(stream);
    if (!written)
        error = SystemError(failure);
    return written;
}

// Writes the datagrams into the open file (which it closes), then gives it its mode and
// flushes it to disk. False with the reason on failure.
bool WriteRecords(int fd,
                  mode_t mode,
                  int count,
                  const std::function<PacketCopy(int)> &datagram,
                  TCaptureFormat format,
                  const std::function<QString(int)> &comment,
                  QString &error)
{
    FILE *stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        error = SystemError(errno);
        ::close(fd);
        return false;
    }
    if (format == TCaptureFormat::Pcapng)
        return WritePcapngRecords(stream, mode, count, datagram, comment, error);
    pcap_t *dead
        = pcap_open_dead_with_tstamp_precision(DLT_RAW, 262144, PCAP_TSTAMP_PRECISION_MICRO);
    pcap_dumper_t *dumper = pcap_dump_fopen(dead, stream);
    if (dumper == nullptr) {
        error = QString::fromLocal8Bit(pcap_geterr(dead));
        std::fclose(stream);
        pcap_close(dead);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const PacketCopy copy = datagram(i);
        pcap_pkthdr header{};
        const std::int64_t seconds = FloorDivide(copy.TimestampUs, 1'000'000);
        header.ts.tv_sec = time_t(seconds);
        header.ts.tv_usec = suseconds_t(copy.TimestampUs - seconds * 1'000'000);
        header.caplen = header.len = copy.Length;
        pcap_dump(reinterpret_cast<u_char *>(dumper), &header, copy.Bytes);
    }
    bool written = pcap_dump_flush(dumper) == 0 && !std::ferror(stream) && ::fchmod(fd, mode) == 0
                   && ::fsync(fd) == 0;
    const int failure = errno;
    pcap_dump_close(dumper); // closes the stream and the descriptor
    pcap_close(dead);
    if (!written)
        error = SystemError(failure);
    return written;
}

} // namespace

TCaptureFormat FormatOfName(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pcapng"), Qt::CaseInsensitive) == 0
               ? TCaptureFormat::Pcapng
               : TCaptureFormat::Pcap;
}

bool WriteCaptureFile(const QString &path,
                      int count,
                      const std::function<PacketCopy(int)> &datagram,
                      QString &error,
                      TCaptureFormat format,
                      const std::function<QString(int)> &comment)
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
    if (!WriteRecords(fd, mode, count, datagram, format, comment, error)
        || ::renameat(folder.Get(), temporary.constData(), folder.Get(), leaf.constData()) != 0) {
        if (error.isEmpty())
            error = SystemError(errno);
        ::unlinkat(folder.Get(), temporary.constData(), 0);
        return false;
    }
    return true;
}
