// SPDX-License-Identifier: MIT
// Working files of hex views running side by side: two stores that were given the same name
// never share a file or remove each other's; names no one can foretell, in the user's private
// folder when there is one; files that planted names or killed views leave behind.
#include "hexview/bytestore.h"
#include "hexview/hexeditor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class TestWorkFileNames : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameNameGivesTwoFiles();
    void ownEmptiedFileIsTakenAgain();
    void storeWithoutFileRemovesNothing();
    void namesAreDrawnAtRandom();
    void plantedNamesDoNotHoldAViewUp();
    void workFolder_data();
    void workFolder();
    void filesOfAKilledViewGoAtTheNextStart();
    void filesNotLeftByAViewOfTheUserStay_data();
    void filesNotLeftByAViewOfTheUserStay();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray savedTmpDir_;
    QByteArray savedRuntimeDir_;
};

namespace {

QByteArray OnDisk(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What lstat sees at the name, or nothing.
std::optional<struct stat> LStat(const QString &name)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

QString TickName(const QString &folder, quint32 tick)
{
    return folder + QStringLiteral("/%1.KVTD").arg(tick, 8, 16, QChar(u'0')).toUpper();
}

quint32 TickNow()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return quint32(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The user "nobody", for files that another user owns; nothing without root.
std::optional<uid_t> OtherUser()
{
    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr)
        return std::nullopt;
    return nobody->pw_uid;
}

// The child of filesOfAKilledViewGoAtTheNextStart: a view with bytes and a view emptied after
// it had some, their working files' names on standard output, then it waits to be killed.
int HoldViews()
{
    THexEditor full;
    full.InsertBuffer("secret", 6, 0);
    THexEditor emptied;
    emptied.InsertBuffer("gone", 4, 0);
    emptied.CreateEmptyFile(QStringLiteral("Untitled"));
    std::printf("%s\n%s\n", qPrintable(full.WorkFileName()), qPrintable(emptied.WorkFileName()));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

} // namespace

// Every suite gets a folder of its own, and no private runtime folder unless it gives one.
void TestWorkFileNames::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    savedTmpDir_ = qgetenv("TMPDIR");
    savedRuntimeDir_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(dir_->path()));
    qunsetenv("XDG_RUNTIME_DIR");
}

void TestWorkFileNames::cleanup()
{
    qputenv("TMPDIR", savedTmpDir_);
    if (savedRuntimeDir_.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntimeDir_);
    dir_.reset();
}

void TestWorkFileNames::sameNameGivesTwoFiles()
{
    const QString name = MakeWorkFileName();
    TByteStore first(name);
    TByteStore second(name);
    first.Create();
    first.Write("AAAA", 0, 4);
    second.Create();
    second.Write("BB", 0, 2);

    QVERIFY(first.FileName() != second.FileName());
    QCOMPARE(OnDisk(first.FileName()), QByteArray("AAAA"));
    QCOMPARE(OnDisk(second.FileName()), QByteArray("BB"));

    first.Close();
    first.Remove();
    QCOMPARE(OnDisk(second.FileName()), QByteArray("BB"));
    second.Close();
    second.Remove();
    QVERIFY(!QFile::exists(first.FileName()));
    QVERIFY(!QFile::exists(second.FileName()));
}

// A store that emptied and closed its file (a fresh empty buffer) creates it again under the
// same name.
void TestWorkFileNames::ownEmptiedFileIsTakenAgain()
{
    const QString name = MakeWorkFileName();
    TByteStore store(name);
    store.Create();
    store.Write("xyz", 0, 3);
    store.Close();
    QVERIFY(QFile::exists(name));
    store.Create();
    QCOMPARE(store.FileName(), name);
    store.Write("q", 0, 1);
    QCOMPARE(OnDisk(name), QByteArray("q"));
    store.Close();
    store.Remove();
}

