// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include "aboutbox.h"
#include "addresscolumns.h"
#include "addressitemdelegate.h"
#include "buttonaction.h"
#include "capture/addresswatcher.h"
#include "capture/localaddresses.h"
#include "capture/packetcapture.h"
#include "columnmenu.h"
#include "datagramedits.h"
#include "detailpane.h"
#include "fieldmark.h"
#include "focuskeys.h"
#include "hexfontcontrol.h"
#include "hexview/hexeditor.h"
#include "hexviewhint.h"
#include "includeipv6.h"
#include "listbar.h"
#include "listsorting.h"
#include "mainmenu.h"
#include "mnemonicbutton.h"
#include "mnemoniclabel.h"
#include "openportsdialog.h"
#include "packetlistview.h"
#include "packets/displayfilter.h"
#include "packets/packetfeed.h"
#include "packets/packetlistmodel.h"
#include "packets/reasontext.h"
#include "platform/shell.h"
#include "statusline.h"
#include "trafficstatistics.h"
#include "version.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 661;
constexpr int ClientHeight = 391;
constexpr int PanelHeight = 32;
constexpr int ListViewHeight = 225;
constexpr int SplitterHeight = 5;
constexpr int HexEditorHeight = 116;
constexpr int LinkHeight = 13;
constexpr int ColumnWidths[] = {90, 100, 100, 90, 60, 90, 100, 250}; // the classic seven, Info
constexpr int ProcessColumnWidth = 150;
// Must equal the height that listbar.cpp fixes for the bar.
constexpr int FilterBarHeight = 30;
constexpr int StatusBarHeight = 34;

const QString CaptureFilterTip
    = QStringLiteral("Sintaxis de libpcap (pcap-filter), combinada con «ip»; vacío: todo");

// The size is in pixels, not points, so the text keeps its proportion to the panel's fixed pixel
// positions.
QFont ClassicFont(const char *family, int pixelHeight)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace

TformMenuPrincipal::TformMenuPrincipal(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("formMenuPrincipal"));
    setWindowTitle(QStringLiteral("Vantrel Quilvane"));
    setFont(ClassicFont("MS Sans Serif", 11));
    packetList_ = new TPacketListModel(this);
    // The read events, posted from the reading thread and by the feed itself, come back to this
    // window, which hands each to the feed.
    feed_ = new TPacketFeed(
        *packetList_,
        [this](int descriptor) {
            PostMessage(this, WM_SOCKET_EVENT, std::uintptr_t(descriptor), FD_READ);
        },
        this);
    CreateControls();
    // The controls laid out above the bar of files and filters keep their own area, below the
    // menu bar as a menu stands outside a window's client area; the bar and the status line
    // are added below it.
    resize(ClientWidth,
           MainMenu1->sizeHint().height() + ClientHeight + FilterBarHeight + StatusBarHeight);
    layout()->activate();
    Splitter1->setSizes({ListViewHeight, HexEditorHeight});
    CenterOnScreen();
    FormCreate();
}

// Closing the window ends any capture; the feed goes before the list it fills.
TformMenuPrincipal::~TformMenuPrincipal()
{
    // The list was created first, so Qt's own deletion of the children would reach it before the
    // feed. Deleting the feed here also takes it off the window's children, so it is not deleted
    // twice.
    delete feed_;
}

