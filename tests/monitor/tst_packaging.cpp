// SPDX-License-Identifier: MIT
// The files installed beside the program: the desktop entry, the AppStream metainfo and the
// man page, checked by the tools a distribution checks them with (each skipped, saying why,
// where its tool is not installed). The man page documents every option --help names.
#include "console/commandline.h"
#include "programrun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString SourceDir = QStringLiteral(VQ_SOURCE_DIR);

// The tools' output in plain English and UTF-8, and man's pages 80 columns wide.
TProgramRun RunTool(const QString &program, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    return RunToEnd(program, arguments, environment, 60000);
}

} // namespace

class TestPackaging : public QObject
{
    Q_OBJECT

private slots:
    void validators_data();
    void validators();
    void manPageNamesEveryOption();
};

void TestPackaging::validators_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("arguments");
    // What the tool may print without the file being at fault: appstreamcli's summary line and
    // its notes ("I:") about the maker's placeholder domain in the component's id.
    QTest::addColumn<QString>("allowed");
    // The tool writes the page itself on its standard output (man); its warnings still go to
    // standard error, where none is allowed.
    QTest::addColumn<bool>("rendersPage");

    const QString desktop = SourceDir + QStringLiteral("/app/vantrel-quilvane.desktop");
    const QString metainfo = SourceDir + QStringLiteral("/app/vantrel-quilvane.metainfo.xml");
    const QString manPage = SourceDir + QStringLiteral("/docs/vantrel-quilvane.1");
    QTest::newRow("desktop entry") << "desktop-file-validate"
                                   << "desktop-file-utils" << QStringList{desktop} << "" << false;
    QTest::newRow("AppStream metainfo")
        << "appstreamcli"
        << "appstream" << QStringList{"validate", "--no-net", metainfo}
        << "^(I: .*|✔ Validation was successful.*|)$" << false;
    QTest::newRow("man page, groff's warnings")
        << "groff"
        << "groff-base" << QStringList{"-k", "-man", "-ww", "-z", manPage} << "" << false;
    QTest::newRow("man page, as man renders it")
        << "man"
        << "man-db" << QStringList{"-l", manPage} << "" << true;
}

void TestPackaging::validators()
{
    QFETCH(QString, tool);
    QFETCH(QString, package);
    QFETCH(QStringList, arguments);
    QFETCH(QString, allowed);
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        QSKIP(qPrintable(
            QStringLiteral("%1 is not installed (Debian package %2)").arg(tool, package)));
    QFETCH(bool, rendersPage);
    const TProgramRun run = RunTool(program, arguments);
    const QString out = QString::fromUtf8(run.Out);
    const QString err = QString::fromUtf8(run.Err);
    QVERIFY2(run.ExitCode == 0, qPrintable(out + err));
    const QRegularExpression allowedLine(allowed);
    for (const QString &line : (rendersPage ? err : out + err).split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QVERIFY2(!allowed.isEmpty() && allowedLine.match(line).hasMatch(), qPrintable(line));
    }
    if (!rendersPage)
        return;
    for (const char *heading : {"NOMBRE", "SINOPSIS", "DESCRIPCIÓN", "OPCIONES", "ESTADO DE SALIDA",
                                "PERMISOS DE CAPTURA", "EJEMPLOS", "VÉASE TAMBIÉN"})
        QVERIFY2(out.contains(QLatin1Char('\n') + QString::fromUtf8(heading) + QLatin1Char('\n')),
                 heading);
    QVERIFY(out.contains(QStringLiteral("ssh host tcpdump -U -w - ip | vantrel-quilvane -")));
}

void TestPackaging::manPageNamesEveryOption()
{
    QFile file(SourceDir + QStringLiteral("/docs/vantrel-quilvane.1"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // groff writes a minus sign as "\-".
    const QString page
        = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[a-z]+)"));
    QStringList options;
    for (const auto &match : option.globalMatch(QString::fromUtf8(HelpText()))) {
        if (!options.contains(match.captured(1)))
            options << match.captured(1);
    }
    QVERIFY2(options.size() >= 9, qPrintable(options.join(u' ')));
    for (const QString &name : options)
        QVERIFY2(page.contains(name), qPrintable(name));
}

QTEST_APPLESS_MAIN(TestPackaging)
#include "tst_packaging.moc"
