// SPDX-License-Identifier: MIT
// What ./run.sh and the install step do as root, on scratch copies: the capture helper's right
// for the members of one group (scripts/grantcapture.sh, with the user and group databases of
// a scratch folder), or for every user; the window started as the user who called sudo
// (scripts/startwindow.sh, with a stand-in program that reports who it runs as); and the
// install into a staging folder, which says how to give the right. The steps that change
// owners, capabilities or users need root and skip without.
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString SourceDir = QStringLiteral(VQ_SOURCE_DIR);
const QString GrantScript = SourceDir + QStringLiteral("/scripts/grantcapture.sh");
const QString StartScript = SourceDir + QStringLiteral("/scripts/startwindow.sh");

bool WriteFile(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct stat StatOf(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// The file capabilities as getcap prints them ("" for none).
QByteArray Capabilities(const QString &path)
{
    const QString getcap = QStandardPaths::findExecutable(QStringLiteral("getcap"),
                                                          {"/usr/sbin", "/sbin", "/usr/bin"});
    const TProgramRun run
        = RunToEnd(getcap, {path}, QProcessEnvironment::systemEnvironment(), 10000);
    return run.Out.trimmed();
}

// The lines of a group file for one group.
QList<QByteArray> GroupLines(const QString &groupFile, const QByteArray &name)
{
    QList<QByteArray> found;
    for (const QByteArray &line : ReadFile(groupFile).split('\n')) {
        if (line.startsWith(name + ':'))
            found << line;
    }
    return found;
}

TProgramRun RunScript(const QString &script,
                      const QStringList &arguments,
                      const QProcessEnvironment &environment
                      = QProcessEnvironment::systemEnvironment())
{
    return RunToEnd(QStringLiteral("/bin/bash"), QStringList{script} + arguments, environment,
                    60000);
}

} // namespace

class TestRunScripts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void grantsTheRightForTheGroup();
    void grantsTheRightForAllUsers();
    void grantRefuses_data();
    void grantRefuses();
    void startsTheWindowAsTheSudoUser_data();
    void startsTheWindowAsTheSudoUser();
    void stagedInstallSaysHowToGrant();

private:
    bool NeedRoot();
    // A scratch folder with user and group databases (root and alice, uid and gid 1234) and a
    // copy of the capture helper.
    void MakeScratch();

    std::unique_ptr<QTemporaryDir> scratch_;
    QString helper_;
};

bool TestRunScripts::NeedRoot()
{
    if (::geteuid() == 0)
        return true;
    QTest::qSkip("changing owners, capabilities and users needs root; run ./test.sh as root",
                 __FILE__, __LINE__);
    return false;
}

void TestRunScripts::init()
{
    scratch_.reset();
}

void TestRunScripts::MakeScratch()
{
    scratch_ = std::make_unique<QTemporaryDir>();
    QVERIFY(scratch_->isValid());
    const QString etc = scratch_->filePath(QStringLiteral("etc"));
    QVERIFY(QDir().mkdir(etc));
    QVERIFY(WriteFile(etc + QStringLiteral("/passwd"),
                      "root:x:0:0:root:/root:/bin/bash\nalice:x:1234:1234::/home/alice:/bin/sh\n"));
    QVERIFY(WriteFile(etc + QStringLiteral("/group"), "root:x:0:\nalice:x:1234:\n"));
    QVERIFY(WriteFile(etc + QStringLiteral("/shadow"),
                      "root:*:19000:0:99999:7:::\nalice:*:19000:0:99999:7:::\n", 0600));
    QVERIFY(WriteFile(etc + QStringLiteral("/gshadow"), "root:*::\nalice:!::\n", 0600));
    helper_ = scratch_->filePath(QStringLiteral("vantrel-quilvane-capture"));
    QVERIFY(QFile::copy(QStringLiteral(VQ_HELPER_PROGRAM), helper_));
    struct statvfs mount
    {
    };
    QVERIFY(statvfs(QFile::encodeName(scratch_->path()).constData(), &mount) == 0);
    if ((mount.f_flag & ST_NOSUID) != 0)
        QSKIP("the temporary folder is mounted nosuid: no file there can hold a capability");
}

