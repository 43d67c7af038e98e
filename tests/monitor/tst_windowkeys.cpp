// SPDX-License-Identifier: MIT
// The window's keys as a user presses them on a shown window: the menu bar and its keys,
// mnemonics on the buttons and labels, F6 between the areas, Ctrl+Tab out of the hex view.
#include "datagrambuilder.h"
#include "hexeditorprobe.h"
#include "hexview/hexprompt.h"
#include "listclicks.h"
#include "modaldialogs.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "platform/shell.h"
#include "rawcapturefile.h"
#include "version.h"
#include "window/mainmenu.h"
#include "window/mainwindow.h"
#include "window/mnemonicbutton.h"
#include "window/packetlistview.h"
#include "windowcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

namespace {

QByteArray TcpDatagram(int sourcePort)
{
    DatagramFields fields;
    fields.Transport = Ports(sourcePort, 80, 36);
    return BuildDatagram(fields);
}

} // namespace

class TestWindowKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menusAndTheirEntries_data();
    void menusAndTheirEntries();
    void menuKeysWorkFromTheList_data();
    void menuKeysWorkFromTheList();
    void startAndStopShareOneKey();
    void menuKeysWinOverTextFields();
    void saveKeysOpenTheirDialogs();
    void saveIsOffForAnEmptyList();
    void quitClosesTheWindow();
    void hexViewFontKeys();
    void columnsCanBeHiddenAndShown();
    void mnemonicsPressAndFocus_data();
    void mnemonicsPressAndFocus();
    void mnemonicLetterIsUnderlined();
    void ctrlTabLeavesTheHexView_data();
    void ctrlTabLeavesTheHexView();
    void tabStaysInTheHexView();
    void f6MovesBetweenTheAreas();
    void aboutNamesVersionLicenceAndPrograms();
    void goToAndFindKeepTheirOwnText();
    void findHintIsWholeAtTheDefaultWidth();

private:
    template<typename T> T *Control(const char *name)
    {
        return WindowControl<T>(window_.get(), name);
    }
    void StageRows(int count);
    QAction *Action(const char *name) { return Control<QAction>(name); }

    std::unique_ptr<TformMenuPrincipal> window_;
    TPacketListView *list_ = nullptr;
    QStringList messages_;
    QTemporaryDir dir_;
};

void TestWindowKeys::initTestCase()
{
    RegisterFontSubstitutes();
    QVERIFY(dir_.isValid());
}

void TestWindowKeys::init()
{
    messages_.clear();
    SetMessageHook([this](const QString &text) { messages_ << text; });
    window_ = std::make_unique<TformMenuPrincipal>();
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    list_ = Control<TPacketListView>("ListView1");
}

void TestWindowKeys::cleanup()
{
    window_.reset();
    SetMessageHook({});
}

void TestWindowKeys::StageRows(int count)
{
    TPacketListModel *rows = window_->PacketList();
    for (int i = 0; i < count; ++i)
        StageBytes(*rows, TcpDatagram(1025 + i), i * 1000);
    rows->CommitStaged();
}

void TestWindowKeys::menusAndTheirEntries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries"); // caption, a tab, the key
    QTest::newRow("Archivo") << "MenuFile"
                             << "&Archivo"
                             << QStringList{"&Abrir…\tCtrl+O", "&Guardar…\tCtrl+S",
                                            "Guardar lo &mostrado…\tCtrl+Shift+S",
                                            "Guardar lo s&eleccionado…\t", "&Salir\tCtrl+Q"};
    QTest::newRow("Captura") << "MenuCapture"
                             << "&Captura"
                             << QStringList{"&Iniciar escaneo\tCtrl+E",
                                            "&Detener\tCtrl+E",
                                            "&Limpiar lista\tCtrl+L",
                                            "&Conservar…\t",
                                            "&Puertos abiertos…\tCtrl+Shift+P",
                                            "&Nombrar los procesos breves (programa auxiliar)\t"};
    QTest::newRow("Ver") << "MenuView"
                         << "&Ver"
                         << QStringList{"&Seguir la fila más reciente	",
                                        "&Columnas	",
                                        "&Fuente de la vista hexadecimal…	",
                                        "Letra más &grande	Ctrl++",
                                        "Letra más &pequeña	Ctrl+-",
                                        "&Detalle de campos	",
                                        "&Estadísticas…	",
                                        "Resolver &nombres	",
                                        "Incluir IP&v6	"};
    QTest::newRow("Ayuda") << "MenuHelp"
                           << "A&yuda" << QStringList{"&Acerca de Vantrel Quilvane…\t"};
}

