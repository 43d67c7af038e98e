// SPDX-License-Identifier: MIT
// The hex view against a model: seeded random series of keys, typing, clicks and drags,
// selection writes, edits, layout and mode changes and undo, each step checked against a
// plain model of the bytes and the journal and against the view's invariants.
//
// Without options a short run of a few seeds; scripts/hexmodel.sh runs the long one. A
// divergence reports its seed and step and replays with
//   tst_hexmodel --seed S [--steps N] [--until STEP] [--trace]
// or the same through VQ_HEXMODEL_SEEDS (a comma-separated list), VQ_HEXMODEL_STEPS,
// VQ_HEXMODEL_UNTIL and VQ_HEXMODEL_TRACE.
#include "hexmodelrun.h"
#include "hexviewtesting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

#include <vector>

namespace {

struct Options
{
    QList<quint32> seeds{1, 2, 3, 4};
    int steps = 3000;
    int until = 0;
    bool trace = false;
};

Options &TheOptions()
{
    static Options options;
    return options;
}

QList<quint32> SeedList(const QString &text)
{
    QList<quint32> seeds;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
        seeds << part.trimmed().toUInt();
    return seeds;
}

// Takes the run's own options (environment first, then arguments) out of the arguments that
// QTest sees.
std::vector<char *> ReadOptions(int argc, char **argv)
{
    Options &o = TheOptions();
    if (qEnvironmentVariableIsSet("VQ_HEXMODEL_SEEDS"))
        o.seeds = SeedList(qEnvironmentVariable("VQ_HEXMODEL_SEEDS"));
    if (qEnvironmentVariableIsSet("VQ_HEXMODEL_STEPS"))
        o.steps = qEnvironmentVariableIntValue("VQ_HEXMODEL_STEPS");
    if (qEnvironmentVariableIsSet("VQ_HEXMODEL_UNTIL"))
        o.until = qEnvironmentVariableIntValue("VQ_HEXMODEL_UNTIL");
    o.trace = qEnvironmentVariableIntValue("VQ_HEXMODEL_TRACE") != 0;

    std::vector<char *> rest{argv[0]};
    bool seedsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--seed" && hasValue) {
            if (!seedsGiven)
                o.seeds.clear();
            seedsGiven = true;
            o.seeds += SeedList(QString::fromLocal8Bit(argv[++i]));
        } else if (arg == "--steps" && hasValue) {
            o.steps = QByteArray(argv[++i]).toInt();
        } else if (arg == "--until" && hasValue) {
            o.until = QByteArray(argv[++i]).toInt();
        } else if (arg == "--trace") {
            o.trace = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    // A replay runs at least up to the step it asks for.
    o.steps = std::max(o.steps, o.until);
    return rest;
}

} // namespace

class TestHexModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomOperations_data();
    void randomOperations();

private:
    OwnTempDir temp_;
};

void TestHexModel::initTestCase()
{
    QVERIFY(temp_.IsValid());
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void TestHexModel::randomOperations_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : std::as_const(TheOptions().seeds)) {
        const bool large = HexModelRun::ProfileOf(seed) == HexOperationGenerator::Large;
        QTest::addRow("seed %u%s", seed, large ? ", around the read window" : "") << seed;
    }
}

void TestHexModel::randomOperations()
{
    QFETCH(quint32, seed);
    const Options &o = TheOptions();
    HexModelRun::Settings settings;
    settings.seed = seed;
    settings.steps = o.steps;
    settings.until = o.until;
    settings.trace = o.trace;
    QElapsedTimer timer;
    timer.start();
    HexModelRun run(settings);
    const QString report = run.Run();
    qInfo("seed %u: %d steps in %.1f s; %s", seed, run.StepsRun(), double(timer.elapsed()) / 1000,
          qPrintable(run.Coverage()));
    // The whole report on the error stream: QTest shortens long failure messages.
    if (!report.isEmpty())
        fprintf(stderr, "%s\n", qPrintable(report));
    QVERIFY2(report.isEmpty(), qPrintable(report.section(u'\n', 0, 1)));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    std::vector<char *> rest = ReadOptions(argc, argv);
    TestHexModel test;
    return QTest::qExec(&test, int(rest.size()), rest.data());
}

#include "tst_hexmodel.moc"
