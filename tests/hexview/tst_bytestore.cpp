// SPDX-License-Identifier: MIT
// The hex view's byte store without a widget: the working file's name and its safe creation,
// reads, writes and chunked moves checked against a plain array, and the 64 KiB read window.
#include "hexview/bytestore.h"
#include "hexviewtesting.h"

#include "platform/exception.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray DiskBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct stat LStat(const QString &name)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

bool WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

quint32 TickNow()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return quint32(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

class TestByteStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void workFileNameForm();
    void workFileNameSkipsTakenNames();
    void createMakesAPrivateRegularFile();
    void plantedLinkIsNotFollowed_data();
    void plantedLinkIsNotFollowed();
    void nameTakenByAnotherStoreGetsAFreshName();
    void nameTakenByADirectoryGetsAFreshName();
    void closeLeavesAnEmptyFileAndCreateReusesTheName();
    void removeDeletesTheStoresOwnFileOnly();
    void writesReachTheFileAtOnce();
    void resizeAndShortReads();
    void moves_data();
    void moves();
    void changesOfSizeAreAllOrNothing_data();
    void changesOfSizeAreAllOrNothing();
    void readWindow_data();
    void readWindow();
    void sizeIsTrustedOnlyWhileTheWindowIsValid();
    void updateCacheWritesInsideTheWindowOnly();

private:
    QString Name(const char *leaf) const { return dir_->filePath(QString::fromLatin1(leaf)); }

    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray savedTmpDir_;
};

// Fresh names that a store chooses for itself land in the test's own directory too.
void TestByteStore::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    savedTmpDir_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir_->path().toLocal8Bit());
}

void TestByteStore::cleanup()
{
    qputenv("TMPDIR", savedTmpDir_);
    dir_.reset();
}

// The temporary directory with exactly one separator before eight upper-case hexadecimal
// digits and ".KVTD"; the name is not taken, and nothing is created yet.
void TestByteStore::workFileNameForm()
{
    qputenv("TMPDIR", (dir_->path() + QStringLiteral("/")).toLocal8Bit());
    const QString name = MakeWorkFileName();

    const QRegularExpression form(
        QStringLiteral("^%1/[0-9A-F]{8}\\.KVTD$").arg(QRegularExpression::escape(dir_->path())));
    QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
    QVERIFY(!QFileInfo::exists(name));
    QVERIFY(QDir(dir_->path()).isEmpty());
}

// Names of the coming tick counts are taken, by a file or by a dangling link: the name
// returned is none of them.
void TestByteStore::workFileNameSkipsTakenNames()
{
    QStringList planted;
    const quint32 now = TickNow();
    for (quint32 tick = now; tick != now + 150; ++tick) {
        const QString name
            = dir_->filePath(QStringLiteral("%1.KVTD").arg(tick, 8, 16, QChar(u'0')).toUpper());
        if (tick % 2)
            QVERIFY(WriteFile(name, "x"));
        else
            QVERIFY(QFile::link(dir_->filePath(QStringLiteral("nowhere")), name));
        planted << name;
    }
    const QString name = MakeWorkFileName();
    QVERIFY2(!planted.contains(name), qPrintable(name));
    QVERIFY(!QFileInfo::exists(name) && !QFileInfo(name).isSymLink());
}

void TestByteStore::createMakesAPrivateRegularFile()
{
    const mode_t oldMask = ::umask(0); // the mode must not rely on the caller's umask
    TByteStore store(Name("A.KVTD"));
    store.Create();
    ::umask(oldMask);

    QVERIFY(store.IsOpen());
    QCOMPARE(store.FileName(), Name("A.KVTD"));
    const struct stat st = LStat(store.FileName());
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(st.st_size, off_t(0));
    QCOMPARE(store.FileSize(), 0);
}

void TestByteStore::plantedLinkIsNotFollowed_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to an existing file") << true;
    QTest::newRow("dangling link") << false;
}

