// SPDX-License-Identifier: MIT
// The window's files and copies, as a user meets them on a shown window: saving the list and
// opening it again, files it cannot read, standard input read as it grows, the status line
// that says what the list holds, and copying a row or its bytes.
#include "capture/localaddresses.h"
#include "craftedpackets.h"
#include "datagrambuilder.h"
#include "hexeditorprobe.h"
#include "hexviewtesting.h"
#include "ipv6packets.h"
#include "listclicks.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "pipedinput.h"
#include "platform/messagebox.h"
#include "rawcapturefile.h"
#include "window/addressitemdelegate.h"
#include "window/includeipv6.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pcap/pcap.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives a real, shown main window by mouse, keys and direct calls, and compares its rows, status
// text, clipboard and files with known datagrams. A Row is one such datagram with its time in
// microseconds, and serves both as input and as the expected result. init gives each test a new
// window, Stage puts rows into its list, and cleanup destroys it. The temporary folder lasts for
// the whole run, so files written by one test are still there for the next. Texts passed to the
// message hook gather in messages_, which several tests require to stay empty.
struct Row
{
    QByteArray Bytes;
    std::int64_t TimestampUs;
};

// The tests refer to these rows by index, so their order matters: TCP at 0, UDP at 1, 4 and 5,
// ICMP at 2 and protocol 41 at 3. Adding or moving a row changes the counts and indexes expected
// further down.
QList<Row> SampleRows()
{
    DatagramFields tcp;
    tcp.Transport = Ports(1025, 80, 36);
    DatagramFields udp;
    udp.Protocol = 17;
    udp.Source = "192.168.1.7";
    udp.Destination = "192.168.1.9";
    udp.Transport = Ports(5353, 53, 4) + PatternBytes(100, 3);
    DatagramFields icmp;
    icmp.Protocol = 1;
    icmp.Transport = QByteArray(36, '\x08');
    DatagramFields unknown;
    unknown.Protocol = 41;
    unknown.Transport = QByteArray(40, '\0');
    // Copied from udp, so it keeps the protocol and both addresses; only the ports and the much
    // longer payload differ.
    DatagramFields large = udp;
    large.Transport = Ports(40000, 40001, 4) + PatternBytes(60000, 9);
    // Times with microseconds, one before the epoch, and a datagram cut short by its capture.
    QByteArray cut = BuildDatagram(udp);
    // Cut after it was built, so the header still describes the whole datagram while its last 50
    // bytes are gone.
    cut.chop(50);
    // The time -1500000 lies 1.5 s before the epoch. Split into seconds and a non-negative
    // fraction it is -2 s and 500000 µs, a case that plain truncating division gets wrong.
    return {{BuildDatagram(tcp), 1714979289010203},   {BuildDatagram(udp), 1714979290999999},
            {BuildDatagram(icmp), 1714979291000001},  {BuildDatagram(unknown), -1500000},
            {BuildDatagram(large), 1714979292500000}, {cut, 1714979293000000}};
}

} // namespace

class TestWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveThenOpenGivesTheSameRows();
    void savedFileReadsBackWithLibpcapAndTcpdump();
    void bothFamiliesSavedAndOpened();
    void addressColumnsWidenForIPv6();
    void openRefusesWhatItCannotRead_data();
    void openRefusesWhatItCannotRead();
    void standardInputShowsRowsAsTheyCome();
    void copiesTheRowAndItsBytes();
    void chooserNamesEachAddresssInterface();
    void displayFilterShowsRowsThatClicksAndKeysUse();
    void unreadableDisplayFilterTermHidesNothing();
    void savesTheRowsShownOrAll();
    void saveRefusesAPlantedLink_data();
    void saveRefusesAPlantedLink();
    void savedFileIsPrivateOrKeepsTheModeOfTheUsersOwn_data();
    void savedFileIsPrivateOrKeepsTheModeOfTheUsersOwn();

private:
    void Stage(const QList<Row> &rows);
    void Select(int row);

    // Owns the window; the two pointers below it point into this window and are valid only between
    // init and cleanup.
    std::unique_ptr<TformMenuPrincipal> window_;
    TPacketListModel *rows_ = nullptr;
    TPacketListView *list_ = nullptr;
    // Made once with the test object, not once per test, so each file name used in it should be
    // distinct.
    QTemporaryDir dir_;
    QStringList messages_;
};