// A store that never needed its file leaves alone the file another store made under the name.
void TestWorkFileNames::storeWithoutFileRemovesNothing()
{
    const QString name = MakeWorkFileName();
    TByteStore idle(name);
    TByteStore busy(name);
    busy.Create();
    busy.Write("BB", 0, 2);
    idle.Close();
    idle.Remove();
    QCOMPARE(OnDisk(busy.FileName()), QByteArray("BB"));
    busy.Close();
    busy.Remove();
    QVERIFY(!QFile::exists(name));
}

// Names made one after another, as fast as they can be made, are all different: none is
// derived from the time, which another user can read too.
void TestWorkFileNames::namesAreDrawnAtRandom()
{
    const QRegularExpression form(
        QStringLiteral("^%1/[0-9A-F]{8}\\.KVTD$").arg(QRegularExpression::escape(dir_->path())));
    QSet<QString> names;
    for (int i = 0; i < 200; ++i) {
        const QString name = MakeWorkFileName();
        QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
        names.insert(name);
    }
    QCOMPARE(names.size(), 200);
    QVERIFY(QDir(dir_->path()).isEmpty());
}

// Another user creates the names of the coming three seconds' tick counts in the shared
// temporary folder: a view still starts at once, and leaves those files alone.
void TestWorkFileNames::plantedNamesDoNotHoldAViewUp()
{
    constexpr quint32 PlantedMs = 3000;
    const std::optional<uid_t> other = OtherUser();
    QStringList planted;
    const quint32 now = TickNow();
    for (quint32 tick = now; tick != now + PlantedMs; ++tick) {
        const QString name = TickName(dir_->path(), tick);
        QVERIFY(WriteFile(name, "planted"));
        if (other)
            QCOMPARE(::chown(QFile::encodeName(name).constData(), *other, *other), 0);
        planted << name;
    }
    QElapsedTimer started;
    started.start();
    THexEditor view;
    view.InsertBuffer("abc", 3, 0);
    QVERIFY2(started.elapsed() < PlantedMs / 3,
             qPrintable(QStringLiteral("the view took %1 ms").arg(started.elapsed())));
    QCOMPARE(OnDisk(view.WorkFileName()), QByteArray("abc"));
    QVERIFY(!planted.contains(view.WorkFileName()));
    if (other) {
        for (const QString &name : planted)
            QCOMPARE(OnDisk(name), QByteArray("planted"));
    }
}

void TestWorkFileNames::workFolder_data()
{
    QTest::addColumn<QString>("runtime"); // under the test's folder; empty: the variable unset
    QTest::addColumn<int>("mode");        // of the folder made there; 0: none made
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<bool>("used");
    QTest::newRow("private folder") << QStringLiteral("run") << 0700 << false << true;
    QTest::newRow("no variable") << QString() << 0 << false << false;
    QTest::newRow("no such folder") << QStringLiteral("missing") << 0 << false << false;
    QTest::newRow("open to the group") << QStringLiteral("run") << 0750 << false << false;
    QTest::newRow("open to all") << QStringLiteral("run") << 0777 << false << false;
    QTest::newRow("another user's") << QStringLiteral("run") << 0700 << true << false;
    QTest::newRow("a file") << QStringLiteral("file") << 0 << false << false;
}

// $XDG_RUNTIME_DIR is used only when it is the user's own private folder; else the
// temporary directory.
void TestWorkFileNames::workFolder()
{
    QFETCH(QString, runtime);
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, used);
    const std::optional<uid_t> other = OtherUser();
    if (otherOwner && !other)
        QSKIP("a folder of another user needs root to make");
    const QString tmp = dir_->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(tmp));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QString folder = dir_->filePath(runtime);
    if (mode != 0) {
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);
        if (otherOwner)
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), *other, *other), 0);
    } else if (runtime == QStringLiteral("file")) {
        QVERIFY(WriteFile(folder, "x"));
    }
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));

    THexEditor view;
    view.InsertBuffer("abc", 3, 0);
    const QString expected = used ? folder : tmp;
    QCOMPARE(QFileInfo(view.WorkFileName()).path(), expected);
    QCOMPARE(OnDisk(view.WorkFileName()), QByteArray("abc"));
}

