// SPDX-License-Identifier: MIT
// The window with its rows' bytes kept in files, as a user meets it: a large file shown as it is
// read, with a progress bar, and Esc stopping the reading with the rows so far; a file cut
// short under the list (a clear reason, the rows intact, the hex view empty and no message
// box); "Conservar" and the rows it drops, counted on the status line; a stream whose bytes
// the disk no longer takes (the reading stops with the reason, the rows so far stay).
#include "datagrambuilder.h"
#include "hexeditorprobe.h"
#include "hexviewtesting.h"
#include "listclicks.h"
#include "modaldialogs.h"
#include "packetrows.h"
#include "packets/keeplimit.h"
#include "packets/packetlistmodel.h"
#include "packets/statustext.h"
#include "pipedinput.h"
#include "platform/messagebox.h"
#include "rawcapturefile.h"
#include "window/keepdialog.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"
#include "window/unsavedrows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::int64_t Start = 1714979289000000;

// The n-th datagram of a file: UDP, 32 bytes, its number in the payload.
QByteArray Datagram(int n)
{
    DatagramFields fields;
    fields.Protocol = 17;
    QByteArray payload(4, '\0');
    for (int i = 0; i < 4; ++i)
        payload[i] = char(n >> (24 - 8 * i));
    fields.Transport = Ports(40000, 40001, 4) + payload;
    return BuildDatagram(fields);
}

} // namespace

class TestWindowRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void largeFileGrowsWithAProgressBarAndEscStopsIt();
    void fileCutShortUnderTheList();
    void keepLimitCountsWhatItDrops();
    void keepDialogTakesRowsAndSizes();
    void conservarFromTheMenuSetsTheLimit();
    void rowsAfterASaveAreUnsavedWhateverTheLimitDropped();
    void streamStopsWhenTheDiskTakesNoMore();

private:
    std::unique_ptr<TformMenuPrincipal> window_;
    TPacketListModel *rows_ = nullptr;
    TPacketListView *list_ = nullptr;
    QTemporaryDir dir_;
    QStringList messages_;
    QString large_;
    static constexpr int LargeRows = 300000;
};

void TestWindowRows::initTestCase()
{
    QVERIFY(dir_.isValid());
    qputenv("TZ", "UTC");
    // Larger than the file reader runs ahead of the list (8 MiB staged, twice over), so that the
    // list is still growing when the test looks.
    large_ = dir_.filePath(QStringLiteral("large.pcap"));
    QList<QByteArray> datagrams;
    for (int i = 0; i < LargeRows; ++i)
        datagrams.append(Datagram(i));
    QVERIFY(WriteRawCapture(large_, datagrams, [](int i) { return Start + i; }));
}

void TestWindowRows::init()
{
    messages_.clear();
    SetMessageHook([this](const QString &text) { messages_ << text; });
    window_ = std::make_unique<TformMenuPrincipal>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    rows_ = window_->PacketList();
    list_ = window_->findChild<TPacketListView *>(QStringLiteral("ListView1"));
}

void TestWindowRows::cleanup()
{
    window_.reset();
    SetMessageHook({});
}

// The rows show while the file is read, the progress bar with them; Esc stops the reading,
// and the rows read so far stay, each with its own bytes, the status line saying so.
void TestWindowRows::largeFileGrowsWithAProgressBarAndEscStopsIt()
{
    auto *progress = window_->findChild<QProgressBar *>(QStringLiteral("IndexProgress"));
    QVERIFY(progress);
    QVERIFY(!progress->isVisible());
    QVERIFY(window_->OpenCaptureFile(large_));
    QVERIFY(progress->isVisible());
    // One read event's worth of rows, once the reader has staged some; then Esc.
    for (int waited = 0; window_->StagedDatagrams() == 0 && waited < 5000; waited += 5)
        QThread::msleep(5);
    window_->ReceivePacket();
    QVERIFY(rows_->rowCount() > 0);
    QTest::keyClick(list_, Qt::Key_Escape);
    const int kept = rows_->TotalRows();
    QVERIFY2(kept < LargeRows, "the whole file was read before Esc: nothing was stopped");
    QVERIFY(!progress->isVisible());
    QTest::qWait(200);
    QCOMPARE(rows_->TotalRows(), kept); // nothing more comes
    QCOMPARE(window_->StatusText(), QStringLiteral("Archivo: large.pcap · %1 · lectura cancelada")
                                        .arg(CountText(quint64(kept), "fila", "filas")));
    for (int row = 0; row < kept; row += 997) {
        QCOMPARE(BytesOf(rows_->Packet(row)), Datagram(row));
        QCOMPARE(rows_->Packet(row).TimestampUs, Start + row);
    }
    QTest::mouseClick(window_->findChild<QPushButton *>(QStringLiteral("Button3")), Qt::LeftButton);
    QCOMPARE(window_->StatusText(), QStringLiteral("Detenido · 0 filas"));
    // Read to its end, the file shows every row; the rows read in place took no spill file.
    QVERIFY(window_->OpenCaptureFile(large_));
    QTRY_COMPARE_WITH_TIMEOUT(window_->StatusText(),
                              QStringLiteral("Archivo: large.pcap · 300.000 filas"), 20000);
    QCOMPARE(BytesOf(rows_->Packet(LargeRows - 1)), Datagram(LargeRows - 1));
    QCOMPARE(rows_->Store().Spill().FileSize(), std::uint64_t(0));
    QVERIFY(messages_.isEmpty());
}

