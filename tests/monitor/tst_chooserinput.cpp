// SPDX-License-Identifier: MIT
// Whatever bad text the chooser holds when "Iniciar escaneo" is pressed, Start ends in the
// Idle state with the buttons as they were, shows only the message that an empty (or blank)
// text asks for, and keeps the text and the list of addresses. Blanks around a good address
// are not part of it.
//
// None of these texts resolves to an address of the machine, and every one is refused without
// asking a name server (blanks, characters outside ASCII and labels over 63 characters cannot be
// put into a query; an IPv6 address is read as it stands, never looked up; a NUL character is
// refused before the resolver), so no query leaves the machine and no capture rights are
// needed. An IPv6 address of the machine starts a capture (with root only).
#include "capture/capturesession.h"
#include "capture/localaddresses.h"
#include "capturerights.h"
#include "platform/messagebox.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestChooserInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startStaysIdle_data();
    void startStaysIdle();
    void resolvesTheWholeText_data();
    void resolvesTheWholeText();
    void resolvesEitherFamily_data();
    void resolvesEitherFamily();
    void startsOnTheIPv6Loopback();
    void blanksAroundAnAddressAreDropped_data();
    void blanksAroundAnAddressAreDropped();

private:
    template<typename T> T *Control(const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    std::unique_ptr<TformMenuPrincipal> window;
    QStringList messages;
};

void TestChooserInput::initTestCase()
{
    TCaptureSession::SetHelperProgram(QStringLiteral(VQ_HELPER_PROGRAM));
}

void TestChooserInput::init()
{
    messages.clear();
    SetMessageHook([this](const QString &text) { messages << text; });
    window = std::make_unique<TformMenuPrincipal>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestChooserInput::cleanup()
{
    window.reset();
    SetMessageHook({});
}

void TestChooserInput::startStaysIdle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expectedMessages");
    QTest::addColumn<QString>("status"); // the status line's reason; empty: as before the press
    const QStringList none;
    const QString failed = QStringLiteral("No se pudo iniciar la captura: ");
    const auto notFound = [&failed](const QString &quoted) {
        return failed + QStringLiteral("no se encuentra la dirección «%1».").arg(quoted);
    };
    const QStringList askForAddress{QStringLiteral("Debe introducir una dirección IP.")};
    QTest::newRow("empty") << QString() << askForAddress << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ") << askForAddress << QString();
    QTest::newRow("tab and blanks") << QStringLiteral(" \t ") << askForAddress << QString();
    QTest::newRow("10,000 characters")
        << QString(10000, u'a') << none << notFound(QString(59, u'a') + u'…');
    QTest::newRow("10,000 characters, dotted")
        << QStringLiteral("a.").repeated(5000).chopped(1) << none
        << notFound(QStringLiteral("a.").repeated(30).left(59) + u'…');
    QTest::newRow("non-ASCII name")
        << QStringLiteral("ñandú.ejemplo") << none << notFound(QStringLiteral("ñandú.ejemplo"));
    QTest::newRow("non-ASCII, not Latin-1")
        << QStringLiteral("主机.例子") << none << notFound(QStringLiteral("主机.例子"));
    QTest::newRow("address with a non-ASCII digit")
        << QStringLiteral("127.0.0.١") << none << notFound(QStringLiteral("127.0.0.١"));
    QTest::newRow("IPv6 link-local the zone does not have")
        << QStringLiteral("fe80::1%lo") << none
        << failed
               + QStringLiteral("ninguna interfaz de esta máquina tiene la dirección fe80::1%lo.");
    QTest::newRow("IPv6 address the machine does not own")
        << QStringLiteral("2001:db8::9") << none
        << failed
               + QStringLiteral("ninguna interfaz de esta máquina tiene la dirección 2001:db8::9.");
    QTest::newRow("IPv6 zone that names no interface")
        << QStringLiteral("fe80::1%vqnosuch0") << none
        << notFound(QStringLiteral("fe80::1%vqnosuch0"));
    QTest::newRow("IPv6 with an empty zone")
        << QStringLiteral("::1%") << none << notFound(QStringLiteral("::1%"));
    QTest::newRow("not an IPv6 address")
        << QStringLiteral("1::2::3") << none << notFound(QStringLiteral("1::2::3"));
    QTest::newRow("IPv6 loopback, then a NUL character")
        << QStringLiteral("::1") + QChar(0) << none
        << notFound(QStringLiteral("::1") + QChar(QChar::ReplacementCharacter));
    QTest::newRow("address, then a NUL character")
        << QStringLiteral("127.0.0.1") + QChar(0) + QStringLiteral("x") << none
        << notFound(QStringLiteral("127.0.0.1") + QChar(QChar::ReplacementCharacter) + u'x');
    QTest::newRow("name that never resolves") << QString(70, u'x') + QStringLiteral(".invalid")
                                              << none << notFound(QString(59, u'x') + u'…');
    QTest::newRow("address the machine does not own")
        << QStringLiteral("203.0.113.9") << none
        << failed
               + QStringLiteral("ninguna interfaz de esta máquina tiene la dirección 203.0.113.9.");
}

