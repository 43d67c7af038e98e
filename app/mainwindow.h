// SPDX-License-Identifier: MIT
#pragma once

#include "platform/windowmessage.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class TCaptureReader;
class TCaptureSession;
class THexEditor;
class TPacketListModel;
class TPacketListView;
class TPacketStaging;

// Posted to the main window when the capture has datagrams waiting: wParam the capture's
// handle (the descriptor its stream arrives on), the low word of lParam the event code.
constexpr std::uint32_t WM_SOCKET_EVENT = WM_USER;
constexpr int FD_READ = 1;

// The monitor's main window: the tool panel, the packet list, the area of the hex view and
// the maker's link; it starts and stops the capture and turns its datagrams into rows.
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
    bool Capturing() const { return reader_ != nullptr; }
    // Datagrams the kernel dropped in the capture under way or, after it, in the last one.
    std::uint64_t KernelDrops() const;
    // Datagrams taken from the capture that wait for the next read event to become rows.
    std::size_t StagedDatagrams() const;

    TPacketListModel *PacketList() const { return packetList_; }

    // Takes the waiting datagrams into the list; called once per read event.
    void ReceivePacket();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void CreatePanel();
    void CreateListView();
    void SetUpHexEditor();
    void CenterOnScreen();
    void WMSocketEvent(const TWindowMessage &message);
    void ReceiveBatch();
    // Moves staged datagrams into the list for at most maxNs; true when some are left.
    bool TakeStaged(std::int64_t maxNs);
    void CaptureEnded(int generation);
    void CloseCapture();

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

    TPacketListModel *packetList_ = nullptr;
    std::unique_ptr<TCaptureSession> session_;
    std::unique_ptr<TPacketStaging> staging_;
    std::unique_ptr<TCaptureReader> reader_;
    int captureGeneration_ = 0; // tells a finished capture's late notices from the current one's
    std::uint64_t lastDrops_ = 0;
    int captureSocket_ = -1;
    bool receiving_ = false;
};