void TformMenuPrincipal::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CreatePanel();
    layout->addWidget(Panel1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(SplitterHeight);
    Splitter1->setChildrenCollapsible(false);
    CreateListView();
    Splitter1->addWidget(ListView1);
    HexEditor1 = new THexEditor(Splitter1);
    HexEditor1->setObjectName(QStringLiteral("HexEditor1"));
    SetUpHexEditor();
    new THexViewHint(HexEditor1);
    Splitter1->addWidget(CreateDetailPane());
    // A taller window gives its height to the list; the pane below keeps the height the user
    // gave it by the splitter.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->handle(1)->setCursor(Qt::SplitVCursor);
    layout->addWidget(Splitter1, 1);

    LWEB = new QLabel(QStringLiteral(VQ_WEB_ADDRESS), this);
    LWEB->setObjectName(QStringLiteral("LWEB"));
    LWEB->setFont(ClassicFont("MS Sans Serif", 11));
    LWEB->setAlignment(Qt::AlignCenter);
    LWEB->setFixedHeight(LinkHeight);
    LWEB->setCursor(Qt::PointingHandCursor);
    QPalette linkPalette = LWEB->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    LWEB->setPalette(linkPalette);
    LWEB->installEventFilter(this);
    layout->addWidget(LWEB);

    Panel2 = new TListBar(this);
    connect(Panel2, &TListBar::OpenClicked, this, &TformMenuPrincipal::OpenButtonClick);
    connect(Panel2, &TListBar::SaveClicked, this, &TformMenuPrincipal::SaveButtonClick);
    connect(Panel2, &TListBar::DisplayFilterEdited, this, &TformMenuPrincipal::DisplayFilterEdited);
    connect(Panel2, &TListBar::FollowToggled, ListView1, &TPacketListView::SetFollowing);
    layout->addWidget(Panel2);
    // "Estadísticas…" at the bar's end; names in the list while "Resolver nombres" is on.
    statistics_ = new TTrafficStatistics(*packetList_, *ListView1, *Panel2, this);
    includeIPv6_ = new TIncludeIPv6(*feed_, this);
    auto *statisticsButton = new QPushButton(statistics_->OpenAction()->text(), Panel2);
    statisticsButton->setObjectName(QStringLiteral("StatisticsButton"));
    statisticsButton->setToolTip(statistics_->OpenAction()->toolTip());
    connect(statisticsButton, &QPushButton::clicked, statistics_->OpenAction(), &QAction::trigger);
    Panel2->AddTool(statisticsButton);
    connect(feed_, &TPacketFeed::Started, statistics_,
            [this] { statistics_->SetLive(Capturing()); });
    StatusBar1 = new TStatusLine(*feed_, *packetList_, this);
    layout->addWidget(StatusBar1);
    // Every cursor move and edit posts a state change, and stateChanged comes with each.
    connect(HexEditor1, &THexEditor::stateChanged, this,
            [this] { StatusBar1->ShowCursorValues(HexEditor1->CursorValuesText()); });

    // What is typed over a datagram stays with its row.
    datagramEdits_ = new TDatagramEdits(HexEditor1, packetList_, ListView1, this);
    connect(datagramEdits_, &TDatagramEdits::Restored, this, [this](int sourceRow) {
        if (datagramEdits_->ShownRow() == sourceRow)
            ListView1Click();
    });
    connect(packetList_, &QAbstractItemModel::dataChanged, StatusBar1, &TStatusLine::Update);
    connect(ListView1, &TPacketListView::FollowPausedChanged, Panel2, &TListBar::SetFollowPaused);
    connect(packetList_, &TPacketListModel::BytesUnreadable, this,
            &TformMenuPrincipal::BytesUnreadable);
    CancelReadingShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    CancelReadingShortcut->setObjectName(QStringLiteral("CancelReadingShortcut"));
    CancelReadingShortcut->setEnabled(false);
    connect(CancelReadingShortcut, &QShortcut::activated, this, &TformMenuPrincipal::CancelReading);

    connect(feed_, &TPacketFeed::Started, this, &TformMenuPrincipal::SourceStarted);
    connect(feed_, &TPacketFeed::RowsAdded, ListView1, &TPacketListView::FollowNewRows);
    connect(feed_, &TPacketFeed::Ended, this, &TformMenuPrincipal::SourceEnded);
    // A new display filter, or owners found that change which rows an owner's term shows: the
    // chosen row stays chosen.
    connect(packetList_, &QAbstractItemModel::modelReset, ListView1,
            &TPacketListView::ShowChosenRow);

    CreateMenu();
    CreateOwnerActions();

    setTabOrder(ListView1, HexEditor1);
    setTabOrder(HexEditor1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, ComboBox1);
    setTabOrder(ComboBox1, CaptureFilterEdit);
    Panel2->ChainTabOrder(CaptureFilterEdit);
    // The capture filter's tooltip says what it takes.
    CaptureFilterEdited();
}

