// SPDX-License-Identifier: MIT
#pragma once

#include "platform/windowmessage.h"
#include "unsavedrows.h"

#include <QWidget>

#include "capture/packetcopy.h"

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSplitter;
class TAddressWatcher;
class TDatagramEdits;
class THexEditor;
class TListBar;
class TOpenPortsDialog;
class TPacketFeed;
class TPacketListModel;
class TPacketListView;
class TStatusLine;
class TTrafficStatistics;
class TIncludeIPv6;
class TCaptureRecordWriter;
class TDisplayFilter;
class TDetailPane;
class TFocusKeys;
class THexFontControl;
class TMainMenu;
class TMnemonicLabel;
struct TKeepLimit;
enum class TCaptureFailure;

// Posted to the main window when the capture has datagrams waiting: wParam the capture's
// handle (the descriptor its stream arrives on), the low word of lParam the event code.
constexpr std::uint32_t WM_SOCKET_EVENT = WM_USER;
constexpr int FD_READ = 1;

// The monitor's main window: the menu bar (TMainMenu), and below it the tool panel, the packet
// list, the area of the detail pane (TDetailPane, shown from the first datagram on) and the hex
// view, and the maker's link, then the bar of the list's filter and
// files (TListBar) and the status line (TStatusLine). It composes them with the feed that brings
// the datagrams into the list (TPacketFeed), and holds the handlers of its controls: start and
// stop the capture, clear the list, show a row in the hex view, open and save files.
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
    // Lists them anew, as they are now, keeping the text typed or chosen.
    void RefreshLocalAddresses();

    // The handle of the last capture started (the descriptor its stream arrives on); -1
    // before any.
    int CaptureSocket() const;
    bool Capturing() const;
    // Datagrams the kernel dropped in the capture under way or, after it, in the last one.
    std::uint64_t KernelDrops() const;
    // Datagrams taken from the capture that wait for the next read event to become rows.
    std::size_t StagedDatagrams() const;

    TPacketListModel *PacketList() const { return packetList_; }
    // The traffic totals, names and the statistics window.
    TTrafficStatistics *Statistics() const { return statistics_; }

    // Reads a pcap or pcapng file into the list, in place of its rows, or standard input for
    // "-" as it grows; any capture under way ends first. False, with the reason on the status
    // line, when the file cannot be read. It asks nothing: "Abrir…" asks before it comes here.
    bool OpenCaptureFile(const QString &path);
    // Whether rows or edits would be lost if the list's rows went now (see TUnsavedRows), or
    // standard input is still being read.
    bool HasUnsavedRows() const;
    // Writes the list's rows (those shown, or all) to a pcap file of raw IPv4 datagrams with
    // their capture times, or to a pcapng file with each datagram's owner as its comment when
    // the name ends in ".pcapng". False, with the reason on the status line, when it cannot.
    bool SaveCaptureFile(const QString &path, bool onlyShown);
    // Writes the selected rows, in the order the list shows them, likewise.
    bool SaveSelectedRows(const QString &path);
    // The status line's text as it stands, and its second line: the values at the hex view's
    // cursor.
    QString StatusText() const;
    QString CursorValuesText() const;

    // Takes the waiting datagrams into the list; called once per read event.
    void ReceivePacket();

    // What the list keeps of a long capture ("Conservar"; see TKeepLimit): the oldest rows
    // beyond it go as new ones come, counted on the status line.
    void SetKeepLimit(const TKeepLimit &limit);
    // Esc while a file or stream is read: the reading stops, its rows so far stay.
    void CancelReading();
    // Shows "Puertos abiertos" (Ctrl+Mayús+P, and the list's menu), made the first time.
    void ShowOpenPorts();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closing asks first when rows would be lost, unless a signal ends the program.
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void CreatePanel();
    void CreateListView();
    void CreateMenu();
    void CreateOwnerActions();
    void SetUpHexEditor();
    // The detail pane between the list and the hex view, in a splitter of its own that holds
    // them both (returned), tied to the hex view; its entry in "Ver".
    QWidget *CreateDetailPane();
    void AddDetailMenuEntry();
    // The row's fields in the detail pane (none for -1), which shows itself the first time
    // unless the user turned it off.
    void ShowRowDetail(int row);
    void SetDetailShown(bool shown);
    void CenterOnScreen();
    void WMSocketEvent(const TWindowMessage &message);
    void SourceStarted();
    void SourceEnded(bool live, TCaptureFailure failure, const QString &error, const QString &file);
    void SetCapturingControls(bool capturing);
    void CaptureFilterEdited();
    void DisplayFilterEdited(const TDisplayFilter &filter);
    void OpenButtonClick();
    void SaveButtonClick();
    void SaveSelectedClick();
    // The file dialog's path, ".pcap" added when it has no suffix; empty when cancelled.
    QString AskSavePath();
    // Writes `count` rows, the i-th from rowAt(i) with the owner of flowAt(i) as its comment
    // in a pcapng file; in pcap, pcapRecords, when given, writes them instead (copying what it
    // can as it stands). Tells the outcome on the status line.
    using TPcapRecords = std::function<bool(TCaptureRecordWriter &, QString &)>;
    bool SaveRows(const QString &path,
                  int count,
                  const std::function<PacketCopy(int)> &rowAt,
                  const std::function<std::uint32_t(int)> &flowAt,
                  const TPcapRecords &pcapRecords = {});
    void SaveShownClick();
    void UpdateSaveControls();
    // Asks, when rows or edits would be lost, whether to save them before `action`; true when
    // the rows may go (saved, or the user let them go). Standard input being read ends then.
    bool MayReplaceRows(const QString &action);
    // A new source takes the list: its rows go (Limpiar lista's work) and the hex view empties.
    void StartNewList(TUnsavedRows::TOrigin origin, const QString &fileName = QString());
    // Empties the hex view, and the status line's values at its cursor with it.
    void EmptyHexView();
    // The title names the file or stream the list holds.
    void UpdateTitle();
    // Asks for a file name and saves the rows (those shown, or all) there.
    bool SaveToChosenFile(bool onlyShown);
    void KeepClick();
    void BytesUnreadable(const QString &reason);

    TMainMenu *MainMenu1 = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    TMnemonicLabel *Label1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    TPacketListView *ListView1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    THexEditor *HexEditor1 = nullptr;
    // Between the list and the hex view: the fields of the datagram shown.
    QSplitter *DetailSplitter = nullptr;
    TDetailPane *DetailTree = nullptr;
    QAction *showDetail_ = nullptr;
    bool detailSized_ = false;
    QLabel *LWEB = nullptr;
    // Beside the chooser: an extra capture filter, in libpcap's syntax.
    QLabel *CaptureFilterLabel = nullptr;
    QLineEdit *CaptureFilterEdit = nullptr;
    // Below the link: files, what the list shows, and whether it follows the newest row.
    TListBar *Panel2 = nullptr;
    TStatusLine *StatusBar1 = nullptr;
    // Esc: stops reading a file, enabled while one is read.
    QShortcut *CancelReadingShortcut = nullptr;
    TOpenPortsDialog *OpenPortsDialog = nullptr;

    TPacketListModel *packetList_ = nullptr;
    TPacketFeed *feed_ = nullptr;
    TTrafficStatistics *statistics_ = nullptr;
    TIncludeIPv6 *includeIPv6_ = nullptr;
    TFocusKeys *focusKeys_ = nullptr;
    TAddressWatcher *addressWatcher_ = nullptr;
    TDatagramEdits *datagramEdits_ = nullptr;
    TUnsavedRows unsaved_;
    // Where the file dialogs open: the folder of the last file opened or saved.
    QString fileFolder_;
    THexFontControl *hexFont_ = nullptr;
};