// Someone plants a link at the name before the file is created: the store writes elsewhere,
// the link's target keeps its bytes (or is not created) and the link stays.
void TestByteStore::plantedLinkIsNotFollowed()
{
    QFETCH(bool, targetExists);
    const QString target = Name("victim");
    if (targetExists) {
        QVERIFY(WriteFile(target, "precious"));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    const QString name = Name("B.KVTD");
    QVERIFY(QFile::link(target, name));

    TByteStore store(name);
    store.Create();
    store.SetFileSize(4);
    store.Write("ABCD", 0, 4);

    QVERIFY(store.FileName() != name);
    QVERIFY(S_ISREG(LStat(store.FileName()).st_mode));
    QCOMPARE(DiskBytes(store.FileName()), QByteArray("ABCD"));
    QVERIFY(QFileInfo(name).isSymLink());
    QCOMPARE(QFileInfo(name).symLinkTarget(), target);
    if (targetExists) {
        QCOMPARE(DiskBytes(target), QByteArray("precious"));
        QCOMPARE(LStat(target).st_mode & 0777, mode_t(0604));
    } else {
        QVERIFY(!QFileInfo::exists(target));
    }
    store.Close();
    store.Remove();
    QVERIFY(!QFileInfo::exists(store.FileName()));
    QVERIFY(QFileInfo(name).isSymLink()); // not ours: left alone
}

// Two views made in the same millisecond get the same name. Neither may delete or replace
// the other's file, at creation or at removal.
void TestByteStore::nameTakenByAnotherStoreGetsAFreshName()
{
    const QString name = Name("C.KVTD");
    TByteStore first(name);
    Fill(first, "first");
    TByteStore second(name);
    second.Create();
    second.SetFileSize(6);
    second.Write("second", 0, 6);

    QCOMPARE(first.FileName(), name);
    QVERIFY(second.FileName() != name);
    QCOMPARE(DiskBytes(name), QByteArray("first"));
    QCOMPARE(DiskBytes(second.FileName()), QByteArray("second"));

    second.Close();
    second.Remove();
    QVERIFY(!QFileInfo::exists(second.FileName()));
    QCOMPARE(DiskBytes(name), QByteArray("first"));
}

void TestByteStore::nameTakenByADirectoryGetsAFreshName()
{
    const QString name = Name("D.KVTD");
    QVERIFY(QDir().mkdir(name));
    TByteStore store(name);
    store.Create();
    QVERIFY(store.FileName() != name);
    QCOMPARE(QFileInfo(store.FileName()).absolutePath(), dir_->path());
    QVERIFY(store.IsOpen());
    QVERIFY(QFileInfo(name).isDir());
    store.Close();
    store.Remove();
    QVERIFY(!QFileInfo::exists(store.FileName()));
}

// Closing empties the file and leaves it on disk; the next creation replaces the store's own
// file under the same name.
void TestByteStore::closeLeavesAnEmptyFileAndCreateReusesTheName()
{
    const QString name = Name("E.KVTD");
    TByteStore store(name);
    Fill(store, PatternBytes(1000));
    store.Close();
    QVERIFY(!store.IsOpen());
    QCOMPARE(store.FileSize(), 0);
    QVERIFY(QFileInfo::exists(name));
    QCOMPARE(QFileInfo(name).size(), 0);

    store.Create();
    QCOMPARE(store.FileName(), name);
    QCOMPARE(store.FileSize(), 0);
    QCOMPARE(LStat(name).st_mode & 07777, mode_t(0600));
    store.SetFileSize(3);
    store.Write("xyz", 0, 3);
    QCOMPARE(DiskBytes(name), QByteArray("xyz"));
}

void TestByteStore::removeDeletesTheStoresOwnFileOnly()
{
    const QString name = Name("F.KVTD");
    TByteStore store(name);
    Fill(store, "data");
    store.Close();
    // A store that never created a file under the name deletes nothing there.
    TByteStore bystander(name);
    bystander.Remove();
    QCOMPARE(QFileInfo(name).size(), 0);

    store.Remove();
    QVERIFY(!QFileInfo::exists(name));
}

// No user-space buffer: another reader sees every write as soon as it returns.
void TestByteStore::writesReachTheFileAtOnce()
{
    TByteStore store(Name("G.KVTD"));
    const QByteArray bytes = PatternBytes(70000);
    Fill(store, bytes);
    QCOMPARE(DiskBytes(store.FileName()), bytes);
    store.Write("\x01", 0xFFFF, 1);
    QCOMPARE(DiskBytes(store.FileName()).at(0xFFFF), '\x01');
    store.Move(0, 1, 69999);
    QByteArray expected = bytes;
    expected[0xFFFF] = '\x01';
    expected.insert(0, expected.at(0));
    expected.chop(1);
    QCOMPARE(DiskBytes(store.FileName()), expected);
}

void TestByteStore::resizeAndShortReads()
{
    TByteStore store(Name("H.KVTD"));
    Fill(store, "abc");
    store.SetFileSize(6); // grows with zeros
    QCOMPARE(DiskBytes(store.FileName()), QByteArray("abc\0\0\0", 6));
    store.SetFileSize(2);
    QCOMPARE(DiskBytes(store.FileName()), QByteArray("ab"));
    // A read past the end leaves the rest of the destination as it was.
    char dest[5] = {'-', '-', '-', '-', '-'};
    store.Read(dest, 1, 5);
    QCOMPARE(QByteArray(dest, 5), QByteArray("b----"));
}

// Moves shorter and longer than the 1 MiB chunk, overlapping up and down, against memmove.
void TestByteStore::moves_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("count");

    QTest::newRow("up by one, short") << 1000 << 0 << 1 << 999;
    QTest::newRow("down by one, short") << 1000 << 1 << 0 << 999;
    QTest::newRow("up across the window edge") << 0x10010 << 0xFFF0 << 0xFFFF << 0x11;
    QTest::newRow("down across the window edge") << 0x10010 << 0x10000 << 0xFFFF << 0x10;
    QTest::newRow("up by one, three chunks") << 3 * MiB + 17 << 0 << 1 << 3 * MiB + 16;
    QTest::newRow("down by one, three chunks") << 3 * MiB + 17 << 1 << 0 << 3 * MiB + 16;
    QTest::newRow("up by more than a chunk") << 4 * MiB << 3 << MiB + 7 << 3 * MiB - 7;
    QTest::newRow("down by more than a chunk") << 4 * MiB << MiB + 7 << 3 << 3 * MiB - 7;
    QTest::newRow("up by half a chunk") << 3 * MiB << 100 << MiB / 2 + 100 << 2 * MiB + 1;
    QTest::newRow("exactly one chunk, up") << 2 * MiB << 0 << 5 << MiB;
    QTest::newRow("one chunk and a byte, down") << 2 * MiB << 5 << 0 << MiB + 1;
    QTest::newRow("apart, down") << 3 * MiB << 2 * MiB << 0 << MiB - 1;
    QTest::newRow("nothing to move") << 100 << 10 << 20 << 0;
    QTest::newRow("onto itself") << 100 << 10 << 10 << 50;
}

