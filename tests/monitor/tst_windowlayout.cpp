// SPDX-License-Identifier: MIT
// The window's layout and what follows the list, on a shown window: a long status message that
// leaves the window's size alone, the list taking the height and the last column the width, the
// hex view emptied when its source changes or its row is filtered out, "Seguir" saying when it
// is paused, the title naming the file, the file dialogs starting where the last file was.
#include "datagrambuilder.h"
#include "hexview/hexeditor.h"
#include "listclicks.h"
#include "modaldialogs.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "platform/shell.h"
#include "rawcapturefile.h"
#include "window/elidedlabel.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"
#include "windowcontrol.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray Datagram(std::uint8_t protocol, int sourcePort)
{
    DatagramFields fields;
    fields.Protocol = protocol;
    fields.Transport = Ports(sourcePort, 53, 12);
    return BuildDatagram(fields);
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void longStatusMessageLeavesTheSizeAlone();
    void listTakesTheHeightHexViewKeepsItsOwn();
    void lastColumnTakesTheWidth();
    void hexViewEmptiedWhenTheSourceChanges_data();
    void hexViewEmptiedWhenTheSourceChanges();
    void hexViewEmptiedWhenItsRowIsFilteredOut();
    void emptyHexViewSaysHowToFillIt();
    void seguirSaysWhenItIsPaused();
    void titleNamesTheFile();
    void fileDialogsStartWhereTheLastFileWas();

private:
    template<typename T> T *Control(const char *name)
    {
        return WindowControl<T>(window_.get(), name);
    }
    void ClickRow(int row);
    void StageRows(int count);

    std::unique_ptr<TformMenuPrincipal> window_;
    TPacketListView *list_ = nullptr;
    THexEditor *hex_ = nullptr;
    QTemporaryDir dir_;
    QString udpFile_; // 3 UDP rows
    QString tcpFile_; // 2 TCP rows
};

void TestWindowLayout::initTestCase()
{
    RegisterFontSubstitutes();
    QVERIFY(dir_.isValid());
    udpFile_ = dir_.filePath(QStringLiteral("udp.pcap"));
    tcpFile_ = dir_.filePath(QStringLiteral("tcp.pcap"));
    const auto time = [](int i) {
        return 1714979289000000 + std::int64_t(i) * 1000;
    };
    QVERIFY(WriteRawCapture(udpFile_, {Datagram(17, 1), Datagram(17, 2), Datagram(17, 3)}, time));
    QVERIFY(WriteRawCapture(tcpFile_, {Datagram(6, 4), Datagram(6, 5)}, time));
}

void TestWindowLayout::init()
{
    SetMessageHook([](const QString &) {});
    window_ = std::make_unique<TformMenuPrincipal>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    list_ = Control<TPacketListView>("ListView1");
    hex_ = Control<THexEditor>("HexEditor1");
}

void TestWindowLayout::cleanup()
{
    window_.reset();
    SetMessageHook({});
}

void TestWindowLayout::ClickRow(int row)
{
    ClickListRow(*list_, row);
    QCOMPARE(list_->SelectedRow(), row);
}

void TestWindowLayout::StageRows(int count)
{
    TPacketListModel *rows = window_->PacketList();
    for (int i = 0; i < count; ++i)
        StageBytes(*rows, Datagram(17, 1000 + i), i * 1000);
    rows->CommitStaged();
}

// A reason far wider than the window (a long path in it) is cut short on the status line and
// whole in its tooltip; the window keeps its size and can still be made narrower.
void TestWindowLayout::longStatusMessageLeavesTheSizeAlone()
{
    const QSize size = window_->size();
    const QSize minimum = window_->minimumSizeHint();
    const QString missing = dir_.filePath(QString(300, u'x') + QStringLiteral(".pcap"));
    QVERIFY(!window_->OpenCaptureFile(missing));
    QCoreApplication::processEvents();
    auto *status = Control<TElidedLabel>("StatusLabel");
    QVERIFY(status->text().contains(missing));
    QVERIFY(QFontMetrics(status->font()).horizontalAdvance(status->text()) > 3 * size.width());
    QCOMPARE(window_->size(), size);
    QCOMPARE(window_->minimumSizeHint(), minimum);
    QVERIFY(status->Elided());
    QVERIFY(status->toolTip().contains(missing));
    QVERIFY(status->width() < size.width());
    // The painted line ends in "…" within the label: its last dark pixel is left of its edge.
    const QImage painted = status->grab().toImage();
    int rightmost = -1;
    for (int x = 0; x < painted.width(); ++x)
        for (int y = 0; y < painted.height(); ++y)
            if (qGray(painted.pixel(x, y)) < 100)
                rightmost = std::max(rightmost, x);
    QVERIFY(rightmost > painted.width() / 2);
    QVERIFY(rightmost < painted.width() - 1);

    window_->resize(480, size.height());
    QTRY_COMPARE(window_->width(), 480);
    // A short text is whole, with no tooltip of its own.
    QVERIFY(window_->OpenCaptureFile(udpFile_));
    QTRY_VERIFY(!status->text().contains(missing));
    QVERIFY(!status->Elided());
    QVERIFY(status->toolTip().isEmpty());
}

