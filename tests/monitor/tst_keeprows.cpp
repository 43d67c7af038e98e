// SPDX-License-Identifier: MIT
// Nothing lost without asking, on a shown window: rows read from standard input, and a file's
// rows with an edit, meet "Abrir…", "Iniciar escaneo" and closing the window; each question
// answered with save, discard or cancel, and the rows, the saved file and the stream checked
// afterwards.
#include "datagrambuilder.h"
#include "listclicks.h"
#include "modaldialogs.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "platform/shell.h"
#include "rawcapturefile.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

QList<QByteArray> Datagrams(int count, int firstPort)
{
    QList<QByteArray> datagrams;
    for (int i = 0; i < count; ++i) {
        DatagramFields fields;
        fields.Protocol = 17;
        fields.Transport = Ports(firstPort + i, 53, 12);
        datagrams << BuildDatagram(fields);
    }
    return datagrams;
}

std::int64_t TimeOf(int i)
{
    return 1714979289000000 + std::int64_t(i) * 1000;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestKeepRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void asksBeforeRowsGo_data();
    void asksBeforeRowsGo();
    void savedRowsGoWithoutAQuestion();
    void startOverAFileStartsANewList();
    void limpiarListaAsksNothing();

private:
    // Standard input becomes a pipe the test writes a capture stream into; the window reads it.
    void ReadStandardInput();
    // The test's file, opened, with the first row's first byte typed over in the hex view.
    void OpenAndEditFile();
    // Whatever the stream's writer sees when it writes now: 0, or the error of the write.
    int WriteToStream();

    std::unique_ptr<TformMenuPrincipal> window_;
    QTemporaryDir dir_;
    QString file_;   // 4 rows
    QString other_;  // 2 rows, for "Abrir…"
    QString stream_; // the standard input's 3 rows, as a file
    int savedInput_ = -1;
    int writer_ = -1;
    QStringList messages_;
};

void TestKeepRows::initTestCase()
{
    RegisterFontSubstitutes();
    // A write to a pipe with no reader fails with EPIPE instead of ending the test.
    std::signal(SIGPIPE, SIG_IGN);
    QVERIFY(dir_.isValid());
    file_ = dir_.filePath(QStringLiteral("four.pcap"));
    other_ = dir_.filePath(QStringLiteral("two.pcap"));
    stream_ = dir_.filePath(QStringLiteral("stream.pcap"));
    QVERIFY(WriteRawCapture(file_, Datagrams(4, 41000), TimeOf));
    QVERIFY(WriteRawCapture(other_, Datagrams(2, 42000), TimeOf));
    QVERIFY(WriteRawCapture(stream_, Datagrams(3, 43000), TimeOf));
}