void TestWindowFiles::initTestCase()
{
    // Settings of the suite's own (Ver › Incluir IPv6), whoever runs it.
    QStandardPaths::setTestModeEnabled(true);
}

void TestWindowFiles::init()
{
    // The same test object runs every test, so texts left by the one before must be dropped.
    messages_.clear();
    // The hook captures this object, which is why cleanup takes it away again.
    SetMessageHook([this](const QString &text) { messages_ << text; });
    window_ = std::make_unique<TformMenuPrincipal>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    rows_ = window_->PacketList();
    list_ = window_->findChild<TPacketListView *>(QStringLiteral("ListView1"));
    QVERIFY(dir_.isValid());
}

void TestWindowFiles::cleanup()
{
    // The window goes first, while the hook is still set, so a message raised during its
    // destruction would still be caught.
    window_.reset();
    SetMessageHook({});
}

void TestWindowFiles::Stage(const QList<Row> &rows)
{
    for (const Row &row : rows)
        StageBytes(*rows_, row.Bytes, row.TimestampUs);
    // A single commit after the loop brings the rows in as one batch; without it the list would
    // stay as it was.
    rows_->CommitStaged();
}

void TestWindowFiles::Select(int row)
{
    ClickListRow(*list_, row);
    QCOMPARE(list_->SelectedRow(), row);
}

void TestWindowFiles::saveThenOpenGivesTheSameRows()
{
    const QList<Row> rows = SampleRows();
    Stage(rows);
    const QString path = dir_.filePath(QStringLiteral("list.pcap"));
    // The second argument chooses what is saved: false for every row, true for just those the
    // display filter shows.
    QVERIFY(window_->SaveCaptureFile(path, false));
    QCOMPARE(window_->StatusText(), QStringLiteral("6 filas guardadas en list.pcap"));

    // A second window reads the file, so the rows compared below come from the file and not from
    // the list that was saved.
    TformMenuPrincipal other;
    other.show();
    // Success here means that reading has begun; the rows come through the event loop, so the next
    // check waits for the final status text before any row is compared.
    QVERIFY(other.OpenCaptureFile(path));
    QTRY_COMPARE(other.StatusText(), QStringLiteral("Archivo: list.pcap · 6 filas"));
    const TPacketListModel &read = *other.PacketList();
    QCOMPARE(read.rowCount(), rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        QCOMPARE(BytesOf(read.Packet(row)), rows[row].Bytes);
        QCOMPARE(read.Packet(row).TimestampUs, rows[row].TimestampUs);
        QCOMPARE(RowTexts(read, row), RowTexts(*rows_, row));
    }
    QVERIFY(messages_.isEmpty());
}

// What is saved is a pcap file of raw IPv4 that others read to the same datagrams and times.
void TestWindowFiles::savedFileReadsBackWithLibpcapAndTcpdump()
{
    const QList<Row> rows = SampleRows();
    Stage(rows);
    const QString path = dir_.filePath(QStringLiteral("others.pcap"));
    QVERIFY(window_->SaveCaptureFile(path, false));

    const CaptureContents file = ReadCaptureFile(path);
    QVERIFY2(file.Error.isEmpty(), qPrintable(file.Error));
    // DLT_RAW means that each record starts with the IP header itself, with no link-layer header
    // before it.
    QCOMPARE(file.LinkType, DLT_RAW);
    QCOMPARE(file.Records.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(file.Records[i].Bytes, rows[i].Bytes);
        QCOMPARE(file.Records[i].TimeUs, rows[i].TimestampUs);
    }

    // The folders are given because the sbin ones are often missing from a user's PATH.
    const QString tcpdump = QStandardPaths::findExecutable(QStringLiteral("tcpdump"),
                                                           {"/usr/bin", "/usr/sbin", "/sbin"});
    if (tcpdump.isEmpty())
        QSKIP("tcpdump is not installed: the file was read back with libpcap only");
    QProcess reader;
    // With -n, tcpdump prints ports and addresses as numbers; otherwise port 80 could appear as a
    // service name and the texts below would not match.
    reader.start(tcpdump, {"-n", "-r", path});
    QVERIFY(reader.waitForFinished(10000));
    // Trimming removes the last newline, which would otherwise add an empty line to the split and
    // make the count one too high.
    const QList<QByteArray> lines = reader.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), rows.size());
    QVERIFY2(lines[0].contains("10.0.0.1.1025 > 10.0.0.2.80"), lines[0].constData());
    QVERIFY2(lines[1].contains("192.168.1.7.5353 > 192.168.1.9.53"), lines[1].constData());
}

