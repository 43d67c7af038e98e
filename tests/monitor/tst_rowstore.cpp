// SPDX-License-Identifier: MIT
// The packet list's row store without a window: the bytes read back equal those appended, run
// against a model of them through appends, drops and clears; the fields kept without the bytes
// equal those decoded from them; the spill file (no name, owner-only, swept when a kill left one
// named, a write that fails as a full disk does, a disk that really fills); rows read in place
// from a file that is cut short, written over or grown under them; edits; saving; the flows.
#include "capture/capturefilewriter.h"
#include "capture/capturereader.h"
#include "datagrambuilder.h"
#include "decodingcases.h"
#include "fielddecodingcases.h"
#include "packetrows.h"
#include "packets/flowtable.h"
#include "packets/packetstore.h"
#include "packets/trafficsample.h"
#include "rawcapturefile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <map>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TModelRow
{
    QByteArray Bytes;
    std::int64_t TimestampUs;
};

// A datagram of `size` bytes whose bytes tell it from every other (its number in each word).
QByteArray Numbered(int size, int number)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((number * 131 + i * 7 + (i >> 8)) & 0xFF);
    if (size >= 20) {
        bytes[0] = 0x45;
        bytes[9] = 17;
    }
    return bytes;
}

void Append(TPacketStore &store, const QByteArray &bytes, std::int64_t time)
{
    store.Append(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                 std::uint32_t(bytes.size()), time);
}

bool SameSample(const std::optional<TTrafficSample> &a, const std::optional<TTrafficSample> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->SameFlow(*b) && a->Bytes == b->Bytes && a->TimestampUs == b->TimestampUs;
}

bool SameFields(const PacketFields &a, const PacketFields &b)
{
    return a.TimestampUs == b.TimestampUs && a.Version == b.Version && a.HasSource == b.HasSource
           && a.HasDestination == b.HasDestination
           && (!a.HasSource || (a.Source == b.Source && a.Source6 == b.Source6))
           && (!a.HasDestination
               || (a.Destination == b.Destination && a.Destination6 == b.Destination6))
           && a.Size == b.Size && a.Protocol == b.Protocol && a.SourcePort == b.SourcePort
           && a.DestinationPort == b.DestinationPort;
}

// Points TMPDIR, where spill files are made, at a folder for as long as it lives.
class SpillFolder
{
public:
    explicit SpillFolder(const QString &path)
        : old_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~SpillFolder() { qputenv("TMPDIR", old_); }

private:
    QByteArray old_;
};

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

} // namespace

class TestRowStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bytesReadBackAgainstAModel_data();
    void bytesReadBackAgainstAModel();
    void reusedSegmentReadsItsNewBytes();
    void fieldsAreThoseOfTheBytes();
    void spillFileHasNoNameAndIsPrivate_data();
    void spillFileHasNoNameAndIsPrivate();
    void namedSpillFilesLeftByAKillAreSwept();
    void failedWriteKeepsTheRowsWritten_data();
    void failedWriteKeepsTheRowsWritten();
    void diskThatFillsKeepsTheRowsWritten();
    void fileChangedUnderTheRows_data();
    void fileChangedUnderTheRows();
    void editsReadInPlaceOfTheCapturedBytes();
    void savedRecordsAreTheRows();
    void neighboursComeFromOneRead();
    void flowTableAgainstAModel();
    void tagsTellFlowsOfTheSameFieldsApart();

private:
    QTemporaryDir dir_;
};

void TestRowStore::initTestCase()
{
    QVERIFY(dir_.isValid());
}

void TestRowStore::bytesReadBackAgainstAModel_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("largest");
    // Small rows by the thousand, and large ones that fill segments and make them roll over.
    QTest::newRow("small rows") << quint32(1) << 1500;
    QTest::newRow("large rows, segments reused") << quint32(2) << int(TPacketStore::MaxLength);
    QTest::newRow("mixed") << quint32(3) << 70000;
}