void TestByteStore::moves()
{
    QFETCH(int, size);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, count);

    QByteArray model = PatternBytes(size);
    TByteStore store(Name("I.KVTD"));
    Fill(store, model);
    store.Move(from, to, count);
    std::memmove(model.data() + to, model.constData() + from, std::size_t(count));

    QByteArray stored(size, '\0');
    store.Read(stored.data(), 0, size);
    QCOMPARE(stored.size(), model.size());
    QVERIFY2(stored == model, "the moved bytes differ from memmove's");
    QVERIFY(DiskBytes(store.FileName()) == model);
}

// Inserts and removals of runs shorter and longer than a chunk, with the file's writes
// failing one at a time at each write the change makes (a block write half done): the file
// keeps its bytes and size, and a move that fails puts its source back.
void TestByteStore::changesOfSizeAreAllOrNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");

    QTest::newRow("insert in the middle") << "insert" << 1000 << 400 << 7;
    QTest::newRow("insert at the end") << "insert" << 1000 << 1000 << 7;
    QTest::newRow("insert into nothing") << "insert" << 0 << 0 << 7;
    QTest::newRow("insert at 0, four chunks") << "insert" << 3 * MiB + 17 << 0 << 5;
    QTest::newRow("insert more than a chunk") << "insert" << 2 * MiB << 3 << MiB + 9;
    QTest::newRow("remove in the middle") << "remove" << 1000 << 400 << 7;
    QTest::newRow("remove the tail") << "remove" << 1000 << 990 << 10;
    QTest::newRow("remove at 1, four chunks") << "remove" << 3 * MiB + 17 << 1 << 5;
    QTest::newRow("remove more than a chunk") << "remove" << 3 * MiB << 3 << MiB + 9;
    QTest::newRow("move up, four chunks") << "move up" << 3 * MiB + 17 << 0 << 3;
    QTest::newRow("move down, four chunks") << "move down" << 3 * MiB + 17 << 0 << 3;
    QTest::newRow("move up by more than a chunk") << "move up" << 3 * MiB << 5 << MiB + 3;
    QTest::newRow("move down by more than a chunk") << "move down" << 3 * MiB << 5 << MiB + 3;
}