// IPv6 rows beside IPv4 ones are saved in the same raw-IP file, which tcpdump reads; opened with
// Ver › Incluir IPv6 on they come back as they were, and with it off the IPv4 rows alone, the
// IPv6 ones counted on the status line.
void TestWindowFiles::bothFamiliesSavedAndOpened()
{
    QList<Row> rows = SampleRows().mid(0, 2);
    rows.append({WithIpv6Checksums(
                     Ipv6Datagram(17, UdpDatagram(40000, 53, "six"), "2001:db8::1", "fe80::1")),
                 1714979294000000});
    rows.append({WithIpv6Checksums(Ipv6Datagram(0, HopByHopHeader(6, {})
                                                       + TcpSegment(443, 50000, 1, 1, 0x012, 100))),
                 1714979295000000});
    Stage(rows);
    QCOMPARE(RowTexts(*rows_, 2).mid(1),
             (QStringList{"2001:db8::1", "fe80::1", "UDP", "51", "40000", "53"}));
    QCOMPARE(RowTexts(*rows_, 3).mid(1),
             (QStringList{"2001:db8::1", "2001:db8::2", "TCP", "68", "443", "50000"}));
    const QString path = dir_.filePath(QStringLiteral("both.pcap"));
    QVERIFY(window_->SaveCaptureFile(path, false));
    const CaptureContents file = ReadCaptureFile(path);
    QCOMPARE(file.LinkType, DLT_RAW);
    QCOMPARE(file.Records.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(file.Records[i].Bytes, rows[i].Bytes);

    const auto opened = [&](bool ipv6, int expected) {
        QSettings().setValue(QLatin1String(TIncludeIPv6::SettingKey), ipv6);
        auto other = std::make_unique<TformMenuPrincipal>();
        other->show();
        if (!other->OpenCaptureFile(path))
            return std::unique_ptr<TformMenuPrincipal>();
        // The reading's end reaches the status line as "Archivo: …".
        if (!QTest::qWaitFor(
                [&] {
                    return other->PacketList()->TotalRows() == expected
                           && other->StatusText().startsWith(QStringLiteral("Archivo: "));
                },
                5000))
            return std::unique_ptr<TformMenuPrincipal>();
        return other;
    };
    const auto all = opened(true, 4);
    QVERIFY(all);
    QCOMPARE(all->PacketList()->TotalRows(), 4);
    for (int row = 0; row < rows.size(); ++row) {
        QCOMPARE(BytesOf(all->PacketList()->Packet(row)), rows[row].Bytes);
        QCOMPARE(RowTexts(*all->PacketList(), row), RowTexts(*rows_, row));
    }
    const auto ipv4 = opened(false, 2);
    QVERIFY(ipv4);
    QCOMPARE(ipv4->PacketList()->TotalRows(), 2);
    QTRY_VERIFY2(ipv4->StatusText().endsWith(
                     QStringLiteral(" · 2 datagramas IPv6 sin mostrar (Ver › Incluir IPv6)")),
                 qPrintable(ipv4->StatusText()));
    QSettings().remove(QLatin1String(TIncludeIPv6::SettingKey));

    const QString tcpdump = QStandardPaths::findExecutable(QStringLiteral("tcpdump"),
                                                           {"/usr/bin", "/usr/sbin", "/sbin"});
    if (tcpdump.isEmpty())
        QSKIP("tcpdump is not installed: the file was read back with libpcap only");
    QProcess reader;
    reader.start(tcpdump, {"-n", "-r", path});
    QVERIFY(reader.waitForFinished(10000));
    const QList<QByteArray> lines = reader.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), rows.size());
    QVERIFY2(lines[2].contains("IP6 2001:db8::1.40000 > fe80::1.53"), lines[2].constData());
    QVERIFY2(lines[3].contains("IP6 2001:db8::1 > 2001:db8::2: HBH 443 > 50000"),
             lines[3].constData());
}