// Appends, flushes, drops of the oldest and clears in a seeded order; after each step every
// row's bytes, time and length are those of the model, read back in a shuffled order so that
// the cache meets them out of turn; the spill file stays within what the rows hold plus a few
// segments.
void TestRowStore::bytesReadBackAgainstAModel()
{
    QFETCH(quint32, seed);
    QFETCH(int, largest);
    const SpillFolder folder(dir_.path());
    std::mt19937 random(seed);
    TPacketStore store;
    std::deque<TModelRow> model;
    int number = 0;
    for (int step = 0; step < 60; ++step) {
        const int action = int(random() % 10);
        if (action < 7) {
            const int count = 1 + int(random() % 80);
            for (int i = 0; i < count; ++i) {
                const int size
                    = int(random() % 16) == 0 ? int(random() % (largest + 1)) : int(random() % 200);
                const QByteArray bytes = Numbered(size, number);
                const std::int64_t time = std::int64_t(number) * 1001 - 5000000;
                Append(store, bytes, time);
                model.push_back({bytes, time});
                ++number;
            }
            QVERIFY(store.Flush());
        } else if (action < 9) {
            const int drop = model.empty() ? 0 : int(random() % (model.size() + 1));
            store.DropOldest(drop);
            model.erase(model.begin(), model.begin() + drop);
        } else {
            store.Clear();
            model.clear();
        }
        QCOMPARE(store.Count(), int(model.size()));
        std::vector<int> order(model.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::shuffle(order.begin(), order.end(), random);
        std::uint64_t held = 0;
        for (const int row : order) {
            const PacketCopy copy = store.At(row);
            const QString where = QStringLiteral("step %1, row %2").arg(step).arg(row);
            QVERIFY2(!copy.Unreadable, qPrintable(where + u' ' + store.ReadFailure()));
            QVERIFY2(BytesOf(copy) == model[std::size_t(row)].Bytes, qPrintable(where));
            QCOMPARE(copy.TimestampUs, model[std::size_t(row)].TimestampUs);
            held += TSpillFile::RecordHeaderSize + std::uint64_t(copy.Length);
        }
        QCOMPARE(store.StoredBytes(), held - TSpillFile::RecordHeaderSize * model.size());
        QVERIFY2(store.Spill().FileSize() <= held + 3 * TSpillFile::SegmentSize,
                 qPrintable(QStringLiteral("step %1: %2 bytes of file for %3 of rows")
                                .arg(step)
                                .arg(store.Spill().FileSize())
                                .arg(held)));
    }
}

// The oldest rows dropped, their segment takes new records: a row read there shows the new
// bytes, never what the cache kept of the old ones, nor what the file held there before.
void TestRowStore::reusedSegmentReadsItsNewBytes()
{
    const SpillFolder folder(dir_.path());
    TPacketStore store;
    const int perSegment = int(TSpillFile::SegmentSize / (TSpillFile::RecordHeaderSize + 4000));
    int number = 0;
    for (; number < perSegment + 10; ++number)
        Append(store, Numbered(4000, number), number);
    QVERIFY(store.Flush());
    QCOMPARE(store.Spill().Segments(), std::size_t(2));
    for (int row = 0; row < 20; ++row) // the first segment's first blocks, into the cache
        QCOMPARE(BytesOf(store.At(row)), Numbered(4000, row));
    store.DropOldest(perSegment);
    QCOMPARE(store.Spill().Segments(), std::size_t(1));
    // Enough rows to fill the second segment and start a third in the first one's place.
    const int first = store.Count();
    for (int i = 0; i < perSegment; ++i, ++number) {
        Append(store, Numbered(4000, number), number);
        if (i % 100 == 99)
            QVERIFY(store.Flush());
    }
    QVERIFY(store.Flush());
    QVERIFY(store.Spill().FileSize() <= 2 * TSpillFile::SegmentSize); // no third segment
    for (int row = store.Count() - 1; row >= first; --row)
        QVERIFY2(BytesOf(store.At(row)) == Numbered(4000, perSegment + row),
                 qPrintable(QString::number(row)));
}

// Every field the list shows, kept without the bytes (in the row and its flow), is what
// decoding the bytes gives; also for a row read in place, from its first bytes only. So is
// what the row adds to the traffic totals, frame length included, counted or not.
void TestRowStore::fieldsAreThoseOfTheBytes()
{
    const SpillFolder folder(dir_.path());
    QList<QByteArray> datagrams;
    for (const DecodingCase &testCase : DecodingCases())
        datagrams.append(testCase.Bytes);
    DatagramFields offloaded;
    offloaded.Protocol = 17;
    offloaded.Transport = Ports(1, 2, 4) + QByteArray(300, 'x');
    offloaded.TotalLength = 0;
    datagrams.append(BuildDatagram(offloaded));
    DatagramFields shortTotal; // a total length shorter than the header: not counted
    shortTotal.Transport = Ports(7, 8, 16);
    shortTotal.TotalLength = 19;
    datagrams.append(BuildDatagram(shortTotal));
    QByteArray version6 = BuildDatagram(shortTotal);
    version6[0] = char(0x65);
    datagrams.append(version6);
    DatagramFields longHeader; // 60 header bytes: the most, still within the first ones read
    longHeader.Options = QByteArray(40, '\x01');
    longHeader.Transport = Ports(9, 10, 200);
    datagrams.append(BuildDatagram(longHeader));
    const qsizetype ipv6From = datagrams.size();
    // IPv6: each extension header and chains of them (one past the first bytes read), fragments,
    // jumbograms and a payload length of 0, cut headers.
    for (const FieldDecodingCase &testCase : Ipv6FieldDecodingCases())
        datagrams.append(testCase.Bytes);
    int counted = 0;
    const QString path = dir_.filePath(QStringLiteral("cases.pcap"));
    QVERIFY(WriteRawCapture(path, datagrams, [](int i) { return 1714979289000000 + i; }));
    TPacketStore store;
    store.UseFile(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC), path);
    qsizetype offset = PcapFileHeaderSize;
    for (int i = 0; i < datagrams.size(); ++i) {
        const QByteArray &bytes = datagrams[i];
        store.Append(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                     std::uint32_t(bytes.size()), 1714979289000000 + i,
                     std::uint32_t(bytes.size() + 14));
        TStagedDatagram inPlace;
        inPlace.Bytes = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        // As the capture stages a datagram read in place: its first bytes, an IPv6 one's
        // extension headers whole.
        inPlace.Carried
            = i >= ipv6From
                  ? TCaptureReader::InPlaceCarried(inPlace.Bytes, std::uint32_t(bytes.size()))
                  : std::uint32_t(std::min<qsizetype>(bytes.size(), 64));
        inPlace.Length = inPlace.OriginalLength = std::uint32_t(bytes.size());
        inPlace.TimestampUs = 1714979289000000 + i;
        inPlace.FrameLength = std::uint32_t(bytes.size() + 16);
        inPlace.FileOffset = offset + PcapRecordHeaderSize;
        store.Append(inPlace);
        offset += PcapRecordHeaderSize + bytes.size();
    }
    QVERIFY(store.Flush());
    for (int i = 0; i < datagrams.size(); ++i) {
        const QByteArray &bytes = datagrams[i];
        const PacketFields decoded
            = DecodeFields(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                           std::size_t(bytes.size()), 1714979289000000 + i);
        for (const int row : {2 * i, 2 * i + 1}) {
            const QString where = QStringLiteral("datagram %1, row %2").arg(i).arg(row);
            QVERIFY2(SameFields(store.Fields(row), decoded), qPrintable(where));
            QVERIFY2(BytesOf(store.At(row)) == bytes, qPrintable(where));
            const auto sample
                = TrafficSampleOf(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                  std::size_t(bytes.size()), 1714979289000000 + i,
                                  std::uint32_t(bytes.size() + (row % 2 == 0 ? 14 : 16)));
            QVERIFY2(SameSample(store.TrafficSample(row), sample), qPrintable(where));
            QVERIFY2(SameSample(store.TrafficSample(row), TrafficSampleOf(store.At(row))),
                     qPrintable(where));
            counted += sample ? 1 : 0;
        }
    }
    // Both kinds of datagram among the cases.
    QVERIFY(counted > 0 && counted < 2 * datagrams.size());
    // Edited bytes count as themselves: a countable row made uncountable, and back.
    QVERIFY(store.TrafficSample(0));
    store.SetEdited(0, std::vector<std::uint8_t>(version6.begin(), version6.end()));
    QVERIFY(!store.TrafficSample(0));
    const QByteArray &long4 = datagrams[ipv6From - 1]; // the long IPv4 header
    store.SetEdited(0, std::vector<std::uint8_t>(long4.begin(), long4.end()));
    QVERIFY(SameSample(store.TrafficSample(0), TrafficSampleOf(store.At(0))));
    QCOMPARE(store.TrafficSample(0)->SourcePort, std::uint16_t(9));
    QCOMPARE(store.TrafficSample(0)->Bytes, store.FrameLength(0));
}