void TestByteStore::changesOfSizeAreAllOrNothing()
{
    QFETCH(QString, change);
    QFETCH(int, size);
    QFETCH(int, position);
    QFETCH(int, count);

    const QByteArray bytes = PatternBytes(size);
    const QByteArray inserted = PatternBytes(count, 3);
    // Moves: the run after `position` shifts by `count`, up or down.
    const int run = size - position - count;
    auto apply = [&](TByteStore &store) {
        if (change == QStringLiteral("insert"))
            store.Insert(inserted.constData(), count, position);
        else if (change == QStringLiteral("remove"))
            store.Remove(position, position + count, QByteArrayView(bytes).sliced(position, count));
        else if (change == QStringLiteral("move up"))
            store.Move(position, position + count, run);
        else
            store.Move(position + count, position, run);
    };
    QByteArray expected = bytes;
    if (change == QStringLiteral("insert"))
        expected.insert(position, inserted);
    else if (change == QStringLiteral("remove"))
        expected.remove(position, count);
    else if (change == QStringLiteral("move up"))
        std::memmove(expected.data() + position + count, bytes.constData() + position, run);
    else
        std::memmove(expected.data() + position, bytes.constData() + position + count, run);
    // What a failed move must leave: its source run as it was.
    const bool moving = change.startsWith(QStringLiteral("move"));
    const int source = change == QStringLiteral("move up") ? position : position + count;

    TByteStore reference(Name("J.KVTD"));
    Fill(reference, bytes);
    const quint64 writesBefore = reference.WriteCount();
    apply(reference);
    QVERIFY(DiskBytes(reference.FileName()) == expected);
    const int writes = int(reference.WriteCount() - writesBefore);
    QVERIFY(writes >= 1);

    for (int n = 0; n < writes; ++n) {
        const QString where = QStringLiteral("write %1 of %2").arg(n + 1).arg(writes);
        TByteStore store(Name("K.KVTD"));
        Fill(store, bytes);
        store.FailWriteAfter(n);
        QVERIFY_THROWS_EXCEPTION(Exception, apply(store));
        const QByteArray disk = DiskBytes(store.FileName());
        if (moving) {
            QCOMPARE(disk.size(), bytes.size());
            QVERIFY2(disk.mid(source, run) == bytes.mid(source, run), qPrintable(where));
        } else {
            QCOMPARE(disk.size(), bytes.size());
            QVERIFY2(disk == bytes, qPrintable(where));
        }
        store.Close();
        store.Remove();
    }
}

// Which window the store reads for a row: none, one starting 32 KiB before the row, or the
// one it already holds when the whole row lies inside it.
void TestByteStore::readWindow_data()
{
    QTest::addColumn<int>("heldFor");  // a row the window was filled for first; -1: none
    QTest::addColumn<int>("position"); // the row asked for
    QTest::addColumn<int>("bpl");
    QTest::addColumn<int>("cacheStart");
    QTest::addColumn<bool>("refilled");

    QTest::newRow("1000, no window") << -1 << 1000 << 16 << 0 << true;
    QTest::newRow("100000, no window") << -1 << 100000 << 16 << 67232 << true;
    QTest::newRow("32768, no window") << -1 << 32768 << 16 << 0 << true;
    QTest::newRow("32769, no window") << -1 << 32769 << 16 << 1 << true;
    QTest::newRow("row ending at 0xFFFF") << 0 << 0xFFF0 << 16 << 0 << false;
    QTest::newRow("row ending at 0x10000") << 0 << 0xFFF1 << 16 << 0xFFF1 - 32768 << true;
    QTest::newRow("row at 0x10000") << 0 << 0x10000 << 16 << 32768 << true;
    QTest::newRow("one byte at 0xFFFF") << 0 << 0xFFFF << 1 << 0 << false;
    QTest::newRow("one byte at 0x10000") << 0 << 0x10000 << 1 << 32768 << true;
    QTest::newRow("256 ending at 0xFFFF") << 0 << 0xFF00 << 256 << 0 << false;
    QTest::newRow("256 ending past 0xFFFF") << 0 << 0xFF01 << 256 << 0xFF01 - 32768 << true;
    QTest::newRow("just before the window") << 0x10000 << 32767 << 16 << 0 << true;
    QTest::newRow("window's first row") << 0x10000 << 32768 << 16 << 32768 << false;
    QTest::newRow("window's last row") << 0x10000 << 32768 + 0xFFF0 << 16 << 32768 << false;
    QTest::newRow("past the window") << 0x10000 << 32768 + 0xFFF1 << 16 << 0xFFF1 << true;
}

