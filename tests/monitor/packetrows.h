// SPDX-License-Identifier: MIT
#pragma once

// The packet list's rows as the suites read them: a row's bytes and texts, and the rows of a
// capture file brought in as the capture's intake brings them.

#include "capture/packetcapture.h"
#include "capture/packetcopy.h"
#include "packets/packetlistmodel.h"
#include "rawcapturefile.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTest>

// The bytes a row holds.
inline QByteArray BytesOf(const PacketCopy &copy)
{
    return QByteArray(reinterpret_cast<const char *>(copy.Bytes), qsizetype(copy.Length));
}

// Stages a datagram's bytes as the capture's intake does.
inline void StageBytes(TPacketListModel &rows, const QByteArray &bytes, std::int64_t timestampUs)
{
    rows.Stage(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
               std::uint32_t(bytes.size()), timestampUs, std::uint32_t(bytes.size()));
}

// The seven texts of a row as a view shows them, column by column ("Hora" to "Puerto destino";
// "Info" and "Proceso" after them are the model's InfoColumn and ProcessColumn).
inline QStringList RowTexts(const TPacketListModel &rows, int row)
{
    QStringList texts;
    for (int column = 0; column < PacketTexts::ColumnCount; ++column)
        texts << rows.data(rows.index(row, column)).toString();
    return texts;
}

// The first row whose texts from "IP Origen" on match; a null expectation matches anything;
// -1 when none does.
inline int FindRow(const TPacketListModel *rows, const QStringList &expected)
{
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QStringList texts = RowTexts(*rows, row).mid(1);
        bool match = true;
        for (int i = 0; i < expected.size() && match; ++i)
            match = expected[i].isNull() || texts[i] == expected[i];
        if (match)
            return row;
    }
    return -1;
}

// How the status line ends while a capture runs: " · 12.345 filas · 1 descartado por el
// núcleo", in Spanish digits and with each word in its number.
inline QString CaptureCountsText(quint64 rows, quint64 drops)
{
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    return QStringLiteral(" · %1 %2 · %3 %4")
        .arg(spanish.toString(rows), rows == 1 ? QStringLiteral("fila") : QStringLiteral("filas"),
             spanish.toString(drops),
             drops == 1 ? QStringLiteral("descartado por el núcleo")
                        : QStringLiteral("descartados por el núcleo"));
}

// Stages every datagram of a capture file as the capture's intake does, and commits them;
// returns how many frames were read.
inline int ReadCaptureInto(TPacketListModel &rows, const QString &path)
{
    const auto capture = TPacketCapture::OpenFile(path);
    int taken = 0;
    for (;;) {
        const int read = capture->Read(0, [&rows](const std::uint8_t *bytes, std::uint32_t length,
                                                  std::int64_t time, std::uint32_t frameLength) {
            rows.Stage(bytes, length, time, frameLength);
        });
        if (read <= 0)
            break;
        taken += read;
    }
    rows.CommitStaged();
    return taken;
}

// Writes the datagrams to a raw-IP capture file at `path`, one a second from 2023-11-14 22:13:20
// UTC, and brings its rows in as above.
inline void
ReadDatagramsInto(TPacketListModel &rows, const QString &path, const QList<QByteArray> &datagrams)
{
    QVERIFY(WriteRawCapture(path, datagrams,
                            [](int i) { return (1700000000 + std::int64_t(i)) * 1000000; }));
    QCOMPARE(ReadCaptureInto(rows, path), int(datagrams.size()));
}