void TestChooserInput::startStaysIdle()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expectedMessages);
    QFETCH(QString, status);
    auto *chooser = Control<QComboBox>("ComboBox1");
    auto *start = Control<QPushButton>("Button1");
    auto *stop = Control<QPushButton>("Button2");
    QVERIFY(chooser && start && stop);
    const int addresses = chooser->count();

    // The text arrives as a user pastes it over what the chooser shows.
    QLineEdit *edit = chooser->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(chooser->currentText(), text);

    const QString before = window->StatusText();
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(messages, expectedMessages);
    // No message box for these; the status line says why nothing started.
    QCOMPARE(window->StatusText(), status.isEmpty() ? before : status);
    QVERIFY(!window->Capturing());
    QCOMPARE(window->CaptureSocket(), -1);
    QVERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled());
    QCOMPARE(chooser->currentText(), text);
    QCOMPARE(chooser->count(), addresses);

    // A second press meets the same text the same way.
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(messages, expectedMessages + expectedMessages);
    QVERIFY(start->isEnabled() && !window->Capturing());
}

void TestChooserInput::resolvesTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address"); // empty: none
    QTest::newRow("address") << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.1");
    QTest::newRow("blank before") << QStringLiteral(" 127.0.0.1") << QString();
    QTest::newRow("blank after") << QStringLiteral("127.0.0.1 ") << QString();
    QTest::newRow("NUL, then more")
        << QStringLiteral("127.0.0.1") + QChar(0) + QStringLiteral("x") << QString();
    QTest::newRow("NUL at the end") << QStringLiteral("127.0.0.1") + QChar(0) << QString();
    QTest::newRow("IPv6") << QStringLiteral("::1") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestChooserInput::resolvesEitherFamily_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address"); // as AddressText gives it; empty: none
    QTest::newRow("IPv4") << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.1");
    QTest::newRow("IPv6 loopback") << QStringLiteral("::1") << QStringLiteral("::1");
    QTest::newRow("IPv6 in full, shown in RFC 5952 form")
        << QStringLiteral("2001:0DB8:0000:0000:0000:0000:0000:0001")
        << QStringLiteral("2001:db8::1");
    QTest::newRow("link-local, zone by name")
        << QStringLiteral("fe80::1%lo") << QStringLiteral("fe80::1%lo");
    QTest::newRow("link-local, zone by index")
        << QStringLiteral("fe80::1%1") << QStringLiteral("fe80::1%lo");
    QTest::newRow("zone of no interface") << QStringLiteral("fe80::1%vqnosuch0") << QString();
    QTest::newRow("zone 0") << QStringLiteral("fe80::1%0") << QString();
    QTest::newRow("empty zone") << QStringLiteral("fe80::1%") << QString();
    QTest::newRow("blank after") << QStringLiteral("::1 ") << QString();
    QTest::newRow("two '::'") << QStringLiteral("1::2::3") << QString();
    QTest::newRow("IPv4-mapped") << QStringLiteral("::ffff:127.0.0.1")
                                 << QStringLiteral("::ffff:127.0.0.1");
    QTest::newRow("NUL inside") << QStringLiteral("::1") + QChar(0) << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestChooserInput::resolvesEitherFamily()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    const std::optional<TIpAddress> resolved = ResolveAddress(text);
    QCOMPARE(resolved ? AddressText(*resolved) : QString(), address);
}

void TestChooserInput::resolvesTheWholeText()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    const std::optional<std::uint32_t> resolved = ResolveIPv4(text);
    QCOMPARE(resolved ? DottedText(*resolved) : QString(), address);
}

void TestChooserInput::blanksAroundAnAddressAreDropped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("blank before") << QStringLiteral(" 127.0.0.1");
    QTest::newRow("blank after") << QStringLiteral("127.0.0.1 ");
    QTest::newRow("tab and blanks around") << QStringLiteral("\t127.0.0.1  ");
}

// The capture starts on the address the blanks surround.
void TestChooserInput::blanksAroundAnAddressAreDropped()
{
    if (!HaveCaptureRights())
        QSKIP("starting a capture needs root or CAP_NET_RAW; run ./test.sh as root to include it");
    QFETCH(QString, text);
    auto *chooser = Control<QComboBox>("ComboBox1");
    chooser->setEditText(text);
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(messages.isEmpty());
    QVERIFY(window->Capturing());
    QVERIFY(!Control<QPushButton>("Button1")->isEnabled());
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(!window->Capturing());
}

// "::1" is the loopback interface's, and a capture on it takes IPv6 datagrams too, whatever
// Ver › Incluir IPv6 says.
void TestChooserInput::startsOnTheIPv6Loopback()
{
    if (!HaveCaptureRights())
        QSKIP("starting a capture needs root or CAP_NET_RAW; run ./test.sh as root to include it");
    auto *chooser = Control<QComboBox>("ComboBox1");
    chooser->setEditText(QStringLiteral("::1"));
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(messages.isEmpty());
    QVERIFY(window->Capturing());
    QVERIFY2(window->StatusText().startsWith(QStringLiteral("Capturando en lo (::1) desde ")),
             qPrintable(window->StatusText()));
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(!window->Capturing());
}

QTEST_MAIN(TestChooserInput)
#include "tst_chooserinput.moc"