// The address columns keep their classic 100 pixels for IPv4 rows and widen, never narrow, to
// show a long IPv6 address whole; a column the user sized keeps its width.
void TestWindowFiles::addressColumnsWidenForIPv6()
{
    QHeaderView *header = list_->horizontalHeader();
    Stage(SampleRows());
    QCOMPARE(header->sectionSize(1), 100);
    QCOMPARE(header->sectionSize(2), 100);

    const char *longSource = "2001:db8:85a3:1234:5678:8a2e:370:7334";
    Stage({{WithIpv6Checksums(Ipv6Datagram(17, UdpDatagram(1, 2, "w"), longSource, "::1")),
            1714979296000000}});
    const int row = rows_->rowCount() - 1;
    QCOMPARE(RowTexts(*rows_, row)[1], QString::fromLatin1(longSource));
    const int textWidth = list_->fontMetrics().horizontalAdvance(QString::fromLatin1(longSource));
    QVERIFY2(header->sectionSize(1) > textWidth && header->sectionSize(1) > 100,
             qPrintable(QString::number(header->sectionSize(1))));
    QCOMPARE(header->sectionSize(2), header->sectionSize(1)); // both fit the longest address
    QVERIFY(list_->visualRect(rows_->index(row, 1)).width() > textWidth);

    // A shorter address narrows nothing; a column sized by hand stays as sized.
    const int fitted = header->sectionSize(1);
    Stage({{WithIpv6Checksums(Ipv6Datagram(17, UdpDatagram(1, 2, "s"), "::1", "::2")),
            1714979297000000}});
    QCOMPARE(header->sectionSize(1), fitted);
    header->resizeSection(1, 130);
    const char *longer = "2001:db8:85a3:1234:5678:8a2e:ffff:7334";
    Stage({{WithIpv6Checksums(Ipv6Datagram(17, UdpDatagram(1, 2, "l"), longer, longer)),
            1714979298000000}});
    QCOMPARE(header->sectionSize(1), 130);
    QVERIFY(header->sectionSize(2)
            > list_->fontMetrics().horizontalAdvance(QString::fromLatin1(longer)));
}

void TestWindowFiles::openRefusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents"); // null: no such file
    QTest::addColumn<QString>("reason");      // libpcap's or the system's, in Spanish
    QTest::newRow("no such file") << QStringLiteral("missing.pcap") << QByteArray()
                                  << "no existe el archivo — No such file or directory";
    QTest::newRow("not a capture")
        << QStringLiteral("notes.txt") << QByteArray("just some text, no pcap header at all\n")
        << "no es un archivo de captura pcap ni pcapng — unknown file format";
    QTest::newRow("empty file") << QStringLiteral("empty.pcap") << QByteArray("")
                                << "el archivo está cortado: su cabecera necesita";
}

// Refused with the reason on the status line, and the list as it was.
void TestWindowFiles::openRefusesWhatItCannotRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    const QString path = dir_.filePath(name);
    if (!contents.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    Stage(SampleRows().mid(0, 2));
    QVERIFY(!window_->OpenCaptureFile(path));
    QVERIFY2(window_->StatusText().startsWith(QStringLiteral("No se puede abrir ") + path + u':'),
             qPrintable(window_->StatusText()));
    QVERIFY2(window_->StatusText().contains(reason), qPrintable(window_->StatusText()));
    QCOMPARE(rows_->rowCount(), 2);
    QVERIFY(messages_.isEmpty());
}

