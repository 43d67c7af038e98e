// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <sys/types.h>
#include <vector>

// The bytes of a hex view, kept in a private working file with a 64 KiB read window in front
// of it for painting. The file holds exactly the bytes, position 0 first, with no header;
// every write reaches it at once, so whenever an operation has returned the file and the
// view agree.
//
// The file is created exclusively (new, owner-only, never through a symbolic link); if its
// name is taken, a fresh name is chosen. From its creation until Remove the store holds an
// exclusive lock (flock) on it, which tells a view that starts later that the file is in use:
// an unlocked working file of the user is one whose view was killed, and goes (see
// MakeWorkFileName). Failures raise Exception with a message naming the file. Positions and
// sizes are 32-bit: data beyond 2 GiB is outside the design.
class TByteStore
{
public:
    static constexpr int CacheSize = 65536;

    explicit TByteStore(QString fileName);
    ~TByteStore();
    TByteStore(const TByteStore &) = delete;
    TByteStore &operator=(const TByteStore &) = delete;

    const QString &FileName() const { return fileName_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Creates the working file anew, empty. The file this store created before under the
    // name is taken again, emptied; anything else there (another view's or user's file, a
    // link) makes the store choose a new name.
    void Create();
    // Empties and closes the file; the empty file stays on disk, still locked by the store.
    void Close();
    // Deletes the file by name (after Close) if it is still the one this store created, and
    // lets go of its lock.
    void Remove();

    qint64 FileSize() const;
    void SetFileSize(qint64 size);
    // Short reads are not errors: the rest of the destination stays as it was.
    void Read(char *dest, qint64 position, qint64 count) const;
    void Write(const char *source, qint64 position, qint64 count);
    // Copies count bytes from one position to another in bounded chunks, in the direction
    // that keeps overlapping runs intact. If a write fails, the source run is put back as it
    // was before the failure leaves (what was written outside it stays written).
    void Move(qint64 from, qint64 to, qint64 count);

    // The two changes of size, each all or nothing: if a write fails, the file holds the bytes
    // and the size it held before when the failure leaves (unless putting them back fails
    // too). Insert puts count bytes in before position, moving the rest up; Remove takes out
    // the run first..end (end excluded), moving the rest down, and needs the run's bytes
    // (`removed`) to put them back.
    void Insert(const char *source, qint64 count, qint64 position);
    void Remove(qint64 first, qint64 end, QByteArrayView removed);

    // For tests: the write after `calls` more writes fails once (-1: none), a block write
    // after putting the first half of its bytes in place, as a disk that fills up midway.
    // Writes are the block writes and the changes of the file's size.
    void FailWriteAfter(int calls) { failAfter_ = calls; }
    quint64 WriteCount() const { return writeCount_; }

    // The size, remembered while the read window is valid. Remembering answers painting's
    // query of every cell without a system call; it changes no answer as long as the size
    // changes only while the window is invalid, which every change of the size sees to.
    int DataSize() const;
    void ForgetSize() { cachedSize_ = -1; }
    int CachedSize() const { return cachedSize_; }

    // The read window: a copy of the bytes from CacheStart() on, or none (-1).
    int CacheStart() const { return cacheStart_; }
    void InvalidateCache() { cacheStart_ = -1; }
    // Makes the window hold the row of bytesPerLine bytes at position; refills it from 32 KiB
    // before the position when it does not.
    void EnsureCached(int position, int bytesPerLine);
    unsigned char CachedByte(int position) const
    {
        return (*cache_)[std::size_t(position - cacheStart_)];
    }
    void UpdateCache(int position, unsigned char value);

    // File reads made so far (benchmarks count them).
    quint64 ReadCount() const { return readCount_; }

private:
    [[noreturn]] void Fail(const char *what) const;
    bool IsOwnFile() const;
    bool InjectedFailure();
    void CopyRun(qint64 from, qint64 to, qint64 count, std::vector<char> &chunk, qint64 &done);
    void RestoreSize(qint64 size) const;

    QString fileName_;
    int fd_ = -1;
    // The closed file's descriptor, kept for its lock until Remove or a new Create.
    int heldFd_ = -1;
    // Identity of the file this store created under fileName_; inode 0 while there is none.
    dev_t ownDevice_ = 0;
    ino_t ownInode_ = 0;
    mutable int cachedSize_ = -1; // see DataSize
    int cacheStart_ = -1;
    std::unique_ptr<std::array<unsigned char, CacheSize>> cache_;
    mutable quint64 readCount_ = 0;
    quint64 writeCount_ = 0;
    int failAfter_ = -1;
};

// A fresh working-file name: eight random upper-case hexadecimal digits and ".KVTD", drawn
// from the system's random source, so that no other user can foretell it. The folder is
// $XDG_RUNTIME_DIR when it is the user's own private folder (a directory owned by the user,
// mode 0700), else the temporary directory. Working files that views of this user left there
// when they were killed (the user's own, unlocked) are deleted first.
QString MakeWorkFileName();
