// SPDX-License-Identifier: MIT
// Where a capture file's frames lie, followed from its bytes beside libpcap: every form of pcap
// and pcapng, fed in runs of any length, checked against the bytes libpcap reads from the same
// file; and a file read in place through the capture source, each datagram's place holding the
// datagram libpcap delivered, the shared captures included.
#include "capture/packetcapture.h"
#include "capture/packetsource.h"
#include "capture/recordlocator.h"
#include "capturebytes.h"
#include "datagrambuilder.h"
#include "rawcapturefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <pcap/dlt.h>

#include <chrono>
#include <thread>

using TOrder = CaptureBytes::TOrder;

namespace {

// The base to which the tests add a frame's index, so that frames of one file differ in time.
constexpr std::int64_t Time = 1714979289010203;

// An Ethernet frame around a UDP datagram of `payload` bytes.
QByteArray EthernetFrame(int payload, int seed)
{
    DatagramFields fields;
    fields.Protocol = 17;
    // The seed shows both in the source port and in the filler bytes, so two frames with different
    // seeds have different contents.
    fields.Transport = Ports(std::uint16_t(40000 + seed), 53, 4) + QByteArray(payload, char(seed));
    // Twelve address bytes and the EtherType 0x0800 make the 14-byte Ethernet header. The length 2
    // is given because the literal contains a zero byte, at which a plain C string would end.
    return QByteArray(12, char(0x02)) + QByteArray("\x08\x00", 2) + BuildDatagram(fields);
}

QList<QByteArray> Frames(int count)
{
    QList<QByteArray> frames;
    // Payloads run 0, 389, 778, 1167, 56 and so on, below 1500. The odd step brings lengths of
    // every remainder modulo 4, and so every amount of pcapng padding.
    for (int i = 0; i < count; ++i)
        frames.append(EthernetFrame((i * 389) % 1500, i));
    return frames;
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so the comparison with libpcap's datagrams
    // fails rather than the reading.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the sink saw of one datagram: the bytes carried along, the full length, which may be
// larger, and the place in the file, which is -1 where the datagram was staged whole.
struct TStaged
{
    QByteArray Carried;
    std::uint32_t Length;
    std::int64_t FileOffset;
};

// Every datagram a source stages for the file, read to its end.
QList<TStaged> StageFile(const QString &path,
                         TPacketSource::TFileStaging staging,
                         const QString &filter = QString())
{
    QList<TStaged> staged;
    // Both callbacks do nothing, since the loop below asks the source itself instead of waiting to
    // be told.
    TPacketSource source([](int) {}, [] {});
    QString detail;
    // A failed open warns and returns an empty list; the callers notice it by comparing counts.
    if (source.OpenFile(path, detail, filter, staging) != TCaptureFailure::None) {
        qWarning("cannot open %s: %s", qPrintable(path), qPrintable(detail));
        return staged;
    }
    const TPacketStaging::Sink sink = [&staged](const TStagedDatagram &datagram) {
        // The bytes are copied into the list, so they can be compared after the source is gone.
        staged.append({QByteArray(reinterpret_cast<const char *>(datagram.Bytes),
                                  qsizetype(datagram.Carried)),
                       datagram.Length, datagram.FileOffset});
    };
    // At most 2000 rounds of 5 ms, so a source that does not end gives a short list and a failed
    // count instead of a test that hangs.
    for (int waited = 0; !source.Ended() && waited < 10000; waited += 5) {
        source.Take(sink, 1'000'000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more take after the loop, for datagrams that arrived between the last take and the end.
    source.Take(sink, INT64_MAX);
    QString error;
    source.Finish(error);
    return staged;
}

// The datagrams libpcap delivers for the file, whole.
QList<QByteArray> Datagrams(const QString &path)
{
    QList<QByteArray> datagrams;
    const auto capture = TPacketCapture::OpenFile(path);
    // The work is done in the callback, so the loop's body is empty; it stops as soon as a call
    // delivers nothing or reports an error.
    while (capture->ReadDatagrams(-1, [&datagrams](const TCapturedDatagram &datagram) {
        datagrams.append(
            QByteArray(reinterpret_cast<const char *>(datagram.Bytes), qsizetype(datagram.Length)));
    }) > 0) {
    }
    return datagrams;
}

} // namespace

// Tests at two levels. The locator alone is first fed the bytes of built files, and the places it
// gives are held against the offsets the builder noted and the bytes libpcap reads. Then files go
// through the capture source, which must stage each datagram with its place or, where reading in
// place is not possible, whole.
class TestRecordLocator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void locatesEveryFrame_data();
    void locatesEveryFrame();
    void bytesItCannotFollowEndTheFollowing_data();
    void bytesItCannotFollowEndTheFollowing();
    void fileReadInPlaceHoldsWhatLibpcapDelivers_data();
    void fileReadInPlaceHoldsWhatLibpcapDelivers();
    void sharedCapturesReadInPlace();
    void filterOrStreamStagesWhole();

private:
    // One folder for the whole run, removed with the object; data rows write over each other's
    // files in it.
    QTemporaryDir dir_;
};

void TestRecordLocator::initTestCase()
{
    QVERIFY(dir_.isValid());
}

void TestRecordLocator::locatesEveryFrame_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<qsizetype>>("offsets");
    QTest::addColumn<int>("linkType");

    const QList<QByteArray> frames = Frames(40);
    // Bytes and offsets come from the same builder, so the expected places owe nothing to the
    // locator.
    const auto add = [](const char *name, const CaptureBytes &bytes, int linkType) {
        QTest::newRow(name) << bytes.Bytes() << bytes.FrameOffsets() << linkType;
    };
    for (const auto &[order, name] :
         {std::pair{TOrder::Little, "little-endian"}, std::pair{TOrder::Big, "big-endian"}}) {
        CaptureBytes micro = CaptureBytes::Pcap(order, DLT_EN10MB);
        CaptureBytes nano = CaptureBytes::Pcap(order, DLT_EN10MB, true);
        CaptureBytes cut = CaptureBytes::Pcap(order, DLT_EN10MB);
        for (int i = 0; i < frames.size(); ++i) {
            micro.Record(frames[i], Time + i);
            nano.Record(frames[i], Time + i);
            // At most 60 bytes of each frame are stored. The minimum is needed because the first
            // frame, with no payload, is shorter than that.
            cut.Record(frames[i], Time + i, int(std::min<qsizetype>(frames[i].size(), 60)));
        }
        add(qPrintable(QStringLiteral("pcap, %1, microseconds").arg(QLatin1String(name))), micro,
            DLT_EN10MB);
        add(qPrintable(QStringLiteral("pcap, %1, nanoseconds").arg(QLatin1String(name))), nano,
            DLT_EN10MB);
        add(qPrintable(QStringLiteral("pcap, %1, records cut short").arg(QLatin1String(name))), cut,
            DLT_EN10MB);

        CaptureBytes options = CaptureBytes::Pcapng(order);
        options.Interface(DLT_EN10MB);
        CaptureBytes skipped = CaptureBytes::Pcapng(order);
        // A block that is neither section nor interface stands before the interface description,
        // so the locator must pass over it before it has seen any interface.
        skipped.Other(4, 0).Interface(DLT_EN10MB);
        for (int i = 0; i < frames.size(); ++i) {
            // Options follow the data of even frames only, so the end of a block cannot be worked
            // out from the data's length alone.
            options.Enhanced(0, frames[i], Time + i, -1, i % 2 == 0);
            // Name resolution, statistics, a custom block and a type nobody knows, between
            // the frames.
            skipped.Other(std::uint32_t(i % 4 == 0   ? 5
                                        : i % 4 == 1 ? 0xBAD
                                                     : 0x40000123),
                          i * 4)
                .Enhanced(0, frames[i], Time + i, i % 3 == 0 ? 33 : -1);
        }
        add(qPrintable(
                QStringLiteral("pcapng, %1, options after the frames").arg(QLatin1String(name))),
            options, DLT_EN10MB);
        add(qPrintable(QStringLiteral("pcapng, %1, blocks libpcap skips between the frames")
                           .arg(QLatin1String(name))),
            skipped, DLT_EN10MB);
    }
    // libpcap reads further sections in the first one's byte order only.
    CaptureBytes sections = CaptureBytes::Pcapng(TOrder::Big);
    sections.Interface(DLT_EN10MB);
    for (int i = 0; i < 10; ++i)
        sections.Enhanced(0, frames[i], Time + i);
    // Interface numbers start again at 0 in each section. This one describes two, and its frames
    // alternate between them.
    sections.Section(TOrder::Big).Interface(DLT_EN10MB).Interface(DLT_EN10MB);
    for (int i = 10; i < 20; ++i)
        sections.Enhanced(i % 2, frames[i], Time + i, -1, true);
    // The third section holds an interface but no frame, so the file ends without anything further
    // to locate.
    add("pcapng, three sections", sections.Section(TOrder::Big).Interface(DLT_EN10MB), DLT_EN10MB);

    CaptureBytes kinds = CaptureBytes::Pcapng(TOrder::Big);
    kinds.Interface(DLT_EN10MB);
    for (int i = 0; i < 30; ++i) {
        // The data begins at a different distance in a Simple Packet Block, 12 bytes in, than in
        // an Enhanced one, 28 bytes in; mixing the kinds shows whether each is measured by its own
        // header.
        if (i % 3 == 0)
            kinds.Simple(frames[i]);
        else if (i % 3 == 1)
            kinds.ObsoletePacket(0, frames[i], Time + i);
        else
            kinds.Enhanced(0, frames[i], Time + i);
    }
    add("pcapng, Simple and obsolete Packet Blocks", kinds, DLT_EN10MB);
}

// The place of each frame holds what libpcap reads for it, and where the file was written to
// put it, however the bytes come in.
void TestRecordLocator::locatesEveryFrame()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<qsizetype>, offsets);
    const QString path = dir_.filePath(QStringLiteral("frames.cap"));
    {
        // The block closes the file before libpcap opens it; Truncate removes what a longer file
        // of an earlier data row left.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(file), file.size());
    }
    const CaptureContents read = ReadCaptureFile(path);
    QVERIFY2(read.Error.isEmpty(), qPrintable(read.Error));
    // Equal counts are needed first, because the loop below indexes both lists by the same frame
    // number.
    QCOMPARE(read.Records.size(), offsets.size());
    // Runs of one byte split every field of every header, 5 and 64 fall across boundaries
    // unevenly, and the last hands over the file at once. A new locator is used for each, and the
    // places must come out alike.
    for (const qsizetype run : {qsizetype(1), qsizetype(5), qsizetype(64), file.size()}) {
        TRecordLocator locator;
        // The last run is shortened to what is left of the file.
        for (qsizetype at = 0; at < file.size(); at += run)
            locator.Feed(reinterpret_cast<const std::uint8_t *>(file.constData()) + at,
                         std::size_t(std::min(run, file.size() - at)));
        QVERIFY(!locator.Failed());
        for (int frame = 0; frame < offsets.size(); ++frame) {
            // Frames are asked for by their number in the file, from 0 upwards.
            const std::optional<TRecordLocator::TPlace> place = locator.Take(std::uint64_t(frame));
            const QString where = QStringLiteral("frame %1, runs of %2").arg(frame).arg(run);
            QVERIFY2(place.has_value(), qPrintable(where));
            QCOMPARE(place->DataOffset, std::uint64_t(offsets[frame]));
            const QByteArray &bytes = read.Records[frame].Bytes;
            // The room must cover all captured bytes, or a reader trusting it would stop short.
            QVERIFY2(place->Room >= std::uint32_t(bytes.size()), qPrintable(where));
            QVERIFY2(file.mid(qsizetype(place->DataOffset), bytes.size()) == bytes,
                     qPrintable(where));
        }
        // Each place was taken once and none is left, so the locator found no frame that libpcap
        // did not.
        QCOMPARE(locator.Pending(), std::size_t(0));
    }
}

