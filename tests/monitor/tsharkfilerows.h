// SPDX-License-Identifier: MIT
#pragma once

// The capture files the suites compare with tshark's tables: the suite's crafted one and every
// shared one.

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTest>

// The rows of a comparison with tshark: "file" (empty: the suite's crafted file; "absent": the
// shared capture files are not beside this checkout) and "tsharkArguments", what tshark needs
// to count a file's datagrams as the list does. For a suite's _data function.
inline void AddTsharkFileRows()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("tsharkArguments");
    QTest::newRow("crafted") << QString() << QStringList{};
    if (!QDir(QStringLiteral(VQ_CAPTURES_DIR)).exists()) {
        QTest::newRow("shared captures") << QStringLiteral("absent") << QStringList{};
        return;
    }
    const QDir captures(QStringLiteral(VQ_CAPTURES_DIR));
    for (const QString &name : captures.entryList({QStringLiteral("*.pcap")}, QDir::Files)) {
        // tshark counts the datagrams inside GRE once more; the list shows the outer ones.
        const QStringList arguments = name.contains(QLatin1String("gre"))
                                          ? QStringList{"--disable-protocol", "gre"}
                                          : QStringList{};
        QTest::newRow(qPrintable(name)) << captures.filePath(name) << arguments;
    }
}
