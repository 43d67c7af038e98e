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

// Every case: IPv4's, then IPv6's.
QList<FieldDecodingCase> FieldDecodingCases();
// The IPv6 cases alone (each extension header and chains of them, fragments, AH, ESP, ICMPv6
// with neighbour discovery, jumbograms, cuts at each header boundary).
QList<FieldDecodingCase> Ipv6FieldDecodingCases();
// The bytes of the case of that name, for suites that take a few cases as their rows; a name no
// case has ends the suite at once (a renamed case is a fault of its own, not a failed test).
QByteArray FieldCaseBytes(const char *name);

// Collects the cases as QTest's rows are written: add(name) << bytes << fields << info <<
// problems.
class TFieldCaseAdder
{
public:
    explicit TFieldCaseAdder(QList<FieldDecodingCase> &cases)
        : cases_(cases)
    {}
    TFieldCaseAdder &operator()(const char *name)
    {
        cases_.append({name, {}, {}, {}, 0});
        return *this;
    }
    TFieldCaseAdder &operator<<(const QByteArray &bytes)
    {
        cases_.last().Bytes = bytes;
        return *this;
    }
    TFieldCaseAdder &operator<<(const QStringList &fields)
    {
        cases_.last().Expected = fields;
        return *this;
    }
    TFieldCaseAdder &operator<<(const char *info)
    {
        cases_.last().Info = QString::fromUtf8(info);
        return *this;
    }
    TFieldCaseAdder &operator<<(int problems)
    {
        cases_.last().Problems = problems;
        return *this;
    }

private:
    QList<FieldDecodingCase> &cases_;
};

// An IPv4 datagram as BuildDatagram makes it, from and to the given addresses.
QByteArray Datagram(std::uint8_t protocol,
                    const QByteArray &transport,
                    const char *source = "10.0.0.1",
                    const char *destination = "10.0.0.2");
// A SYN's options: MSS 1460, SACK permitted, timestamps 1 and 0, no operation, window scale 7.
QByteArray SynOptions();