void TformMenuPrincipal::CreatePanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(PanelHeight);

    // The captions stay as they are; Alt with the underlined letter presses the button.
    const auto makeButton
        = [this](const char *name, const char *caption, int mnemonic, QRect geometry) {
              auto *button = new TMnemonicButton(QString::fromUtf8(caption), mnemonic, Panel1);
              button->setObjectName(QString::fromLatin1(name));
              button->setGeometry(geometry);
              return button;
          };
    Button1 = makeButton("Button1", "Iniciar escaneo", 0, QRect(2, 3, 90, 25));
    Button2 = makeButton("Button2", "Detener", 0, QRect(94, 3, 75, 25));
    Button3 = makeButton("Button3", "Limpiar lista", 0, QRect(173, 3, 75, 25));
    connect(Button1, &QPushButton::clicked, this, &TformMenuPrincipal::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TformMenuPrincipal::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TformMenuPrincipal::Button3Click);

    Label1 = new TMnemonicLabel(QStringLiteral("Interfaz"), 1, Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(ClassicFont("MS Sans Serif", 13));
    Label1->setGeometry(253, 6, 42, 16);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(299, 5, 121, 21);
    // The drop-down list names each address's interface; the text chosen is the address.
    ComboBox1->setItemDelegate(new TAddressItemDelegate(ComboBox1));
    Label1->SetBuddy(ComboBox1);

    CaptureFilterLabel = new QLabel(QStringLiteral("&Filtro de captura"), Panel1);
    CaptureFilterLabel->setObjectName(QStringLiteral("CaptureFilterLabel"));
    CaptureFilterLabel->adjustSize();
    CaptureFilterLabel->move(428, 8);
    CaptureFilterEdit = new QLineEdit(Panel1);
    CaptureFilterEdit->setObjectName(QStringLiteral("CaptureFilterEdit"));
    CaptureFilterEdit->setPlaceholderText(QStringLiteral("p. ej. udp port 53"));
    CaptureFilterLabel->setBuddy(CaptureFilterEdit);
    connect(CaptureFilterEdit, &QLineEdit::textChanged, this,
            &TformMenuPrincipal::CaptureFilterEdited);
    // The filter field takes the panel's width to the right of the chooser.
    Panel1->installEventFilter(this);
}

void TformMenuPrincipal::CreateListView()
{
    ListView1 = new TPacketListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setFont(ClassicFont("Arial", 11));
    ListView1->setModel(packetList_);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = ListView1->horizontalHeader();
    // The last column takes what the others leave of the list's width.
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    for (int column = 0; column < int(std::size(ColumnWidths)); ++column)
        header->resizeSection(column, ColumnWidths[column]);
    header->resizeSection(TPacketListModel::ProcessColumn, ProcessColumnWidth);
    new TAddressColumns(*ListView1, *packetList_, this);
    connect(ListView1, &TPacketListView::Clicked, this, &TformMenuPrincipal::ListView1Click);
    connect(ListView1, &TPacketListView::CurrentRowMoved, this,
            &TformMenuPrincipal::ListView1Click);
    new TListSorting(ListView1);
}

// The owners' entries, at the end of "Captura": "Puertos abiertos…" (also in the list's
// menu) and the owners helper, which the user turns on.
void TformMenuPrincipal::CreateOwnerActions()
{
    QMenu *capture = MainMenu1->CaptureMenu();
    capture->addSeparator();
    QAction *openPorts = capture->addAction(QStringLiteral("&Puertos abiertos…"));
    openPorts->setObjectName(QStringLiteral("OpenPortsAction"));
    openPorts->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(openPorts, &QAction::triggered, this, &TformMenuPrincipal::ShowOpenPorts);
    ListView1->addAction(openPorts);
    QAction *helper
        = capture->addAction(QStringLiteral("&Nombrar los procesos breves (programa auxiliar)"));
    helper->setObjectName(QStringLiteral("OwnersHelperAction"));
    helper->setCheckable(true);
    connect(helper, &QAction::toggled, this, [this, helper](bool on) {
        if (!on) {
            feed_->StopOwnerEvents();
            return;
        }
        QString failure;
        if (feed_->StartOwnerEvents(failure))
            return;
        const QSignalBlocker blocker(helper);
        helper->setChecked(false);
        StatusBar1->ShowNote(
            QStringLiteral("No se pueden nombrar los procesos breves: %1").arg(failure));
    });
}