void TestWindowKeys::menusAndTheirEntries()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    auto *bar = Control<QMenuBar>("MainMenu1");
    auto *popup = window_->findChild<QMenu *>(menu);
    QVERIFY(popup);
    QVERIFY(bar->actions().contains(popup->menuAction()));
    QCOMPARE(popup->title(), title);
    QStringList shown;
    for (const QAction *action : popup->actions()) {
        if (!action->isSeparator())
            shown << action->text() + u'\t' + action->shortcut().toString();
    }
    QCOMPARE(shown, entries);
}

// Each key does its entry's work with the focus in the list.
void TestWindowKeys::menuKeysWorkFromTheList_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");
    QTest::newRow("Ctrl+E starts") << int(Qt::Key_E) << int(Qt::ControlModifier) << "start";
    QTest::newRow("Ctrl+L clears") << int(Qt::Key_L) << int(Qt::ControlModifier) << "clear";
    QTest::newRow("Ctrl+O opens") << int(Qt::Key_O) << int(Qt::ControlModifier) << "open";
}

void TestWindowKeys::menuKeysWorkFromTheList()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    StageRows(3);
    // Start with no address typed asks for one: the road of "Iniciar escaneo" itself.
    Control<QComboBox>("ComboBox1")->setEditText(QString());
    list_->setFocus();
    QVERIFY(list_->hasFocus());
    QString dialogTitle;
    std::optional<TModalAnswer> answer;
    if (effect == QLatin1String("open")) {
        answer.emplace([&dialogTitle](QWidget *dialog) {
            dialogTitle = dialog->windowTitle();
            dialog->close();
        });
    }
    QTest::keyClick(list_, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (effect == QLatin1String("start")) {
        QCOMPARE(messages_, QStringList{QStringLiteral("Debe introducir una dirección IP.")});
        QCOMPARE(window_->PacketList()->rowCount(), 3);
    } else if (effect == QLatin1String("clear")) {
        QCOMPARE(window_->PacketList()->rowCount(), 0);
        QVERIFY(messages_.isEmpty());
    } else {
        QTRY_COMPARE(dialogTitle, QStringLiteral("Abrir captura"));
        QCOMPARE(window_->PacketList()->rowCount(), 3);
    }
}

// A text field that has its own use for a key of the menu (on X11 a line edit takes Ctrl+E to
// move to the line's end) leaves it to the menu while the menu's entry is enabled. The field
// here claims every key, as such a field does; the offscreen platform's fields claim none.
void TestWindowKeys::menuKeysWinOverTextFields()
{
    class TClaimingField : public QLineEdit
    {
    public:
        using QLineEdit::QLineEdit;
        int Keys = 0; // letters that reached the field

    protected:
        bool event(QEvent *event) override
        {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            return QLineEdit::event(event);
        }
        void keyPressEvent(QKeyEvent *event) override
        {
            if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
                ++Keys;
            QLineEdit::keyPressEvent(event);
        }
    };
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *menu = new TMainMenu(&host);
    layout->setMenuBar(menu);
    auto *field = new TClaimingField(&host);
    layout->addWidget(field);
    int started = 0;
    connect(menu->StartAction(), &QAction::triggered, this, [&started] { ++started; });
    menu->StopAction()->setEnabled(false);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(started, 0); // the field took it
    QCOMPARE(field->Keys, 1);
    menu->KeepKeysIn(field);
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(started, 1);
    QCOMPARE(field->Keys, 1);
    // With no enabled entry on the key, the field has it again.
    menu->StartAction()->setEnabled(false);
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(started, 1);
    QCOMPARE(field->Keys, 2);
    // Keys of no entry stay the field's.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(field->Keys, 3);
}

// Ctrl+E is "Iniciar escaneo" while it is enabled and "Detener" while that one is, as the
// buttons are: never both at once.
void TestWindowKeys::startAndStopShareOneKey()
{
    auto *start = Control<QPushButton>("Button1");
    auto *stop = Control<QPushButton>("Button2");
    QVERIFY(Action("ActionStart")->isEnabled());
    QVERIFY(!Action("ActionStop")->isEnabled());
    start->setEnabled(false);
    stop->setEnabled(true);
    QVERIFY(!Action("ActionStart")->isEnabled());
    QVERIFY(Action("ActionStop")->isEnabled());
    // With the stop button the enabled one, Ctrl+E stops: the buttons go back to idle.
    QTest::keyClick(list_, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled());
    QVERIFY(messages_.isEmpty());
}

