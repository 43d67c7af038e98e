// SPDX-License-Identifier: MIT
// The search for a run of bytes without a widget: hex and text patterns, forward and
// backward with wrapping, matches across the read window's and the chunks' edges, and
// searches in small steps that can stop between them.
#include "hexview/bytefinder.h"
#include "hexviewtesting.h"

#include <QTemporaryDir>
#include <QTest>

// Checks the finder in three stages: parsing a pattern, running a whole search in one step, and
// running it in small steps. The search tests write known bytes with "GIF8" planted in them to a
// store, start a finder with a parsed pattern, and let Step read the store until it reports an
// outcome. Match and Wrapped are read after that. Start must come before Step, and a finder can be
// started again after it has ended.
class TestByteFinder : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row, so every row gets an empty
    // directory and the fixed file names below can be used again.
    void init();
    void patterns_data();
    void patterns();
    void searches_data();
    void searches();
    void stepsCanStop();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestByteFinder::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestByteFinder::patterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asText");
    QTest::addColumn<bool>("ignoreCase");
    // A -1 among the bytes stands for a wildcard, which is why the list holds int and not a byte
    // type.
    QTest::addColumn<QList<int>>("bytes"); // empty: refused

    QTest::newRow("hex") << "45 00" << false << false << QList<int>{0x45, 0x00};
    // Digits may run together without spaces, as long as they pair up into whole bytes.
    QTest::newRow("hex, one run") << "4500ff" << false << false << QList<int>{0x45, 0x00, 0xFF};
    QTest::newRow("wildcard") << "45 ?? 28" << false << false << QList<int>{0x45, -1, 0x28};
    QTest::newRow("hex: a lone digit") << "45 0" << false << false << QList<int>{};
    // Spaces may stand only between bytes: "4 500" has four digits, but the first group holds half
    // a byte.
    QTest::newRow("hex: a byte split") << "4 500" << false << false << QList<int>{};
    // A wildcard covers a whole byte, so one question mark beside a digit is refused.
    QTest::newRow("hex: one question mark") << "45 ?0" << false << false << QList<int>{};
    QTest::newRow("hex: a letter") << "4g" << false << false << QList<int>{};
    QTest::newRow("hex: nothing") << "" << false << false << QList<int>{};
    QTest::newRow("text") << "GET" << true << false << QList<int>{'G', 'E', 'T'};
    QTest::newRow("text, any case") << "get" << true << true << QList<int>{'g', 'e', 't'};
    QTest::newRow("text: no byte for it") << QStringLiteral("ж") << true << false << QList<int>{};
}

void TestByteFinder::patterns()
{
    QFETCH(QString, text);
    QFETCH(bool, asText);
    QFETCH(bool, ignoreCase);
    QFETCH(QList<int>, bytes);
    QString reason;
    const auto pattern = asText ? TByteFinder::TextPattern(text, ttAnsi, ignoreCase, &reason)
                                : TByteFinder::HexPattern(text, &reason);
    // An empty list in the row means refusal: then there must be no pattern and a reason must be
    // given. An accepted pattern must leave the reason empty.
    QCOMPARE(pattern.has_value(), !bytes.isEmpty());
    QCOMPARE(reason.isEmpty(), !bytes.isEmpty());
    if (pattern)
        QCOMPARE(QList<int>(pattern->Bytes.begin(), pattern->Bytes.end()), bytes);
}

