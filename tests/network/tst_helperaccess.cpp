// SPDX-License-Identifier: MIT
// Which capture helper the program starts, and what it says when it may not: the helper beside
// the program is the only one used when there is one, runnable or not, so that a program of
// the same name on PATH never captures in its place; a helper kept for a group names that
// group to a user who is not in it. The console mode is run as a user runs it, from a folder
// of its own with the helper beside it.
#include "capture/capturesession.h"
#include "datagrambuilder.h"
#include "packets/statustext.h"
#include "programrun.h"
#include "rawcapturefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

#include <grp.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString HelperName = QStringLiteral("vantrel-quilvane-capture");

// A stand-in for the helper: it says that its capture is open and writes the capture file
// given, as the helper writes its stream.
bool WriteFakeHelper(const QString &path, const QString &capture)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write("#!/bin/sh\necho 'stats 0 0' >&2\nexec cat '" + QFile::encodeName(capture)
                 + "'\n");
    script.close();
    return ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

// A capture file of one UDP datagram between the two ports.
bool WriteOneDatagram(const QString &path, quint16 source, quint16 destination)
{
    DatagramFields udp;
    udp.Protocol = 17;
    udp.Transport = Ports(source, destination, 4);
    return WriteRawCapture(path, {BuildDatagram(udp)}, [](int) { return 1714979289000000; });
}

// The name of a group, as the program gives it.
QString GroupName(gid_t gid)
{
    const group *entry = ::getgrgid(gid);
    return entry != nullptr ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

// The child of groupOfTheHelperIsNamed: starts a capture through the helper given, as this
// process's user, and prints what the window's status line would say.
int RunStatusChild(const QString &helper)
{
    TCaptureSession::SetHelperProgram(helper);
    TCaptureSession session;
    const QString address = QStringLiteral("127.0.0.1");
    if (session.Start(address)) {
        std::puts("status: capturing");
        return 1;
    }
    std::printf("status: %s\n", qPrintable(FailureText(TFailureStep::Start, session.Failure(),
                                                       FactsOf(session, address, QString()),
                                                       TFailureReader::Window)));
    return 0;
}

} // namespace

class TestHelperAccess : public QObject
{
    Q_OBJECT

private slots:
    void helperBesideTheProgramIsTheOnlyOneUsed_data();
    void helperBesideTheProgramIsTheOnlyOneUsed();
    void groupOfTheHelperIsNamed_data();
    void groupOfTheHelperIsNamed();
};

void TestHelperAccess::helperBesideTheProgramIsTheOnlyOneUsed_data()
{
    QTest::addColumn<QString>("beside"); // what stands beside the program under the helper's name
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("a helper that runs") << QStringLiteral("helper") << QByteArray();
    QTest::newRow("a helper that may not be run")
        << QStringLiteral("unrunnable") << QByteArray("Permission denied");
    QTest::newRow("a dangling link")
        << QStringLiteral("link") << QByteArray("No such file or directory");
    QTest::newRow("a folder") << QStringLiteral("folder") << QByteArray("Permission denied");
}

// A program of the helper's name waits on PATH, ready to forge a capture. The console lists
// what the helper beside it writes, or, when that one cannot be run, says why in its own
// words: never what the one on PATH writes.
void TestHelperAccess::helperBesideTheProgramIsTheOnlyOneUsed()
{
    QFETCH(QString, beside);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString onPath = dir.filePath(QStringLiteral("path"));
    QVERIFY(QDir().mkdir(bin) && QDir().mkdir(onPath));
    const QString program = bin + QStringLiteral("/vantrel-quilvane");
    QVERIFY(QFile::copy(QStringLiteral(VQ_PROGRAM), program));
    QVERIFY(::chmod(QFile::encodeName(program).constData(), 0755) == 0);
    QVERIFY(WriteOneDatagram(dir.filePath(QStringLiteral("beside.pcap")), 1111, 2222));
    QVERIFY(WriteOneDatagram(dir.filePath(QStringLiteral("forged.pcap")), 6666, 7777));
    QVERIFY(
        WriteFakeHelper(onPath + u'/' + HelperName, dir.filePath(QStringLiteral("forged.pcap"))));

    const QString helper = bin + u'/' + HelperName;
    if (beside == QStringLiteral("helper")) {
        QVERIFY(WriteFakeHelper(helper, dir.filePath(QStringLiteral("beside.pcap"))));
    } else if (beside == QStringLiteral("unrunnable")) {
        QVERIFY(WriteFakeHelper(helper, dir.filePath(QStringLiteral("beside.pcap"))));
        QVERIFY(::chmod(QFile::encodeName(helper).constData(), 0644) == 0);
    } else if (beside == QStringLiteral("link")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), helper));
    } else {
        QVERIFY(QDir().mkdir(helper));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), onPath + QStringLiteral(":/usr/bin:/bin"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    const TProgramRun run = RunToEnd(
        program, {"--list", "--interface", "127.0.0.1", "--count", "1"}, environment, 30000);
    QVERIFY(run.Finished);
    QVERIFY2(!run.Out.contains("6666"), run.Out.constData());
    if (reason.isEmpty()) {
        QVERIFY2(run.Out.contains("\tUDP\t28\t1111\t2222\n"), run.Out.constData());
        return;
    }
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Out, QByteArray());
    const QByteArray expected = "vantrel-quilvane: no se puede iniciar el programa de captura "
                                + QFile::encodeName(helper) + ": " + reason + "\n";
    QCOMPARE(run.Err, expected);
}

