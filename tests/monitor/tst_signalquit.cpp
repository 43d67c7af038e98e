// SPDX-License-Identifier: MIT
// SIGTERM, SIGINT and SIGHUP end the window as closing it does: the window is destroyed, so
// the hex view's working file, which holds the bytes of the datagram last shown, is deleted.
// The list's spill file, which holds the bytes of its rows, has no name at all: nothing of it
// is left in its folder on any way out, a kill included. The window runs in a child: this
// program started again with --window-child, in a temporary folder of the test's own.
#include "datagrambuilder.h"
#include "hexview/hexeditor.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"
#include "window/signalquit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

QByteArray TheDatagram()
{
    DatagramFields fields;
    fields.Protocol = 17;
    fields.Transport = Ports(40000, 53, 4) + QByteArray("secret payload");
    return BuildDatagram(fields);
}

// The child: the window as main() makes it, with a datagram clicked into its hex view. It says
// "READY" once the view shows it; with "modal", after opening a message box as well. Its exit
// status tells whether the window was destroyed before main returned.
int RunWindowChild(bool modal)
{
    bool destroyed = false;
    {
        TSignalQuit signalQuit;
        if (!signalQuit.Installed())
            return 3;
        TformMenuPrincipal window;
        QObject::connect(&window, &QObject::destroyed, [&destroyed] { destroyed = true; });
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 4;
        const QByteArray bytes = TheDatagram();
        StageBytes(*window.PacketList(), bytes, 0);
        window.PacketList()->CommitStaged();
        auto *list = window.findChild<TPacketListView *>(QStringLiteral("ListView1"));
        auto *hex = window.findChild<THexEditor *>(QStringLiteral("HexEditor1"));
        if (list == nullptr || hex == nullptr)
            return 5;
        QCoreApplication::processEvents();
        const QRect row = list->visualRect(window.PacketList()->index(0, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        if (hex->DataSize() != bytes.size())
            return 6;
        QTimer::singleShot(0, [modal] {
            std::puts("READY");
            std::fflush(stdout);
            if (modal)
                ShowMessage(QStringLiteral("Un mensaje abierto"));
        });
        const int code = QApplication::exec();
        if (code != 0)
            return 7;
    }
    return destroyed ? 0 : 8;
}

QStringList WorkingFiles(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.KVTD")}, QDir::Files);
}

// Everything in the folder but the hex view's working files, and the runtime folder Qt makes
// there when the session names none.
QStringList OtherEntries(const QString &dir)
{
    QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot);
    entries.removeIf([](const QString &name) {
        return name.endsWith(QLatin1String(".KVTD")) || name.startsWith(QLatin1String("runtime-"));
    });
    return entries;
}

// The process's descriptors of files in the folder that no name leads to (an unnamed file
// shows as "#inode (deleted)"; so does one that was given a name later, which has a link).
QStringList UnnamedFiles(qint64 pid, const QString &dir)
{
    QStringList found;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QString path = fds + u'/' + fd;
        struct stat st
        {
        };
        if (QFile::symLinkTarget(path).startsWith(dir + u'/')
            && ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_nlink == 0)
            found << path;
    }
    return found;
}

// Starts the window child in the folder and waits for its "READY".
bool StartChild(QProcess &child, const QString &folder, bool modal)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--window-child")};
    if (modal)
        arguments << QStringLiteral("modal");
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted(10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!child.canReadLine() && child.state() == QProcess::Running && waited.elapsed() < 60000)
        child.waitForReadyRead(100);
    return child.readLine().trimmed() == "READY";
}

} // namespace

class TestSignalQuit : public QObject
{
    Q_OBJECT

private slots:
    void signalEndsTheWindow_data();
    void signalEndsTheWindow();
    void spillFileLeavesNothing_data();
    void spillFileLeavesNothing();
};

void TestSignalQuit::signalEndsTheWindow_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("modal");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("SIGTERM while a message box is open") << int(SIGTERM) << true;
}

void TestSignalQuit::signalEndsTheWindow()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, modal);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    QProcess child;
    QVERIFY(StartChild(child, temporary.path(), modal));

    // The view's working file holds exactly the datagram shown.
    const QStringList before = WorkingFiles(temporary.path());
    QCOMPARE(before.size(), 1);
    QFile working(QDir(temporary.path()).filePath(before.first()));
    QVERIFY(working.open(QIODevice::ReadOnly));
    QCOMPARE(working.readAll(), TheDatagram());
    working.close();

    QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(WorkingFiles(temporary.path()), QStringList());
}

void TestSignalQuit::spillFileLeavesNothing_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

// While the window holds its row, the spill file that keeps the row's bytes is open, the
// user's alone (0600), and no name in the folder leads to it; after the window ends, however it
// ends, nothing of it is there for anyone, nor for the next start, to find.
void TestSignalQuit::spillFileLeavesNothing()
{
    QFETCH(int, signalNumber);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    QProcess child;
    QVERIFY(StartChild(child, temporary.path(), false));
    const QStringList spilled = UnnamedFiles(child.processId(), temporary.path());
    QCOMPARE(spilled.size(), 1);
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(spilled.first()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);
    QCOMPARE(int(st.st_nlink), 0);
    QCOMPARE(qint64(st.st_size), qint64(16 + TheDatagram().size())); // one record
    QCOMPARE(OtherEntries(temporary.path()), QStringList());

    QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(OtherEntries(temporary.path()), QStringList());
}

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--window-child") == 0) {
        QApplication app(argc, argv);
        return RunWindowChild(argc > 2 && std::strcmp(argv[2], "modal") == 0);
    }
    QCoreApplication app(argc, argv);
    TestSignalQuit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signalquit.moc"
