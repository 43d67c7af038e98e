// SPDX-License-Identifier: MIT
#pragma once

// The decoding suite's tables of datagrams and frames, shared with the decoder fuzzer, which
// starts its corpus from them.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A datagram (IPv4 header first) and the row texts it gives from "IP Origen" on: source,
// destination, protocol, size, source port, destination port.
struct DecodingCase
{
    const char *Name;
    QByteArray Bytes;
    QStringList Expected;
};

// A captured frame of a libpcap link type, where its network datagram starts (-1: none) and
// what the link header says it carries: '4' IPv4, '6' IPv6, 'a' ARP, '-' anything else.
struct LinkFrameCase
{
    const char *Name;
    int LinkType;
    QByteArray Frame;
    int Offset;
    char Kind;
};

QList<DecodingCase> DecodingCases();
QList<LinkFrameCase> LinkFrameCases();