void TestRecordLocator::bytesItCannotFollowEndTheFollowing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("located"); // frames located before the bytes it cannot follow
    const QList<QByteArray> frames = Frames(6);
    QTest::newRow("no capture file") << QByteArray("GIF89a and more bytes, not a capture") << 0;
    QByteArray bom = CaptureBytes::Pcapng(TOrder::Little).Bytes();
    // In a section header the byte-order magic follows four bytes of type and four of length, so
    // it starts at byte 8.
    bom[8] = 0x11; // the byte-order magic spoilt
    QTest::newRow("a section header with no byte-order magic") << bom << 0;
    CaptureBytes odd = CaptureBytes::Pcapng(TOrder::Little);
    odd.Interface(DLT_EN10MB).Enhanced(0, frames[0], Time).Enhanced(0, frames[1], Time);
    QByteArray oddBytes = odd.Bytes();
    // An Enhanced Packet Block has 28 bytes before its data, so this steps back from the frame to
    // the start of its block; the length field lies 4 bytes further.
    const qsizetype second = odd.FrameOffsets()[1] - 28;
    // In little-endian order this is the lowest byte. The length was a multiple of 4, so adding 2
    // spoils it without a carry into the next byte.
    oddBytes[second + 4] = char(oddBytes[second + 4] + 2); // a length no multiple of 4
    QTest::newRow("a block length no multiple of four") << oddBytes << 1;
    CaptureBytes small = CaptureBytes::Pcapng(TOrder::Big);
    small.Interface(DLT_EN10MB).Enhanced(0, frames[0], Time).Enhanced(0, frames[1], Time);
    QByteArray smallBytes = small.Bytes();
    const qsizetype block = small.FrameOffsets()[1] - 28;
    // Big-endian, so the four bytes now read 16. That is a multiple of 4 and fails only for being
    // smaller than the 28 bytes before the data.
    smallBytes[block + 4] = smallBytes[block + 5] = smallBytes[block + 6] = 0;
    smallBytes[block + 7] = 16; // shorter than its own header
    QTest::newRow("a packet block shorter than its header") << smallBytes << 1;
}