void TestWindowKeys::saveKeysOpenTheirDialogs()
{
    StageRows(4);
    // The filter hides a row: Ctrl+S asks which rows, Ctrl+Shift+S saves those shown at once.
    Control<QLineEdit>("DisplayFilterEdit")->setText(QStringLiteral("port!=1026"));
    QCOMPARE(window_->PacketList()->rowCount(), 3);
    const QString shownPath = dir_.filePath(QStringLiteral("shown.pcap"));
    {
        QString title;
        const TModalAnswer answer([&](QWidget *dialog) {
            title = dialog->windowTitle();
            ChooseFile(shownPath)(dialog);
        });
        QTest::keyClick(list_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(title, QStringLiteral("Guardar captura"));
    }
    QTRY_VERIFY(QFile::exists(shownPath));
    QCOMPARE(ReadCaptureFile(shownPath).Records.size(), 3);

    QString question;
    const TModalAnswer answer([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        question = box->text();
        box->reject();
    });
    // The offscreen platform gives the window no focus back when a dialog closes.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(list_, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(question.contains(QStringLiteral("¿Qué filas quiere guardar?")));
}

// "Guardar…" and its entry are off while the list holds no row, and on with the first.
void TestWindowKeys::saveIsOffForAnEmptyList()
{
    auto *save = Control<QPushButton>("SaveButton");
    QVERIFY(!save->isEnabled());
    QVERIFY(!Action("ActionSave")->isEnabled());
    QVERIFY(!Action("ActionSaveShown")->isEnabled());
    bool opened = false;
    const TModalAnswer answer([&opened](QWidget *dialog) {
        opened = true;
        dialog->close();
    });
    QTest::keyClick(list_, Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(50);
    QVERIFY(!opened);

    StageRows(1);
    QTRY_VERIFY(save->isEnabled());
    QVERIFY(Action("ActionSave")->isEnabled());
    QVERIFY(Action("ActionSaveShown")->isEnabled());
    // Every row hidden: all can be saved, none shown.
    Control<QLineEdit>("DisplayFilterEdit")->setText(QStringLiteral("udp"));
    QVERIFY(save->isEnabled());
    QVERIFY(!Action("ActionSaveShown")->isEnabled());
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(!save->isEnabled());
}

void TestWindowKeys::quitClosesTheWindow()
{
    QTest::keyClick(list_, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!window_->isVisible());
}

// Ctrl++ and Ctrl+- make the hex view's letters a pixel larger and smaller, and its columns
// follow: a wider character cell, and a wider painted row.
void TestWindowKeys::hexViewFontKeys()
{
    auto *hex = Control<THexEditor>("HexEditor1");
    const int pixels = hex->font().pixelSize();
    const int cell = hex->CharWidth();
    hex->setFocus();
    for (int step = 0; step < 4; ++step)
        QTest::keyClick(hex, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(hex->font().pixelSize(), pixels + 4);
    QVERIFY(hex->CharWidth() > cell);
    QCOMPARE(hex->CharWidth(), QFontMetrics(hex->font()).horizontalAdvance(u'w'));
    for (int step = 0; step < 6; ++step)
        QTest::keyClick(hex, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(hex->font().pixelSize(), pixels - 2);
    QVERIFY(hex->CharWidth() < cell);
    QCOMPARE(hex->CharWidth(), QFontMetrics(hex->font()).horizontalAdvance(u'w'));
    // Never smaller than 8 pixels.
    for (int step = 0; step < 20; ++step)
        QTest::keyClick(hex, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(hex->font().pixelSize(), 8);
}

void TestWindowKeys::columnsCanBeHiddenAndShown()
{
    auto *columns = window_->findChild<QMenu *>(QStringLiteral("MenuColumns"));
    QVERIFY(columns);
    emit columns->aboutToShow();
    const QList<QAction *> entries = columns->actions();
    QCOMPARE(entries.size(), window_->PacketList()->columnCount());
    QCOMPARE(entries[1]->text(), QStringLiteral("IP Origen"));
    QHeaderView *header = list_->horizontalHeader();
    entries[1]->trigger();
    QVERIFY(header->isSectionHidden(1));
    entries[1]->trigger();
    QVERIFY(!header->isSectionHidden(1));
    // The last column shown cannot go.
    for (int column = 1; column < entries.size(); ++column)
        entries[column]->trigger();
    QVERIFY(!entries[0]->isEnabled());
    QVERIFY(!header->isSectionHidden(0));
    entries[3]->trigger();
    QVERIFY(entries[0]->isEnabled());
}

void TestWindowKeys::mnemonicsPressAndFocus_data()
{
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("effect"); // "message", "menu NAME", or the control focused
    QTest::newRow("Alt+I: Iniciar escaneo") << int(Qt::Key_I) << "message";
    QTest::newRow("Alt+N: Interfaz") << int(Qt::Key_N) << "ComboBox1";
    QTest::newRow("Alt+F: Filtro de captura") << int(Qt::Key_F) << "CaptureFilterEdit";
    QTest::newRow("Alt+M: Mostrar") << int(Qt::Key_M) << "DisplayFilterEdit";
    QTest::newRow("Alt+S: Seguir") << int(Qt::Key_S) << "follow";
    QTest::newRow("Alt+A: Archivo") << int(Qt::Key_A) << "menu MenuFile";
    QTest::newRow("Alt+V: Ver") << int(Qt::Key_V) << "menu MenuView";
}

void TestWindowKeys::mnemonicsPressAndFocus()
{
    QFETCH(int, letter);
    QFETCH(QString, effect);
    Control<QComboBox>("ComboBox1")->setEditText(QString());
    list_->setFocus();
    QString popupName;
    if (effect.startsWith(QLatin1String("menu "))) {
        QTimer::singleShot(100, this, [&popupName] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                popupName = popup->objectName();
                popup->close();
            }
        });
    }
    QTest::keyClick(list_, Qt::Key(letter), Qt::AltModifier);
    if (effect == QLatin1String("message")) {
        QTRY_COMPARE(messages_, QStringList{QStringLiteral("Debe introducir una dirección IP.")});
    } else if (effect == QLatin1String("follow")) {
        QTRY_VERIFY(Control<QCheckBox>("FollowCheck")->isChecked());
        QVERIFY(Action("ActionFollow")->isChecked());
    } else if (effect.startsWith(QLatin1String("menu "))) {
        QTRY_COMPARE(popupName, effect.mid(5));
    } else {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QWidget *expected = Control<QWidget>(qPrintable(effect));
        QVERIFY2(focused == expected || expected->isAncestorOf(focused),
                 qPrintable(focused->objectName()));
    }
}

// The classic buttons keep their captions, with the letter that Alt presses underlined: the
// painted button differs from a plain one with the same caption only below the letter.
void TestWindowKeys::mnemonicLetterIsUnderlined()
{
    auto *start = Control<QPushButton>("Button1");
    QCOMPARE(start->text(), QStringLiteral("Iniciar escaneo"));
    QPushButton plain(start->text());
    plain.setFont(start->font());
    plain.resize(start->size());
    const QImage marked = start->grab().toImage();
    const QImage unmarked = plain.grab().toImage().convertToFormat(marked.format());
    QCOMPARE(marked.size(), unmarked.size());
    QRect differs;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) != unmarked.pixel(x, y))
                differs |= QRect(x, y, 1, 1);
    QVERIFY(!differs.isEmpty());
    // A line under the "I" alone: at most a few pixels high, and narrow.
    QVERIFY2(differs.height() <= 2 && differs.width() <= 8,
             qPrintable(QStringLiteral("%1x%2").arg(differs.width()).arg(differs.height())));
    QVERIFY(differs.top() > marked.height() / 2);
}

void TestWindowKeys::ctrlTabLeavesTheHexView_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focused");
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "Button1";
    // X11 sends Shift+Tab as Backtab; either form leaves backwards.
    QTest::newRow("Ctrl+Shift+Tab")
        << int(Qt::Key_Tab) << int(Qt::ControlModifier | Qt::ShiftModifier) << "ListView1";
    QTest::newRow("Ctrl+Shift+Backtab")
        << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << "ListView1";
}

