// SPDX-License-Identifier: MIT
// The packet list's rows: storage of the copies, batched insertion, derived texts, clearing.
#include "datagrambuilder.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "packets/packetstore.h"

#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <ctime>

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
};

void TestPacketListModel::initTestCase()
{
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
        const int size = (i * 7919) % int(TPacketStore::MaxLength + 1);
        QByteArray bytes(size, char(i));
        if (size > 0)
            bytes[size - 1] = char(0xA5);
        sent.push_back(bytes);
        store.Append(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::uint32_t(size),
                     1000 * i - 7, std::uint32_t(size + 14 + i));
    }
    QCOMPARE(store.Count(), 120);
    for (int i = 0; i < 120; ++i) {
        const PacketCopy copy = store.At(i);
        QCOMPARE(copy.Length, std::uint32_t(sent[i].size()));
        QCOMPARE(copy.TimestampUs, std::int64_t(1000 * i - 7));
        QCOMPARE(copy.FrameLength, std::uint32_t(sent[i].size() + 14 + i));
        QCOMPARE(BytesOf(copy), sent[i]);
    }
    store.Clear();
    QCOMPARE(store.Count(), 0);
    QCOMPARE(store.AllocatedBytes(), std::size_t(0));
}

void TestPacketListModel::storeCutsOverlongDatagrams()
{
    TPacketStore store;
    const QByteArray huge(int(TPacketStore::MaxLength) + 10, 'x');
    store.Append(reinterpret_cast<const std::uint8_t *>(huge.constData()),
                 std::uint32_t(huge.size()), 1, std::uint32_t(huge.size()));
    QCOMPARE(store.At(0).Length, TPacketStore::MaxLength);
    QCOMPARE(store.At(0).FrameLength, std::uint32_t(huge.size())); // the wire's length stays
}

void TestPacketListModel::batchReachesViewsInOneInsertion()
{
    TPacketListModel model;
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
    StageBytes(model, bytes, std::int64_t(3723) * 1000000 + 45000);
    model.CommitStaged();
    QCOMPARE(RowTexts(model, 0),
             (QStringList{"01:02:03:045", "10.0.0.1", "10.0.0.2", "UDP", "1400", "5353", "53"}));
    QCOMPARE(model.SizeText(0), QStringLiteral("1400"));
    QCOMPARE(BytesOf(model.Packet(0)), bytes);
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
    QCOMPARE(captions, (QStringList{"Hora", "IP Origen", "IP Destino", "Protocolo", "Tamaño",
                                    "Puerto origen", "Puerto destino", "Info", "Proceso"}));
}

QTEST_APPLESS_MAIN(TestPacketListModel)
#include "tst_packetlistmodel.moc"