void TestKeepRows::init()
{
    messages_.clear();
    SetMessageHook([this](const QString &text) { messages_ << text; });
    window_ = std::make_unique<TformMenuPrincipal>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestKeepRows::cleanup()
{
    window_.reset();
    SetMessageHook({});
    if (savedInput_ >= 0) {
        dup2(savedInput_, STDIN_FILENO);
        close(savedInput_);
        savedInput_ = -1;
    }
    if (writer_ >= 0) {
        close(writer_);
        writer_ = -1;
    }
}

void TestKeepRows::ReadStandardInput()
{
    int ends[2];
    QVERIFY(pipe2(ends, O_CLOEXEC) == 0);
    savedInput_ = dup(STDIN_FILENO);
    QVERIFY(dup2(ends[0], STDIN_FILENO) == STDIN_FILENO);
    close(ends[0]);
    writer_ = ends[1];
    QVERIFY(window_->OpenCaptureFile(QStringLiteral("-")));
    // The whole stream but its end: the writer goes on.
    const QByteArray stream = FileBytes(stream_);
    QCOMPARE(write(writer_, stream.constData(), std::size_t(stream.size())),
             ssize_t(stream.size()));
    QTRY_COMPARE(window_->PacketList()->TotalRows(), 3);
    QVERIFY(window_->HasUnsavedRows());
}

void TestKeepRows::OpenAndEditFile()
{
    QVERIFY(window_->OpenCaptureFile(file_));
    QTRY_COMPARE(window_->PacketList()->TotalRows(), 4);
    QVERIFY(!window_->HasUnsavedRows()); // a file can be read again
    auto *list = window_->findChild<TPacketListView *>(QStringLiteral("ListView1"));
    ClickListRow(*list, 0);
    auto *hex = window_->findChild<QWidget *>(QStringLiteral("HexEditor1"));
    hex->setFocus();
    QTest::keyClicks(hex, QStringLiteral("f")); // 0x45 becomes 0xF5
    // The view tells its edits by a message to itself, once events run.
    QTRY_COMPARE(BytesOf(window_->PacketList()->Packet(0)).at(0), char(0xF5));
    QVERIFY(window_->HasUnsavedRows());
}

int TestKeepRows::WriteToStream()
{
    const char byte = 0;
    return write(writer_, &byte, 1) == 1 ? 0 : errno;
}

void TestKeepRows::asksBeforeRowsGo_data()
{
    QTest::addColumn<QString>("source"); // "stdin" or "edited file"
    QTest::addColumn<QString>("action"); // "open", "start" or "close"
    QTest::addColumn<QString>("answer"); // "save", "discard" or "cancel"
    for (const char *source : {"stdin", "edited file"})
        for (const char *action : {"open", "start", "close"})
            for (const char *answer : {"save", "discard", "cancel"})
                QTest::addRow("%s, %s, %s", source, action, answer) << source << action << answer;
}

void TestKeepRows::asksBeforeRowsGo()
{
    QFETCH(QString, source);
    QFETCH(QString, action);
    QFETCH(QString, answer);
    const bool fromInput = source == QLatin1String("stdin");
    if (fromInput)
        ReadStandardInput();
    else
        OpenAndEditFile();
    const QStringList rowsBefore = RowTexts(*window_->PacketList(), 0);
    const int countBefore = window_->PacketList()->TotalRows();
    const QString saved
        = dir_.filePath(QStringLiteral("saved-%1.pcap").arg(QTest::currentDataTag()));
    QFile::remove(saved);

    std::vector<TModalAnswer::TAnswer> answers;
    QString question;
    answers.push_back([&question, answer](QWidget *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            question = box->text() + u' ' + box->informativeText();
        ClickButton(answer == QLatin1String("save")      ? "SaveButton"
                    : answer == QLatin1String("discard") ? "DiscardButton"
                                                         : "CancelButton")(dialog);
    });
    if (answer == QLatin1String("save"))
        answers.push_back(ChooseFile(saved));
    // "Abrir…" then asks for the file to open: the other one.
    if (action == QLatin1String("open") && answer != QLatin1String("cancel"))
        answers.push_back(ChooseFile(other_));
    const TModalAnswer answering(answers);

    auto *chooser = window_->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    // A start that fails after the question: no interface has the address.
    chooser->setEditText(QStringLiteral("2001:db8::9"));
    if (action == QLatin1String("open"))
        window_->findChild<QPushButton *>(QStringLiteral("OpenButton"))->click();
    else if (action == QLatin1String("start"))
        window_->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    else
        window_->close();
    QCOMPARE(answering.Answered(), int(answers.size()));
    QCOMPARE(answering.Unexpected(), 0);

    // The question named what would be lost, and what would happen.
    QVERIFY2(question.contains(fromInput ? QStringLiteral("3 filas leídas de la entrada estándar")
                                         : QStringLiteral("1 datagrama modificado")),
             qPrintable(question));
    QVERIFY2(question.contains(action == QLatin1String("open")    ? "abrir otro archivo"
                               : action == QLatin1String("start") ? "empezar una captura nueva"
                                                                  : "salir"),
             qPrintable(question));

    const bool cancelled = answer == QLatin1String("cancel");
    // Saved: every row, the edit in it.
    QCOMPARE(QFile::exists(saved), answer == QLatin1String("save"));
    if (answer == QLatin1String("save")) {
        const CaptureContents contents = ReadCaptureFile(saved);
        QCOMPARE(contents.Records.size(), countBefore);
        QCOMPARE(contents.Records[0].Bytes.at(0), fromInput ? char(0x45) : char(0xF5));
    }
    // The action went ahead unless cancelled.
    if (action == QLatin1String("open")) {
        QTRY_COMPARE(window_->PacketList()->TotalRows(), cancelled ? countBefore : 2);
    } else if (action == QLatin1String("start")) {
        // The start was tried (and failed on the address): the rows are still there.
        QCOMPARE(window_->StatusText().contains(QStringLiteral("2001:db8::9")), !cancelled);
        QCOMPARE(window_->PacketList()->TotalRows(), countBefore);
    } else {
        QCOMPARE(window_->isVisible(), cancelled);
    }
    if (cancelled) {
        QCOMPARE(RowTexts(*window_->PacketList(), 0), rowsBefore);
        QVERIFY(window_->HasUnsavedRows());
    }
    // Standard input: still read when cancelled, ended for its writer otherwise.
    if (fromInput)
        QCOMPARE(WriteToStream(), cancelled ? 0 : EPIPE);
}

// Rows saved whole (every row, the edits with them) go without a question; saving only the rows
// shown while the filter hides some does not count.
void TestKeepRows::savedRowsGoWithoutAQuestion()
{
    OpenAndEditFile();
    const QString shown = dir_.filePath(QStringLiteral("shown.pcap"));
    window_->findChild<QLineEdit *>(QStringLiteral("DisplayFilterEdit"))
        ->setText(QStringLiteral("sport=41000"));
    QVERIFY(window_->SaveCaptureFile(shown, true));
    QVERIFY(window_->HasUnsavedRows());
    QVERIFY(window_->SaveCaptureFile(dir_.filePath(QStringLiteral("all.pcap")), false));
    QVERIFY(!window_->HasUnsavedRows());
    const TModalAnswer answering(std::vector<TModalAnswer::TAnswer>{});
    QVERIFY(window_->close());
    QCOMPARE(answering.Answered(), 0);
    QCOMPARE(answering.Unexpected(), 0);
}

// "Iniciar escaneo" over a file's rows that nothing would lose asks nothing, and a capture
// that starts begins a new list: tried here with a start that fails, which leaves the rows.
void TestKeepRows::startOverAFileStartsANewList()
{
    QVERIFY(window_->OpenCaptureFile(file_));
    QTRY_COMPARE(window_->PacketList()->TotalRows(), 4);
    QCOMPARE(window_->windowTitle(), QStringLiteral("four.pcap — Vantrel Quilvane"));
    const TModalAnswer answering(std::vector<TModalAnswer::TAnswer>{});
    window_->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText("2001:db8::9");
    window_->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    QCOMPARE(answering.Answered(), 0);
    QCOMPARE(answering.Unexpected(), 0);
    QCOMPARE(window_->PacketList()->TotalRows(), 4);
    QVERIFY(window_->StatusText().contains(QStringLiteral("2001:db8::9")));
}

// "Limpiar lista" is the classic button: it clears at once, whatever is unsaved.
void TestKeepRows::limpiarListaAsksNothing()
{
    ReadStandardInput();
    const TModalAnswer answering(std::vector<TModalAnswer::TAnswer>{});
    window_->findChild<QPushButton *>(QStringLiteral("Button3"))->click();
    QCOMPARE(answering.Answered(), 0);
    QCOMPARE(answering.Unexpected(), 0);
    QCOMPARE(window_->PacketList()->TotalRows(), 0);
    QCOMPARE(WriteToStream(), 0); // the stream goes on
}

QTEST_MAIN(TestKeepRows)
#include "tst_keeprows.moc"