void TestWindowKeys::ctrlTabLeavesTheHexView()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focused);
    StageRows(1);
    ClickListRow(*list_, 0);
    auto *hex = Control<THexEditor>("HexEditor1");
    hex->setFocus();
    QVERIFY(hex->hasFocus());
    QTest::keyClick(hex, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>(qPrintable(focused)));
    // The hex view kept its bytes and cursor.
    QCOMPARE(hex->DataSize(), TcpDatagram(1025).size());
}

// Tab and Shift+Tab stay in the hex view, moving between its digits and its characters.
void TestWindowKeys::tabStaysInTheHexView()
{
    StageRows(1);
    ClickListRow(*list_, 0);
    auto *hex = Control<THexEditor>("HexEditor1");
    hex->setFocus();
    const HexEditorProbe probe(*hex);
    const bool inCharacters = probe.InCharArea();
    QTest::keyClick(hex, Qt::Key_Tab);
    QVERIFY(hex->hasFocus());
    QCOMPARE(probe.InCharArea(), !inCharacters);
    QTest::keyClick(hex, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(hex->hasFocus());
    QCOMPARE(probe.InCharArea(), inCharacters);
}

void TestWindowKeys::f6MovesBetweenTheAreas()
{
    QWidget *hex = Control<QWidget>("HexEditor1");
    QWidget *filter = Control<QWidget>("DisplayFilterEdit");
    Control<QWidget>("ComboBox1")->setFocus();
    const auto press = [](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, modifiers);
        return QApplication::focusWidget();
    };
    // From elsewhere to the first area, then round.
    QCOMPARE(press(Qt::NoModifier), static_cast<QWidget *>(list_));
    QCOMPARE(press(Qt::NoModifier), hex);
    QCOMPARE(press(Qt::NoModifier), filter);
    QCOMPARE(press(Qt::NoModifier), static_cast<QWidget *>(list_));
    QCOMPARE(press(Qt::ShiftModifier), filter);
    QCOMPARE(press(Qt::ShiftModifier), hex);
    QCOMPARE(press(Qt::ShiftModifier), static_cast<QWidget *>(list_));
}