void TestHelperAccess::groupOfTheHelperIsNamed_data()
{
    QTest::addColumn<bool>("member");
    QTest::newRow("not a member of the helper's group") << false;
    QTest::newRow("a member") << true;
}

// The helper is kept for the members of one group (root's group here, mode 0750), without the
// right to capture. A user outside the group is told which group captures and how to join
// it, in the console and on the window's status line; a member gets as far as the helper,
// which has no right, and is told that.
void TestHelperAccess::groupOfTheHelperIsNamed()
{
    QFETCH(bool, member);
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv (util-linux) is needed to run as another user");
    if (::geteuid() != 0)
        QSKIP("a helper kept for root's group, and a run as another user, need root");
    // A folder that the user "nobody" may reach and run programs from.
    QTemporaryDir dir(QStringLiteral("/tmp/vq-helperaccess-XXXXXX"));
    QVERIFY(dir.isValid());
    struct statvfs mount
    {
    };
    QVERIFY(statvfs(QFile::encodeName(dir.path()).constData(), &mount) == 0);
    if ((mount.f_flag & ST_NOEXEC) != 0)
        QSKIP("/tmp is mounted noexec: no program there can be run");
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString program = dir.filePath(QStringLiteral("vantrel-quilvane"));
    const QString helper = dir.filePath(HelperName);
    const QString child = dir.filePath(QStringLiteral("tst_helperaccess"));
    QVERIFY(QFile::copy(QStringLiteral(VQ_PROGRAM), program));
    QVERIFY(QFile::copy(QStringLiteral(VQ_HELPER_PROGRAM), helper));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), child));
    for (const QString &file : {program, child})
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0755) == 0);
    QVERIFY(::chown(QFile::encodeName(helper).constData(), 0, 0) == 0);
    QVERIFY(::chmod(QFile::encodeName(helper).constData(), 0750) == 0);

    QStringList asUser{"--reuid=nobody", "--regid=nogroup"};
    asUser << (member ? QStringLiteral("--groups=0") : QStringLiteral("--clear-groups"))
           << QStringLiteral("--");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("TMPDIR"), dir.path());
    const TProgramRun console
        = RunToEnd(setpriv, asUser + QStringList{program, "--list", "--interface", "127.0.0.1"},
                   environment, 30000);
    const TProgramRun window = RunToEnd(
        setpriv, asUser + QStringList{child, "--status-child", helper}, environment, 30000);
    QVERIFY2(console.Finished && window.Finished, console.Err.constData());
    QCOMPARE(console.ExitCode, 1);
    QCOMPARE(window.ExitCode, 0);
    const QString group = GroupName(0);
    if (member) {
        QVERIFY2(!console.Err.contains("grupo"), console.Err.constData());
        QVERIFY2(console.Err.startsWith("vantrel-quilvane: no se puede capturar en lo: "),
                 console.Err.constData());
        QVERIFY2(window.Out.startsWith("status: No se pudo iniciar la captura: sin permiso para "
                                       "capturar en lo. Ejecute ./run.sh una vez como root, o: "
                                       "sudo setcap cap_net_raw=ep "
                                       + QFile::encodeName(helper)),
                 window.Out.constData());
        return;
    }
    QCOMPARE(QString::fromLocal8Bit(console.Err),
             QStringLiteral("vantrel-quilvane: no se puede capturar en lo: solo capturan los "
                            "miembros del grupo %1 (sudo usermod -aG %1 $USER, y vuelva a "
                            "iniciar la sesión)\n")
                 .arg(group));
    QCOMPARE(QString::fromLocal8Bit(window.Out),
             QStringLiteral("status: No se pudo iniciar la captura: sin permiso para capturar en "
                            "lo: solo capturan los miembros del grupo %1. Pida que le añadan "
                            "(sudo usermod -aG %1 $USER) y vuelva a iniciar la sesión.\n")
                 .arg(group));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--status-child") == 0)
        return RunStatusChild(QString::fromLocal8Bit(argv[2]));
    TestHelperAccess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helperaccess.moc"