void TestRowStore::spillFileHasNoNameAndIsPrivate_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("made unnamed") << false;
    QTest::newRow("named, then unlinked at once") << true;
}

// Nothing in the folder names the file, before, while and after it holds rows; it is the
// user's, mode 0600, with no link to it.
void TestRowStore::spillFileHasNoNameAndIsPrivate()
{
    QFETCH(bool, named);
    QTemporaryDir folderDir;
    QVERIFY(folderDir.isValid());
    const SpillFolder folder(folderDir.path());
    TSpillFile::SetNamedFilesForTesting(named);
    const auto restore = qScopeGuard([] { TSpillFile::SetNamedFilesForTesting(false); });
    const mode_t oldMask = ::umask(0);
    const auto umask = qScopeGuard([oldMask] { ::umask(oldMask); });
    {
        TPacketStore store;
        QCOMPARE(store.Spill().Descriptor(), -1); // made at the first row only
        Append(store, Numbered(100, 1), 0);
        QVERIFY(store.Flush());
        const int fd = store.Spill().Descriptor();
        QVERIFY(fd >= 0);
        struct stat st
        {
        };
        QCOMPARE(::fstat(fd, &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(int(st.st_nlink), 0);
        QCOMPARE(Entries(folderDir.path()), QStringList());
        QCOMPARE(BytesOf(store.At(0)), Numbered(100, 1));
        // The descriptor is not handed to programs the window starts (the capture helper).
        QVERIFY((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    }
    QCOMPARE(Entries(folderDir.path()), QStringList());
}

// A kill between the making of a named spill file and its unlinking leaves it: the next spill
// file made deletes it, but no file another process holds locked, nor anything that is not a
// regular file of the user's own under such a name.
void TestRowStore::namedSpillFilesLeftByAKillAreSwept()
{
    QTemporaryDir folderDir;
    QVERIFY(folderDir.isValid());
    const QDir there(folderDir.path());
    const SpillFolder folder(folderDir.path());
    const auto plant = [&there](const QString &name) {
        QFile file(there.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("other traffic") > 0;
    };
    QVERIFY(plant(QStringLiteral(".vq-spill-00000000deadbeef")));  // left by a kill
    QVERIFY(plant(QStringLiteral(".vq-spill-0000000000c0ffee")));  // in use: locked below
    QVERIFY(plant(QStringLiteral(".vq-spill-notahexname000000"))); // not a spill file's name
    QVERIFY(plant(QStringLiteral("kept.pcap")));
    QVERIFY(QFile::link(there.filePath(QStringLiteral("kept.pcap")),
                        there.filePath(QStringLiteral(".vq-spill-00000000000000aa"))));
    const int held = ::open(QFile::encodeName(there.filePath(".vq-spill-0000000000c0ffee")),
                            O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);
    const auto unlock = qScopeGuard([held] { ::close(held); });

    TSpillFile::SetNamedFilesForTesting(true);
    const auto restore = qScopeGuard([] { TSpillFile::SetNamedFilesForTesting(false); });
    TPacketStore store;
    Append(store, Numbered(40, 2), 0);
    QVERIFY(store.Flush());
    QCOMPARE(Entries(folderDir.path()),
             (QStringList{".vq-spill-00000000000000aa", ".vq-spill-0000000000c0ffee",
                          ".vq-spill-notahexname000000", "kept.pcap"}));
}

void TestRowStore::failedWriteKeepsTheRowsWritten_data()
{
    QTest::addColumn<int>("failAfter");
    QTest::addColumn<int>("written"); // rows written whole before the write that fails
    // 6 rows of 200 KiB a batch: the write buffer takes 5, so each batch is two writes, one of
    // five rows in the middle of the batch and one of a row at its end.
    QTest::newRow("the first write") << 0 << 0;
    QTest::newRow("the second write, at the end of a batch") << 1 << 5;
    QTest::newRow("the fifth write, in the middle of one") << 4 << 12;
}

// A write that fails as a full disk does (half of it lands): the rows written before are all
// there, those of the failed write and after are gone, nothing more is kept until a clear, and
// the reason is told.
void TestRowStore::failedWriteKeepsTheRowsWritten()
{
    QFETCH(int, failAfter);
    QFETCH(int, written);
    const SpillFolder folder(dir_.path());
    TPacketStore store;
    store.Spill().FailWriteAfter(failAfter);
    QList<QByteArray> kept;
    int number = 0;
    bool failed = false;
    for (int batch = 0; batch < 10 && !failed; ++batch) {
        for (int i = 0; i < 6; ++i) {
            kept.append(Numbered(200 << 10, number++));
            Append(store, kept.last(), number);
        }
        failed = !store.Flush();
    }
    QVERIFY(failed);
    kept.resize(written);
    QVERIFY(store.Failed());
    QVERIFY2(store.Failure().contains(QStringLiteral("no queda espacio en el disco")),
             qPrintable(store.Failure()));
    QVERIFY2(store.Failure().contains(TSpillFile::Folder()), qPrintable(store.Failure()));
    QCOMPARE(store.Count(), int(kept.size()));
    for (int row = 0; row < kept.size(); ++row)
        QVERIFY2(BytesOf(store.At(row)) == kept[row], qPrintable(QString::number(row)));
    Append(store, Numbered(10, 99), 0);
    QVERIFY(!store.Flush());
    QCOMPARE(store.Count(), int(kept.size()));
    // A new source tries again: the rows after the failure follow those before it, whole.
    store.ResetFailure();
    for (int i = 0; i < 8; ++i) {
        kept.append(Numbered(150 << 10, 500 + i));
        Append(store, kept.last(), i);
    }
    QVERIFY(store.Flush());
    QCOMPARE(store.Count(), int(kept.size()));
    for (int row = 0; row < kept.size(); ++row)
        QVERIFY2(BytesOf(store.At(row)) == kept[row], qPrintable(QString::number(row)));
    store.Clear();
    Append(store, Numbered(10, 99), 0);
    QVERIFY(store.Flush());
    QCOMPARE(BytesOf(store.At(0)), Numbered(10, 99));
}

// A real file system that fills: a 1 MiB tmpfs of the test's own (root only).
void TestRowStore::diskThatFillsKeepsTheRowsWritten()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small file system for the spill file needs root");
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0,
                "size=1m,mode=0700")
        != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    const auto unmount = qScopeGuard(
        [&mountPoint] { ::umount2(QFile::encodeName(mountPoint.path()), MNT_DETACH); });
    const SpillFolder folder(mountPoint.path());
    QList<QByteArray> kept;
    bool failed = false;
    {
        TPacketStore store;
        for (int batch = 0; batch < 100 && !failed; ++batch) {
            QList<QByteArray> sent;
            for (int i = 0; i < 30; ++i) {
                sent.append(Numbered(1000, batch * 30 + i));
                Append(store, sent.last(), batch);
            }
            failed = !store.Flush();
            if (!failed)
                kept += sent;
        }
        QVERIFY(failed);
        QVERIFY2(store.Failure().contains(QStringLiteral("no queda espacio en el disco")),
                 qPrintable(store.Failure()));
        QVERIFY(kept.size() > 500); // most of the megabyte was used
        QCOMPARE(store.Count(), int(kept.size()));
        for (int row = 0; row < kept.size(); ++row)
            QVERIFY2(BytesOf(store.At(row)) == kept[row], qPrintable(QString::number(row)));
        // "Limpiar lista" gives the space back, and rows are kept again.
        store.Clear();
        Append(store, Numbered(1000, 1), 0);
        QVERIFY(store.Flush());
    }
    QCOMPARE(Entries(mountPoint.path()), QStringList());
}

void TestRowStore::fileChangedUnderTheRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("readable"); // rows still read; -1: all
    QTest::addColumn<QString>("reason");
    QTest::newRow("grown: a capture still being written") << "append" << -1 << "";
    QTest::newRow("cut short") << "truncate" << 30 << "se ha acortado mientras estaba abierto";
    QTest::newRow("written over with other datagrams")
        << "rewrite" << 0 << "ha cambiado mientras estaba abierto";
    QTest::newRow("replaced by another file under its name") << "replace" << -1 << "";
}

// The rows of a file read in place stay whatever happens to the file; their bytes are read as
// long as the file holds them, and a clear reason says when it no longer does.
void TestRowStore::fileChangedUnderTheRows()
{
    QFETCH(QString, change);
    QFETCH(int, readable);
    QFETCH(QString, reason);
    const QString path = dir_.filePath(QStringLiteral("changing.pcap"));
    QList<QByteArray> datagrams;
    for (int i = 0; i < 60; ++i)
        datagrams.append(Numbered(1000, i));
    QVERIFY(WriteRawCapture(path, datagrams, [](int i) { return 1714979289000000 + i; }));
    TPacketStore store;
    QStringList told;
    store.SetReadFailureHook([&told](const QString &text) { told << text; });
    store.UseFile(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC), path);
    qsizetype offset = PcapFileHeaderSize;
    for (int i = 0; i < datagrams.size(); ++i) {
        TStagedDatagram staged;
        staged.Bytes = reinterpret_cast<const std::uint8_t *>(datagrams[i].constData());
        staged.Carried = 64;
        staged.Length = staged.OriginalLength = 1000;
        staged.TimestampUs = 1714979289000000 + i;
        staged.FileOffset = offset + PcapRecordHeaderSize;
        store.Append(staged);
        offset += PcapRecordHeaderSize + 1000;
    }
    QVERIFY(store.Flush());
    const PacketFields before = store.Fields(59);
    QTest::qWait(20); // a file's time stamps move on
    if (change == QLatin1String("append")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(5000, 'z'));
    } else if (change == QLatin1String("truncate")) {
        QVERIFY(QFile::resize(path, PcapFileHeaderSize + 30 * (PcapRecordHeaderSize + 1000) + 500));
    } else if (change == QLatin1String("rewrite")) {
        QVERIFY(WriteRawCapture(path, datagrams, [](int i) { return 1600000000000000 + i; }));
    } else {
        const QString other = dir_.filePath(QStringLiteral("other.pcap"));
        QVERIFY(WriteRawCapture(other, {Numbered(30, 1)}, [](int) { return 0; }));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData())
                == 0);
    }
    QCOMPARE(store.Count(), 60);
    for (int row = 0; row < 60; ++row) {
        const PacketCopy copy = store.At(row);
        const bool expected = readable < 0 || row < readable;
        QVERIFY2(copy.Unreadable != expected, qPrintable(QString::number(row)));
        if (expected)
            QVERIFY2(BytesOf(copy) == datagrams[row], qPrintable(QString::number(row)));
    }
    QVERIFY(SameFields(store.Fields(59), before));
    if (reason.isEmpty()) {
        QCOMPARE(told, QStringList());
    } else {
        QCOMPARE(told.size(), 1); // told once, not for every row
        QVERIFY2(told[0].contains(reason), qPrintable(told[0]));
        QVERIFY2(told[0].startsWith(QStringLiteral("changing.pcap ")), qPrintable(told[0]));
        QCOMPARE(store.ReadFailure(), told[0]);
    }
}