void TestRecordLocator::bytesItCannotFollowEndTheFollowing()
{
    QFETCH(QByteArray, file);
    QFETCH(int, located);
    TRecordLocator locator;
    locator.Feed(reinterpret_cast<const std::uint8_t *>(file.constData()),
                 std::size_t(file.size()));
    QVERIFY(locator.Failed());
    // After the failure no place is given at all, not even for a frame that lay before the bad
    // bytes. The loop asks for those located and two beyond.
    for (int frame = 0; frame < located + 2; ++frame)
        QVERIFY(!locator.Take(std::uint64_t(frame)).has_value());
}

void TestRecordLocator::fileReadInPlaceHoldsWhatLibpcapDelivers_data()
{
    QTest::addColumn<QByteArray>("file");
    const QList<QByteArray> frames = Frames(300);
    CaptureBytes pcap = CaptureBytes::Pcap(TOrder::Big, DLT_EN10MB, true);
    CaptureBytes pcapng = CaptureBytes::Pcapng(TOrder::Little);
    pcapng.Interface(DLT_EN10MB);
    for (int i = 0; i < frames.size(); ++i) {
        // Every seventh record stores 50 bytes, so some datagrams are shorter in the file than on
        // the wire.
        pcap.Record(frames[i], Time + i, i % 7 == 0 ? 50 : -1);
        // A statistics block before every fifth frame shifts the places of all frames after it.
        if (i % 5 == 0)
            pcapng.Other(5, 8);
        pcapng.Enhanced(0, frames[i], Time + i, -1, i % 2 == 1);
    }
    // Frames that carry no IPv4 datagram take their numbers too.
    CaptureBytes mixed = CaptureBytes::Pcap(TOrder::Little, DLT_EN10MB);
    for (int i = 0; i < 60; ++i) {
        // Frames 1, 5, 9 and so on lose the IPv4 EtherType and give no datagram, 15 of the 60.
        // Were only datagrams numbered, each one after them would be given an earlier frame's
        // place.
        QByteArray frame = frames[i];
        if (i % 4 == 1)
            frame[12] = char(0x86); // IPv6's EtherType: no row
        mixed.Record(frame, Time + i);
    }
    QTest::newRow("pcap, big-endian, nanoseconds, some cut short") << pcap.Bytes();
    QTest::newRow("pcapng with options and statistics between") << pcapng.Bytes();
    QTest::newRow("IPv4 among other frames") << mixed.Bytes();
}

