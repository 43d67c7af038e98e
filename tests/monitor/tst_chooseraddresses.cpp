// SPDX-License-Identifier: MIT
// The chooser follows the machine's addresses as they come and go, on a shown window. The suite
// runs in a network namespace of its own (root only), where it adds and removes the addresses of a
// pair of veth interfaces; the machine's own interfaces are not touched.
#include "capture/localaddresses.h"
#include "platform/messagebox.h"
#include "window/mainwindow.h"

#include <QComboBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sched.h>
#include <unistd.h>

namespace {

bool Ip(const QStringList &arguments)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), arguments);
    return ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit
           && ip.exitCode() == 0;
}

QStringList Listed(const QComboBox *chooser)
{
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i)
        items << chooser->itemText(i);
    return items;
}

} // namespace

class TestChooserAddresses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addressesComeAndGo();

private:
    bool inOwnNamespace_ = false;
};

void TestChooserAddresses::initTestCase()
{
    if (geteuid() != 0)
        QSKIP("adding an interface needs root, in a network namespace of the suite's own");
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        QSKIP("the ip command (iproute2) is not installed");
    // The main thread, and what it starts, from now on in a namespace with loopback alone.
    QVERIFY2(unshare(CLONE_NEWNET) == 0, "unshare(CLONE_NEWNET) failed");
    inOwnNamespace_ = true;
    QVERIFY(Ip({"link", "set", "lo", "up"}));
}

void TestChooserAddresses::addressesComeAndGo()
{
    SetMessageHook([](const QString &) {});
    TformMenuPrincipal window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chooser = window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    // The IPv6 addresses after the IPv4 ones: the loopback's, and none of a link that is not
    // running (its peer is down, so it gets no link-local address).
    QTRY_COMPARE(Listed(chooser), (QStringList{"127.0.0.1", "::1"}));

    QVERIFY(Ip({"link", "add", "vqaddr0", "type", "veth", "peer", "name", "vqaddr1"}));
    QVERIFY(Ip({"addr", "add", "10.213.7.1/24", "dev", "vqaddr0"}));
    QVERIFY(Ip({"link", "set", "vqaddr0", "up"}));
    QTRY_COMPARE(Listed(chooser), (QStringList{"127.0.0.1", "10.213.7.1", "::1"}));
    // The address chosen stays chosen while the list changes.
    chooser->setCurrentIndex(1);
    QVERIFY(Ip({"addr", "add", "10.213.8.1/24", "dev", "vqaddr0"}));
    QTRY_COMPARE(Listed(chooser), (QStringList{"127.0.0.1", "10.213.7.1", "10.213.8.1", "::1"}));
    QCOMPARE(chooser->currentText(), QStringLiteral("10.213.7.1"));
    QCOMPARE(chooser->currentIndex(), 1);

    // A typed text stays as typed; an address removed goes from the list.
    chooser->setEditText(QStringLiteral("equipo.example"));
    QVERIFY(Ip({"addr", "del", "10.213.7.1/24", "dev", "vqaddr0"}));
    QTRY_COMPARE(Listed(chooser), (QStringList{"127.0.0.1", "10.213.8.1", "::1"}));
    QCOMPARE(chooser->currentText(), QStringLiteral("equipo.example"));
    // The interface gone, its addresses go with it.
    QVERIFY(Ip({"link", "del", "vqaddr0"}));
    QTRY_COMPARE(Listed(chooser), (QStringList{"127.0.0.1", "::1"}));
    SetMessageHook({});
}

QTEST_MAIN(TestChooserAddresses)
#include "tst_chooseraddresses.moc"
