// SPDX-License-Identifier: MIT
#pragma once

// The contracts of a frame turned into a packet-list row, shared by the fuzz targets: the
// datagram found in the frame, staged and committed as the intake does it, and the row's copy,
// texts, Info and tooltip checked against a decoding of the frame's own bytes.
#include "fuzzinput.h"

#include "capture/linklayer.h"
#include "packets/decoding/datagramdecoder.h"
#include "packets/decoding/infotext.h"
#include "packets/packetlistmodel.h"
#include "packets/packettexts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzzrows {

inline void Require(bool holds, const char *contract, const QString &detail = QString())
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken contract: %s %s\n", contract,
                 detail.toLocal8Bit().constData());
    std::abort();
}

// Where a frame's IPv4 or IPv6 datagram lies.
struct TRowDatagram
{
    const std::uint8_t *Bytes = nullptr;
    std::size_t Length = 0;
};

inline QByteArray Bytes(const std::uint8_t *bytes, std::size_t length)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length));
}

inline void
CheckRow(const TPacketListModel &model, const TRowDatagram &datagram, std::int64_t timestampUs)
{
    Require(model.rowCount() == 1, "one row per datagram");
    const PacketCopy copy = model.Packet(0);
    const std::size_t kept = std::min<std::size_t>(datagram.Length, TPacketStore::MaxLength);
    Require(copy.Length == kept && Bytes(copy.Bytes, copy.Length) == Bytes(datagram.Bytes, kept),
            "the row's copy holds the datagram's bytes");
    Require(copy.TimestampUs == timestampUs, "the row keeps the capture time");

    const PacketTexts direct = DecodePacket(datagram.Bytes, kept, timestampUs);
    for (int column = 0; column < PacketTexts::ColumnCount; ++column) {
        const QString text = model.data(model.index(0, column)).toString();
        Require(text == direct[column], "the row's text equals the datagram's decoding", text);
    }
    // "Info", made from its own decoding of the bytes, with checksums.
    TDatagramSummary summary;
    TDatagramDecoder().Summarize(datagram.Bytes, kept, summary, true);
    const QString info = model.data(model.index(0, TPacketListModel::InfoColumn)).toString();
    Require(info == QString::fromStdString(InfoText(summary)), "the row's Info is its decoding's",
            info);
    static const QRegularExpression time(
        QStringLiteral("^\\d\\d(\\D+)\\d\\d\\1\\d\\d\\1\\d\\d\\d$"));
    Require(time.match(direct[PacketTexts::Time]).hasMatch(), "the time reads hh:nn:ss:zzz",
            direct[PacketTexts::Time]);

    bool sized = false;
    const qint64 size = direct[PacketTexts::Size].toLongLong(&sized);
    const QString tip = model.data(model.index(0, 0), Qt::ToolTipRole).toString();
    Require(tip.isEmpty() != (sized && size > qint64(copy.Length)),
            "a tooltip exactly when bytes are missing", tip);
}

// The frame's datagram as the intake takes it with IPv6 included: IPv4 or IPv6, none for any
// other kind.
inline TRowDatagram RowDatagram(const fuzzinput::Input &input)
{
    const TNetworkDatagram found
        = FindNetworkDatagram(input.LinkType, input.Frame, input.FrameLength);
    if (found.Kind != TFrameKind::IPv4 && found.Kind != TFrameKind::IPv6)
        return {};
    return {found.Bytes, found.Length};
}

// Stages the frame's datagram in the (empty) model as the intake does with IPv6 included and
// checks its row; false when the frame holds no IP datagram, and so no row.
inline bool TakeFrame(TPacketListModel &model, const fuzzinput::Input &input)
{
    const TRowDatagram datagram = RowDatagram(input);
    if (datagram.Bytes == nullptr)
        return false;
    Require(datagram.Bytes >= input.Frame
                && datagram.Bytes + datagram.Length <= input.Frame + input.FrameLength,
            "the datagram lies inside the frame");
    model.Stage(datagram.Bytes, std::uint32_t(datagram.Length), input.TimestampUs,
                std::uint32_t(input.FrameLength));
    model.CommitStaged();
    CheckRow(model, datagram, input.TimestampUs);
    return true;
}

} // namespace fuzzrows
