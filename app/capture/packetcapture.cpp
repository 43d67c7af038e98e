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

const QString FailOpen = QStringLiteral("INVALID_SOCKET");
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

// Refuses a capture whose frames the link-layer removal does not read.
void CheckLinkType(pcap_t *handle)
{
    const int linkType = pcap_datalink(handle);
    if (IsKnownLinkType(linkType))
        return;
    const char *name = pcap_datalink_val_to_name(linkType);
    QString type = QString::number(linkType);
    if (name != nullptr)
        type += QStringLiteral(" (%1)").arg(QString::fromLatin1(name));
    throw CaptureError(FailOpen, QStringLiteral("tipo de enlace no admitido: %1").arg(type));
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

std::unique_ptr<TPacketCapture> TPacketCapture::OpenFile(const QString &path)
{
    char errorBuffer[PCAP_ERRBUF_SIZE] = {};
    PcapHandle handle(pcap_open_offline_with_tstamp_precision(
        path.toLocal8Bit().constData(), PCAP_TSTAMP_PRECISION_MICRO, errorBuffer));
    if (!handle)
        throw CaptureError(FailOpen, QString::fromLocal8Bit(errorBuffer));
    CheckLinkType(handle.get());
    return std::unique_ptr<TPacketCapture>(new TPacketCapture(handle.release()));
}

std::unique_ptr<TPacketCapture> TPacketCapture::OpenStream(FILE *file)
{
    if (file == nullptr)
        throw CaptureError(FailOpen, QString::fromLocal8Bit(std::strerror(errno)));
    char errorBuffer[PCAP_ERRBUF_SIZE] = {};
    PcapHandle handle(
        pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_MICRO, errorBuffer));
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

// Compiles the expression as the capture uses it, combined with "ip". Compiled alone first:
// only an expression that stands on its own goes into the brackets, so that it cannot close
// them and widen what "ip and" lets through. Throws CaptureError with libpcap's reason.
void TPacketCapture::Compile(pcap_t *handle, const QString &expression, bpf_program &program)
{
    const QByteArray text = expression.toLocal8Bit();
    const auto compile = [handle](const QByteArray &source, bpf_program &compiled) {
        if (pcap_compile(handle, &compiled, source.constData(), 1, PCAP_NETMASK_UNKNOWN) != 0)
            throw CaptureError(FailFilter, PcapText(handle));
    };
    compile(text, program);
    pcap_freecode(&program);
    compile("ip and (" + text + ')', program);
}

void TPacketCapture::SetFilter(const QString &expression)
{
    bpf_program program{};
    Compile(handle_, expression, program);
    const int installed = pcap_setfilter(handle_, &program);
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
    auto *self = reinterpret_cast<TPacketCapture *>(user);
    const std::uint64_t number = self->frames_++;
    const IPv4Datagram datagram = FindIPv4Datagram(self->linkType_, frame, header->caplen);
    if (datagram.Bytes == nullptr)
        return;
    TCapturedDatagram captured;
    captured.Bytes = datagram.Bytes;
    captured.Length = std::uint32_t(datagram.Length);
    captured.LinkHeaderLength = std::uint32_t(datagram.Bytes - frame);
    captured.OriginalLength = std::max(
        captured.Length,
        header->len > captured.LinkHeaderLength ? header->len - captured.LinkHeaderLength : 0);
    captured.TimestampUs
        = std::int64_t(header->ts.tv_sec) * 1000000 + std::int64_t(header->ts.tv_usec);
    captured.FrameLength = header->caplen;
    captured.FrameOriginalLength = header->len;
    captured.Frame = number;
    (*self->sink_)(captured);
}

QString TPacketCapture::ErrorText() const
{
    return PcapText(handle_);
}