void TestWindowKeys::aboutNamesVersionLicenceAndPrograms()
{
    QString text;
    const TModalAnswer answer([&text](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        text = box->text();
        box->accept();
    });
    Action("ActionAbout")->trigger();
    QVERIFY(text.contains(QStringLiteral(VQ_VERSION)));
    QVERIFY(text.contains(QStringLiteral("Licencia MIT")));
    QVERIFY(text.contains(QStringLiteral("vantrel-quilvane-capture")));
    QVERIFY(text.contains(QCoreApplication::applicationFilePath()));
}

// Ctrl+G after a search shows the last offset asked for, not the search's text, and Ctrl+F
// the search's text again.
void TestWindowKeys::goToAndFindKeepTheirOwnText()
{
    StageRows(1);
    ClickListRow(*list_, 0);
    auto *hex = Control<THexEditor>("HexEditor1");
    hex->setFocus();
    QTest::keyClick(hex, Qt::Key_F, Qt::ControlModifier);
    QLineEdit *line = hex->Prompt()->Line();
    QTest::keyClicks(line, QStringLiteral("00 50"));
    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClick(line, Qt::Key_Escape);
    hex->setFocus();
    QTest::keyClick(hex, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(line->text(), QString());
    QTest::keyClicks(line, QStringLiteral("0x10"));
    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClick(hex, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(line->text(), QStringLiteral("00 50"));
    QVERIFY(line->hasSelectedText());
    QTest::keyClick(line, Qt::Key_Escape);
    hex->setFocus();
    QTest::keyClick(hex, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(line->text(), QStringLiteral("0x10"));
}

// At the window's first size, the Find bar's line is wide enough for its whole hint.
void TestWindowKeys::findHintIsWholeAtTheDefaultWidth()
{
    auto *hex = Control<THexEditor>("HexEditor1");
    hex->setFocus();
    QTest::keyClick(hex, Qt::Key_F, Qt::ControlModifier);
    QLineEdit *line = hex->Prompt()->Line();
    QTRY_VERIFY(line->isVisible());
    const int hint = line->fontMetrics().horizontalAdvance(line->placeholderText());
    QVERIFY2(line->width() > hint,
             qPrintable(QStringLiteral("%1 <= %2").arg(line->width()).arg(hint)));
    QVERIFY(hex->Prompt()->geometry().right() <= hex->width());
}

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
