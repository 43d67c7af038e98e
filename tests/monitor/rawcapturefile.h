// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>

// The sizes of a pcap file's header and of each record's header, for tests that cut a file's
// bytes at a record.
constexpr int PcapFileHeaderSize = 24;
constexpr int PcapRecordHeaderSize = 16;

// Writes frames of one link type to a capture file, one record each: a frame and how many of
// its bytes the record keeps (-1: all of them), the i-th stamped with timeOf(i) in microseconds
// since the epoch. False when the file cannot be written.
bool WriteFrames(const QString &path,
                 int linkType,
                 const QList<QPair<QByteArray, int>> &frames,
                 const std::function<std::int64_t(int)> &timeOf);

// A capture file's records as libpcap reads them, with microsecond time stamps. Error says why
// the file could not be opened (LinkType is then -1) or read to its end.
struct CaptureRecord
{
    QByteArray Bytes;
    std::int64_t TimeUs = 0;
};
struct CaptureContents
{
    int LinkType = -1;
    QList<CaptureRecord> Records;
    QString Error;
};
CaptureContents ReadCaptureFile(const QString &path);

// Writes the datagrams, whole, to a capture file of raw IPv4 (link type RAW).
bool WriteRawCapture(const QString &path,
                     const QList<QByteArray> &datagrams,
                     const std::function<std::int64_t(int)> &timeOf);
