// SPDX-License-Identifier: MIT
// The reasons of libpcap and of the system in Spanish: the table's texts, the reasons libpcap
// really gives for the files and filters a user meets, and the window and the console saying
// the same thing for the same failure.
#include "capture/captureerror.h"
#include "capture/packetcapture.h"
#include "packets/reasontext.h"
#include "packets/statustext.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks how failure reasons reach the user in Spanish, in three stages. Fixed sentences go
// through the translation first; then libpcap is made to fail on a real file or filter and its own
// words take the same way; last, whole messages are composed for the window and for the console
// from one set of facts. A translated reason keeps the original after a dash, which is what the
// expected texts rely on.
class TestReasonText : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void libpcapsOwnReasons_data();
    void libpcapsOwnReasons();
    void windowAndConsoleSayTheSame_data();
    void windowAndConsoleSayTheSame();
};

void TestReasonText::table_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("shown");
    // The Spanish comes first, then a dash, then the original unchanged, so the exact words can
    // still be searched for.
    QTest::newRow("filter syntax")
        << "can't parse filter expression: syntax error"
        << "error de sintaxis — can't parse filter expression: syntax error";
    // The unknown name is lifted out of the original and put between Spanish quotation marks,
    // while the original keeps its own.
    QTest::newRow("unknown port")
        << "can't parse filter expression: unknown port 'foo'"
        << "no se conoce «foo» — can't parse filter expression: unknown port 'foo'";
    QTest::newRow("unknown file format")
        << "unknown file format"
        << "no es un archivo de captura pcap ni pcapng — unknown file format";
    // Both numbers come out of the original, 4 needed and 0 present. The words "file header"
    // choose this sentence; the next row, with "captured data", speaks of a record instead.
    QTest::newRow("empty file")
        << "truncated dump file; tried to read 4 file header bytes, only got 0"
        << "el archivo está cortado: su cabecera necesita 4 bytes y solo tiene 0 — truncated dump "
           "file; tried to read 4 file header bytes, only got 0";
    QTest::newRow("a record cut short")
        << "truncated dump file; tried to read 60 captured data bytes, only got 12"
        << "el archivo está cortado: un registro necesita 60 bytes y solo quedan 12 — truncated "
           "dump file; tried to read 60 captured data bytes, only got 12";
    // The path before the system's words is left out: the sentence around names the file.
    QTest::newRow("no such file") << "/tmp/x/missing.pcap: No such file or directory"
                                  << "no existe el archivo — No such file or directory";
    QTest::newRow("no right to read it") << "/root/secret.pcap: Permission denied"
                                         << "no hay permiso para leerlo — Permission denied";
    // The system's words are recognised without a path before them too.
    QTest::newRow("a folder") << "Is a directory"
                              << "es una carpeta, no un archivo — Is a directory";
    // The reason also contains the system's "Operation not permitted" in brackets; the whole
    // sentence is matched and kept.
    QTest::newRow("no capture right")
        << "You don't have permission to perform this capture on that device (socket: "
           "Operation not permitted)"
        << "sin permiso para capturar en esa interfaz — You don't have permission to perform this "
           "capture on that device (socket: Operation not permitted)";
    // Anything else as it came.
    QTest::newRow("unknown to the table") << "expression rejects all packets"
                                          << "expression rejects all packets";
    // An empty reason stays empty, with no dash added.
    QTest::newRow("empty") << ""
                           << "";
}

void TestReasonText::table()
{
    QFETCH(QString, original);
    QFETCH(QString, shown);
    QCOMPARE(SpanishReason(original), shown);
}

// What libpcap itself says, put in Spanish: so that a wording of another libpcap that the table
// misses shows here.
void TestReasonText::libpcapsOwnReasons_data()
{
    // QByteArray() is null and QByteArray("") is empty but not null. The test tells a missing file
    // from an empty one by that difference, so the two must not be exchanged.
    QTest::addColumn<QByteArray>("contents"); // null: no such file; "filter": a bad filter
    QTest::addColumn<QString>("spanish");
    QTest::newRow("no such file") << QByteArray() << "no existe el archivo — ";
    QTest::newRow("not a capture") << QByteArray("just some text, not a capture file\n")
                                   << "no es un archivo de captura pcap ni pcapng — ";
    // The expected text stops before the numbers, which are left to libpcap.
    QTest::newRow("empty") << QByteArray("") << "el archivo está cortado: su cabecera necesita ";
    // The word is a marker and is not written to a file; the test compiles a filter instead.
    QTest::newRow("filter syntax") << QByteArray("filter") << "error de sintaxis — ";
}

