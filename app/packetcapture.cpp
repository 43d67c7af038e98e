// SPDX-License-Identifier: MIT
#include "packetcapture.h"

#include "captureerror.h"
#include "linklayer.h"

#include <cstring>

#include <pcap/pcap.h>

#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// Kernel buffer for a live capture: room for a burst of about 200,000 small datagrams
// while the window is busy, where libpcap's 2 MiB default overflows within milliseconds.
constexpr int BufferSize = 32 << 20;
// The longest a datagram waits in the kernel's buffer before it is handed over. Not
// immediate mode: there libpcap gives every datagram a ring slot sized for the largest frame
// (64 KiB on loopback), so 32 MiB holds only some 500 datagrams and a flood loses most of
// them; with a short hand-over time the datagrams are packed back to back instead.
constexpr int HandOverMs = 10;

const QString FailOpen = QStringLiteral("INVALID_SOCKET");
const QString FailSettings = QStringLiteral("No se ha podido abrir el puerto.");
const QString FailFilter = QStringLiteral("SOCKET_ERROR");

struct PcapCloser
{
    void operator()(pcap_t *handle) const { pcap_close(handle); }
};
using PcapHandle = std::unique_ptr<pcap_t, PcapCloser>;

QString PcapText(pcap_t *handle)
{
    return QString::fromLocal8Bit(pcap_geterr(handle));
}

bool IsLoopback(int fd, const QString &interfaceName)
{
    ifreq request{};
    const QByteArray name = interfaceName.toLocal8Bit();
    if (name.size() >= IFNAMSIZ)
        return false;
    std::memcpy(request.ifr_name, name.constData(), std::size_t(name.size()));
    return ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_LOOPBACK) != 0;
}

// On the loopback device every datagram passes the capture twice, leaving and arriving.
// libpcap shows the arrival only, but the leaving copy has by then taken room in the kernel's
// buffer and, when the buffer overflows, been counted as dropped: half the buffer held copies
// that are never shown, and the drop count was about twice the datagrams lost. The kernel
// (Linux 4.20 on) can leave the outgoing copies out; where it cannot, nothing changes.
void IgnoreOutgoingOnLoopback(pcap_t *handle, const QString &interfaceName)
{
    const int fd = pcap_fileno(handle);
    if (fd < 0 || !IsLoopback(fd, interfaceName))
        return;
    const int on = 1;
    setsockopt(fd, SOL_PACKET, PACKET_IGNORE_OUTGOING, &on, sizeof on);
}

} // namespace

TPacketCapture::TPacketCapture(pcap_t *handle)
    : handle_(handle)
    , linkType_(pcap_datalink(handle))
{}

TPacketCapture::~TPacketCapture()
{
    pcap_close(handle_);
}

std::unique_ptr<TPacketCapture> TPacketCapture::OpenLive(const QString &interfaceName)
{
    char errorBuffer[PCAP_ERRBUF_SIZE] = {};
    PcapHandle handle(pcap_create(interfaceName.toLocal8Bit().constData(), errorBuffer));
    if (!handle)
        throw CaptureError(FailOpen, QString::fromLocal8Bit(errorBuffer));
    if (pcap_set_snaplen(handle.get(), SnapLength) != 0 || pcap_set_promisc(handle.get(), 0) != 0
        || pcap_set_immediate_mode(handle.get(), 0) != 0
        || pcap_set_buffer_size(handle.get(), BufferSize) != 0
        || pcap_set_timeout(handle.get(), HandOverMs) != 0)
        throw CaptureError(FailSettings, PcapText(handle.get()));
    const int activated = pcap_activate(handle.get());
    if (activated < 0) {
        const QString reason = activated == PCAP_ERROR
                                   ? PcapText(handle.get())
                                   : QString::fromLatin1(pcap_statustostr(activated));
        throw CaptureError(FailOpen, reason);
    }
    IgnoreOutgoingOnLoopback(handle.get(), interfaceName);
    bpf_program program{};
    if (pcap_compile(handle.get(), &program, "ip", 1, PCAP_NETMASK_UNKNOWN) != 0)
        throw CaptureError(FailFilter, PcapText(handle.get()));
    const int filtered = pcap_setfilter(handle.get(), &program);
    pcap_freecode(&program);
    if (filtered != 0)
        throw CaptureError(FailFilter, PcapText(handle.get()));
    return std::unique_ptr<TPacketCapture>(new TPacketCapture(handle.release()));
}

std::unique_ptr<TPacketCapture> TPacketCapture::OpenFile(const QString &path)
{
    char errorBuffer[PCAP_ERRBUF_SIZE] = {};
    PcapHandle handle(pcap_open_offline_with_tstamp_precision(
        path.toLocal8Bit().constData(), PCAP_TSTAMP_PRECISION_MICRO, errorBuffer));
    if (!handle)
        throw CaptureError(FailOpen, QString::fromLocal8Bit(errorBuffer));
    const int linkType = pcap_datalink(handle.get());
    if (!IsKnownLinkType(linkType)) {
        const char *name = pcap_datalink_val_to_name(linkType);
        QString type = QString::number(linkType);
        if (name != nullptr)
            type += QStringLiteral(" (%1)").arg(QString::fromLatin1(name));
        throw CaptureError(FailOpen, QStringLiteral("tipo de enlace no admitido: %1").arg(type));
    }
    return std::unique_ptr<TPacketCapture>(new TPacketCapture(handle.release()));
}

bool TPacketCapture::SetNonBlocking()
{
    char errorBuffer[PCAP_ERRBUF_SIZE] = {};
    return pcap_setnonblock(handle_, 1, errorBuffer) == 0;
}

int TPacketCapture::SelectableFd() const
{
    return pcap_get_selectable_fd(handle_);
}

int TPacketCapture::Read(int maxFrames, const Sink &sink)
{
    sink_ = &sink;
    const int taken = pcap_dispatch(handle_, maxFrames > 0 ? maxFrames : -1, &Deliver,
                                    reinterpret_cast<unsigned char *>(this));
    sink_ = nullptr;
    if (taken == PCAP_ERROR_BREAK)
        return 0;
    return taken < 0 ? -1 : taken;
}

void TPacketCapture::BreakLoop()
{
    pcap_breakloop(handle_);
}

void TPacketCapture::Deliver(unsigned char *user,
                             const pcap_pkthdr *header,
                             const unsigned char *frame)
{
    const auto *self = reinterpret_cast<TPacketCapture *>(user);
    const IPv4Datagram datagram = FindIPv4Datagram(self->linkType_, frame, header->caplen);
    if (datagram.Bytes == nullptr)
        return;
    const std::int64_t timestampUs
        = std::int64_t(header->ts.tv_sec) * 1000000 + std::int64_t(header->ts.tv_usec);
    (*self->sink_)(datagram.Bytes, std::uint32_t(datagram.Length), timestampUs);
}

std::uint64_t TPacketCapture::KernelDrops() const
{
    pcap_stat stats{};
    if (pcap_stats(handle_, &stats) != 0)
        return 0;
    return stats.ps_drop;
}

QString TPacketCapture::ErrorText() const
{
    return PcapText(handle_);
}