// A taller window gives its height to the list; the hex view keeps the height the splitter gave
// it.
void TestWindowLayout::listTakesTheHeightHexViewKeepsItsOwn()
{
    QWidget *handle = Control<QSplitter>("Splitter1")->handle(1);
    const QPoint start = handle->rect().center();
    const QPoint globalStart = handle->mapToGlobal(start);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 3; ++step) {
        const QPoint global = globalStart + QPoint(0, -10 * step);
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {},
                        handle->mapFromGlobal(globalStart + QPoint(0, -30)));
    QCOMPARE(list_->height(), 195);
    QCOMPARE(hex_->height(), 146);
    window_->resize(window_->width() + 100, window_->height() + 300);
    QTRY_COMPARE(list_->height(), 495);
    QCOMPARE(hex_->height(), 146);
    window_->resize(window_->width(), window_->height() - 200);
    QTRY_COMPARE(list_->height(), 295);
    QCOMPARE(hex_->height(), 146);
}

// Once the window is wider than the columns, the last one takes what the others leave, and the
// width the window gains after that.
void TestWindowLayout::lastColumnTakesTheWidth()
{
    QHeaderView *header = list_->horizontalHeader();
    const int last = header->count() - 1;
    const int own = header->sectionSize(last);
    int others = 0;
    for (int column = 0; column < last; ++column)
        others += header->sectionSize(column);
    window_->resize(others + own + 300, window_->height());
    QTRY_COMPARE(header->sectionViewportPosition(last) + header->sectionSize(last),
                 list_->viewport()->width());
    QVERIFY(header->sectionSize(last) > own);
    const int before = header->sectionSize(last);
    const int previous = header->sectionSize(last - 1);
    window_->resize(window_->width() + 200, window_->height());
    QTRY_COMPARE(header->sectionSize(last), before + 200);
    QCOMPARE(header->sectionSize(last - 1), previous);
    // With the last column hidden, the one before it takes the rest.
    header->setSectionHidden(last, true);
    QTRY_COMPARE(header->sectionViewportPosition(last - 1) + header->sectionSize(last - 1),
                 list_->viewport()->width());
}

void TestWindowLayout::hexViewEmptiedWhenTheSourceChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("another file opened") << "open" << true;
    QTest::newRow("the same file opened again") << "reopen" << true;
    // The classic "Limpiar lista": the hex view keeps the last datagram.
    QTest::newRow("Limpiar lista") << "clear" << false;
}

void TestWindowLayout::hexViewEmptiedWhenTheSourceChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, emptied);
    QVERIFY(window_->OpenCaptureFile(udpFile_));
    QTRY_COMPARE(window_->PacketList()->TotalRows(), 3);
    ClickRow(1);
    QCOMPARE(hex_->DataSize(), Datagram(17, 2).size());
    QTRY_VERIFY(!window_->CursorValuesText().isEmpty());
    if (change == QLatin1String("open"))
        QVERIFY(window_->OpenCaptureFile(tcpFile_));
    else if (change == QLatin1String("reopen"))
        QVERIFY(window_->OpenCaptureFile(udpFile_));
    else
        Control<QPushButton>("Button3")->click();
    QTRY_COMPARE(hex_->DataSize() == 0, emptied);
    QTRY_COMPARE(window_->CursorValuesText().isEmpty(), emptied);
}

