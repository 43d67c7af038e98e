// SPDX-License-Identifier: MIT
#include "openedfile.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t PrintBytes = 64 << 10;

bool SameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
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
        printLength_ = std::min<std::uint64_t>(PrintBytes, std::uint64_t(st.st_size));
    }
    print_ = Fingerprint(printLength_);
}

TOpenedFile::~TOpenedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// FNV-1a over the file's first `length` bytes; a short read counts as other bytes.
std::uint64_t TOpenedFile::Fingerprint(std::uint64_t length) const
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    const ssize_t got = length > 0 ? ::pread(fd_, bytes.data(), bytes.size(), 0) : 0;
    std::uint64_t hash = 0xCBF29CE484222325ULL ^ std::uint64_t(got);
    for (ssize_t i = 0; i < got; ++i)
        hash = (hash ^ bytes[std::size_t(i)]) * 0x100000001B3ULL;
    return hash;
}

bool TOpenedFile::Check(std::uint64_t end, QString &reason)
{
    if (broken_.isEmpty()) {
        const QString name = QFileInfo(path_).fileName();
        struct stat st
        {
        };
        if (::fstat(fd_, &st) != 0) {
            broken_ = QStringLiteral("no se puede leer %1").arg(name);
        } else if (std::uint64_t(st.st_size) < end) {
            broken_ = QStringLiteral("%1 se ha acortado mientras estaba abierto; sus filas siguen "
                                     "en la lista, pero sus bytes ya no están en el archivo")
                          .arg(name);
        } else if (!SameTime(st.st_mtim, modified_) || !SameTime(st.st_ctim, changed_)) {
            if (Fingerprint(printLength_) != print_) {
                broken_ = QStringLiteral("%1 ha cambiado mientras estaba abierto; sus filas "
                                         "siguen en la lista, pero sus bytes ya no son los de "
                                         "ellas")
                              .arg(name);
            } else {
                modified_ = st.st_mtim;
                changed_ = st.st_ctim;
            }
        }
    }
    reason = broken_;
    return broken_.isEmpty();
}
