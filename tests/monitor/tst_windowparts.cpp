// SPDX-License-Identifier: MIT
// The parts the main window is made of, each built alone: the feed that brings a source's
// datagrams into the list, the status line that tells of them, the bar of the list's files and
// filter, and the list view's chosen row and copies.
#include "datagrambuilder.h"
#include "rawcapturefile.h"

#include "packets/displayfilter.h"
#include "packets/packetfeed.h"
#include "packets/packetlistmodel.h"
#include "window/listbar.h"
#include "window/packetlistview.h"
#include "window/statusline.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests the feed, status line, list bar and list view without a main window. A TFedList stands
// where the window would: its feed reports that there is something to read, and the call to
// ReceivePacket is queued, so rows enter the list only while the event loop runs, mostly inside a
// spy's wait. initTestCase writes one capture of three datagrams, and the tests that need rows
// open that file. Datagrams built here serve as the file's contents and as the bytes expected on
// the clipboard.
QByteArray Udp(std::uint16_t source, std::uint16_t destination)
{
    DatagramFields fields;
    fields.Protocol = 17;
    fields.Transport = Ports(source, destination, 4);
    return BuildDatagram(fields);
}

// A feed whose read events come back to it through the event loop, as the window's do.
struct TFedList
{
    // Declared before Feed, which is constructed with a reference to it; members are destroyed in
    // reverse order, so the list also outlives the feed.
    TPacketListModel List;
    // Queued so that ReceivePacket runs after this callback has returned rather than inside it.
    // Feed is the context object, so a call still waiting when it is destroyed is dropped.
    TPacketFeed Feed{List, [this](int) {
                         ++readEvents;
                         QMetaObject::invokeMethod(
                             &Feed, [this] { Feed.ReceivePacket(); }, Qt::QueuedConnection);
                     }};
    // Shows that the rows came through the callback; feedTakesAFileIntoTheList requires more than
    // zero.
    int readEvents = 0;
};

} // namespace

class TestWindowParts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void feedTakesAFileIntoTheList();
    void feedRefusesWhatItCannotRead();
    void statusLineTellsTheState();
    void listBarEmitsWhatTheUserAsks();
    void listViewKeepsTheChosenRowAndCopiesIt();

private:
    // Deletes its folder, and the capture in it, when the test object is destroyed.
    QTemporaryDir dir;
    QString capture; // three UDP datagrams, the last to port 53
};