void TestWindowLayout::hexViewEmptiedWhenItsRowIsFilteredOut()
{
    TPacketListModel *rows = window_->PacketList();
    StageBytes(*rows, Datagram(17, 7), 0);
    StageBytes(*rows, Datagram(6, 8), 1000);
    rows->CommitStaged();
    ClickRow(1); // the TCP row
    auto *filter = Control<QLineEdit>("DisplayFilterEdit");
    // A filter that still shows it leaves the view as it is.
    filter->setText(QStringLiteral("tcp or udp"));
    QCOMPARE(hex_->DataSize(), Datagram(6, 8).size());
    filter->setText(QStringLiteral("udp"));
    QCOMPARE(hex_->DataSize(), 0);
    QTRY_VERIFY(window_->CursorValuesText().isEmpty());
    // Shown again, it is not brought back by itself: a click shows it.
    filter->clear();
    QCOMPARE(hex_->DataSize(), 0);
}

// The empty hex view says how to fill it, over the grid's lone offset; a row shown takes its
// place, and an emptied view says it again.
void TestWindowLayout::emptyHexViewSaysHowToFillIt()
{
    auto *hint = Control<QLabel>("HexViewHint");
    QVERIFY(hint->isVisible());
    QTRY_COMPARE(hint->geometry(), hex_->viewport()->geometry());
    QVERIFY(hint->text().startsWith(QStringLiteral("Elija una fila")));
    StageRows(1);
    ClickRow(0);
    QTRY_VERIFY(!hint->isVisible());
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {},
                      QPoint(10, list_->viewport()->height() - 5)); // below the rows: none chosen
    QTRY_VERIFY(hint->isVisible());
    QCOMPARE(hex_->DataSize(), 0);
}

// While following is paused by a row chosen, "Seguir" says so; scrolling back to the end
// resumes it and the caption with it.
void TestWindowLayout::seguirSaysWhenItIsPaused()
{
    auto *follow = Control<QCheckBox>("FollowCheck");
    QCOMPARE(follow->text(), QStringLiteral("&Seguir"));
    StageRows(200);
    ClickRow(2);
    QCOMPARE(follow->text(), QStringLiteral("&Seguir")); // following is off: nothing to pause
    QTest::mouseClick(follow, Qt::LeftButton);
    QVERIFY(follow->isChecked());
    QCOMPARE(follow->text(), QStringLiteral("&Seguir"));
    ClickRow(list_->rowAt(list_->viewport()->height() / 2));
    QCOMPARE(follow->text(), QStringLiteral("&Seguir (en pausa)"));
    QVERIFY(follow->isChecked());
    list_->verticalScrollBar()->setValue(0);
    QCOMPARE(follow->text(), QStringLiteral("&Seguir (en pausa)"));
    list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->maximum());
    QCOMPARE(follow->text(), QStringLiteral("&Seguir"));
    QTest::mouseClick(follow, Qt::LeftButton);
    QVERIFY(!follow->isChecked());
    QCOMPARE(follow->text(), QStringLiteral("&Seguir"));
}

void TestWindowLayout::titleNamesTheFile()
{
    QCOMPARE(window_->windowTitle(), QStringLiteral("Vantrel Quilvane"));
    QVERIFY(!window_->OpenCaptureFile(dir_.filePath(QStringLiteral("none.pcap"))));
    QCOMPARE(window_->windowTitle(), QStringLiteral("Vantrel Quilvane"));
    QVERIFY(window_->OpenCaptureFile(udpFile_));
    QCOMPARE(window_->windowTitle(), QStringLiteral("udp.pcap — Vantrel Quilvane"));
    QVERIFY(!window_->OpenCaptureFile(dir_.filePath(QStringLiteral("none.pcap"))));
    QCOMPARE(window_->windowTitle(), QStringLiteral("udp.pcap — Vantrel Quilvane"));
    // Cleared once the file is read to its end, the list is nobody's.
    QTRY_COMPARE(window_->PacketList()->TotalRows(), 3);
    Control<QPushButton>("Button3")->click();
    QTRY_COMPARE(window_->windowTitle(), QStringLiteral("Vantrel Quilvane"));
}

void TestWindowLayout::fileDialogsStartWhereTheLastFileWas()
{
    QVERIFY(window_->OpenCaptureFile(udpFile_));
    QTRY_COMPARE(window_->PacketList()->TotalRows(), 3);
    const QString folder = QFileInfo(udpFile_).absolutePath();
    QStringList shown;
    const auto look = [&shown](QWidget *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog))
            shown << files->directory().absolutePath();
        dialog->close();
    };
    const TModalAnswer answering(std::vector<TModalAnswer::TAnswer>{look, look});
    Control<QPushButton>("OpenButton")->click();
    Control<QPushButton>("SaveButton")->click();
    QCOMPARE(shown, (QStringList{folder, folder}));
}

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