// An edited row reads as its edit, and its fields follow; restored, it reads as captured; the
// edit goes with the row.
void TestRowStore::editsReadInPlaceOfTheCapturedBytes()
{
    const SpillFolder folder(dir_.path());
    TPacketStore store;
    DatagramFields udp;
    udp.Protocol = 17;
    udp.Transport = Ports(5353, 53, 12);
    const QByteArray captured = BuildDatagram(udp);
    for (int i = 0; i < 3; ++i)
        Append(store, captured, i);
    QVERIFY(store.Flush());
    QByteArray edited = captured + QByteArray(10, 'e');
    edited[9] = 6;     // now TCP
    edited[21] = 0x50; // source port 80
    edited[20] = 0;
    store.SetEdited(1, std::vector<std::uint8_t>(edited.begin(), edited.end()));
    QVERIFY(store.IsEdited(1));
    QCOMPARE(store.EditedCount(), 1);
    QCOMPARE(BytesOf(store.At(1)), edited);
    QCOMPARE(store.Length(1), std::uint32_t(edited.size()));
    QCOMPARE(store.Fields(1).Protocol, 6);
    QCOMPARE(store.Fields(1).SourcePort, 80);
    QCOMPARE(BytesOf(store.At(0)), captured);
    QCOMPARE(store.Fields(0).Protocol, 17);
    store.RestoreCaptured(1);
    QCOMPARE(BytesOf(store.At(1)), captured);
    QCOMPARE(store.Fields(1).SourcePort, 5353);
    store.SetEdited(0, std::vector<std::uint8_t>(edited.begin(), edited.end()));
    store.DropOldest(1);
    QCOMPARE(store.EditedCount(), 0);
    QCOMPARE(BytesOf(store.At(0)), captured);
}

