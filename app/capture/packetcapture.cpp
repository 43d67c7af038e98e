// SPDX-License-Identifier: MIT
#include "packetcapture.h"

#include "captureerror.h"
#include "captureprotocol.h"
#include "linklayer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <pcap/pcap.h>

namespace {

// Message() of every CaptureError raised when opening fails; FailFilter is the one for filters.
// TPacketSource::OpenFile tells OpenFailed from FilterRefused by comparing the message with
// FilterFailure(), so the two texts must stay different. The readable reason travels in the
// detail.
const QString FailOpen = QStringLiteral("INVALID_SOCKET");
const QString FailFilter = QStringLiteral("SOCKET_ERROR");

// Closes a handle that is still being checked, so that a throw between opening it and handing it
// to a TPacketCapture does not leak it.
struct PcapCloser
{
    void operator()(pcap_t *handle) const { pcap_close(handle); }
};
using PcapHandle = std::unique_ptr<pcap_t, PcapCloser>;

// Copies the text out of the handle's own buffer, so the result outlives the handle; FilterError
// closes its handle while the reason is still in use.
QString PcapText(pcap_t *handle)
{
    return QString::fromLocal8Bit(pcap_geterr(handle));
}

// Refuses a capture whose frames the link-layer removal does not read.
void CheckLinkType(pcap_t *handle)
{
    const int linkType = pcap_datalink(handle);
    if (IsKnownLinkType(linkType))
        return;
    // Null for a link type libpcap has no name for; the message then carries the number alone.
    const char *name = pcap_datalink_val_to_name(linkType);
    QString type = QString::number(linkType);
    if (name != nullptr)
        type += QStringLiteral(" (%1)").arg(QString::fromLatin1(name));
    throw CaptureError(FailOpen, QStringLiteral("tipo de enlace no admitido: %1").arg(type));
}

} // namespace

// Takes ownership of the handle. The link type is kept because Deliver needs it for every frame.
TPacketCapture::TPacketCapture(pcap_t *handle)
    : handle_(handle)
    , linkType_(pcap_datalink(handle))
{}

TPacketCapture::~TPacketCapture()
{
    pcap_close(handle_);
}

std::unique_ptr<TPacketCapture> TPacketCapture::OpenFile(const QString &path)
{
    char errorBuffer[PCAP_ERRBUF_SIZE] = {};
    PcapHandle handle(pcap_open_offline_with_tstamp_precision(
        path.toLocal8Bit().constData(), PCAP_TSTAMP_PRECISION_MICRO, errorBuffer));
    if (!handle)
        throw CaptureError(FailOpen, QString::fromLocal8Bit(errorBuffer));
    CheckLinkType(handle.get());
    // The constructor is private, which rules out std::make_unique. The handle is released only
    // after the link type has passed.
    return std::unique_ptr<TPacketCapture>(new TPacketCapture(handle.release()));
}

std::unique_ptr<TPacketCapture> TPacketCapture::OpenStream(FILE *file)
{
    // The detail comes from errno, so the call that failed to produce the FILE must be the last
    // one before this.
    if (file == nullptr)
        throw CaptureError(FailOpen, QString::fromLocal8Bit(std::strerror(errno)));
    char errorBuffer[PCAP_ERRBUF_SIZE] = {};
    PcapHandle handle(
        pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_MICRO, errorBuffer));
    // When libpcap refuses the stream it leaves the FILE open, so it is closed here. After success
    // the handle owns it, and closing the handle is enough, also when CheckLinkType throws.
    if (!handle) {
        std::fclose(file);
        throw CaptureError(FailOpen, QString::fromLocal8Bit(errorBuffer));
    }
    CheckLinkType(handle.get());
    return std::unique_ptr<TPacketCapture>(new TPacketCapture(handle.release()));
}

QString TPacketCapture::FilterFailure()
{
    return FailFilter;
}

// Compiles the expression alone into `program`, and checks that it also compiles as the capture
// helper joins it with the kinds it captures ("ip and (...)"): only an expression that stands
// on its own goes into the brackets, so that it cannot close them and widen what "ip and" lets
// through. Throws CaptureError with libpcap's reason.
void TPacketCapture::Compile(pcap_t *handle, const QString &expression, bpf_program &program)
{
    const QByteArray text = expression.toLocal8Bit();
    const auto compile = [handle](const QByteArray &source, bpf_program &compiled) {
        // With the netmask unknown, libpcap refuses an expression that needs it, such as "ip
        // broadcast".
        if (pcap_compile(handle, &compiled, source.constData(), 1, PCAP_NETMASK_UNKNOWN) != 0)
            throw CaptureError(FailFilter, PcapText(handle));
    };
    // Compiling alone comes first: "tcp) or (udp" fails here, though joined it would read "ip and
    // (tcp) or (udp)" and compile, taking UDP over IPv6 too.
    compile(text, program);
    bpf_program joined{};
    try {
        compile("ip and (" + text + ')', joined);
    } catch (...) {
        // The caller owns `program` only when Compile returns; on a throw nothing is left for it
        // to free.
        pcap_freecode(&program);
        throw;
    }
    pcap_freecode(&joined);
}