// The system group is made, the helper is root:vqcapture 0750 and holds cap_net_raw, and the
// user who called sudo is in the group; a second run changes nothing more.
void TestRunScripts::grantsTheRightForTheGroup()
{
    if (!NeedRoot())
        return;
    MakeScratch();
    const QString groups = scratch_->filePath(QStringLiteral("etc/group"));
    for (int run = 0; run < 2; ++run) {
        const TProgramRun grant = RunScript(
            GrantScript, {"--prefix", scratch_->path(), "--add-user", "alice", helper_});
        QVERIFY2(grant.ExitCode == 0, grant.Err.constData());
        const QList<QByteArray> lines = GroupLines(groups, "vqcapture");
        QCOMPARE(lines.size(), 1);
        const QList<QByteArray> fields = lines[0].split(':');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[3], QByteArray("alice"));
        bool number = false;
        const uint gid = fields[2].toUInt(&number);
        QVERIFY(number && gid != 0);

        const struct stat st = StatOf(helper_);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_uid, uid_t(0));
        QCOMPARE(st.st_gid, gid_t(gid));
        QCOMPARE(st.st_mode & 07777, mode_t(0750));
        QVERIFY2(Capabilities(helper_).endsWith("cap_net_raw=ep"),
                 Capabilities(helper_).constData());
        QVERIFY2(grant.Out.contains("members of the group vqcapture only"), grant.Out.constData());
    }
    // alice's own group and root's are as they were.
    QCOMPARE(GroupLines(groups, "alice"), QList<QByteArray>{"alice:x:1234:"});
    QCOMPARE(GroupLines(groups, "root"), QList<QByteArray>{"root:x:0:"});
}

// --all-users: the helper as before the group, root:root 0755 with the right, no group made,
// and the script says what that means.
void TestRunScripts::grantsTheRightForAllUsers()
{
    if (!NeedRoot())
        return;
    MakeScratch();
    QVERIFY(::chmod(QFile::encodeName(helper_).constData(), 0700) == 0);
    const TProgramRun grant
        = RunScript(GrantScript, {"--prefix", scratch_->path(), "--all-users", helper_});
    QVERIFY2(grant.ExitCode == 0, grant.Err.constData());
    const struct stat st = StatOf(helper_);
    QCOMPARE(st.st_uid, uid_t(0));
    QCOMPARE(st.st_gid, gid_t(0));
    QCOMPARE(st.st_mode & 07777, mode_t(0755));
    QVERIFY(Capabilities(helper_).endsWith("cap_net_raw=ep"));
    QVERIFY(GroupLines(scratch_->filePath(QStringLiteral("etc/group")), "vqcapture").isEmpty());
    QVERIFY2(grant.Out.contains("anyone who can log in on this\nmachine can now read all the IPv4 "
                                "traffic"),
             grant.Out.constData());
}

void TestRunScripts::grantRefuses_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("a link to the helper")
        << QStringLiteral("link") << QByteArray("not a regular file");
    QTest::newRow("an option for a user name")
        << QStringLiteral("-oNonUnique") << QByteArray("not a user name");
    QTest::newRow("a user name with a blank")
        << QStringLiteral("ali ce") << QByteArray("not a user name");
}

// Refused before anything changes: the file a link leads to keeps its owner, mode and lack of
// capabilities, and no group is made.
void TestRunScripts::grantRefuses()
{
    QFETCH(QString, what);
    QFETCH(QByteArray, reason);
    if (!NeedRoot())
        return;
    MakeScratch();
    QVERIFY(::chmod(QFile::encodeName(helper_).constData(), 0755) == 0);
    QStringList arguments{"--prefix", scratch_->path()};
    if (what == QStringLiteral("link")) {
        const QString link = scratch_->filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(helper_, link));
        arguments << link;
    } else {
        arguments << QStringLiteral("--add-user") << what << helper_;
    }
    const struct stat before = StatOf(helper_);
    const TProgramRun grant = RunScript(GrantScript, arguments);
    QCOMPARE(grant.ExitCode, 1);
    QVERIFY2(grant.Err.contains(reason), grant.Err.constData());
    const struct stat after = StatOf(helper_);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(Capabilities(helper_), QByteArray());
    QVERIFY(GroupLines(scratch_->filePath(QStringLiteral("etc/group")), "vqcapture").isEmpty());
}