// Saved rows: a capture's records copied from the spill file, after drops and with an edit
// among them, a file's rows read back; libpcap reads each as it was, with its time.
void TestRowStore::savedRecordsAreTheRows()
{
    const SpillFolder folder(dir_.path());
    const QString source = dir_.filePath(QStringLiteral("source.pcap"));
    QList<QByteArray> fromFile;
    for (int i = 0; i < 5; ++i)
        fromFile.append(Numbered(200 + i, 1000 + i));
    QVERIFY(WriteRawCapture(source, fromFile, [](int i) { return 1714979280000000 + i; }));
    TPacketStore store;
    store.UseFile(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC), source);
    QList<TModelRow> expected;
    qsizetype offset = PcapFileHeaderSize;
    for (int i = 0; i < fromFile.size(); ++i) {
        TStagedDatagram staged;
        staged.Bytes = reinterpret_cast<const std::uint8_t *>(fromFile[i].constData());
        staged.Carried = 64;
        staged.Length = staged.OriginalLength = std::uint32_t(fromFile[i].size());
        staged.TimestampUs = 1714979280000000 + i;
        staged.FileOffset = offset + PcapRecordHeaderSize;
        store.Append(staged);
        offset += PcapRecordHeaderSize + fromFile[i].size();
        expected.append({fromFile[i], staged.TimestampUs});
    }
    for (int i = 0; i < 400; ++i) {
        const QByteArray bytes = Numbered(i % 3 == 0 ? 30000 : 90, i);
        const std::int64_t time = i == 7 ? -1500000 : 1714979290000000 + i * 1000;
        Append(store, bytes, time);
        expected.append({bytes, time});
    }
    QVERIFY(store.Flush());
    store.DropOldest(2);
    expected.erase(expected.begin(), expected.begin() + 2);
    const QByteArray edit = Numbered(77, 5);
    store.SetEdited(100, std::vector<std::uint8_t>(edit.begin(), edit.end()));
    expected[100].Bytes = edit;

    const QString saved = dir_.filePath(QStringLiteral("saved.pcap"));
    QString error;
    QVERIFY2(WriteCaptureFile(
                 saved,
                 [&store](TCaptureRecordWriter &writer, QString &reason) {
                     return store.WriteRecords(
                         writer, store.Count(), [](int i) { return i; }, reason);
                 },
                 error),
             qPrintable(error));
    const CaptureContents read = ReadCaptureFile(saved);
    QVERIFY2(read.Error.isEmpty(), qPrintable(read.Error));
    QCOMPARE(read.Records.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY2(read.Records[i].Bytes == expected[i].Bytes, qPrintable(QString::number(i)));
        QCOMPARE(read.Records[i].TimeUs, expected[i].TimestampUs);
    }
    // Every other row only: runs of the spill file broken up, each record still whole.
    const QString some = dir_.filePath(QStringLiteral("some.pcap"));
    QVERIFY(WriteCaptureFile(
        some,
        [&store](TCaptureRecordWriter &writer, QString &reason) {
            return store.WriteRecords(
                writer, store.Count() / 2, [](int i) { return 2 * i + 1; }, reason);
        },
        error));
    const CaptureContents odd = ReadCaptureFile(some);
    QCOMPARE(odd.Records.size(), expected.size() / 2);
    for (int i = 0; i < odd.Records.size(); ++i)
        QVERIFY2(odd.Records[i].Bytes == expected[2 * i + 1].Bytes, qPrintable(QString::number(i)));
}

