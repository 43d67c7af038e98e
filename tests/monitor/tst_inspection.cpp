// SPDX-License-Identifier: MIT
// A click on the packet list shows the row's datagram in the hex view, end to end on a
// shown window: rows come in through the capture intake from a capture file the test writes.
#include "datagrambuilder.h"
#include "hexeditorprobe.h"
#include "hexview/hexprompt.h"
#include "hexviewtesting.h"
#include "listclicks.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray Tcp60()
{
    DatagramFields tcp;
    tcp.Protocol = 6;
    tcp.Source = "10.0.0.1";
    tcp.Destination = "10.0.0.2";
    tcp.Transport = Ports(1025, 80, 36); // 20-byte TCP header and 20 bytes of data
    return BuildDatagram(tcp);
}

QByteArray Udp(int payload, int seed)
{
    DatagramFields udp;
    udp.Protocol = 17;
    udp.Source = "192.168.1.7";
    udp.Destination = "192.168.1.9";
    udp.Transport = Ports(5353, 53, 4) + PatternBytes(payload, seed);
    return BuildDatagram(udp);
}

// Makes this thread meet file permissions as an unprivileged user until destroyed: root
// would write into a read-only directory, and a file-system user id other than 0 drops
// the capabilities that let it.
struct UnprivilegedFileAccess
{
    const bool root = geteuid() == 0;
    UnprivilegedFileAccess()
    {
        if (root)
            setfsuid(65534);
    }
    ~UnprivilegedFileAccess()
    {
        if (root)
            setfsuid(0);
    }
};

enum class WorkFileFailure { DirectoryRemoved, DirectoryReadOnly, FileSizeLimit };

} // namespace

Q_DECLARE_METATYPE(WorkFileFailure)

class TestInspection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickShowsTheRowsDatagram();
    void clickOnAnotherRowReplacesEverything();
    void statusLineReadsTheBytesAtTheCursor();
    void clickOnEmptySpaceEmptiesTheView();
    void sizeZeroShowsInvalidSelStart();
    void sizeAboveReceivedShowsWhatCame();
    void clearingTheListKeepsTheView();
    void undoTakesBackOnlyTheUsersEdits();
    void keyboardMovesShowTheCurrentRow_data();
    void keyboardMovesShowTheCurrentRow();
    void hexViewSettings();
    void workFileFailureLosesNothing_data();
    void workFileFailureLosesNothing();

private:
    void MakeWindow();
    void AddRows(const QList<QByteArray> &datagrams);
    void ClickRow(int row);
    void ClickBelowRows();
    QByteArray Shown();

    OwnTempDir tempDir_;
    QTemporaryDir captureDir_;
    std::unique_ptr<TformMenuPrincipal> window_;
    TPacketListView *list_ = nullptr;
    THexEditor *hex_ = nullptr;
    QStringList messages_;
    MessageHook previousHook_;
};