// `size` bytes with "GIF8" planted at `at`; a search from `from`, forward or back, with
// the pattern given as hex or text.
void TestByteFinder::searches_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("at");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("asText");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("match"); // -1: none
    QTest::addColumn<bool>("wrapped");

    QTest::newRow("forward") << 1000 << QList<int>{100, 700} << "47 49 46 38" << false << false << 0
                             << true << 100 << false;
    // The starting byte itself counts: a search from 100 finds the match at 100, and the next row
    // must start at 101 to reach the one at 700.
    QTest::newRow("forward from a match") << 1000 << QList<int>{100, 700} << "47494638" << false
                                          << false << 100 << true << 100 << false;
    QTest::newRow("forward past a match") << 1000 << QList<int>{100, 700} << "47494638" << false
                                          << false << 101 << true << 700 << false;
    QTest::newRow("forward, wrapping") << 1000 << QList<int>{100, 700} << "47494638" << false
                                       << false << 701 << true << 100 << true;
    QTest::newRow("back") << 1000 << QList<int>{100, 700} << "47494638" << false << false << 999
                          << false << 700 << false;
    // Going back from 99 leaves no match before the start, so the search goes on from the end and
    // meets 700 before 100.
    QTest::newRow("back, wrapping") << 1000 << QList<int>{100, 700} << "47494638" << false << false
                                    << 99 << false << 700 << true;
    QTest::newRow("at the very end")
        << 1000 << QList<int>{996} << "47494638" << false << false << 0 << true << 996 << false;
    QTest::newRow("at the very start, back")
        << 1000 << QList<int>{0} << "47494638" << false << false << 500 << false << 0 << false;
    // From byte 0 one forward pass covers all the data, so the search ends without wrapping.
    QTest::newRow("none") << 1000 << QList<int>{} << "47494638" << false << false << 0 << true << -1
                          << false;
    // Wrapped tells that the search went round, not that it found something: from 500 it must also
    // look at the part before the start, and is marked as wrapped with no match.
    QTest::newRow("none, from the middle")
        << 1000 << QList<int>{} << "47494638" << false << false << 500 << true << -1 << true;
    QTest::newRow("none, back") << 1000 << QList<int>{} << "47494638" << false << false << 500
                                << false << -1 << true;
    QTest::newRow("wildcards") << 1000 << QList<int>{300} << "47 ?? 46 ??" << false << false << 0
                               << true << 300 << false;
    QTest::newRow("wildcard first")
        << 1000 << QList<int>{300} << "?? 49 46" << false << false << 0 << true << 300 << false;
    // Wildcards alone fit anywhere, so the match is the starting byte itself.
    QTest::newRow("only wildcards")
        << 1000 << QList<int>{} << "?? ??" << false << false << 5 << true << 5 << false;
    QTest::newRow("text") << 1000 << QList<int>{640} << "GIF8" << true << false << 0 << true << 640
                          << false;
    QTest::newRow("text: case counts")
        << 1000 << QList<int>{640} << "gif8" << true << false << 0 << true << -1 << false;
    QTest::newRow("text: any case")
        << 1000 << QList<int>{640} << "gIf8" << true << true << 0 << true << 640 << false;
    // Four bytes can't fit in three; the search ends as not found and without wrapping.
    QTest::newRow("longer than the data")
        << 3 << QList<int>{} << "47494638" << false << false << 0 << true << -1 << false;
    // The four bytes lie at 0xFFFE to 0x10001, two on each side of the 64 KiB edge.
    QTest::newRow("across the read window's edge")
        << 0x20000 << QList<int>{0xFFFE} << "47494638" << false << false << 0 << true << 0xFFFE
        << false;
    QTest::newRow("across the read window's edge, back")
        << 0x20000 << QList<int>{0xFFFE} << "47494638" << false << false << 0x1FFFF << false
        << 0xFFFE << false;
    QTest::newRow("across a chunk's edge") << 3 * MiB << QList<int>{MiB - 2} << "47494638" << false
                                           << false << 0 << true << MiB - 2 << false;
    // Here three bytes lie before the 2 MiB edge and one after it, and the search starts at the
    // last byte of the data.
    QTest::newRow("across a chunk's edge, back")
        << 3 * MiB << QList<int>{2 * MiB - 3} << "47494638" << false << false << 3 * MiB - 1
        << false << 2 * MiB - 3 << false;
    QTest::newRow("far, wrapping")
        << 3 * MiB << QList<int>{5} << "47494638" << false << false << 2 * MiB << true << 5 << true;
}