// Read through the source as the window reads a file: each datagram staged with its place, and
// the file holding there the very bytes libpcap delivered; the first bytes carried along.
void TestRecordLocator::fileReadInPlaceHoldsWhatLibpcapDelivers()
{
    QFETCH(QByteArray, file);
    const QString path = dir_.filePath(QStringLiteral("inplace.cap"));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(file), file.size());
    }
    const QList<QByteArray> expected = Datagrams(path);
    const QList<TStaged> staged = StageFile(path, TPacketSource::TFileStaging::InPlace);
    QCOMPARE(staged.size(), expected.size());
    // Two empty lists would also be equal in size, so this rules out a file from which nothing was
    // read.
    QVERIFY(!staged.isEmpty());
    for (int i = 0; i < staged.size(); ++i) {
        const QString where = QStringLiteral("datagram %1").arg(i);
        QVERIFY2(staged[i].FileOffset >= 0, qPrintable(where));
        QCOMPARE(staged[i].Length, std::uint32_t(expected[i].size()));
        // The offset is the datagram's own, past the link header, since the expected bytes begin
        // with the IP header.
        QVERIFY2(file.mid(qsizetype(staged[i].FileOffset), expected[i].size()) == expected[i],
                 qPrintable(where));
        // At most the first 128 bytes are carried; left() returns a shorter datagram whole.
        QCOMPARE(staged[i].Carried, expected[i].left(128));
    }
}