void TPacketCapture::SetFilter(const QString &expression)
{
    // Installed alone: the kinds are told apart as frames are delivered, so that the frames of
    // other kinds that the filter takes are counted.
    bpf_program program{};
    Compile(handle_, expression, program);
    const int installed = pcap_setfilter(handle_, &program);
    // libpcap keeps its own copy of an installed filter, so the program is freed whether or not
    // installing it worked.
    pcap_freecode(&program);
    if (installed != 0)
        throw CaptureError(FailFilter, PcapText(handle_));
}

QString TPacketCapture::FilterTextError(const QString &expression)
{
    if (expression.isEmpty())
        return QString();
    // A NUL or a character outside ASCII would reach the helper changed (cut short, or as
    // other bytes).
    const bool ascii = std::all_of(expression.begin(), expression.end(),
                                   [](QChar c) { return c.unicode() > 0 && c.unicode() < 0x80; });
    if (!ascii || !CaptureProtocol::IsFilterText(expression.toLatin1().constData()))
        return QStringLiteral("debe tener de 1 a %1 caracteres ASCII imprimibles")
            .arg(CaptureProtocol::MaxFilterLength);
    return QString();
}

QString TPacketCapture::FilterError(const QString &expression)
{
    if (expression.isEmpty())
        return QString();
    if (QString refused = FilterTextError(expression); !refused.isEmpty())
        return refused;
    // Any link type will do: only whether the expression compiles is asked.
    PcapHandle dead(pcap_open_dead(DLT_EN10MB, 65535));
    bpf_program program{};
    try {
        Compile(dead.get(), expression, program);
    } catch (const CaptureError &error) {
        // Compile has already freed its programs when it throws, so only the path below frees one.
        return error.Detail();
    }
    pcap_freecode(&program);
    return QString();
}

int TPacketCapture::Read(int maxFrames, const Sink &sink)
{
    return ReadDatagrams(maxFrames, [&sink](const TCapturedDatagram &datagram) {
        sink(datagram.Bytes, datagram.Length, datagram.TimestampUs, datagram.FrameOriginalLength);
    });
}

int TPacketCapture::ReadDatagrams(int maxFrames, const DatagramSink &sink)
{
    // Deliver reaches the sink through this pointer, which is set only while pcap_dispatch runs:
    // the sink belongs to the caller.
    sink_ = &sink;
    const int taken = pcap_dispatch(handle_, maxFrames > 0 ? maxFrames : -1, &Deliver,
                                    reinterpret_cast<unsigned char *>(this));
    sink_ = nullptr;
    // libpcap returns this when BreakLoop stopped the read before any frame was handled; that is
    // no error, so it counts as 0 frames.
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
    auto *self = reinterpret_cast<TPacketCapture *>(user);
    // Numbered before any frame is left out, so left-out frames use up numbers too. Frames the
    // filter rejects never reach this callback and take none.
    const std::uint64_t number = self->frames_++;
    const TNetworkDatagram datagram = FindNetworkDatagram(self->linkType_, frame, header->caplen);
    const TFrameDelivery &delivery = self->delivery_;
    // Applies to the helper's stream only: in an ordinary capture file, a frame shortened by the
    // snapshot length is still delivered.
    const bool cut
        = delivery.CutFramesLeftOut && CaptureProtocol::IsLeftOutFrame(header->caplen, header->len);
    const bool family
        = datagram.Kind == TFrameKind::IPv4 || (datagram.Kind == TFrameKind::IPv6 && delivery.IPv6);
    if (cut || !family || datagram.Bytes == nullptr) {
        self->LeaveOut(datagram.Kind);
        return;
    }
    TCapturedDatagram captured;
    captured.Bytes = datagram.Bytes;
    captured.Length = std::uint32_t(datagram.Length);
    captured.LinkHeaderLength = std::uint32_t(datagram.Bytes - frame);
    // With a 14-byte link header, a 1514-byte frame gives 1500 even if only 96 bytes were
    // captured. The comparison keeps the unsigned subtraction from wrapping when the frame claims
    // fewer bytes than its link header, and the maximum keeps the result from falling below
    // Length.
    captured.OriginalLength = std::max(
        captured.Length,
        header->len > captured.LinkHeaderLength ? header->len - captured.LinkHeaderLength : 0);
    // The handle was opened with microsecond precision, so tv_usec holds microseconds: 5 s and
    // 250000 give 5250000.
    captured.TimestampUs
        = std::int64_t(header->ts.tv_sec) * 1000000 + std::int64_t(header->ts.tv_usec);
    captured.FrameLength = header->caplen;
    captured.FrameOriginalLength = header->len;
    captured.Frame = number;
    (*self->sink_)(captured);
}

void TPacketCapture::LeaveOut(TFrameKind kind) const
{
    TLeftOutFrames *counted = delivery_.LeftOut;
    if (counted == nullptr)
        return;
    switch (kind) {
    case TFrameKind::IPv6:
        // With IPv6 delivered, an IPv6 frame gets here only because it was cut or had no datagram
        // bytes, and it counts as Other. A cut IPv4 frame does too, through the default case.
        if (!delivery_.IPv6) {
            counted->IPv6.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        break;
    case TFrameKind::Arp:
        counted->Arp.fetch_add(1, std::memory_order_relaxed);
        return;
    default:
        break;
    }
    // Relaxed order is enough: each counter stands alone and no other data is published through
    // it.
    counted->Other.fetch_add(1, std::memory_order_relaxed);
}

QString TPacketCapture::ErrorText() const
{
    return PcapText(handle_);
}
