// SPDX-License-Identifier: MIT
#pragma once

// tshark's conversation and endpoint tables (-q -z conv,ip / conv,udp / endpoints,ip) for a
// capture file, read from what tshark prints, for the suites that compare the monitor's totals
// with a second opinion on the same file.

#include <QList>
#include <QString>
#include <QStringList>

// One line of "-z conv,...": tshark's "<-" columns are B to A, "->" A to B. Bytes are as tshark
// prints them ("266 bytes", "159 kB"): see SameBytes.
struct TSharkConversation
{
    QString A; // "10.0.0.1", or "10.0.0.1:53" for conv,udp and conv,tcp
    QString B;
    quint64 FramesAToB = 0;
    QString BytesAToB;
    quint64 FramesBToA = 0;
    QString BytesBToA;
    quint64 Frames = 0;
    QString Bytes;
    double Start = 0;    // seconds from the file's first frame
    double Duration = 0; // seconds, four decimals
};

// One line of "-z endpoints,ip": every byte count exact.
struct TSharkEndpoint
{
    QString Address;
    quint64 Packets = 0;
    quint64 Bytes = 0;
    quint64 TxPackets = 0;
    quint64 TxBytes = 0;
    quint64 RxPackets = 0;
    quint64 RxBytes = 0;
};

struct TSharkTables
{
    bool Ran = false; // tshark was found and read the file
    QString Error;
    QList<TSharkConversation> Conversations;
    QList<TSharkEndpoint> Endpoints;
};

// Whether tshark can be run here.
bool TsharkInstalled();

// Runs tshark -n -q on the file with "-z conv,KIND" and "-z endpoints,ENDPOINTS" (and any extra
// arguments, such as "--disable-protocol gre"), in the order tshark prints their lines.
TSharkTables RunTshark(const QString &file,
                       const QString &kind,
                       const QStringList &extra = {},
                       const QString &endpoints = QStringLiteral("ip"));

// Whether an exact byte count is what tshark printed for it: "N bytes" below 10,000, else
// whole kB, MB, ... of 1000, rounded down, as tshark shortens them.
bool SameBytes(quint64 bytes, const QString &printed);