void TestRecordLocator::sharedCapturesReadInPlace()
{
    // The folder comes in as a string literal from the build, which QStringLiteral and the joined
    // skip message both require.
    const QDir captures(QStringLiteral(VQ_CAPTURES_DIR));
    if (!captures.exists())
        QSKIP("the shared capture files are not there (" VQ_CAPTURES_DIR ")");
    int checked = 0;
    for (const QString &name : captures.entryList({QStringLiteral("*.pcap")}, QDir::Files)) {
        const QString path = captures.filePath(name);
        const QByteArray file = Contents(path);
        const QList<QByteArray> expected = Datagrams(path);
        const QList<TStaged> staged = StageFile(path, TPacketSource::TFileStaging::InPlace);
        // Compared file by file, so a surplus in one capture cannot make up for a loss in another.
        QCOMPARE(staged.size(), expected.size());
        for (int i = 0; i < staged.size(); ++i) {
            const QString where = QStringLiteral("%1, datagram %2").arg(name).arg(i);
            QVERIFY2(staged[i].FileOffset >= 0, qPrintable(where));
            QVERIFY2(file.mid(qsizetype(staged[i].FileOffset), expected[i].size()) == expected[i],
                     qPrintable(where));
            ++checked;
        }
    }
    // A folder with no captures, or nearly none, must not count as a pass.
    QVERIFY(checked > 100);
}

// A filter leaves frames out where libpcap alone decides, and standard input cannot be read
// again: both stage their datagrams whole.
void TestRecordLocator::filterOrStreamStagesWhole()
{
    const QString path = dir_.filePath(QStringLiteral("whole.pcap"));
    QList<QByteArray> datagrams;
    // Dropping the 14 bytes of Ethernet header leaves the bare IP datagram that the raw capture
    // holds.
    for (const QByteArray &frame : Frames(20))
        datagrams.append(frame.mid(14));
    QVERIFY(WriteRawCapture(path, datagrams, [](int i) { return Time + i; }));
    // In-place staging is asked for here, and the filter alone turns it off. All frames are UDP,
    // so "udp" lets every one through and the counts can be compared directly.
    const QList<TStaged> filtered
        = StageFile(path, TPacketSource::TFileStaging::InPlace, QStringLiteral("udp"));
    QCOMPARE(filtered.size(), datagrams.size());
    for (int i = 0; i < filtered.size(); ++i) {
        QCOMPARE(filtered[i].FileOffset, std::int64_t(-1));
        // Without a place to read from later, the carried bytes must be the complete datagram,
        // beyond the 128 that in-place staging carries.
        QCOMPARE(filtered[i].Carried, datagrams[i]);
    }
    // The same file without a filter, with whole staging asked for outright; the result has the
    // same form.
    const QList<TStaged> whole = StageFile(path, TPacketSource::TFileStaging::Whole);
    QCOMPARE(whole.size(), datagrams.size());
    QCOMPARE(whole.last().FileOffset, std::int64_t(-1));
    QCOMPARE(whole.last().Carried, datagrams.last());
}

QTEST_APPLESS_MAIN(TestRecordLocator)
#include "tst_recordlocator.moc"