// The file is cut short after it was read: its rows stay with their texts; a click on one
// whose bytes are gone leaves the hex view empty, with the reason on the status line and no
// message box; the rows before the cut show their bytes as before.
void TestWindowRows::fileCutShortUnderTheList()
{
    // Rows over several of the read cache's blocks: those painted at the top are read (and
    // kept) before the cut, those at the end only after it.
    constexpr int Rows = 5000;
    constexpr int Kept = 2000; // rows whole before the cut
    const QString path = dir_.filePath(QStringLiteral("cut.pcap"));
    QList<QByteArray> datagrams;
    for (int i = 0; i < Rows; ++i)
        datagrams.append(Datagram(i));
    QVERIFY(WriteRawCapture(path, datagrams, [](int i) { return Start + i; }));
    QVERIFY(window_->OpenCaptureFile(path));
    QTRY_COMPARE(window_->StatusText(), QStringLiteral("Archivo: cut.pcap · 5000 filas"));
    const QStringList texts = RowTexts(*rows_, Rows - 1);
    QTest::qWait(20);
    QVERIFY(QFile::resize(path, PcapFileHeaderSize + Kept * (PcapRecordHeaderSize + 32) + 20));
    auto *hex = window_->findChild<THexEditor *>(QStringLiteral("HexEditor1"));
    const auto click = [this](int row) {
        list_->scrollTo(rows_->index(row, 1));
        ClickListRow(*list_, row);
        QCOMPARE(list_->SelectedRow(), row);
    };
    click(Rows - 1);
    QCOMPARE(hex->DataSize(), 0);
    QTRY_VERIFY(window_->StatusText().startsWith(QStringLiteral("Cut.pcap se ha acortado")));
    QCOMPARE(RowTexts(*rows_, Rows - 1).mid(0, 7), texts.mid(0, 7));
    QCOMPARE(rows_->TotalRows(), Rows);
    click(Kept - 1);
    QCOMPARE(WorkFileBytes(*hex), Datagram(Kept - 1));
    click(3);
    QCOMPARE(WorkFileBytes(*hex), Datagram(3));
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'\n')));
}

// With a limit, the status line counts the rows it dropped apart from the kernel's, and names
// the limit; "Limpiar lista" starts the count again.
void TestWindowRows::keepLimitCountsWhatItDrops()
{
    window_->SetKeepLimit({5, 0});
    QCOMPARE(window_->StatusText(),
             QStringLiteral("Detenido · 0 filas · 0 descartados por el límite de 5 filas"));
    for (int i = 0; i < 8; ++i)
        StageBytes(*rows_, Datagram(i), Start + i);
    rows_->CommitStaged();
    QCOMPARE(rows_->TotalRows(), 5);
    QCOMPARE(BytesOf(rows_->Packet(0)), Datagram(3));
    window_->SetKeepLimit({0, 1 << 20});
    QCOMPARE(window_->StatusText(),
             QStringLiteral("Detenido · 5 filas · 3 descartados por el límite de 1 MiB"));
    window_->SetKeepLimit({2, 0});
    QCOMPARE(rows_->TotalRows(), 2); // at once, not only when rows come
    QCOMPARE(window_->StatusText(),
             QStringLiteral("Detenido · 2 filas · 6 descartados por el límite de 2 filas"));
    QTest::mouseClick(window_->findChild<QPushButton *>(QStringLiteral("Button3")), Qt::LeftButton);
    QCOMPARE(window_->StatusText(),
             QStringLiteral("Detenido · 0 filas · 0 descartados por el límite de 2 filas"));
    window_->SetKeepLimit({});
    QCOMPARE(window_->StatusText(), QStringLiteral("Detenido · 0 filas"));
}

