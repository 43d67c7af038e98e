// SPDX-License-Identifier: MIT
#pragma once

// The field decoder's crafted datagrams, shared with the fuzzer's seeds: each with fields
// expected of it ("name=value|value" by tshark's names, "name=" for none), its Info text and
// how many problems it has.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

struct FieldDecodingCase
{
    const char *Name;
    QByteArray Bytes;
    QStringList Expected;
    QString Info;
    int Problems;
};

QList<FieldDecodingCase> FieldDecodingCases();

// An IPv4 datagram as BuildDatagram makes it, from and to the given addresses.
QByteArray Datagram(std::uint8_t protocol,
                    const QByteArray &transport,
                    const char *source = "10.0.0.1",
                    const char *destination = "10.0.0.2");
// A SYN's options: MSS 1460, SACK permitted, timestamps 1 and 0, no operation, window scale 7.
QByteArray SynOptions();