// `producer | vantrel-quilvane -`: rows show as the stream brings them, not only at its end.
void TestWindowFiles::standardInputShowsRowsAsTheyCome()
{
    int writer = -1;
    QVERIFY(OpenPipedInput(*window_, writer));

    // The stream another program would write, fed in two parts: two records, then two more.
    const QList<Row> rows = SampleRows();
    const QString written = dir_.filePath(QStringLiteral("stream.pcap"));
    QVERIFY(WriteRawCapture(written, {rows[0].Bytes, rows[1].Bytes, rows[2].Bytes, rows[4].Bytes},
                            [&rows](int i) { return rows[i < 3 ? i : 4].TimestampUs; }));
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stream = file.readAll();
    const qsizetype firstPart = PcapFileHeaderSize + 2 * PcapRecordHeaderSize + rows[0].Bytes.size()
                                + rows[1].Bytes.size();
    const auto feed = [&](const QByteArray &bytes) {
        return write(writer, bytes.constData(), std::size_t(bytes.size())) == ssize_t(bytes.size());
    };
    QVERIFY(feed(stream.left(firstPart)));
    QTRY_COMPARE(rows_->rowCount(), 2);
    // The status line follows within a second.
    QTRY_COMPARE_WITH_TIMEOUT(window_->StatusText(),
                              QStringLiteral("Leyendo la entrada estándar · 2 filas"), 1500);
    QTest::qWait(200);
    QCOMPARE(rows_->rowCount(), 2);
    QVERIFY(feed(stream.mid(firstPart)));
    QTRY_COMPARE(rows_->rowCount(), 4);
    close(writer);
    QTRY_COMPARE(window_->StatusText(), QStringLiteral("Entrada estándar terminada · 4 filas"));
    QCOMPARE(BytesOf(rows_->Packet(3)), rows[4].Bytes);
    QCOMPARE(rows_->Packet(3).TimestampUs, rows[4].TimestampUs);
    QVERIFY(messages_.isEmpty());
}

// Ctrl+C on the list copies the row as the console mode lists it; the list's menu copies it
// too, or its bytes as hexadecimal.
void TestWindowFiles::copiesTheRowAndItsBytes()
{
    const QList<Row> rows = SampleRows();
    Stage(rows);
    Select(1);
    QApplication::clipboard()->clear();
    QTest::keyClick(list_, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), RowTexts(*rows_, 1).join(u'\t'));

    // The menu on row 0 selects that row and acts on it.
    QVERIFY(ChooseFromRowMenu(*list_, 0, QStringLiteral("Copiar bytes (hex)")));
    QCOMPARE(list_->SelectedRow(), 0);
    QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1(rows[0].Bytes.toHex()));
}

// The drop-down list names each address's interface; choosing one gives the address alone.
void TestWindowFiles::chooserNamesEachAddresssInterface()
{
    auto *chooser = window_->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    QVERIFY(dynamic_cast<TAddressItemDelegate *>(chooser->itemDelegate()));
    QList<QPair<QString, QString>> addresses; // the address, its interface
    for (const LocalAddress &address : LocalIPv4Addresses())
        addresses.append({DottedText(address.Address), address.Interface});
    for (const LocalIPv6Address &address : LocalIPv6Addresses())
        addresses.append({IPv6Text(address), address.Interface});
    QCOMPARE(chooser->count(), int(addresses.size()));
    for (int i = 0; i < chooser->count(); ++i) {
        const QString &address = addresses[i].first;
        QCOMPARE(chooser->itemText(i), address);
        QCOMPARE(TAddressItemDelegate::DisplayText(chooser->model()->index(i, 0)),
                 QStringLiteral("%1 (%2)").arg(address, addresses[i].second));
    }
    if (!LocalIPv6Addresses().empty()) {
        const int loopback6 = chooser->findText(QStringLiteral("::1"));
        QVERIFY(loopback6 > chooser->findText(QStringLiteral("127.0.0.1")));
        QCOMPARE(TAddressItemDelegate::DisplayText(chooser->model()->index(loopback6, 0)),
                 QStringLiteral("::1 (lo)"));
    }
    const int loopback = chooser->findText(QStringLiteral("127.0.0.1"));
    QVERIFY(loopback >= 0);
    chooser->setCurrentIndex(loopback);
    QCOMPARE(chooser->currentText(), QStringLiteral("127.0.0.1"));
}