void TestByteFinder::searches()
{
    QFETCH(int, size);
    QFETCH(QList<int>, at);
    QFETCH(QString, pattern);
    QFETCH(bool, asText);
    QFETCH(bool, ignoreCase);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(int, match);
    QFETCH(bool, wrapped);

    const QByteArray bytes = Planted(size, at);
    // Guards the test data: filler that happened to contain "GIF8" earlier would spoil the
    // expected match. It also means that the positions in a row must be listed in ascending order.
    QCOMPARE(bytes.indexOf("GIF8"), at.isEmpty() ? -1 : at.first());
    TByteStore store(dir_->filePath(QStringLiteral("F.KVTD")));
    Fill(store, bytes);

    QString reason;
    const auto parsed = asText ? TByteFinder::TextPattern(pattern, ttAnsi, ignoreCase, &reason)
                               : TByteFinder::HexPattern(pattern, &reason);
    // Stops the row here with the reason if the pattern was refused, before the optional is
    // dereferenced.
    QVERIFY2(parsed.has_value(), qPrintable(reason));
    TByteFinder finder;
    finder.Start(*parsed, from, forward, size);
    // A budget larger than the data lets one step finish the search, the wrapped part included, so
    // Running is not an accepted outcome here.
    const TByteFinder::Outcome outcome = finder.Step(store, qint64(size) + 1);
    QCOMPARE(outcome, match >= 0 ? TByteFinder::Outcome::Found : TByteFinder::Outcome::NotFound);
    QCOMPARE(finder.Running(), false);
    // Match is compared only after a find; rows without one use -1 merely as a mark.
    if (match >= 0)
        QCOMPARE(finder.Match(), qint64(match));
    QCOMPARE(finder.Wrapped(), wrapped);
}

// With a small budget a search takes many steps, each reading no more than a chunk; it can
// be stopped between them, and ends where one big step would.
void TestByteFinder::stepsCanStop()
{
    const QByteArray bytes = Planted(4 * MiB, {3 * MiB + 11});
    TByteStore store(dir_->filePath(QStringLiteral("G.KVTD")));
    Fill(store, bytes);
    // The reason is optional; a caller that doesn't want it passes a null pointer.
    const auto pattern = TByteFinder::HexPattern(QStringLiteral("47494638"), nullptr);
    QVERIFY(pattern);

    TByteFinder finder;
    finder.Start(*pattern, 0, true, bytes.size());
    int steps = 0;
    TByteFinder::Outcome outcome = TByteFinder::Outcome::Running;
    while (outcome == TByteFinder::Outcome::Running) {
        // The store's count keeps growing, so it is taken anew before each step to measure that
        // step alone.
        const quint64 reads = store.ReadCount();
        outcome = finder.Step(store, 256 * 1024);
        QVERIFY(store.ReadCount() - reads <= 2);
        ++steps;
    }
    QCOMPARE(outcome, TByteFinder::Outcome::Found);
    QCOMPARE(finder.Match(), qint64(3 * MiB + 11));
    // Twelve steps of 256 KiB cover the first 3 MiB, and the match 11 bytes further on falls in
    // the thirteenth.
    QCOMPARE(steps, 13);

    finder.Start(*pattern, 0, true, bytes.size());
    QCOMPARE(finder.Step(store, 256 * 1024), TByteFinder::Outcome::Running);
    finder.Stop();
    QVERIFY(!finder.Running());
    // This budget is twice the size of the data and would reach the planted match, so NotFound
    // shows that a stopped search doesn't resume.
    QCOMPARE(finder.Step(store, 8 * MiB), TByteFinder::Outcome::NotFound);
}

// This main creates no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestByteFinder)
#include "tst_bytefinder.moc"
