// SPDX-License-Identifier: MIT
#include "tsharktables.h"

#include "programrun.h"

#include <QRegularExpression>
#include <QStandardPaths>

// Runs tshark and turns its printed conversation and endpoint tables into values a suite can
// compare. RunTshark first asks TsharkInstalled, waits for the program's end, then tries each line
// against one pattern per table; headings and rulers match neither and are passed over. When
// tshark is absent or fails, Ran stays false and Error says why. A conversation's byte counts stay
// as text because tshark shortens them, and SameBytes shortens an exact count the same way.
bool TsharkInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("tshark")).isEmpty();
}

TSharkTables RunTshark(const QString &file,
                       const QString &kind,
                       const QStringList &extra,
                       const QString &endpoints)
{
    TSharkTables tables;
    if (!TsharkInstalled()) {
        tables.Error = QStringLiteral("tshark is not installed");
        return tables;
    }
    // -n keeps addresses and ports as numbers, and -q leaves out the line per packet, so the
    // tables are what remains to parse.
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-r"), file};
    arguments << extra << QStringLiteral("-z") << QStringLiteral("conv,") + kind
              << QStringLiteral("-z") << QStringLiteral("endpoints,") + endpoints;
    const TProgramRun run = RunToEnd(QStringLiteral("tshark"), arguments,
                                     QProcessEnvironment::systemEnvironment(), 120000);
    if (!run.Finished || run.ExitCode != 0) {
        tables.Error = QStringLiteral("tshark failed: ") + QString::fromLocal8Bit(run.Err);
        return tables;
    }
    // A byte count here is a number and a unit, such as "159 kB", so one group takes both words.
    static const QRegularExpression conversation(QStringLiteral(
        R"(^(\S+)\s+<->\s+(\S+)\s+(\d+)\s+(\d+ \w+)\s+(\d+)\s+(\d+ \w+)\s+(\d+)\s+(\d+ \w+)\s+([\d.]+)\s+([\d.]+)\s*$)"));
    static const QRegularExpression endpoint(
        QStringLiteral(R"(^(\S+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*$)"));
    for (const QString &line : QString::fromUtf8(run.Out).split(u'\n')) {
        if (const auto match = conversation.match(line); match.hasMatch()) {
            TSharkConversation c;
            c.A = match.captured(1);
            c.B = match.captured(2);
            // The "<-" columns come first in tshark's line, hence B to A before A to B.
            c.FramesBToA = match.captured(3).toULongLong();
            c.BytesBToA = match.captured(4);
            c.FramesAToB = match.captured(5).toULongLong();
            c.BytesAToB = match.captured(6);
            c.Frames = match.captured(7).toULongLong();
            c.Bytes = match.captured(8);
            c.Start = match.captured(9).toDouble();
            c.Duration = match.captured(10).toDouble();
            tables.Conversations << c;
        } else if (const auto match = endpoint.match(line); match.hasMatch()) {
            TSharkEndpoint e;
            e.Address = match.captured(1);
            e.Packets = match.captured(2).toULongLong();
            e.Bytes = match.captured(3).toULongLong();
            e.TxPackets = match.captured(4).toULongLong();
            e.TxBytes = match.captured(5).toULongLong();
            e.RxPackets = match.captured(6).toULongLong();
            e.RxBytes = match.captured(7).toULongLong();
            tables.Endpoints << e;
        }
    }
    tables.Ran = true;
    return tables;
}

bool SameBytes(quint64 bytes, const QString &printed)
{
    static const char *const Prefixes[] = {"bytes", "kB", "MB", "GB", "TB"};
    quint64 shown = bytes;
    int prefix = 0;
    // The limit is tested again after each division: 9999 stays "9999 bytes", 159874 gives "159
    // kB", 1234567 gives "1234 kB" and 12345678 goes through 12345 to "12 MB".
    while (shown >= 10000 && prefix < 4) {
        shown /= 1000;
        ++prefix;
    }
    return printed == QStringLiteral("%1 %2").arg(shown).arg(QLatin1String(Prefixes[prefix]));
}