// "Conservar" as typed: each limit on with its box, a size in any unit, "Aceptar" only while
// what is ticked reads, and the reason below the fields.
void TestWindowRows::keepDialogTakesRowsAndSizes()
{
    TKeepDialog dialog(TKeepLimit{}, window_.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *rowsCheck = dialog.findChild<QCheckBox *>(QStringLiteral("KeepRowsCheck"));
    auto *rowsEdit = dialog.findChild<QLineEdit *>(QStringLiteral("KeepRowsEdit"));
    auto *sizeCheck = dialog.findChild<QCheckBox *>(QStringLiteral("KeepSizeCheck"));
    auto *sizeEdit = dialog.findChild<QLineEdit *>(QStringLiteral("KeepSizeEdit"));
    auto *problem = dialog.findChild<QLabel *>(QStringLiteral("KeepProblemLabel"));
    QPushButton *accept = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(rowsCheck && rowsEdit && sizeCheck && sizeEdit && problem && accept);
    QVERIFY(!rowsEdit->isEnabled());
    QVERIFY(accept->isEnabled()); // no limit: keep everything
    QCOMPARE(problem->text(), QStringLiteral("Sin límite: se conservan todas las filas."));
    QTest::mouseClick(rowsCheck, Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, rowsCheck->height() / 2));
    QVERIFY(rowsCheck->isChecked());
    QVERIFY(rowsEdit->isEnabled());
    QVERIFY(!accept->isEnabled());
    QTest::keyClicks(rowsEdit, QStringLiteral("100000"));
    QVERIFY(accept->isEnabled());
    QCOMPARE(problem->text(), QStringLiteral("Se conservan 100.000 filas."));
    sizeCheck->click();
    QTest::keyClicks(sizeEdit, QStringLiteral("2x"));
    QVERIFY(!accept->isEnabled());
    QTest::keyClick(sizeEdit, Qt::Key_Backspace);
    QTest::keyClicks(sizeEdit, QStringLiteral("GiB"));
    QVERIFY(accept->isEnabled());
    QCOMPARE(problem->text(), QStringLiteral("Se conservan 100.000 filas o 2 GiB."));
    QCOMPARE(dialog.Limit(), (TKeepLimit{100000, quint64(2) << 30}));
    QTest::keyClick(accept, Qt::Key_Space);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Captura > Conservar…: the dialog opens on the limit in force, and what it accepts holds at
// once, the status line naming it; cancelled, it changes nothing.
void TestWindowRows::conservarFromTheMenuSetsTheLimit()
{
    for (int i = 0; i < 30; ++i)
        StageBytes(*rows_, Datagram(i), Start + i);
    rows_->CommitStaged();
    auto *keep = window_->findChild<QAction *>(QStringLiteral("ActionKeep"));
    QVERIFY(keep);
    QVERIFY(window_->findChild<QMenu *>(QStringLiteral("MenuCapture"))->actions().contains(keep));
    {
        TModalAnswer answer([](QWidget *dialog) {
            QVERIFY(qobject_cast<TKeepDialog *>(dialog));
            dialog->findChild<QCheckBox *>(QStringLiteral("KeepRowsCheck"))->setChecked(true);
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("KeepRowsEdit")),
                             QStringLiteral("12"));
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        keep->trigger();
        QVERIFY(answer.Answered());
    }
    QCOMPARE(rows_->TotalRows(), 12);
    QCOMPARE(window_->StatusText(),
             QStringLiteral("Detenido · 12 filas · 18 descartados por el límite de 12 filas"));
    {
        TModalAnswer answer([](QWidget *dialog) {
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("KeepRowsEdit"))->text(),
                     QStringLiteral("12"));
            dialog->findChild<QCheckBox *>(QStringLiteral("KeepRowsCheck"))->setChecked(false);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        keep->trigger();
        QVERIFY(answer.Answered());
    }
    QCOMPARE(rows_->KeepLimit(), (TKeepLimit{12, 0}));
}

// With a limit the list may hold as many rows after a save as it held at it: the rows that came
// since are still unsaved, and the question counts the rows the list holds.
void TestWindowRows::rowsAfterASaveAreUnsavedWhateverTheLimitDropped()
{
    rows_->SetKeepLimit({5, 0});
    TUnsavedRows unsaved;
    unsaved.Start(TUnsavedRows::TOrigin::Capture);
    for (int i = 0; i < 8; ++i)
        StageBytes(*rows_, Datagram(i), Start + i);
    rows_->CommitStaged();
    QCOMPARE(rows_->TotalRows(), 5);
    QCOMPARE(rows_->RowsCome(), quint64(8));
    QVERIFY(unsaved.Unsaved(rows_->RowsCome(), 0, 0));
    unsaved.Saved(rows_->RowsCome(), 0);
    QVERIFY(!unsaved.Unsaved(rows_->RowsCome(), 0, 0));
    StageBytes(*rows_, Datagram(8), Start + 8);
    rows_->CommitStaged();
    QCOMPARE(rows_->TotalRows(), 5); // as many as at the save
    QVERIFY(unsaved.Unsaved(rows_->RowsCome(), 0, 0));
    QCOMPARE(unsaved.Description(rows_->TotalRows(), rows_->RowsCome(), 0, 0),
             QStringLiteral("5 filas capturadas"));
    rows_->Clear();
    unsaved.Cleared();
    QCOMPARE(rows_->RowsCome(), quint64(0));
    QVERIFY(!unsaved.Unsaved(rows_->RowsCome(), 0, 0));
}

// Standard input goes to the spill file; when that takes no more (a full disk, here a write
// made to fail), the reading stops, the rows so far stay with their bytes, the status line says
// why, and the stream is closed for its writer to see.
void TestWindowRows::streamStopsWhenTheDiskTakesNoMore()
{
    int writer = -1;
    QVERIFY(OpenPipedInput(*window_, writer));
    rows_->Store().Spill().FailWriteAfter(1);

    QList<QByteArray> datagrams;
    for (int i = 0; i < 60000; ++i)
        datagrams.append(Datagram(i));
    const QString written = dir_.filePath(QStringLiteral("stream.pcap"));
    QVERIFY(WriteRawCapture(written, datagrams, [](int i) { return Start + i; }));
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stream = file.readAll();
    std::signal(SIGPIPE, SIG_IGN);
    qsizetype sent = 0;
    QElapsedTimer waited;
    waited.start();
    // Written in pieces, the window taking them between; a write fails once the reading ends.
    while (sent < stream.size() && waited.elapsed() < 20000) {
        const ssize_t put = write(writer, stream.constData() + sent,
                                  std::size_t(std::min<qsizetype>(65536, stream.size() - sent)));
        if (put < 0)
            break;
        sent += put;
        QTest::qWait(1);
    }
    close(writer);
    QTRY_VERIFY(window_->StatusText().startsWith(
        QStringLiteral("La entrada de datagramas se ha detenido: no se pueden escribir los "
                       "datagramas en el archivo temporal de la lista en")));
    QVERIFY2(window_->StatusText().contains(QStringLiteral("no queda espacio en el disco")),
             qPrintable(window_->StatusText()));
    const int kept = rows_->TotalRows();
    QVERIFY(kept > 0);
    QVERIFY(kept < datagrams.size());
    QVERIFY2(window_->StatusText().endsWith(
                 QStringLiteral("Las filas anteriores (%1) siguen en la lista.")
                     .arg(CountText(quint64(kept), "fila leída", "filas leídas"))),
             qPrintable(window_->StatusText()));
    for (int row = 0; row < kept; row += 101)
        QCOMPARE(BytesOf(rows_->Packet(row)), Datagram(row));
    QCOMPARE(BytesOf(rows_->Packet(kept - 1)), Datagram(kept - 1));
    QVERIFY(messages_.isEmpty()); // a stream's end is told on the status line alone
}

QTEST_MAIN(TestWindowRows)
#include "tst_windowrows.moc"
