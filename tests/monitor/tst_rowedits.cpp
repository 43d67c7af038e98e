// SPDX-License-Identifier: MIT
// Edits kept with their datagram, on a shown window: what is typed over a row's bytes in the hex
// view stays with the row (marked, counted on the status line), comes back when the row is
// clicked again, changes the row's columns and what the display filter sees, is what
// "Guardar…" writes, and goes with "Deshacer cambios del datagrama" on the row's menu.
#include "datagrambuilder.h"
#include "hexview/hexeditor.h"
#include "listclicks.h"
#include "modaldialogs.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "packets/packettexts.h"
#include "platform/messagebox.h"
#include "platform/shell.h"
#include "rawcapturefile.h"
#include "window/editedrowdelegate.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray Udp(int sourcePort)
{
    DatagramFields fields;
    fields.Protocol = 17;
    fields.Transport = Ports(sourcePort, 53, 12);
    return BuildDatagram(fields);
}

} // namespace

class TestRowEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editStaysWithItsRow();
    void editedRowIsMarked();
    void columnsAndFilterFollowTheEdit();
    void saveWritesTheEditedBytes();
    void rowMenuRestoresTheCapturedBytes();
    void undoneEditLeavesNoMark();

private:
    void ClickRow(int row);
    // Types `digits` over the bytes from the cursor, in the hex view's digits.
    void Type(const QString &digits);
    QByteArray Shown() const { return hex_->Document().Read(0, hex_->DataSize()); }
    QByteArray Row(int row) const { return BytesOf(window_->PacketList()->Packet(row)); }

    std::unique_ptr<TformMenuPrincipal> window_;
    TPacketListView *list_ = nullptr;
    THexEditor *hex_ = nullptr;
    QTemporaryDir dir_;
};

void TestRowEdits::initTestCase()
{
    RegisterFontSubstitutes();
    QVERIFY(dir_.isValid());
}

void TestRowEdits::init()
{
    SetMessageHook([](const QString &) {});
    window_ = std::make_unique<TformMenuPrincipal>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    list_ = window_->findChild<TPacketListView *>(QStringLiteral("ListView1"));
    hex_ = window_->findChild<THexEditor *>(QStringLiteral("HexEditor1"));
    TPacketListModel *rows = window_->PacketList();
    for (int i = 0; i < 3; ++i)
        StageBytes(*rows, Udp(5000 + i), i * 1000);
    rows->CommitStaged();
}

void TestRowEdits::cleanup()
{
    window_.reset();
    SetMessageHook({});
}

void TestRowEdits::ClickRow(int row)
{
    ClickListRow(*list_, row);
    QCOMPARE(list_->SelectedRow(), row);
}

void TestRowEdits::Type(const QString &digits)
{
    hex_->setFocus();
    QTest::keyClicks(hex_, digits);
}

void TestRowEdits::editStaysWithItsRow()
{
    const QByteArray captured = Udp(5001);
    ClickRow(1);
    Type(QStringLiteral("ff"));
    QByteArray edited = captured;
    edited[0] = char(0xFF);
    QCOMPARE(Shown(), edited);
    // Away and back: the edited bytes, not those captured.
    ClickRow(2);
    QCOMPARE(Shown(), Udp(5002));
    ClickRow(1);
    QCOMPARE(Shown(), edited);
    QCOMPARE(Row(1), edited);
    QCOMPARE(Row(2), Udp(5002));
    // Typed straight after a click elsewhere too: what reached the view goes to its row.
    Type(QStringLiteral("00"));
    ClickRow(0);
    edited[0] = 0;
    QCOMPARE(Row(1), edited);
}