// The menu's actions stand for the buttons where there is one, so that both take the same
// road; the keys that move the focus between the areas come with it.
void TformMenuPrincipal::CreateMenu()
{
    MainMenu1 = new TMainMenu(this);
    layout()->setMenuBar(MainMenu1);
    // The text fields take no key of the menu for their own.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        MainMenu1->KeepKeysIn(field);
    TButtonAction::Bind(MainMenu1->StartAction(), Button1);
    TButtonAction::Bind(MainMenu1->StopAction(), Button2);
    TButtonAction::Bind(MainMenu1->ClearAction(), Button3);
    Panel2->BindActions(MainMenu1->OpenAction(), MainMenu1->SaveAction(),
                        MainMenu1->FollowAction());
    connect(MainMenu1->SaveShownAction(), &QAction::triggered, this,
            &TformMenuPrincipal::SaveShownClick);
    connect(MainMenu1->QuitAction(), &QAction::triggered, this, &QWidget::close);
    // Captura: "Conservar…", what the list keeps of a long capture.
    MainMenu1->CaptureMenu()->addSeparator();
    QAction *keep = MainMenu1->CaptureMenu()->addAction(QStringLiteral("&Conservar…"));
    keep->setObjectName(QStringLiteral("ActionKeep"));
    connect(keep, &QAction::triggered, this, &TformMenuPrincipal::KeepClick);
    connect(packetList_, &QAbstractItemModel::rowsInserted, this,
            &TformMenuPrincipal::UpdateSaveControls);
    connect(packetList_, &QAbstractItemModel::modelReset, this,
            &TformMenuPrincipal::UpdateSaveControls);
    connect(feed_, &TPacketFeed::RowsAdded, this, &TformMenuPrincipal::UpdateSaveControls);
    UpdateSaveControls();

    MainMenu1->ViewMenu()->insertMenu(MainMenu1->HexFontAction(),
                                      new TColumnMenu(ListView1->horizontalHeader(), this));
    MainMenu1->ViewMenu()->insertSeparator(MainMenu1->HexFontAction());
    hexFont_ = new THexFontControl(HexEditor1, this);
    connect(MainMenu1->HexFontAction(), &QAction::triggered, hexFont_, &THexFontControl::Choose);
    connect(MainMenu1->HexFontLargerAction(), &QAction::triggered, hexFont_,
            &THexFontControl::Larger);
    connect(MainMenu1->HexFontSmallerAction(), &QAction::triggered, hexFont_,
            &THexFontControl::Smaller);
    connect(MainMenu1->AboutAction(), &QAction::triggered, this, [this] { ShowAboutBox(this); });
    AddDetailMenuEntry();

    // Archivo: the rows selected; Ver: the statistics and the names (TTrafficStatistics).
    QAction *saveSelected = new QAction(QStringLiteral("Guardar lo s&eleccionado…"), this);
    saveSelected->setObjectName(QStringLiteral("ActionSaveSelected"));
    const QList<QAction *> fileActions = MainMenu1->FileMenu()->actions();
    MainMenu1->FileMenu()->insertAction(
        fileActions[fileActions.indexOf(MainMenu1->QuitAction()) - 1], saveSelected);
    connect(saveSelected, &QAction::triggered, this, &TformMenuPrincipal::SaveSelectedClick);
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, saveSelected,
            [this, saveSelected] { saveSelected->setEnabled(ListView1->SelectedRow() >= 0); });
    saveSelected->setEnabled(false);
    ListView1->addAction(saveSelected); // in the list's menu too
    MainMenu1->ViewMenu()->addSeparator();
    MainMenu1->ViewMenu()->addAction(statistics_->OpenAction());
    MainMenu1->ViewMenu()->addAction(statistics_->NamesAction());
    MainMenu1->ViewMenu()->addAction(includeIPv6_->Action());
    connect(includeIPv6_->Action(), &QAction::toggled, StatusBar1, &TStatusLine::Update);

    // F6 goes round the list, the detail pane (while it shows), the hex view and "Mostrar".
    const QList<QWidget *> areas{ListView1, DetailTree, HexEditor1, Panel2->DisplayFilterField()};
    focusKeys_ = new TFocusKeys(this, areas, this);
    focusKeys_->KeepTabFor(HexEditor1);
    connect(focusKeys_, &TFocusKeys::LeaveRequested, this,
            [this](bool forward) { focusNextPrevChild(forward); });
}

// "Guardar…" while the list holds rows, "Guardar lo mostrado…" while it shows some.
void TformMenuPrincipal::UpdateSaveControls()
{
    Panel2->SetSaveEnabled(packetList_->TotalRows() > 0);
    MainMenu1->SaveShownAction()->setEnabled(packetList_->rowCount() > 0);
}