void TestRunScripts::startsTheWindowAsTheSudoUser_data()
{
    QTest::addColumn<QString>("sudoUser"); // null: none
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("through sudo") << QStringLiteral("nobody")
                                  << QByteArray("uid 65534 groups 65534 home /nonexistent")
                                  << QByteArray("Starting the window as nobody.");
    QTest::newRow("root logged in") << QString() << QByteArray("uid 0 ")
                                    << QByteArray("Starting the window as root, without any "
                                                  "capability");
    QTest::newRow("sudo by root") << QStringLiteral("root") << QByteArray("uid 0 ")
                                  << QByteArray("Starting the window as root, without any "
                                                "capability");
}

// The program started reports who it runs as: the user who called sudo, with that user's
// groups read afresh (not root's), home folder and no capability; root only when no one
// called sudo, and then without any capability. The arguments reach it as given.
void TestRunScripts::startsTheWindowAsTheSudoUser()
{
    QFETCH(QString, sudoUser);
    QFETCH(QByteArray, report);
    QFETCH(QByteArray, said);
    if (!NeedRoot())
        return;
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv (util-linux) is needed");
    // A folder the user "nobody" may reach, with the stand-in program.
    QTemporaryDir dir(QStringLiteral("/tmp/vq-startwindow-XXXXXX"));
    QVERIFY(dir.isValid());
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    struct statvfs mount
    {
    };
    QVERIFY(statvfs(QFile::encodeName(dir.path()).constData(), &mount) == 0);
    if ((mount.f_flag & ST_NOEXEC) != 0)
        QSKIP("/tmp is mounted noexec: no program there can be run");
    const QString program = dir.filePath(QStringLiteral("program"));
    QVERIFY(WriteFile(program,
                      "#!/bin/sh\n"
                      "echo \"uid $(id -u) groups $(id -G) home $HOME\"\n"
                      "grep -E '^Cap(Inh|Prm|Eff|Amb):' /proc/$$/status\n"
                      "printf '[%s]' \"$@\"\n",
                      0755));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SUDO_USER"));
    if (!sudoUser.isNull())
        environment.insert(QStringLiteral("SUDO_USER"), sudoUser);
    const TProgramRun run
        = RunScript(StartScript, {program, "a file.pcap", "-platform", "offscreen"}, environment);
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    QVERIFY2(run.Out.startsWith(report), run.Out.constData());
    for (const char *set : {"CapInh", "CapPrm", "CapEff", "CapAmb"}) {
        const QRegularExpression none(QStringLiteral("^%1:\\s+0+$").arg(QLatin1StringView(set)),
                                      QRegularExpression::MultilineOption);
        QVERIFY2(none.match(QString::fromLatin1(run.Out)).hasMatch(), run.Out.constData());
    }
    QVERIFY2(run.Out.endsWith("[a file.pcap][-platform][offscreen]"), run.Out.constData());
    QVERIFY2(run.Err.contains(said), run.Err.constData());
}

// Installing into a staging folder (DESTDIR) leaves the helper without the right, as any
// ordinary file, and says how to give it once it is in place.
void TestRunScripts::stagedInstallSaysHowToGrant()
{
    QTemporaryDir stage;
    QVERIFY(stage.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), stage.path());
    const TProgramRun install = RunToEnd(
        QStringLiteral(VQ_CMAKE_COMMAND),
        {"--install", QStringLiteral(VQ_BINARY_DIR), "--prefix", "/usr/local"}, environment, 60000);
    QVERIFY2(install.ExitCode == 0, install.Err.constData());
    const QString staged = stage.path() + QStringLiteral("/usr/local/bin/vantrel-quilvane-capture");
    const struct stat st = StatOf(staged);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_mode & 07777, mode_t(0755));
    QCOMPARE(Capabilities(staged), QByteArray());
    const QByteArray how
        = GrantScript.toLocal8Bit() + " --add-user USER /usr/local/bin/vantrel-quilvane-capture";
    QVERIFY2(install.Out.contains(how), install.Out.constData());
}

QTEST_GUILESS_MAIN(TestRunScripts)
#include "tst_runscripts.moc"
