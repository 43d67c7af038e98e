// SPDX-License-Identifier: MIT
// The packet list's rows: storage of the copies, batched insertion, derived texts, clearing.
#include "datagrambuilder.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "packets/packetstore.h"

#include "packets/displayfilter.h"
#include "packets/keeplimit.h"
#include "packets/statustext.h"

#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <ctime>

// Drives the packet store directly, then the list model above it, and last the functions that
// write and read counts and sizes. Rows are staged in the model, and a commit makes them visible,
// applies the keep limit and tells the views. The tests follow that path with signal spies and
// compare what the model returns with the datagrams that went in. A packet's timestamp often
// serves as its sequence number, so a row can be matched to its source after older rows have gone.
// Slots ending in _data supply the rows for the test of the same name.
class TestPacketListModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storeKeepsEveryRecordAcrossChunks();
    void storeCutsOverlongDatagrams();
    void batchReachesViewsInOneInsertion();
    void textsAreDerivedFromTheCopy();
    void clearRemovesEveryRow();
    void headerCaptions();
    void keepLimitDropsTheOldest_data();
    void keepLimitDropsTheOldest();
    void tighterLimitHoldsAtTheNextCommit();
    void countsAsTheWindowWritesThem_data();
    void countsAsTheWindowWritesThem();
    void sizesAsTheUserWritesThem_data();
    void sizesAsTheUserWritesThem();
};

void TestPacketListModel::initTestCase()
{
    // The expected clock text further down is written in UTC, so the zone is fixed before a test
    // runs; tzset makes the C library take up the changed variable.
    qputenv("TZ", "UTC");
    tzset();
}

void TestPacketListModel::storeKeepsEveryRecordAcrossChunks()
{
    // Sizes from 0 up to the largest, so that records fill and overflow several chunks and
    // the largest get chunks of their own.
    TPacketStore store;
    std::vector<QByteArray> sent;
    for (int i = 0; i < 120; ++i) {
        // The remainder runs from 0 to MaxLength inclusive, hence the + 1; the stride scatters
        // small and large records instead of growing them steadily.
        const int size = (i * 7919) % int(TPacketStore::MaxLength + 1);
        // The fill byte differs from record to record and the last byte is 0xA5, so a copy taken
        // from a neighbour or ending one byte early does not compare equal. An empty record has no
        // last byte to mark.
        QByteArray bytes(size, char(i));
        if (size > 0)
            bytes[size - 1] = char(0xA5);
        sent.push_back(bytes);
        // The first time is -7, which checks that times are kept signed. The frame length exceeds
        // the size by 14 + i, a different amount for each record, so the two lengths cannot be
        // swapped or shared unnoticed.
        store.Append(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::uint32_t(size),
                     1000 * i - 7, std::uint32_t(size + 14 + i));
    }
    QCOMPARE(store.Count(), 120);
    // Reading starts after the last append, so records in early chunks must have stayed intact
    // while later chunks were added.
    for (int i = 0; i < 120; ++i) {
        const PacketCopy copy = store.At(i);
        QCOMPARE(copy.Length, std::uint32_t(sent[i].size()));
        QCOMPARE(copy.TimestampUs, std::int64_t(1000 * i - 7));
        QCOMPARE(copy.FrameLength, std::uint32_t(sent[i].size() + 14 + i));
        QCOMPARE(BytesOf(copy), sent[i]);
    }
    store.Clear();
    QCOMPARE(store.Count(), 0);
    // Clearing has to give the chunks back, not merely set the count to zero.
    QCOMPARE(store.AllocatedBytes(), std::size_t(0));
}

void TestPacketListModel::storeCutsOverlongDatagrams()
{
    TPacketStore store;
    const QByteArray huge(int(TPacketStore::MaxLength) + 10, 'x');
    store.Append(reinterpret_cast<const std::uint8_t *>(huge.constData()),
                 std::uint32_t(huge.size()), 1, std::uint32_t(huge.size()));
    // Ten bytes more than the store takes: the copy ends at MaxLength.
    QCOMPARE(store.At(0).Length, TPacketStore::MaxLength);
    QCOMPARE(store.At(0).FrameLength, std::uint32_t(huge.size())); // the wire's length stays
}