// "Mostrar udp": the list shows the UDP rows only, the status line counts both, and a click or
// an arrow key shows the datagram of the row shown there; a row chosen stays chosen while the
// filter narrows around it.
void TestWindowFiles::displayFilterShowsRowsThatClicksAndKeysUse()
{
    const QList<Row> rows = SampleRows(); // UDP at 1, 4 and 5
    Stage(rows);
    auto *filter = window_->findChild<QLineEdit *>(QStringLiteral("DisplayFilterEdit"));
    auto *hex = window_->findChild<THexEditor *>(QStringLiteral("HexEditor1"));
    QVERIFY(filter && hex);
    QTest::keyClicks(filter, QStringLiteral("udp"));
    QCOMPARE(rows_->rowCount(), 3);
    QCOMPARE(rows_->TotalRows(), 6);
    QCOMPARE(window_->StatusText(), QStringLiteral("Detenido · 6 filas, 3 mostradas"));

    // Row 1 of the filtered list is the second of 1, 4 and 5, so the hex view must hold rows[4];
    // the Down key then leads to rows[5].
    Select(1);
    QCOMPARE(WorkFileBytes(*hex), rows[4].Bytes);
    QTest::keyClick(list_, Qt::Key_Down);
    QCOMPARE(list_->SelectedRow(), 2);
    QCOMPARE(WorkFileBytes(*hex), rows[5].Bytes);

    // Narrowed so that the chosen row moves up the list: it stays the one chosen.
    QTest::keyClicks(filter, QStringLiteral(" len<200"));
    // The field now reads "udp len<200". The large datagram drops out, and rows 1 and 5 remain, so
    // the chosen one moves from shown row 2 to shown row 1.
    QCOMPARE(rows_->rowCount(), 2);
    QCOMPARE(list_->SelectedRow(), 1);
    QCOMPARE(BytesOf(rows_->Packet(1)), rows[5].Bytes);
    // Emptied: every row again, the same one chosen.
    filter->clear();
    QCOMPARE(rows_->rowCount(), 6);
    QCOMPARE(list_->SelectedRow(), 5);
    QCOMPARE(window_->StatusText(), QStringLiteral("Detenido · 6 filas"));
    QVERIFY(messages_.isEmpty());
}

// A typo is marked in the field, said in its tooltip, and hides nothing.
void TestWindowFiles::unreadableDisplayFilterTermHidesNothing()
{
    Stage(SampleRows());
    auto *filter = window_->findChild<QLineEdit *>(QStringLiteral("DisplayFilterEdit"));
    // Samples the field's background 8 pixels from its right edge at half height, clear of the
    // short text typed at the left.
    const QColor usual
        = filter->grab().toImage().pixelColor(filter->width() - 8, filter->height() / 2);
    QTest::keyClicks(filter, QStringLiteral("upd"));
    QCOMPARE(rows_->rowCount(), 6);
    QCOMPARE(filter->toolTip(), QStringLiteral("No se entiende «upd»: no oculta nada."));
    const QColor marked
        = filter->grab().toImage().pixelColor(filter->width() - 8, filter->height() / 2);
    // The mark must be reddish, with red more than 20 above blue, and differ from the unmarked
    // colour, so the exact shade is left open.
    QVERIFY2(marked.red() > marked.blue() + 20 && marked != usual, qPrintable(marked.name()));
    // Two backspaces leave "u", and typing "dp" makes it "udp", which brings the count to the
    // three UDP rows.
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClicks(filter, QStringLiteral("dp"));
    QCOMPARE(rows_->rowCount(), 3);
    // Only the complaint has to be gone; the field may have another tooltip of its own.
    QVERIFY(!filter->toolTip().startsWith(QStringLiteral("No se entiende")));
}