// The rows of a page, painted or filtered one after another, come from a block or two of the
// file, not a read each.
void TestRowStore::neighboursComeFromOneRead()
{
    const SpillFolder folder(dir_.path());
    TPacketStore store;
    for (int i = 0; i < 2000; ++i)
        Append(store, Numbered(60, i), i);
    QVERIFY(store.Flush());
    const std::uint64_t before = store.FileReads();
    for (int row = 1000; row < 1050; ++row)
        QCOMPARE(BytesOf(store.At(row)), Numbered(60, row));
    QVERIFY(store.FileReads() - before <= 2);
    for (int round = 0; round < 3; ++round)
        for (int row = 1000; row < 1050; ++row)
            store.At(row);
    QVERIFY(store.FileReads() - before <= 2);
}

// Interned keys keep their ids while referred to; a flow forgotten is told once and its id
// reused; against a map of the live flows, through many flows and releases in any order.
void TestRowStore::flowTableAgainstAModel()
{
    TFlowTable table;
    std::map<std::uint32_t, std::pair<TFlowFields, int>> model; // id -> key, references
    std::vector<std::uint32_t> forgotten;
    table.SetForgetHook([&forgotten](TFlowTable::TFlowId id) { forgotten.push_back(id); });
    std::mt19937 random(7);
    const auto keyOf = [](std::uint32_t n) {
        TFlowFields key;
        key.Family = 2;
        key.Source[0] = 10;
        key.Source[3] = std::uint8_t(n % 7);
        key.Destination[0] = 10;
        key.Destination[2] = std::uint8_t(n / 7 % 5);
        key.Protocol = 17;
        key.SourcePort = std::uint16_t(n / 35);
        key.Present = TFlowFields::HasSource | TFlowFields::HasDestination
                      | TFlowFields::HasProtocol | TFlowFields::HasSourcePort;
        return key;
    };
    std::vector<std::uint32_t> references; // one entry per reference held
    for (int step = 0; step < 40000; ++step) {
        if (references.empty() || random() % 3 != 0) {
            const TFlowFields key = keyOf(std::uint32_t(random() % 3000));
            const std::uint32_t id = table.Intern(key);
            auto found = model.find(id);
            if (found == model.end()) {
                // A new id, or one forgotten before.
                for (const auto &[otherId, entry] : model)
                    QVERIFY(!(entry.first == key));
                model[id] = {key, 1};
            } else {
                QVERIFY(found->second.first == key);
                ++found->second.second;
            }
            references.push_back(id);
        } else {
            const std::size_t which = random() % references.size();
            const std::uint32_t id = references[which];
            references[which] = references.back();
            references.pop_back();
            const std::size_t told = forgotten.size();
            table.Release(id);
            if (--model[id].second == 0) {
                model.erase(id);
                QCOMPARE(forgotten.size(), told + 1);
                QCOMPARE(forgotten.back(), id);
            } else {
                QCOMPARE(forgotten.size(), told);
            }
        }
        if (step % 1000 == 0 || step == 39999) {
            QCOMPARE(table.Count(), model.size());
            QVERIFY(table.IdCapacity() <= 3000);
            for (const auto &[id, entry] : model) {
                QVERIFY(table.Key(id) == entry.first);
                QCOMPARE(int(table.References(id)), entry.second);
            }
        }
    }
    table.Clear();
    QCOMPARE(table.Count(), std::size_t(0));
    QCOMPARE(table.AllocatedBytes(), std::size_t(0));
}