void TestPacketListModel::batchReachesViewsInOneInsertion()
{
    TPacketListModel model;
    // rowsInserted carries the parent, the first row and the last row, in that order; the checks
    // below read the last two by index.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    DatagramFields fields;
    fields.Transport = Ports(1, 2, 4);
    const QByteArray bytes = BuildDatagram(fields);
    for (int i = 0; i < 5; ++i)
        StageBytes(model, bytes, i);
    QCOMPARE(model.rowCount(), 0); // staged rows are not yet the views' business
    model.CommitStaged();
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 0);
    // The last row is inclusive, so 0 to 4 announces the five rows.
    QCOMPARE(inserted[0][2].toInt(), 4);
    model.CommitStaged(); // nothing staged: no insertion
    QCOMPARE(inserted.count(), 1);
}

void TestPacketListModel::textsAreDerivedFromTheCopy()
{
    TPacketListModel model;
    DatagramFields fields;
    fields.Protocol = 17;
    fields.Transport = Ports(5353, 53, 20);
    fields.TotalLength = 1400; // more than was received
    const QByteArray bytes = BuildDatagram(fields);
    // 3723 s is 1 h 2 min 3 s and 45000 µs is 45 ms, which gives 01:02:03:045. The 64-bit factor
    // is needed because 3723 * 1000000 exceeds a 32-bit int.
    StageBytes(model, bytes, std::int64_t(3723) * 1000000 + 45000);
    model.CommitStaged();
    // The size shown is the 1400 that the IP header claims, not the number of bytes stored.
    QCOMPARE(RowTexts(model, 0),
             (QStringList{"01:02:03:045", "10.0.0.1", "10.0.0.2", "UDP", "1400", "5353", "53"}));
    QCOMPARE(model.SizeText(0), QStringLiteral("1400"));
    // The copy holds just the bytes received, without padding up to the claimed length.
    QCOMPARE(BytesOf(model.Packet(0)), bytes);
    // A role the model has no value for must give an invalid QVariant.
    QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
}

void TestPacketListModel::clearRemovesEveryRow()
{
    TPacketListModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.Clear(); // an empty list: nothing happens
    QCOMPARE(reset.count(), 0);
    const QByteArray bytes = BuildDatagram(DatagramFields{});
    for (int i = 0; i < 3; ++i)
        StageBytes(model, bytes, i);
    model.CommitStaged();
    // Without memory in use here, the zero checked after the clear would prove nothing.
    QVERIFY(model.AllocatedBytes() > 0);
    model.Clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.AllocatedBytes(), std::size_t(0));
}

void TestPacketListModel::headerCaptions()
{
    TPacketListModel model;
    QStringList captions;
    for (int column = 0; column < model.columnCount(); ++column)
        captions << model.headerData(column, Qt::Horizontal).toString();
    // Captions are compared as one list, so moving, adding or removing a column shows here as well
    // as a changed word.
    QCOMPARE(captions, (QStringList{"Hora", "IP Origen", "IP Destino", "Protocolo", "Tamaño",
                                    "Puerto origen", "Puerto destino", "Info", "Proceso"}));
}

void TestPacketListModel::keepLimitDropsTheOldest_data()
{
    // A zero in either limit column means that this limit does not apply.
    QTest::addColumn<quint64>("rows");
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("kept"); // rows kept once the list is full
    // Datagrams of 100 bytes (ports 1000 + n % 4), committed in batches of 37.
    QTest::newRow("rows") << quint64(250) << quint64(0) << "" << 250;
    QTest::newRow("bytes") << quint64(0) << quint64(10000) << "" << 100;
    // 10050 bytes hold 100 datagrams of 100 bytes; a 101st would need 10100, and no part of a row
    // is kept.
    QTest::newRow("bytes, not a whole number of rows") << quint64(0) << quint64(10050) << "" << 100;
    QTest::newRow("both: the tighter holds") << quint64(80) << quint64(10000) << "" << 80;
    // The limit counts hidden rows too: 250 are kept although the filter shows about a quarter of
    // them.
    QTest::newRow("rows, a quarter shown") << quint64(250) << quint64(0) << "port=1002" << 250;
    // 27 of the first batch's 37 rows go in the same commit that brings them.
    QTest::newRow("a batch larger than the limit") << quint64(10) << quint64(0) << "" << 10;
}

