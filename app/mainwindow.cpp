// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include "capturereader.h"
#include "capturesession.h"
#include "hexview/hexeditor.h"
#include "localaddresses.h"
#include "packetlistmodel.h"
#include "packetlistview.h"
#include "packetstaging.h"
#include "platform/shell.h"
#include "version.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Builds the main window in code and wires its controls to their handlers. The constructor creates
// the widgets first, then sizes, divides and centres the window, and last has FormCreate fill the
// address chooser and set the idle button states. The order matters because the steps share member
// pointers: a control must exist before it is laid out, connected or put in the tab order. The
// widgets belong to the window through Qt's parent links, so the destructor only has the capture
// to end. Clicks on the link arrive separately, through the event filter.
constexpr int ClientWidth = 661;
// The sum of the heights below: 32 + 225 + 5 + 116 + 13 = 391. Change one of them and this has to
// follow, or the splitter's panes will not open at the heights given here.
constexpr int ClientHeight = 391;
constexpr int PanelHeight = 32;
constexpr int ListViewHeight = 225;
constexpr int SplitterHeight = 5;
constexpr int HexEditorHeight = 116;
constexpr int LinkHeight = 13;
// One width per column, from the left. They add up to 630, which leaves 31 of the 661 pixels free,
// since the last section is not stretched.
constexpr int ColumnWidths[] = {90, 100, 100, 90, 60, 90, 100};

QFont ClassicFont(const char *family, int pixelHeight)
{
    QFont font(QString::fromLatin1(family));
    // Pixels, not points: the panel's controls sit at fixed pixel positions, and a point size
    // would grow with the screen's resolution and overrun them.
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace

TformMenuPrincipal::TformMenuPrincipal(QWidget *parent)
    : QWidget(parent)
    , staging_(std::make_unique<TPacketStaging>())
{
    setObjectName(QStringLiteral("formMenuPrincipal"));
    setWindowTitle(QStringLiteral("Vantrel Quilvane"));
    setFont(ClassicFont("MS Sans Serif", 11));
    CreateControls();
    resize(ClientWidth, ClientHeight);
    // Lays the children out now instead of at the first show, so that the splitter already has its
    // final height of 391 - 32 - 13 = 346 when it is divided: 225 + 5 + 116. On an earlier height
    // the two sizes would be scaled to fit.
    layout()->activate();
    Splitter1->setSizes({ListViewHeight, HexEditorHeight});
    CenterOnScreen();
    FormCreate();
}

// Out of line, where the capture's classes are complete; closing the window ends any capture.
TformMenuPrincipal::~TformMenuPrincipal()
{
    // The reader's callbacks hold this window's pointer, so the reader has to go while the window
    // is still whole; the child widgets are deleted only afterwards, by the base class.
    CloseCapture();
}

void TformMenuPrincipal::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CreatePanel();
    layout->addWidget(Panel1);

    // The splitter numbers its panes in the order they are added: the list is 0 and the hex view
    // 1. The stretch factors and the handle below rely on those numbers.
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(SplitterHeight);
    Splitter1->setChildrenCollapsible(false);
    CreateListView();
    Splitter1->addWidget(ListView1);
    HexEditor1 = new THexEditor(Splitter1);
    HexEditor1->setObjectName(QStringLiteral("HexEditor1"));
    SetUpHexEditor();
    Splitter1->addWidget(HexEditor1);
    // The list keeps its height when the window is resized; the hex view takes the rest.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // Handle 1 lies between panes 0 and 1 and exists only once both have been added; handle 0 is
    // never visible.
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
    // A label showing plain text has no clicked signal, so its mouse events are watched in
    // eventFilter.
    LWEB->installEventFilter(this);
    layout->addWidget(LWEB);

    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back, and only when all of these widgets are in the same window.
    setTabOrder(ListView1, HexEditor1);
    setTabOrder(HexEditor1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, ComboBox1);
}

void TformMenuPrincipal::CreatePanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(PanelHeight);

    // The buttons are children of Panel1, so their rectangles count from its corner. No layout
    // moves them: a longer caption needs a wider rectangle and a shift of whatever stands to its
    // right.
    const auto makeButton = [this](const char *name, const char *caption, QRect geometry) {
        auto *button = new QPushButton(QString::fromUtf8(caption), Panel1);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        return button;
    };
    Button1 = makeButton("Button1", "Iniciar escaneo", QRect(2, 3, 90, 25));
    Button2 = makeButton("Button2", "Detener", QRect(94, 3, 75, 25));
    Button3 = makeButton("Button3", "Limpiar lista", QRect(173, 3, 75, 25));
    connect(Button1, &QPushButton::clicked, this, &TformMenuPrincipal::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TformMenuPrincipal::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TformMenuPrincipal::Button3Click);

    Label1 = new QLabel(QStringLiteral("Interfaz"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(ClassicFont("MS Sans Serif", 13));
    Label1->setGeometry(253, 6, 42, 16);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable, so that an address missing from the list can be typed; Button1Click reads the
    // text, not the index. With NoInsert, pressing Enter does not add the typed text to the
    // entries.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(299, 5, 121, 21);
}

void TformMenuPrincipal::CreateListView()
{
    packetList_ = new TPacketListModel(this);
    ListView1 = new TPacketListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setFont(ClassicFont("Arial", 11));
    ListView1->setModel(packetList_);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header has sections to resize only once the model is set, so the widths come after
    // setModel.
    QHeaderView *header = ListView1->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    for (int column = 0; column < int(std::size(ColumnWidths)); ++column)
        header->resizeSection(column, ColumnWidths[column]);
    // Clicks and moves of the current row share one handler, which is given no row and has to look
    // up the selection itself.
    connect(ListView1, &TPacketListView::Clicked, this, &TformMenuPrincipal::ListView1Click);
    connect(ListView1, &TPacketListView::CurrentRowMoved, this,
            &TformMenuPrincipal::ListView1Click);
}

void TformMenuPrincipal::CenterOnScreen()
{
    // Needs the final size, so it runs after resize. On a 1920 x 1080 area at the origin the
    // centre is (959, 539); less (330, 195), the halves rounded down, the window goes to (629,
    // 344). With no screen it stays where it is.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TformMenuPrincipal::FormCreate()
{
    ListLocalAddresses();
    // With no local address the chooser stays empty and the user has to type one.
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    // The idle state: only one of the two buttons is enabled at a time, and Button1Click and
    // Button2Click swap them.
    Button1->setEnabled(true);
    Button2->setEnabled(false);
}

void TformMenuPrincipal::ListLocalAddresses()
{
    for (const LocalAddress &address : LocalIPv4Addresses())
        ComboBox1->addItem(DottedText(address.Address));
}

void TformMenuPrincipal::LWEBClick2()
{
    // The label's text is itself the address opened, so changing the caption changes the target.
    ShellOpen(LWEB->text());
}

bool TformMenuPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the link: the left button released over the label it went down on.
    if (watched == LWEB && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Qt sends the release to the label that took the press even when the pointer has left it.
        // A release at y = 20 is outside the 13-pixel label and opens nothing, so a click can be
        // abandoned by dragging away.
        if (mouse->button() == Qt::LeftButton && LWEB->rect().contains(mouse->position().toPoint()))
            LWEBClick2();
    }
    // The event is not swallowed, so the label still gets its own handling after a click.
    return QWidget::eventFilter(watched, event);
}