// Rows of the same fields under different tags (two connections of one 5-tuple, one after the
// other) belong to different flows, each keeping its tag; the fields are the same.
void TestRowStore::tagsTellFlowsOfTheSameFieldsApart()
{
    const SpillFolder folder(dir_.path());
    TPacketStore store;
    DatagramFields tcp;
    tcp.Transport = Ports(40000, 80, 16);
    const QByteArray bytes = BuildDatagram(tcp);
    TStagedDatagram staged;
    staged.Bytes = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    staged.Carried = staged.Length = staged.OriginalLength = std::uint32_t(bytes.size());
    for (const std::uint32_t tag : {7u, 7u, 9u, TFlowFields::NoTag, 7u})
        store.Append(staged, tag);
    QVERIFY(store.Flush());
    QCOMPARE(store.FlowOf(0), store.FlowOf(1));
    QCOMPARE(store.FlowOf(0), store.FlowOf(4));
    QVERIFY(store.FlowOf(2) != store.FlowOf(0));
    QVERIFY(store.FlowOf(3) != store.FlowOf(0) && store.FlowOf(3) != store.FlowOf(2));
    QCOMPARE(store.Flows().Count(), std::size_t(3));
    QCOMPARE(store.FlowTag(2), 9u);
    QCOMPARE(store.FlowTag(3), TFlowFields::NoTag);
    QCOMPARE(store.Flows().References(store.FlowOf(0)), 3u);
    for (int row = 0; row < 5; ++row)
        QVERIFY(SameFields(store.Fields(row), store.Fields(0)));
    store.DropOldest(3); // the second flow's only row goes with the first two
    QCOMPARE(store.Flows().Count(), std::size_t(2));
    QCOMPARE(store.FlowTag(0), TFlowFields::NoTag);
    QCOMPARE(store.FlowTag(1), 7u);
}

QTEST_APPLESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