// The newest rows stay, in order, each with its own bytes; the views hear one removal a batch
// of what they showed, and the count of dropped rows is told apart.
void TestPacketListModel::keepLimitDropsTheOldest()
{
    QFETCH(quint64, rows);
    QFETCH(quint64, bytes);
    QFETCH(QString, filter);
    QFETCH(int, kept);
    TPacketListModel model;
    model.SetKeepLimit({rows, bytes});
    model.SetDisplayFilter(TDisplayFilter::Parse(filter));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const auto datagram = [](int n) {
        DatagramFields fields;
        fields.Protocol = 17;
        // The 72 filler bytes bring the datagram to 100. Port 1002 belongs to the numbers with n %
        // 4 == 2, which the checks below use to predict what the filter shows.
        fields.Transport = Ports(std::uint16_t(1000 + n % 4), 53, 4) + QByteArray(72, char(n));
        return BuildDatagram(fields);
    };
    // Numbers run on across batches, up to 30 * 37 = 1110, and are also passed as the packet's
    // time.
    int staged = 0;
    for (int batch = 0; batch < 30; ++batch) {
        for (int i = 0; i < 37; ++i, ++staged)
            StageBytes(model, datagram(staged), staged);
        model.CommitStaged();
        const int expected = std::min(staged, kept);
        QCOMPARE(model.TotalRows(), expected);
        // Hidden rows count as dropped too. With 250 kept, the seventh batch brings 259 staged and
        // 9 dropped.
        QCOMPARE(model.DroppedByLimit(), quint64(staged - expected));
        // The views' count follows every insertion and removal they were told of.
        int viewRows = 0;
        // The spies gather signals from the start, so the sum is rebuilt in full after each batch;
        // both ends of a range are inclusive, hence the + 1.
        for (const QList<QVariant> &insertion : inserted)
            viewRows += insertion[2].toInt() - insertion[1].toInt() + 1;
        for (const QList<QVariant> &removal : removed) {
            QCOMPARE(removal[1].toInt(), 0); // always the oldest
            viewRows -= removal[2].toInt() - removal[1].toInt() + 1;
        }
        QCOMPARE(viewRows, model.rowCount());
    }
    // At most one removal per commit, and at least one in all, since every data row's limit is
    // passed within the 30 batches.
    QVERIFY(removed.count() <= 30);
    QVERIFY(removed.count() > 0);
    // For 250 kept rows this is 1110 - 250 = 860, the smallest number that may still be in the
    // list.
    const int oldest = staged - kept;
    for (int row = 0; row < model.rowCount(); ++row) {
        const int number = int(model.Packet(row).TimestampUs);
        QVERIFY(number >= oldest);
        if (filter.isEmpty())
            QCOMPARE(number, oldest + row);
        else
            QCOMPARE(number % 4, 2);
        // The datagram is built anew from its number, so a row pointing at the wrong bytes after
        // older ones were dropped is found.
        QCOMPARE(BytesOf(model.Packet(row)), datagram(number));
    }
    // Of 860 to 1109, the filter leaves 862, 866 and so on up to 1106: 62 rows.
    int shown = 0;
    for (int number = oldest; number < staged; ++number)
        shown += filter.isEmpty() || number % 4 == 2 ? 1 : 0;
    QCOMPARE(model.rowCount(), shown);
    model.Clear();
    // Clearing starts the dropped count afresh as well.
    QCOMPARE(model.DroppedByLimit(), quint64(0));
    QCOMPARE(model.AllocatedBytes(), std::size_t(0));
}

// A chosen row keeps its serial while older rows go before it; a limit set on a full list holds
// at the next commit, even one with nothing staged.
void TestPacketListModel::tighterLimitHoldsAtTheNextCommit()
{
    TPacketListModel model;
    const QByteArray bytes = BuildDatagram(DatagramFields{});
    for (int i = 0; i < 100; ++i)
        StageBytes(model, bytes, i);
    model.CommitStaged();
    // Taken before rows go, because the row number will change and the serial must not.
    const std::uint64_t serial = model.RowSerial(90);
    model.SetKeepLimit({20, 0});
    // Setting the limit drops nothing by itself; the commit below does the trimming.
    QCOMPARE(model.TotalRows(), 100);
    model.CommitStaged();
    QCOMPARE(model.TotalRows(), 20);
    QCOMPARE(model.DroppedByLimit(), quint64(80));
    // 80 older rows went, so row 90 is now row 10, and its time still tells that it is the same
    // packet.
    QCOMPARE(model.ViewRowOfSerial(serial), 10);
    QCOMPARE(model.Packet(10).TimestampUs, std::int64_t(90));
    // An empty limit lifts the bound again: the 20 rows left and 100 new ones make 120.
    model.SetKeepLimit({});
    for (int i = 0; i < 100; ++i)
        StageBytes(model, bytes, 100 + i);
    model.CommitStaged();
    QCOMPARE(model.TotalRows(), 120);
}

