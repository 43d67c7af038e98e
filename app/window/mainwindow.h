// SPDX-License-Identifier: MIT
#pragma once

#include "platform/windowmessage.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTimer;
class THexEditor;
class TPacketListModel;
class TPacketListView;
class TPacketSource;

// Posted to the main window when the capture has datagrams waiting: wParam the capture's
// handle (the descriptor its stream arrives on), the low word of lParam the event code.
constexpr std::uint32_t WM_SOCKET_EVENT = WM_USER;
constexpr int FD_READ = 1;

// The monitor's main window: the tool panel, the packet list, the area of the hex view and
// the maker's link, and below them the bar of the list's filter and files and the status
// line; it starts and stops the capture and turns its datagrams into rows.
class TformMenuPrincipal : public QWidget
{
    Q_OBJECT

public:
    explicit TformMenuPrincipal(QWidget *parent = nullptr);
    ~TformMenuPrincipal() override;

    // Handlers of the window's controls.
    void FormCreate();
    void Button1Click(); // "Iniciar escaneo"
    void Button2Click(); // "Detener"
    void Button3Click(); // "Limpiar lista"
    void LWEBClick2();
    // Shows the selected row's datagram in the hex view; with no row selected, empties it.
    void ListView1Click();

    // Fills the chooser with the machine's IPv4 addresses.
    void ListLocalAddresses();

    // The handle of the last capture started (the descriptor its stream arrives on); -1
    // before any.
    int CaptureSocket() const { return captureSocket_; }
    bool Capturing() const;
    // Datagrams the kernel dropped in the capture under way or, after it, in the last one.
    std::uint64_t KernelDrops() const;
    // Datagrams taken from the capture that wait for the next read event to become rows.
    std::size_t StagedDatagrams() const;

    TPacketListModel *PacketList() const { return packetList_; }

    // Reads a pcap or pcapng file into the list, in place of its rows, or standard input for
    // "-" as it grows; any capture under way ends first. False, with the reason on the status
    // line, when the file cannot be read.
    bool OpenCaptureFile(const QString &path);
    // Writes the list's rows (those shown, or all) to a pcap file of raw IPv4 datagrams with
    // their capture times. False, with the reason on the status line, when it cannot.
    bool SaveCaptureFile(const QString &path, bool onlyShown);
    // The status line's text as it stands, and its second line: the values at the hex view's
    // cursor.
    QString StatusText() const;
    QString CursorValuesText() const;

    // Takes the waiting datagrams into the list; called once per read event.
    void ReceivePacket();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void CreatePanel();
    void CreateListView();
    void CreateFilterBar();
    void CreateStatusBar();
    void SetUpHexEditor();
    void CenterOnScreen();
    void WMSocketEvent(const TWindowMessage &message);
    void ReceiveBatch();
    // Moves staged datagrams into the list for at most maxNs; true when some are left.
    bool TakeStaged(std::int64_t maxNs);
    // A capture or file has started: its read events are the ones taken, the list follows
    // its newest rows again, and the status line tells its state.
    void SourceStarted();
    void SourceEnded();
    void CloseCapture();
    void SetCapturingControls(bool capturing);

    // The status line.
    void UpdateStatus();
    void ShowCursorValues();
    void ShowStatusNote(const QString &note);
    void CaptureFilterEdited();
    void DisplayFilterEdited();

    // Following the newest row.
    void FollowNewRows();
    void ListScrolled(int value);

    // Copying rows, and the list's menu.
    void CopySelectedRow();
    void CopySelectedBytes();
    void ShowListMenu(const QPoint &position);

    void OpenButtonClick();
    void SaveButtonClick();

    QWidget *Panel1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    TPacketListView *ListView1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    THexEditor *HexEditor1 = nullptr;
    QLabel *LWEB = nullptr;
    // Beside the chooser: an extra capture filter, in libpcap's syntax.
    QLabel *CaptureFilterLabel = nullptr;
    QLineEdit *CaptureFilterEdit = nullptr;
    // Below the link: files, what the list shows, and whether it follows the newest row.
    QWidget *Panel2 = nullptr;
    QPushButton *OpenButton = nullptr;
    QPushButton *SaveButton = nullptr;
    QLabel *DisplayFilterLabel = nullptr;
    QLineEdit *DisplayFilterEdit = nullptr;
    QCheckBox *FollowCheck = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusLabel = nullptr;
    QLabel *CursorValueLabel = nullptr;

    TPacketListModel *packetList_ = nullptr;
    std::unique_ptr<TPacketSource> source_;
    QTimer *statusTimer_ = nullptr;
    // What the status line says instead of the state, until the state changes.
    QString statusNote_;
    // The source shown on the status line once it has ended: a file's name, empty for none.
    QString endedFile_;
    int captureSocket_ = -1;
    bool receiving_ = false;
    bool followPaused_ = false;
    // The row the user last chose, by its place among all rows (-1: none): chosen again
    // whenever the display filter shows it.
    int chosenRow_ = -1;
    bool following_ = false; // the window itself scrolls to the newest row
};