void TestByteStore::readWindow()
{
    QFETCH(int, heldFor);
    QFETCH(int, position);
    QFETCH(int, bpl);
    QFETCH(int, cacheStart);
    QFETCH(bool, refilled);

    const QByteArray model = PatternBytes(200000, 7);
    TByteStore store(Name("J.KVTD"));
    Fill(store, model);
    QCOMPARE(store.CacheStart(), -1);
    if (heldFor >= 0)
        store.EnsureCached(heldFor, bpl);
    const int heldStart = store.CacheStart();
    store.DataSize(); // remembered while the window stays
    const quint64 reads = store.ReadCount();

    store.EnsureCached(position, bpl);
    QCOMPARE(store.CacheStart(), cacheStart);
    QCOMPARE(store.ReadCount() > reads, refilled);
    QCOMPARE(store.CachedSize() == -1, refilled);
    if (!refilled)
        QCOMPARE(heldStart, cacheStart);
    // The window answers for the row and for the edges it holds.
    for (int p = position; p < position + bpl; ++p)
        QCOMPARE(store.CachedByte(p), quint8(model.at(p)));
    for (int p : {cacheStart, 0xFFFF, 0x10000, cacheStart + TByteStore::CacheSize - 1}) {
        if (p >= cacheStart && p < cacheStart + TByteStore::CacheSize)
            QCOMPARE(store.CachedByte(p), quint8(model.at(p)));
    }
}

// The size is remembered only while the window is valid; any refill or invalidation makes
// the next query read the file again.
void TestByteStore::sizeIsTrustedOnlyWhileTheWindowIsValid()
{
    TByteStore store(Name("K.KVTD"));
    QCOMPARE(store.DataSize(), 0); // no file: no bytes
    Fill(store, PatternBytes(100));
    QCOMPARE(store.DataSize(), 100);
    store.EnsureCached(0, 16);
    QCOMPARE(store.DataSize(), 100);
    QCOMPARE(store.CachedSize(), 100);
    store.SetFileSize(150);
    QCOMPARE(store.DataSize(), 100);
    store.InvalidateCache();
    QCOMPARE(store.DataSize(), 150);
    store.ForgetSize();
    QCOMPARE(store.CachedSize(), -1);
    QCOMPARE(store.DataSize(), 150);
}

void TestByteStore::updateCacheWritesInsideTheWindowOnly()
{
    TByteStore store(Name("L.KVTD"));
    Fill(store, QByteArray(0x30000, 'a'));
    store.UpdateCache(5, 'x'); // no window: nothing to update
    store.EnsureCached(0x10000, 16);
    QCOMPARE(store.CacheStart(), 0x8000);
    const quint64 reads = store.ReadCount();
    store.UpdateCache(0x7FFF, 'x');
    store.UpdateCache(0x18000, 'x');
    store.UpdateCache(0x8000, 'b');
    store.UpdateCache(0x17FFF, 'c');
    QCOMPARE(store.CachedByte(0x8000), quint8('b'));
    QCOMPARE(store.CachedByte(0x17FFF), quint8('c'));
    QCOMPARE(store.CachedByte(0x8001), quint8('a'));
    QCOMPARE(store.ReadCount(), reads);
    // The window is a copy: the file is the caller's to write.
    QCOMPARE(DiskBytes(store.FileName()).count('a'), 0x30000);
}

QTEST_GUILESS_MAIN(TestByteStore)
#include "tst_bytestore.moc"
