// SPDX-License-Identifier: MIT
// A whole session as a user has it, for the leak checkers: the window opens, captures
// loopback traffic, shows rows in the hex view, clears the list, stops and is closed, and the
// application's event loop ends. In the sanitizer build LeakSanitizer checks the heap when the
// process exits and a leak fails the suite; scripts/leakcheck.sh runs the same session under
// valgrind. Needs root or CAP_NET_RAW for the capture; every send goes to loopback.
#include "capture/capturesession.h"
#include "capturerights.h"
#include "hexeditorprobe.h"
#include "hexviewtesting.h"
#include "modaldialogs.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "udpendpoint.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int RowTimeoutMs = 5000;

// Sends `count` datagrams of growing size and waits until each is a row of the window's list.
bool SendAndWaitForRows(TformMenuPrincipal &window, int count, int payloadStep)
{
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    if (!sender.IsOpen() || !receiver.IsOpen())
        return false;
    for (int i = 0; i < count; ++i) {
        if (!sender.SendTo("127.0.0.1", receiver.Port(), QByteArray(1 + i * payloadStep, char(i))))
            return false;
    }
    const QString port = QString::number(sender.Port());
    const TPacketListModel *rows = window.PacketList();
    const auto ours = [&] {
        int found = 0;
        for (int row = 0; row < rows->rowCount(); ++row)
            found += rows->data(rows->index(row, 5)).toString() == port ? 1 : 0;
        return found;
    };
    QElapsedTimer waited;
    waited.start();
    while (ours() < count && waited.elapsed() < RowTimeoutMs)
        QTest::qWait(20);
    return ours() == count;
}

// The child that leakCheckerIsArmed starts: loses a block on purpose and exits normally.
int PlantLeak()
{
    static void *volatile block = nullptr;
    block = std::malloc(4096);
    std::memset(block, 1, 4096);
    block = nullptr;
    return 0;
}

} // namespace

class TestSessionLeaks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void leakCheckerIsArmed();
    void fullSession();

private:
    OwnTempDir tempDir_;
};

void TestSessionLeaks::initTestCase()
{
    TCaptureSession::SetHelperProgram(QStringLiteral(VQ_HELPER_PROGRAM));
    QVERIFY(tempDir_.IsValid());
}

// A leak must fail this suite: the same program, losing a block on purpose, must be reported
// by LeakSanitizer with a failing exit code, under the environment the suite runs in.
void TestSessionLeaks::leakCheckerIsArmed()
{
#if defined(__SANITIZE_ADDRESS__)
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--planted-leak")});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0,
             "a planted leak left the exit code at 0");
    QVERIFY2(errors.contains("LeakSanitizer: detected memory leaks"), errors.constData());
#else
    QSKIP("built without AddressSanitizer; scripts/leakcheck.sh checks the session under valgrind");
#endif
}

void TestSessionLeaks::fullSession()
{
    if (!HaveCaptureRights())
        QSKIP("the session captures, which needs root or CAP_NET_RAW");
    QStringList messages;
    SetMessageHook([&messages](const QString &text) { messages << text; });
    {
        TformMenuPrincipal window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *list = window.findChild<TPacketListView *>(QStringLiteral("ListView1"));
        auto *hex = window.findChild<THexEditor *>(QStringLiteral("HexEditor1"));
        const auto button = [&window](const char *name) {
            return window.findChild<QPushButton *>(QString::fromLatin1(name));
        };
        window.findChild<QComboBox *>(QStringLiteral("ComboBox1"))
            ->lineEdit()
            ->setText(QStringLiteral("127.0.0.1"));
        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        QVERIFY(window.Capturing());
        QVERIFY(SendAndWaitForRows(window, 40, 500));

        // Inspect: clicks on rows, then keyboard moves through the list.
        for (const int row : {0, 7, 3, 39}) {
            const QModelIndex index = window.PacketList()->index(row, 1);
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(index).center());
            QCOMPARE(list->SelectedRow(), row);
            QVERIFY(hex->DataSize() > 0);
        }
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End})
            QTest::keyClick(list, key);
        QCOMPARE(WorkFileBytes(*hex), BytesOf(window.PacketList()->Packet(list->SelectedRow())));

        // Clear while capturing, capture more, show one of the new rows.
        QTest::mouseClick(button("Button3"), Qt::LeftButton);
        QCOMPARE(window.PacketList()->rowCount(), 0);
        QVERIFY(SendAndWaitForRows(window, 10, 3000));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(window.PacketList()->index(0, 1)).center());
        QVERIFY(hex->DataSize() > 0);

        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QVERIFY(!window.Capturing());
        // Quit as the program does: closing the last window ends the event loop, once the
        // question about the captured rows nobody saved is answered.
        const TModalAnswer discard(ClickButton("DiscardButton"));
        QTimer::singleShot(0, &window, &QWidget::close);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window.isVisible());
        QCOMPARE(discard.Answered(), 1);
    }
    SetMessageHook({});
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
}

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--planted-leak") == 0)
        return PlantLeak();
    QApplication app(argc, argv);
    TestSessionLeaks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionleaks.moc"
