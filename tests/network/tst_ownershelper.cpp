// SPDX-License-Identifier: MIT
// The owners helper on its own: the exit statuses it documents for what it refuses, and, while
// it runs, that it holds no capability, writes one record per new flow with the process that
// sent it, and ends on SIGTERM. Needs root (skipped without) and a helper built with libbpf.
#include "helperprocesses.h"
#include "owners/ownerprotocol.h"
#include "programrun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::uint16_t RecordPort = 47421;

} // namespace

class TestOwnersHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refuses_data();
    void refuses();
    void recordsAFlowWithNoRightLeft();

private:
    // Mounts a cgroup v2 hierarchy for the test where the machine shows none.
    QTemporaryDir cgroup_;
    bool mounted_ = false;
};

void TestOwnersHelper::initTestCase()
{
#ifndef VQ_OWNERS_HELPER_PROGRAM
    QSKIP("the owners helper was not built (libbpf-dev and clang are needed)");
#endif
    if (geteuid() != 0)
        QSKIP("the owners helper's tests need root (its rights, another user); run ./test.sh as "
              "root to include them");
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    QVERIFY(mounts.open(QIODevice::ReadOnly));
    if (!mounts.readAll().contains(" - cgroup2 ")) {
        QVERIFY2(mount("none", QFile::encodeName(cgroup_.path()).constData(), "cgroup2", 0, nullptr)
                     == 0,
                 strerror(errno));
        mounted_ = true;
    }
}

void TestOwnersHelper::cleanupTestCase()
{
    if (mounted_)
        umount(QFile::encodeName(cgroup_.path()).constData());
}

void TestOwnersHelper::refuses_data()
{
#ifdef VQ_OWNERS_HELPER_PROGRAM
    const QString helper = QStringLiteral(VQ_OWNERS_HELPER_PROGRAM);
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("an argument") << helper << QStringList{"lo"} << int(OwnerProtocol::BadArguments);
    QTest::newRow("another user, no right")
        << QStringLiteral("setpriv")
        << QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", helper}
        << int(OwnerProtocol::NoRights);
    // A mount namespace of its own with every cgroup v2 mount taken away.
    QTest::newRow("no cgroup v2")
        << QStringLiteral("unshare")
        << QStringList{"--mount",
                       "--propagation",
                       "private",
                       "sh",
                       "-c",
                       "grep ' - cgroup2 ' /proc/self/mountinfo | cut -d' ' -f5 | "
                       "xargs -r -n1 umount -l; exec \"$0\"",
                       helper}
        << int(OwnerProtocol::NoCgroup);
#endif
}

void TestOwnersHelper::refuses()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const TProgramRun run
        = RunToEnd(program, arguments, QProcessEnvironment::systemEnvironment(), 10000);
    QVERIFY(run.Finished);
    QCOMPARE(run.Status, QProcess::NormalExit);
    QCOMPARE(run.ExitCode, status);
    QVERIFY2(run.Err.startsWith("vantrel-quilvane-owners: "), run.Err.constData());
}

void TestOwnersHelper::recordsAFlowWithNoRightLeft()
{
#ifdef VQ_OWNERS_HELPER_PROGRAM
    QProcess helper;
    helper.start(QStringLiteral(VQ_OWNERS_HELPER_PROGRAM), QStringList());
    QVERIFY(helper.waitForStarted(5000));
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += helper.readAllStandardError()).contains("ready\n"), 5000);
    // Nothing held once the programs are attached.
    QCOMPARE(StatusMask(helper.processId(), "CapEff"), std::optional<quint64>(0));
    QCOMPARE(StatusMask(helper.processId(), "CapPrm"), std::optional<quint64>(0));

    // A socket made after the helper began: its datagram is reported as this process's.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(RecordPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 3; ++i) // one flow: one record
        QVERIFY(sendto(fd, "x", 1, 0, reinterpret_cast<sockaddr *>(&to), sizeof to) == 1);
    sockaddr_in from{};
    socklen_t size = sizeof from;
    getsockname(fd, reinterpret_cast<sockaddr *>(&from), &size);
    close(fd);
    QByteArray records;
    const auto mine = [&records, &from] {
        int found = 0;
        for (qsizetype at = 0; at + OwnerProtocol::RecordSize <= records.size();
             at += OwnerProtocol::RecordSize) {
            OwnerProtocol::TOwnerRecord record;
            std::memcpy(&record, records.constData() + at, sizeof record);
            if (record.Protocol == 17 && record.Direction == OwnerProtocol::Sent
                && record.DestinationPort == RecordPort && record.SourcePort == ntohs(from.sin_port)
                && record.Pid == std::uint32_t(getpid()) && record.Uid == 0)
                ++found;
        }
        return found;
    };
    QTRY_VERIFY_WITH_TIMEOUT((records += helper.readAllStandardOutput(), mine() >= 1), 5000);
    QTest::qWait(200);
    records += helper.readAllStandardOutput();
    QCOMPARE(mine(), 1);
    QCOMPARE(records.size() % OwnerProtocol::RecordSize, 0);

    helper.terminate();
    QVERIFY(helper.waitForFinished(5000));
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), int(OwnerProtocol::Ended));
#endif
}

QTEST_GUILESS_MAIN(TestOwnersHelper)
#include "tst_ownershelper.moc"