void TestRowEdits::editedRowIsMarked()
{
    const auto cellPixels = [this](int row, int column = 4) {
        const QRect cell = list_->visualRect(window_->PacketList()->index(row, column));
        return list_->viewport()->grab(cell).toImage();
    };
    const auto changedBackground = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) == TEditedRowDelegate::Background() ? 1 : 0;
        return count;
    };
    QCOMPARE(changedBackground(cellPixels(0)), 0);
    ClickRow(0);
    Type(QStringLiteral("46"));
    ClickRow(2); // row 0 no longer selected: its own colours show
    QTRY_VERIFY(window_->PacketList()->Edited(0));
    const QImage marked = cellPixels(0);
    QVERIFY(changedBackground(marked) > marked.width() * marked.height() / 2);
    QCOMPARE(changedBackground(cellPixels(1)), 0);
    // The address and port cells, drawn by the names' delegate, are marked alike.
    for (const int column : {PacketTexts::SourceAddress, PacketTexts::DestinationPort}) {
        const QImage cell = cellPixels(0, column);
        QVERIFY2(changedBackground(cell) > cell.width() * cell.height() / 2,
                 qPrintable(QStringLiteral("column %1").arg(column)));
        QCOMPARE(changedBackground(cellPixels(1, column)), 0);
    }
    QVERIFY(window_->PacketList()
                ->data(window_->PacketList()->index(0, 0), Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("modificado")));
    QTRY_VERIFY(window_->StatusText().endsWith(QStringLiteral(" · 1 fila modificada")));
    ClickRow(1);
    Type(QStringLiteral("46"));
    ClickRow(2);
    QTRY_VERIFY(window_->StatusText().endsWith(QStringLiteral(" · 2 filas modificadas")));
}

// The protocol byte typed over turns a UDP row into a TCP one: its columns say so, and the
// display filter sees the new bytes.
void TestRowEdits::columnsAndFilterFollowTheEdit()
{
    ClickRow(2);
    hex_->SetSelStart(9); // the protocol
    Type(QStringLiteral("06"));
    ClickRow(0);
    QCOMPARE(RowTexts(*window_->PacketList(), 2)[3], QStringLiteral("TCP"));
    window_->findChild<QLineEdit *>(QStringLiteral("DisplayFilterEdit"))
        ->setText(QStringLiteral("tcp"));
    QCOMPARE(window_->PacketList()->rowCount(), 1);
    QCOMPARE(window_->PacketList()->SourceRow(0), 2);
}

// "Guardar…" writes the edited bytes; a datagram made shorter in the hex view is saved with
// its new length.
void TestRowEdits::saveWritesTheEditedBytes()
{
    ClickRow(0);
    Type(QStringLiteral("4f"));
    ClickRow(1);
    // The last four bytes selected and deleted (Ctrl+Delete).
    hex_->setFocus();
    hex_->SetSelStart(hex_->DataSize() - 4);
    hex_->SetSelEnd(hex_->DataSize() - 1);
    QTest::keyClick(hex_, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(hex_->DataSize(), Udp(5001).size() - 4);
    const QString path = dir_.filePath(QStringLiteral("edited.pcap"));
    QVERIFY(window_->SaveCaptureFile(path, false));
    const CaptureContents saved = ReadCaptureFile(path);
    QCOMPARE(saved.Records.size(), 3);
    QByteArray first = Udp(5000);
    first[0] = char(0x4F);
    QCOMPARE(saved.Records[0].Bytes, first);
    QCOMPARE(saved.Records[1].Bytes, Udp(5001).chopped(4));
    QCOMPARE(saved.Records[2].Bytes, Udp(5002));
    QVERIFY(!window_->HasUnsavedRows());
}

void TestRowEdits::rowMenuRestoresTheCapturedBytes()
{
    ClickRow(1);
    Type(QStringLiteral("ffff"));
    ClickRow(0);
    QVERIFY(window_->PacketList()->Edited(1));
    // Offered only for an edited row.
    bool offered = true;
    UseRowMenu(*list_, 2, [&](QMenu &menu) {
        for (QAction *action : menu.actions()) {
            if (action->text() == QStringLiteral("Deshacer cambios del datagrama"))
                offered = action->isEnabled();
        }
        menu.close();
    });
    QVERIFY(!offered);

    QVERIFY(ChooseFromRowMenu(*list_, 1, QStringLiteral("Deshacer cambios del datagrama")));
    QVERIFY(!window_->PacketList()->Edited(1));
    QCOMPARE(Row(1), Udp(5001));
    // The row is the one the view shows, which shows it as captured.
    QCOMPARE(list_->SelectedRow(), 1);
    QCOMPARE(Shown(), Udp(5001));
    QTRY_VERIFY(!window_->StatusText().contains(QStringLiteral("modificad")));
}

// Typing and taking it all back with Ctrl+Z leaves the row as captured, with no mark.
void TestRowEdits::undoneEditLeavesNoMark()
{
    ClickRow(0);
    Type(QStringLiteral("aa"));
    QTRY_VERIFY(window_->PacketList()->Edited(0));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(hex_, Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(!window_->PacketList()->Edited(0));
    QCOMPARE(Row(0), Udp(5000));
}

QTEST_MAIN(TestRowEdits)
#include "tst_rowedits.moc"