void TestPacketListModel::countsAsTheWindowWritesThem_data()
{
    QTest::addColumn<quint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << quint64(1) << "1 fila";
    QTest::newRow("four digits stay together") << quint64(1000) << "1000 filas";
    QTest::newRow("five digits") << quint64(12345) << "12.345 filas";
    QTest::newRow("a million") << quint64(1000000) << "1.000.000 filas";
    QTest::newRow("ten million") << quint64(10000000) << "10.000.000 filas";
    QTest::newRow("ten digits") << quint64(1234567890) << "1.234.567.890 filas";
}

// The status line's counts: Spanish digit groups from five digits up, each group of three.
void TestPacketListModel::countsAsTheWindowWritesThem()
{
    QFETCH(quint64, count);
    QFETCH(QString, text);
    QCOMPARE(CountText(count, "fila", "filas"), text);
    // Without grouping the digits stand as they are, but the choice between singular and plural
    // remains, with the singular for 1 alone.
    QCOMPARE(CountText(count, "fila", "filas", TDigitGrouping::None),
             QString::number(count)
                 + (count == 1 ? QStringLiteral(" fila") : QStringLiteral(" filas")));
}

void TestPacketListModel::sizesAsTheUserWritesThem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<quint64>("bytes"); // 0: refused
    QTest::addColumn<QString>("shown");
    QTest::newRow("bytes") << "4096" << quint64(4096) << "4 KiB";
    QTest::newRow("k") << "64k" << quint64(64) * 1024 << "64 KiB";
    QTest::newRow("M") << "500M" << (quint64(500) << 20) << "500 MiB";
    // The cast comes before the shift because 2 << 30 does not fit a 32-bit int.
    QTest::newRow("GiB, blanks") << " 2 GiB " << (quint64(2) << 30) << "2 GiB";
    QTest::newRow("gb in lower case") << "3gb" << (quint64(3) << 30) << "3 GiB";
    QTest::newRow("T") << "1T" << (quint64(1) << 40) << "1 TiB";
    QTest::newRow("B alone") << "100B" << quint64(100) << "100 bytes";
    // 1536 MiB is 1.5 GiB, written with the Spanish decimal comma; the same fraction typed with a
    // point is refused below.
    QTest::newRow("a fraction shown") << "1536M" << (quint64(1536) << 20) << "1,5 GiB";
    QTest::newRow("zero") << "0" << quint64(0) << "";
    QTest::newRow("no number") << "M" << quint64(0) << "";
    QTest::newRow("unknown unit") << "5X" << quint64(0) << "";
    QTest::newRow("a sign") << "-5M" << quint64(0) << "";
    QTest::newRow("a fraction typed") << "1.5G" << quint64(0) << "";
    // About 10^11 times 2^40 is far beyond the 1.8 * 10^19 a quint64 holds; it must be refused,
    // not wrapped round to some smaller size.
    QTest::newRow("beyond 64 bits") << "99999999999T" << quint64(0) << "";
}

// What "Conservar" and --keep-size take, and how the status line writes it back.
void TestPacketListModel::sizesAsTheUserWritesThem()
{
    QFETCH(QString, typed);
    QFETCH(quint64, bytes);
    QFETCH(QString, shown);
    // A refused text yields an empty optional, read here as the 0 of the data rows.
    QCOMPARE(ParseSize(typed).value_or(0), bytes);
    if (bytes != 0)
        QCOMPARE(SizeText(bytes), shown);
}

QTEST_APPLESS_MAIN(TestPacketListModel)
#include "tst_packetlistmodel.moc"
