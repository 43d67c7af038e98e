// SPDX-License-Identifier: MIT
// Working files of hex views running side by side: two stores that were given the same name
// (views made in the same millisecond, in one process or two) never share a file or remove
// each other's.
#include "hexview/bytestore.h"

#include <QFile>
#include <QTest>

class TestWorkFileNames : public QObject
{
    Q_OBJECT

private slots:
    void sameNameGivesTwoFiles();
    void ownEmptiedFileIsTakenAgain();
    void storeWithoutFileRemovesNothing();
};

namespace {
QByteArray OnDisk(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
} // namespace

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

QTEST_MAIN(TestWorkFileNames)
#include "tst_workfilenames.moc"