void TestWindowParts::initTestCase()
{
    QVERIFY(dir.isValid());
    capture = dir.filePath(QStringLiteral("three.pcap"));
    // The times lie 1 µs apart. Source ports 1000 to 1002 and destinations 2000, 2001 and 53 let a
    // port filter pick out a single row.
    QVERIFY(WriteRawCapture(capture, {Udp(1000, 2000), Udp(1001, 2001), Udp(1002, 53)},
                            [](int i) { return std::int64_t(1'700'000'000'000'000) + i; }));
}

void TestWindowParts::feedTakesAFileIntoTheList()
{
    TFedList fed;
    // The spies must exist before OpenFile, which emits Started before it returns.
    QSignalSpy started(&fed.Feed, &TPacketFeed::Started);
    QSignalSpy added(&fed.Feed, &TPacketFeed::RowsAdded);
    QSignalSpy ended(&fed.Feed, &TPacketFeed::Ended);
    QString detail;
    QCOMPARE(fed.Feed.OpenFile(capture, detail), TCaptureFailure::None);
    QCOMPARE(started.size(), 1);
    QVERIFY(fed.Feed.Descriptor() >= 0);
    QCOMPARE(fed.Feed.Running(), TPacketSource::Kind::File);
    // Waiting runs the event loop, without which the queued reads would never happen.
    QVERIFY(ended.wait(5000));
    QCOMPARE(fed.List.TotalRows(), 3);
    QVERIFY(!added.isEmpty());
    QVERIFY(fed.readEvents > 0);
    // Ended carries four values in order: whether the source was live, the failure, its detail and
    // the file's path.
    const QList<QVariant> end = ended.first();
    QCOMPARE(end[0].toBool(), false); // not live
    QCOMPARE(end[1].value<TCaptureFailure>(), TCaptureFailure::None);
    QCOMPARE(end[2].toString(), QString());
    QCOMPARE(end[3].toString(), capture);
    // The path is kept after the feed has stopped, until ForgetEndedFile clears it.
    QCOMPARE(fed.Feed.EndedFile(), capture);
    QCOMPARE(fed.Feed.Running(), TPacketSource::Kind::None);
    fed.Feed.ForgetEndedFile();
    QVERIFY(fed.Feed.EndedFile().isEmpty());
}

void TestWindowParts::feedRefusesWhatItCannotRead()
{
    TFedList fed;
    QSignalSpy started(&fed.Feed, &TPacketFeed::Started);
    QString detail;
    // An absent file is refused in the call itself: the detail is filled in, nothing starts, and
    // the descriptor stays -1.
    QCOMPARE(fed.Feed.OpenFile(dir.filePath(QStringLiteral("absent.pcap")), detail),
             TCaptureFailure::OpenFailed);
    QVERIFY(!detail.isEmpty());
    QCOMPARE(started.size(), 0);
    QCOMPARE(fed.Feed.Descriptor(), -1);
    QCOMPARE(fed.Feed.Running(), TPacketSource::Kind::None);
}

void TestWindowParts::statusLineTellsTheState()
{
    TFedList fed;
    TStatusLine status(fed.Feed, fed.List);
    status.Update();
    QCOMPARE(status.Text(), QStringLiteral("Detenido · 0 filas"));

    status.ShowNote(QStringLiteral("una nota"));
    QCOMPARE(status.Text(), QStringLiteral("una nota"));
    QString detail;
    QSignalSpy ended(&fed.Feed, &TPacketFeed::Ended);
    QCOMPARE(fed.Feed.OpenFile(capture, detail), TCaptureFailure::None);
    // An empty note takes the earlier one away, so that the state can show again.
    status.ShowNote(QString());
    QVERIFY(ended.wait(5000));
    // The text is brought up to date by this call before it is compared, and again after the
    // filter changes.
    status.Update();
    QCOMPARE(status.Text(), QStringLiteral("Archivo: three.pcap · 3 filas"));

    // Only the third datagram has port 53, as its destination, so one of the three rows stays and
    // the text uses the singular "mostrada".
    fed.List.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("port=53")));
    status.Update();
    QCOMPARE(status.Text(), QStringLiteral("Archivo: three.pcap · 3 filas, 1 mostrada"));

    // A notice shows over the state for a while, and the state is back under it.
    status.ShowNotice(QStringLiteral("3 filas guardadas en x.pcap"));
    QCOMPARE(status.Text(), QStringLiteral("3 filas guardadas en x.pcap"));
    // Ends the notice at once instead of waiting for its time to run out.
    status.clearMessage();
    QCOMPARE(status.Text(), QStringLiteral("Archivo: three.pcap · 3 filas, 1 mostrada"));

    status.ShowCursorValues(QStringLiteral("Desplazamiento 0x00"));
    QCOMPARE(status.CursorValuesText(), QStringLiteral("Desplazamiento 0x00"));
}

void TestWindowParts::listBarEmitsWhatTheUserAsks()
{
    TListBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy open(&bar, &TListBar::OpenClicked);
    QSignalSpy save(&bar, &TListBar::SaveClicked);
    QSignalSpy follow(&bar, &TListBar::FollowToggled);
    QList<TDisplayFilter> filters;
    connect(&bar, &TListBar::DisplayFilterEdited, this,
            [&filters](const TDisplayFilter &filter) { filters << filter; });

    QTest::mouseClick(bar.findChild<QPushButton *>(QStringLiteral("OpenButton")), Qt::LeftButton);
    QTest::mouseClick(bar.findChild<QPushButton *>(QStringLiteral("SaveButton")), Qt::LeftButton);
    QCOMPARE(open.size(), 1);
    QCOMPARE(save.size(), 1);
    bar.SetOpenEnabled(false);
    // A disabled button ignores the click, so the count stays at 1.
    QTest::mouseClick(bar.findChild<QPushButton *>(QStringLiteral("OpenButton")), Qt::LeftButton);
    QCOMPARE(open.size(), 1);

    auto *check = bar.findChild<QCheckBox *>(QStringLiteral("FollowCheck"));
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(follow.size(), 1);
    // The first click reports true, so the box starts unchecked.
    QCOMPARE(follow.first().first().toBool(), true);

    auto *field = bar.findChild<QLineEdit *>(QStringLiteral("DisplayFilterEdit"));
    QTest::keyClicks(field, QStringLiteral("udp upd"));
    QVERIFY(!filters.isEmpty());
    // A filter is emitted as the text is edited, so only the last one holds both words. "udp" is
    // understood and "upd" is not, which makes one unreadable term.
    QCOMPARE(filters.last().Text(), QStringLiteral("udp upd"));
    QCOMPARE(filters.last().UnreadableTerms().size(), 1);
    QVERIFY2(field->toolTip().contains(QStringLiteral("«upd»")), qPrintable(field->toolTip()));
    // Clearing the field by code also emits a filter, this time an empty one.
    field->clear();
    QVERIFY(filters.last().IsEmpty());
    QVERIFY(!field->toolTip().contains(QStringLiteral("«upd»")));
}

void TestWindowParts::listViewKeepsTheChosenRowAndCopiesIt()
{
    TFedList fed;
    QSignalSpy ended(&fed.Feed, &TPacketFeed::Ended);
    QString detail;
    QCOMPARE(fed.Feed.OpenFile(capture, detail), TCaptureFailure::None);
    // The three rows must be in the list before the view can click on the third.
    QVERIFY(ended.wait(5000));
    TPacketListView view;
    view.setModel(&fed.List);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.PacketList(), &fed.List);

    // The third row chosen by a click, then hidden and shown again by the filter.
    QSignalSpy clicked(&view, &TPacketListView::Clicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(fed.List.index(2, 0)).center());
    QCOMPARE(clicked.size(), 1);
    // Remembering comes before the filter changes and showing comes after: the row number may
    // change in between, or the row may be hidden.
    view.RememberChosenRow();
    // Port 2000 belongs to the first datagram only, so the chosen third row is hidden and nothing
    // is selected. The filter "udp" then matches all three and the choice returns at row 2.
    fed.List.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("port=2000")));
    view.ShowChosenRow();
    QCOMPARE(view.SelectedRow(), -1);
    fed.List.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("udp")));
    view.ShowChosenRow();
    QCOMPARE(view.SelectedRow(), 2);

    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // Only the end is compared, which leaves out the time, whose text can depend on the local
    // zone. The size 28 is 20 bytes of IP header, 4 of ports and 4 more.
    QVERIFY2(QApplication::clipboard()->text().endsWith(QStringLiteral("\tUDP\t28\t1002\t53")),
             qPrintable(QApplication::clipboard()->text()));
    view.CopySelectedBytes();
    QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1(Udp(1002, 53).toHex()));

    // After this the same hiding and showing must not bring the selection back: port 2001 hides
    // the third row, the empty filter shows it again, and it stays unselected.
    view.ForgetChosenRow();
    fed.List.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("port=2001")));
    fed.List.SetDisplayFilter(TDisplayFilter());
    view.ShowChosenRow();
    QCOMPARE(view.SelectedRow(), -1);
}

QTEST_MAIN(TestWindowParts)
#include "tst_windowparts.moc"
