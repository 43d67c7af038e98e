// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <ctime>

// A capture file whose rows the list reads back in place, through its own descriptor (so a
// file renamed or replaced under the same name changes nothing), and whether it still holds
// what was indexed. Appending to it (a capture still being written) is no change; a file cut
// short, or written over, is: its rows stay in the list, and their bytes are no longer read.
//
// The check is one fstat while the file's times stay as they were; when they moved, the file's
// first 4 KiB (its header and first records) are compared with what they were at the opening,
// which tells a file written anew (a second "tcpdump -w" to the same name) from one that grew or
// was cut short. Written over, the file's bytes are never read again; cut short, those beyond
// its new end are not.
class TOpenedFile
{
public:
    // Takes ownership of the descriptor.
    TOpenedFile(int descriptor, QString path);
    ~TOpenedFile();
    TOpenedFile(const TOpenedFile &) = delete;
    TOpenedFile &operator=(const TOpenedFile &) = delete;

    int Descriptor() const { return fd_; }
    const QString &Path() const { return path_; }

    // True while the file holds what was indexed, up to `end` at least; otherwise false, with
    // the reason (in Spanish) in `reason`.
    bool Check(std::uint64_t end, QString &reason);
    // False, with the reason, once a check found the file written over; looks at nothing.
    bool Usable(QString &reason) const
    {
        reason = broken_;
        return broken_.isEmpty();
    }

private:
    int fd_;
    QString path_;
    QByteArray start_; // the file's first bytes at the opening
    timespec modified_{};
    timespec changed_{};
    QString broken_; // why the file can no longer be read, once it cannot
};