// A view killed (SIGKILL) leaves its working files behind, one of them with the bytes shown.
// While it lives, starting another view leaves them alone; once it is gone, the next start
// deletes them.
void TestWorkFileNames::filesOfAKilledViewGoAtTheNextStart()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), dir_->path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-views")});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    while (output.count('\n') < 2 && child.waitForReadyRead(10000))
        output += child.readAllStandardOutput();
    const QStringList names = QString::fromLocal8Bit(output).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(names.size(), 2);
    QCOMPARE(OnDisk(names[0]), QByteArray("secret"));
    QCOMPARE(OnDisk(names[1]), QByteArray());

    THexEditor whileItLives;
    QCOMPARE(OnDisk(names[0]), QByteArray("secret"));
    QVERIFY(QFile::exists(names[1]));

    child.kill();
    QVERIFY(child.waitForFinished(5000));
    QVERIFY(QFile::exists(names[0]));
    THexEditor next;
    QVERIFY(!LStat(names[0]));
    QVERIFY(!LStat(names[1]));
    next.InsertBuffer("new", 3, 0);
    QCOMPARE(OnDisk(next.WorkFileName()), QByteArray("new"));
}

void TestWorkFileNames::filesNotLeftByAViewOfTheUserStay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("another user's working file") << QStringLiteral("other");
    QTest::newRow("a link under a working file's name") << QStringLiteral("link");
    QTest::newRow("a FIFO under a working file's name") << QStringLiteral("fifo");
    QTest::newRow("a folder under a working file's name") << QStringLiteral("folder");
    QTest::newRow("a live store's file") << QStringLiteral("live");
    QTest::newRow("seven digits") << QStringLiteral("1234567.KVTD");
    QTest::newRow("lower-case digits") << QStringLiteral("abcdef12.KVTD");
    QTest::newRow("another ending") << QStringLiteral("12345678.KVTD.bak");
    QTest::newRow("another name") << QStringLiteral("notes.txt");
}

// The start of a view deletes only the user's own unlocked regular files under a working
// file's name; it never waits on what it finds, nor follows a link.
void TestWorkFileNames::filesNotLeftByAViewOfTheUserStay()
{
    QFETCH(QString, kind);
    const QString name = dir_->filePath(QStringLiteral("0123ABCD.KVTD"));
    const QString target = dir_->filePath(QStringLiteral("target"));
    std::unique_ptr<TByteStore> live;
    QString kept = name;
    if (kind == QStringLiteral("other")) {
        const std::optional<uid_t> other = OtherUser();
        if (!other)
            QSKIP("a file of another user needs root to make");
        QVERIFY(WriteFile(name, "theirs"));
        QCOMPARE(::chown(QFile::encodeName(name).constData(), *other, *other), 0);
    } else if (kind == QStringLiteral("link")) {
        QVERIFY(WriteFile(target, "theirs"));
        QVERIFY(QFile::link(target, name));
    } else if (kind == QStringLiteral("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(name));
    } else if (kind == QStringLiteral("live")) {
        live = std::make_unique<TByteStore>(name);
        live->Create();
        live->Write("theirs", 0, 6);
    } else {
        kept = dir_->filePath(kind);
        QVERIFY(WriteFile(kept, "theirs"));
    }
    const std::optional<struct stat> before = LStat(kept);
    QVERIFY(before);

    THexEditor view;
    view.InsertBuffer("abc", 3, 0);
    const std::optional<struct stat> after = LStat(kept);
    QVERIFY2(after, "the file was deleted");
    QCOMPARE(after->st_ino, before->st_ino);
    QCOMPARE(after->st_mode, before->st_mode);
    if (S_ISREG(after->st_mode))
        QCOMPARE(OnDisk(kept), QByteArray("theirs"));
    if (kind == QStringLiteral("link"))
        QCOMPARE(OnDisk(target), QByteArray("theirs"));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--hold-views") == 0)
        return HoldViews();
    TestWorkFileNames test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workfilenames.moc"
