// SPDX-License-Identifier: MIT
// Qt's own dialog texts in Spanish: the message box's button reads "Aceptar" once Debian's Qt
// translations are installed, and "OK" before.
#include "platform/messagebox.h"
#include "window/translations.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxButton_data();
    void messageBoxButton();

private:
    // Shows ShowMessage's box and returns the text of its button, read while it is shown.
    QString ShownButtonText();
};

QString TestTranslations::ShownButtonText()
{
    QString text = QStringLiteral("<no message box shown>");
    QTimer::singleShot(0, [&text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box->buttons().size() != 1)
            return;
        text = box->buttons().first()->text();
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    });
    QTimer guard; // a box that nothing closes would hang the suite
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(10000);
    ShowMessage(QStringLiteral("Datagrama guardado."));
    return text;
}

void TestTranslations::messageBoxButton_data()
{
    // In this order: installing a translator is for the rest of the process.
    QTest::addColumn<bool>("install");
    QTest::addColumn<QString>("button");
    QTest::newRow("Qt's own texts") << false << "OK";
    QTest::newRow("Debian's Spanish translation installed") << true << "Aceptar";
}

void TestTranslations::messageBoxButton()
{
    QFETCH(bool, install);
    QFETCH(QString, button);
    if (install) {
        const QString file
            = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_es.qm");
        if (!QFileInfo::exists(file))
            QSKIP("qtbase_es.qm is missing: install the Debian package qt6-translations-l10n");
        QVERIFY(InstallQtTranslations(*QCoreApplication::instance()));
    }
    // The button's text with its mnemonic marker removed, as the user reads it.
    QCOMPARE(ShownButtonText().remove(u'&'), button);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