void TestWindowFiles::savesTheRowsShownOrAll()
{
    const QList<Row> rows = SampleRows();
    Stage(rows);
    // Leaves just the ICMP datagram, rows[2], in view.
    QTest::keyClicks(window_->findChild<QLineEdit *>(QStringLiteral("DisplayFilterEdit")),
                     QStringLiteral("proto=icmp"));
    QCOMPARE(rows_->rowCount(), 1);
    const QString shown = dir_.filePath(QStringLiteral("shown.pcap"));
    const QString all = dir_.filePath(QStringLiteral("all.pcap"));
    QVERIFY(window_->SaveCaptureFile(shown, true));
    QCOMPARE(window_->StatusText(), QStringLiteral("1 fila guardada en shown.pcap"));
    // Saved with the filter still set, which shows that false reaches the hidden rows too.
    QVERIFY(window_->SaveCaptureFile(all, false));
    QCOMPARE(window_->StatusText(), QStringLiteral("6 filas guardadas en all.pcap"));
    const auto read = [](const QString &path) {
        QList<QByteArray> datagrams;
        for (const CaptureRecord &record : ReadCaptureFile(path).Records)
            datagrams << record.Bytes;
        return datagrams;
    };
    QCOMPARE(read(shown), QList<QByteArray>{rows[2].Bytes});
    QList<QByteArray> everything;
    for (const Row &row : rows)
        everything << row.Bytes;
    QCOMPARE(read(all), everything);
}

void TestWindowFiles::saveRefusesAPlantedLink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to another's file") << true;
    QTest::newRow("dangling link") << false;
}

// In a shared folder, another user plants a link under the name the user saves to: the save
// is refused with the reason on the status line; the link's target keeps its bytes and its
// mode (or is not created), the link stays, and nothing else is left in the folder.
void TestWindowFiles::saveRefusesAPlantedLink()
{
    QFETCH(bool, targetExists);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("precious.txt"));
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    }
    const QString link = folder.filePath(QStringLiteral("captura.pcap"));
    QVERIFY(QFile::link(target, link));
    Stage(SampleRows());

    QVERIFY(!window_->SaveCaptureFile(link, false));
    QCOMPARE(window_->StatusText(),
             QStringLiteral("No se puede guardar %1: es un enlace simbólico; no se escribe a "
                            "través de él. Elija otro nombre.")
                 .arg(link));
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    const QStringList expected
        = targetExists ? QStringList{"captura.pcap", "precious.txt"} : QStringList{"captura.pcap"};
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDir::Name),
             expected);
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
    }
    QVERIFY(messages_.isEmpty());
}

void TestWindowFiles::savedFileIsPrivateOrKeepsTheModeOfTheUsersOwn_data()
{
    QTest::addColumn<int>("oldMode"); // of the file replaced; 0: a new file
    QTest::addColumn<bool>("othersFile");
    QTest::addColumn<int>("mode");
    QTest::newRow("new file") << 0 << false << 0600;
    QTest::newRow("the user's file, 0640") << 0640 << false << 0640;
    QTest::newRow("the user's file, 0604") << 0604 << false << 0604;
    QTest::newRow("another user's file, 0666") << 0666 << true << 0600;
}

// A saved capture holds other people's traffic: a new file is for its owner alone whatever
// the umask; a file of the user's own that it replaces keeps the mode the user gave it. A
// file that another user made, open to all, is not: the save is the user's, 0600.
void TestWindowFiles::savedFileIsPrivateOrKeepsTheModeOfTheUsersOwn()
{
    QFETCH(int, oldMode);
    QFETCH(bool, othersFile);
    QFETCH(int, mode);
    const passwd *nobody = ::getpwnam("nobody");
    if (othersFile && (::geteuid() != 0 || nobody == nullptr))
        QSKIP("a file of another user needs root to make");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("saved.pcap"));
    const QByteArray native = QFile::encodeName(path);
    if (oldMode != 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old contents");
        file.close();
        QCOMPARE(::chmod(native.constData(), mode_t(oldMode)), 0);
        if (othersFile)
            QCOMPARE(::chown(native.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const QList<Row> rows = SampleRows();
    Stage(rows);
    const mode_t oldMask = ::umask(022);
    const bool saved = window_->SaveCaptureFile(path, false);
    ::umask(oldMask);
    QVERIFY2(saved, qPrintable(window_->StatusText()));

    struct stat st
    {
    };
    QCOMPARE(::lstat(native.constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_mode & 07777, mode_t(mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(ReadCaptureFile(path).Records.size(), rows.size());
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"saved.pcap"});
}

QTEST_MAIN(TestWindowFiles)
#include "tst_windowfiles.moc"