void TformMenuPrincipal::CenterOnScreen()
{
    // With no screen to ask, the window stays where it is. The size must be final by now, since
    // half of it is subtracted from the centre.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TformMenuPrincipal::FormCreate()
{
    // The chooser follows the machine's addresses as they come and go.
    addressWatcher_ = new TAddressWatcher(this);
    connect(addressWatcher_, &TAddressWatcher::AddressesChanged, this,
            &TformMenuPrincipal::RefreshLocalAddresses);
    ListLocalAddresses();
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    Button1->setEnabled(true);
    Button2->setEnabled(false);
    StatusBar1->Update();
}

// The IPv4 addresses first, as ever, then the IPv6 ones (a link-local one with its zone).
void TformMenuPrincipal::ListLocalAddresses()
{
    const auto add = [this](const QString &address, const QString &interfaceName) {
        ComboBox1->addItem(address);
        ComboBox1->setItemData(ComboBox1->count() - 1, interfaceName,
                               TAddressItemDelegate::InterfaceRole);
    };
    for (const LocalAddress &address : LocalIPv4Addresses())
        add(DottedText(address.Address), address.Interface);
    for (const LocalIPv6Address &address : LocalIPv6Addresses())
        add(IPv6Text(address), address.Interface);
}

void TformMenuPrincipal::RefreshLocalAddresses()
{
    const QString text = ComboBox1->currentText();
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->clear();
    ListLocalAddresses();
    const int listed = ComboBox1->findText(text);
    if (listed >= 0)
        ComboBox1->setCurrentIndex(listed);
    else
        ComboBox1->setEditText(text);
}

void TformMenuPrincipal::ShowOpenPorts()
{
    if (OpenPortsDialog == nullptr)
        OpenPortsDialog = new TOpenPortsDialog(this);
    OpenPortsDialog->show();
    OpenPortsDialog->raise();
    OpenPortsDialog->activateWindow();
}

void TformMenuPrincipal::LWEBClick2()
{
    // Opens the very text the label shows, so that text must remain a complete address.
    ShellOpen(LWEB->text());
}

void TformMenuPrincipal::CaptureFilterEdited()
{
    const QString error = TPacketCapture::FilterError(CaptureFilterEdit->text().trimmed());
    MarkField(CaptureFilterEdit, error.isEmpty() ? QString() : SpanishReason(error),
              CaptureFilterTip);
}

// Applied as typed. The chosen row stays selected when it is still shown, and in view: the
// list's reset chooses it again (ShowChosenRow).
void TformMenuPrincipal::DisplayFilterEdited(const TDisplayFilter &filter)
{
    if (filter.SameTerms(packetList_->DisplayFilter()))
        return;
    packetList_->SetDisplayFilter(filter);
    // The hex view shows no row that the list does not.
    if (datagramEdits_->ShownRow() >= 0 && packetList_->ViewRow(datagramEdits_->ShownRow()) < 0)
        EmptyHexView();
    StatusBar1->Update();
}

void TformMenuPrincipal::UpdateTitle()
{
    const QString name = QStringLiteral("Vantrel Quilvane");
    switch (unsaved_.Origin()) {
    case TUnsavedRows::TOrigin::File:
        setWindowTitle(QFileInfo(unsaved_.FileName()).fileName() + QStringLiteral(" — ") + name);
        break;
    case TUnsavedRows::TOrigin::StandardInput:
        setWindowTitle(QStringLiteral("Entrada estándar — ") + name);
        break;
    default:
        setWindowTitle(name);
        break;
    }
}

bool TformMenuPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        // Follows the label's real width, which depends on the font. With a panel of 661 and
        // `left` at 515, the field gets 661 - 515 - 4 = 142; on a narrow panel it keeps 60 and may
        // run past the edge.
        const int left = CaptureFilterLabel->geometry().right() + 5;
        CaptureFilterEdit->setGeometry(left, 5, std::max(60, Panel1->width() - left - 4), 21);
    }
    // A click on the link: the left button released over the label it went down on.
    if (watched == LWEB && event->type() == QEvent::MouseButtonRelease) {
        // The label that took the press also gets the release when the pointer has left it, hence
        // the test of the position, which is relative to the label.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && LWEB->rect().contains(mouse->position().toPoint()))
            LWEBClick2();
    }
    // The events are only observed: the base class's answer lets the panel and the label handle
    // them as usual.
    return QWidget::eventFilter(watched, event);
}