void TestReasonText::libpcapsOwnReasons()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, spanish);
    QString reason;
    if (contents == "filter") {
        // "udp port" lacks the port's number, so it cannot be parsed.
        reason = TPacketCapture::FilterError(QStringLiteral("udp port"));
    } else {
        // A new folder for each data row, removed at the end of the block, so a file left by an
        // earlier row cannot stand in for the missing one.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("capture.pcap"));
        if (!contents.isNull()) {
            // The file object ends with this block, which flushes and closes it before libpcap
            // opens the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        try {
            TPacketCapture::OpenFile(path);
            // Reached only if opening succeeded, which none of these contents may allow.
            QFAIL("the file was read");
        } catch (const CaptureError &failure) {
            reason = failure.Detail();
        }
    }
    // Checked separately so that a failure reported without words is told apart from a wording the
    // table misses.
    QVERIFY(!reason.isEmpty());
    // Comparing the beginning suffices: the expected start is Spanish, so an untranslated reason
    // fails, and the message then prints the full text.
    QVERIFY2(SpanishReason(reason).startsWith(spanish), qPrintable(SpanishReason(reason)));
}

void TestReasonText::windowAndConsoleSayTheSame_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("console");
    // The enumerators travel through the data table as int and are cast back in the test.
    const int start = int(TFailureStep::Start);
    const int open = int(TFailureStep::Open);
    // With no detail from libpcap the sentence is made from the typed address alone. The window
    // quotes it and closes with a full stop; the console does neither.
    QTest::newRow("IPv6 zone of no interface")
        << start << int(TCaptureFailure::NoHost) << "fe80::1%vqnosuch0"
        << ""
        << "No se pudo iniciar la captura: no se encuentra la dirección «fe80::1%vqnosuch0»."
        << "no se encuentra la dirección fe80::1%vqnosuch0";
    // The kind of failure already says what is wrong, so libpcap's detail appears in neither text;
    // the interface and the helper's path are filled in from the facts.
    QTest::newRow("no capture right")
        << start << int(TCaptureFailure::NoRights) << "127.0.0.1"
        << "You don't have permission to perform this capture on that device"
        << "No se pudo iniciar la captura: sin permiso para capturar en lo. Ejecute ./run.sh una "
           "vez como root, o: sudo setcap cap_net_raw=ep /opt/vq/vantrel-quilvane-capture"
        << "no se puede capturar en lo: sin permiso para capturar. Ejecute ./run.sh una vez como "
           "root, o: sudo setcap cap_net_raw=ep /opt/vq/vantrel-quilvane-capture";
    // The console names the filter it was given, while the window leaves it out and puts the
    // reason in brackets.
    QTest::newRow("filter syntax")
        << start << int(TCaptureFailure::FilterRefused) << "127.0.0.1"
        << "can't parse filter expression: syntax error"
        << "No se pudo iniciar la captura: el filtro de captura no es válido (error de sintaxis — "
           "can't parse filter expression: syntax error)."
        << "el filtro de captura «udp port» no es válido: error de sintaxis — can't parse filter "
           "expression: syntax error";
    // The path appears once in each message: it comes from the source, and the one inside the
    // detail is cut away with the translation.
    QTest::newRow("no such file")
        << open << int(TCaptureFailure::OpenFailed) << ""
        << "/tmp/a.pcap: No such file or directory"
        << "No se puede abrir /tmp/a.pcap: no existe el archivo — No such file or directory"
        << "no se puede leer /tmp/a.pcap: no existe el archivo — No such file or directory";
}

void TestReasonText::windowAndConsoleSayTheSame()
{
    QFETCH(int, step);
    QFETCH(int, failure);
    QFETCH(QString, typed);
    QFETCH(QString, detail);
    QFETCH(QString, window);
    QFETCH(QString, console);
    // One set of facts serves both readers and all data rows; each failure draws on the parts it
    // needs, such as the filter for a refused filter or the source for a file that would not open.
    TFailureFacts facts;
    facts.Typed = typed;
    facts.Interface = QStringLiteral("lo");
    facts.Detail = detail;
    facts.Helper = QStringLiteral("/opt/vq/vantrel-quilvane-capture");
    facts.Filter = QStringLiteral("udp port");
    facts.Source = QStringLiteral("/tmp/a.pcap");
    // Only the reader varies between the two calls, so any difference in the texts comes from it.
    const auto text = [&](TFailureReader reader) {
        return FailureText(TFailureStep(step), TCaptureFailure(failure), facts, reader);
    };
    QCOMPARE(text(TFailureReader::Window), window);
    QCOMPARE(text(TFailureReader::Console), console);
}

QTEST_APPLESS_MAIN(TestReasonText)
#include "tst_reasontext.moc"