void TestInspection::initTestCase()
{
    QVERIFY(tempDir_.IsValid());
    QVERIFY(captureDir_.isValid());
    // A file growing past the size limit must fail with an error, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

void TestInspection::init()
{
    messages_.clear();
    previousHook_ = SetMessageHook([this](const QString &text) { messages_ << text; });
    MakeWindow();
}

void TestInspection::MakeWindow()
{
    window_ = std::make_unique<TformMenuPrincipal>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    list_ = window_->findChild<TPacketListView *>(QStringLiteral("ListView1"));
    hex_ = window_->findChild<THexEditor *>(QStringLiteral("HexEditor1"));
    QVERIFY(list_ && hex_);
}

void TestInspection::cleanup()
{
    window_.reset();
    SetMessageHook(previousHook_);
}

// Rows through the intake: a raw-IP capture file of the datagrams, one a second, is read as a
// capture is, staged and committed.
void TestInspection::AddRows(const QList<QByteArray> &datagrams)
{
    ReadDatagramsInto(*window_->PacketList(), captureDir_.filePath(QStringLiteral("rows.pcap")),
                      datagrams);
    Settle();
}

void TestInspection::ClickRow(int row)
{
    ClickListRow(*list_, row);
    Settle();
}

void TestInspection::ClickBelowRows()
{
    const QPoint below(50, list_->viewport()->height() - 5);
    QVERIFY(!list_->indexAt(below).isValid());
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    Settle();
}

// The bytes in the view, read from its working file, which holds exactly what is shown.
QByteArray TestInspection::Shown()
{
    if (hex_->DataSize() == 0)
        return QByteArray();
    return WorkFileBytes(*hex_);
}

void TestInspection::clickShowsTheRowsDatagram()
{
    const QByteArray tcp = Tcp60();
    QCOMPARE(tcp.size(), 60);
    AddRows({tcp, Udp(100, 1)});
    QCOMPARE(window_->PacketList()->SizeText(0), QStringLiteral("60"));
    ClickRow(0);
    QCOMPARE(list_->SelectedRow(), 0);
    QCOMPARE(hex_->DataSize(), 60);
    QCOMPARE(Shown(), tcp);
    // The cursor on byte 0, and byte 0 alone selected.
    QCOMPARE(hex_->SelStart(), 0);
    QCOMPARE(hex_->SelEnd(), 0);
    QCOMPARE(hex_->SelLength(), 1);
    QCOMPARE(hex_->Col(), 2);
    QCOMPARE(hex_->Row(), 0);
    QCOMPARE(hex_->RowCount(), 4);
    QVERIFY(messages_.isEmpty());
}

void TestInspection::clickOnAnotherRowReplacesEverything()
{
    const QByteArray first = Udp(300, 2);
    const QByteArray second = Udp(20, 3);
    AddRows({first, second});
    ClickRow(0);
    QCOMPARE(Shown(), first);
    ClickRow(1);
    QCOMPARE(hex_->DataSize(), second.size());
    QCOMPARE(Shown(), second);
    QCOMPARE(hex_->RowCount(), (second.size() + 15) / 16);
    ClickRow(0);
    QCOMPARE(Shown(), first);
    QVERIFY(messages_.isEmpty());
}

// The status line's second line reads the bytes at the hex view's cursor as it moves: on a
// click, by key, by Go to, and empty once the view holds nothing.
void TestInspection::statusLineReadsTheBytesAtTheCursor()
{
    AddRows({Tcp60(), Udp(100, 1)});
    QCOMPARE(window_->CursorValuesText(), QString());
    ClickRow(1);
    // 45 00 00 80: the version and header length, the service type, the total length 128.
    QCOMPARE(window_->CursorValuesText(),
             QStringLiteral("Desplazamiento 0x00: 69.0.0.128 · u16 BE 17664 · u32 BE 1157628032"));
    hex_->setFocus();
    QTest::keyClick(hex_, Qt::Key_Right);
    QTest::keyClick(hex_, Qt::Key_Right);
    Settle(); // the view reports its state by a posted message
    QVERIFY2(window_->CursorValuesText().startsWith(QStringLiteral("Desplazamiento 0x01: ")),
             qPrintable(window_->CursorValuesText()));
    // Go to the source address: 192.168.1.7 is C0 A8 01 07.
    QTest::keyClick(hex_, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(hex_->Prompt()->Line(), QStringLiteral("0x0C"));
    QTest::keyClick(hex_->Prompt()->Line(), Qt::Key_Return);
    Settle();
    QCOMPARE(window_->CursorValuesText(),
             QStringLiteral("Desplazamiento 0x0C: 192.168.1.7 · u16 BE 49320 · u32 BE 3232235783"));
    // Ctrl+End: the last byte, one left to read.
    hex_->setFocus();
    QTest::keyClick(hex_, Qt::Key_End, Qt::ControlModifier);
    Settle();
    QVERIFY2(window_->CursorValuesText().startsWith(QStringLiteral("Desplazamiento 0x7F: u8 ")),
             qPrintable(window_->CursorValuesText()));
    ClickBelowRows();
    QCOMPARE(window_->CursorValuesText(), QString());
}

void TestInspection::clickOnEmptySpaceEmptiesTheView()
{
    AddRows({Tcp60()});
    ClickRow(0);
    QCOMPARE(hex_->DataSize(), 60);
    ClickBelowRows();
    QCOMPARE(list_->SelectedRow(), -1);
    QCOMPARE(hex_->DataSize(), 0);
    QVERIFY(messages_.isEmpty());
}

// A capture cut inside the header shows the total length as it stands, here 0.
void TestInspection::sizeZeroShowsInvalidSelStart()
{
    DatagramFields fields;
    fields.Transport = Ports(1, 2, 16);
    fields.TotalLength = 0;
    const QByteArray cut = BuildDatagram(fields).left(12);
    AddRows({Tcp60(), cut});
    QCOMPARE(window_->PacketList()->SizeText(1), QStringLiteral("0"));
    ClickRow(0);
    ClickRow(1);
    QCOMPARE(hex_->DataSize(), 0);
    QCOMPARE(messages_, QStringList{QStringLiteral("Invalid SelStart")});
}

void TestInspection::sizeAboveReceivedShowsWhatCame()
{
    DatagramFields fields;
    fields.Protocol = 6;
    fields.Transport = Ports(1025, 80, 36);
    fields.TotalLength = 1500; // the capture kept only the first 60 bytes
    const QByteArray truncated = BuildDatagram(fields);
    AddRows({truncated, Tcp60()});
    TPacketListModel *model = window_->PacketList();
    QCOMPARE(model->SizeText(0), QStringLiteral("1500"));
    ClickRow(0);
    QCOMPARE(hex_->DataSize(), 60);
    QCOMPARE(Shown(), truncated);
    QVERIFY(messages_.isEmpty());
    // The row says so in its tooltip; a whole datagram's row has none.
    const QString note = model->data(model->index(0, 4), Qt::ToolTipRole).toString();
    QVERIFY2(note.contains(QStringLiteral("60")) && note.contains(QStringLiteral("1500")),
             qPrintable(note));
    QVERIFY(model->data(model->index(1, 4), Qt::ToolTipRole).toString().isEmpty());
}

void TestInspection::clearingTheListKeepsTheView()
{
    const QByteArray tcp = Tcp60();
    AddRows({tcp, Udp(10, 4)});
    ClickRow(0);
    QTest::mouseClick(window_->findChild<QPushButton *>(QStringLiteral("Button3")), Qt::LeftButton);
    QCOMPARE(window_->PacketList()->rowCount(), 0);
    QCOMPARE(Shown(), tcp);
    ClickBelowRows();
    QCOMPARE(hex_->DataSize(), 0);
    QVERIFY(messages_.isEmpty());
}

// Showing a row is no edit: Ctrl+Z never takes a datagram out of the view or brings back the
// one shown before, while the selected row stays; it takes back what the user typed over the
// datagram shown, and no further.
void TestInspection::undoTakesBackOnlyTheUsersEdits()
{
    const QByteArray tcp = Tcp60();
    const QByteArray udp = Udp(40, 5);
    AddRows({tcp, udp});
    ClickRow(0);
    ClickRow(1);
    QCOMPARE(Shown(), udp);
    QCOMPARE(hex_->UndoCount(), 0);
    QVERIFY(!hex_->CanUndo());
    hex_->setFocus();
    QTest::keyClick(hex_, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Shown(), udp);

    QTest::keyClicks(hex_, QStringLiteral("ff")); // over the first byte, 0x45
    QByteArray typed = udp;
    typed[0] = char(0xFF);
    QCOMPARE(Shown(), typed);
    const int edits = hex_->UndoCount();
    QVERIFY(edits > 0);
    for (int i = 0; i < edits + 2; ++i)
        QTest::keyClick(hex_, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Shown(), udp);
    QVERIFY(!hex_->CanUndo());
    QCOMPARE(list_->SelectedRow(), 1);

    // Nor does a click on no row leave anything to take back.
    ClickBelowRows();
    QCOMPARE(hex_->DataSize(), 0);
    QVERIFY(!hex_->CanUndo());
    QVERIFY(messages_.isEmpty());
}

void TestInspection::keyboardMovesShowTheCurrentRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedRow");
    QTest::newRow("down") << int(Qt::Key_Down) << 2;
    QTest::newRow("up") << int(Qt::Key_Up) << 0;
    QTest::newRow("end") << int(Qt::Key_End) << 29;
    QTest::newRow("home") << int(Qt::Key_Home) << 0;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << -1; // some row further down
}

void TestInspection::keyboardMovesShowTheCurrentRow()
{
    QFETCH(int, key);
    QFETCH(int, expectedRow);
    QList<QByteArray> datagrams;
    for (int i = 0; i < 30; ++i)
        datagrams << Udp(i, 10 + i);
    AddRows(datagrams);
    ClickRow(1);
    list_->setFocus();
    QTest::keyClick(list_, Qt::Key(key));
    Settle();
    const int row = list_->SelectedRow();
    if (expectedRow >= 0)
        QCOMPARE(row, expectedRow);
    else
        QVERIFY(row > 1);
    QCOMPARE(Shown(), datagrams[row]);
    QCOMPARE(hex_->UndoCount(), 0);
    QCOMPARE(hex_->SelStart(), 0);
    QCOMPARE(hex_->SelEnd(), 0);
}

// The view's settings on this window, and its empty start.
void TestInspection::hexViewSettings()
{
    QCOMPARE(hex_->BytesPerLine(), 16);
    QCOMPARE(hex_->BytesPerColumn(), 2);
    QCOMPARE(hex_->Translation(), ttAnsi);
    QCOMPARE(hex_->OffsetDisplay(), odHex);
    QCOMPARE(hex_->OffsetSeparator(), ':');
    QVERIFY(hex_->FocusFrame());
    QCOMPARE(hex_->font().pixelSize(), 13);
    QCOMPARE(QFontInfo(hex_->font()).family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(hex_->Colors().ChangedBackground(), TColor(0x00A8FFFF));
    QCOMPARE(hex_->Colors().CursorFrame(), clNavy);
    QCOMPARE(hex_->DocumentName(), QStringLiteral("Untitled"));
    QCOMPARE(hex_->DataSize(), 0);
    QCOMPARE(hex_->CharWidth(), QFontMetrics(hex_->font()).horizontalAdvance(u'w'));
}

void TestInspection::workFileFailureLosesNothing_data()
{
    QTest::addColumn<WorkFileFailure>("failure");
    QTest::newRow("directory removed") << WorkFileFailure::DirectoryRemoved;
    QTest::newRow("directory read-only") << WorkFileFailure::DirectoryReadOnly;
    QTest::newRow("file may not grow") << WorkFileFailure::FileSizeLimit;
}

// A click whose datagram the hex view cannot store (its working file cannot be created, or
// cannot grow): the file's error is shown, the view keeps what the click's emptying left
// (nothing), no byte of the datagram is half-written, the journal holds no record of the
// failed insertion, and the rows are untouched; once the file works again, so does a click.
void TestInspection::workFileFailureLosesNothing()
{
    QFETCH(WorkFileFailure, failure);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString workDir = temp.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkdir(workDir));
    const auto writable = qScopeGuard([&workDir] {
        QFile::setPermissions(workDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(workDir));
    MakeWindow();
    qputenv("TMPDIR", oldTmp);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(hex_->WorkFileName().startsWith(workDir + u'/'));
    const QByteArray tcp = Tcp60();
    const QByteArray udp = Udp(1400, 7);
    AddRows({tcp, udp});

    QString expectedStart;
    switch (failure) {
    case WorkFileFailure::DirectoryRemoved:
        QVERIFY(QDir(workDir).removeRecursively());
        ClickRow(1);
        expectedStart = QStringLiteral("Cannot create file ") + workDir;
        break;
    case WorkFileFailure::DirectoryReadOnly: {
        QVERIFY(QFile::setPermissions(workDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                   | QFile::ExeOther));
        UnprivilegedFileAccess unprivileged;
        ClickRow(1);
        expectedStart = QStringLiteral("Cannot create file ") + workDir;
        break;
    }
    case WorkFileFailure::FileSizeLimit: {
        ClickRow(0);
        QCOMPARE(Shown(), tcp);
        FileSizeLimit limit(rlim_t(tcp.size()) + 100);
        ClickRow(1);
        expectedStart = QStringLiteral("Cannot write file ") + hex_->WorkFileName();
        break;
    }
    }
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_.first().startsWith(expectedStart), qPrintable(messages_.first()));
    QCOMPARE(hex_->DataSize(), 0);
    QCOMPARE(QFileInfo(hex_->WorkFileName()).size(), 0);
    // Nothing to take back: the view shows no datagram other than the selected row's.
    QCOMPARE(hex_->UndoCount(), 0);
    QVERIFY(!hex_->CanUndo());
    QVERIFY(!hex_->grab().isNull());
    TPacketListModel *model = window_->PacketList();
    QCOMPARE(model->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(BytesOf(model->Packet(row)), row == 0 ? tcp : udp);
    }
    QVERIFY(!hex_->Undo());

    // The file works again.
    QVERIFY(QDir().mkpath(workDir));
    QVERIFY(QFile::setPermissions(workDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    messages_.clear();
    ClickRow(1);
    QCOMPARE(Shown(), udp);
    QVERIFY(messages_.isEmpty());
}

QTEST_MAIN(TestInspection)
#include "tst_inspection.moc"
