// SPDX-License-Identifier: MIT
// Find and copy in the hex view: a search through 256 MiB for eight bytes that lie at its very
// end, for eight it does not hold, and for a text in any case it does not hold, each run as
// the view runs it (in steps, with the event loop turning between them); then copying a
// 64 KiB selection in each format. Prints the time and the peak memory of each step, above
// the process's size just before it (benchstep.h).
//
// Usage: bench_findcopy [MiB]   (default 256)
//
// Targets: a search through 256 MiB under 1 s, its memory not growing with the data; a copy
// of 64 KiB well under 50 ms.
#include "benchdata.h"
#include "benchstep.h"
#include "hexeditorprobe.h"

#include "hexview/hexeditor.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Runs a search to its end through the event loop and says what it found.
void Search(THexEditor &view, const char *name, const QString &pattern, bool asText)
{
    int found = -2;
    {
        Step step(name);
        view.SetSelStart(0);
        QEventLoop loop;
        const auto connection
            = QObject::connect(&view, &THexEditor::searchFinished, [&](int position, bool) {
                  found = position;
                  loop.quit();
              });
        if (!view.Find(pattern, asText, asText, true))
            return;
        if (found == -2)
            loop.exec();
        QObject::disconnect(connection);
    }
    std::printf("    found at %d\n", found);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int mib = argc > 1 ? QByteArray(argv[1]).toInt() : 256;
    if (mib < 1 || mib > 2047) {
        std::fprintf(stderr, "size %d MiB is outside 1..2047\n", mib);
        return 2;
    }

    THexEditor view;
    view.resize(1200, 800);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    HexEditorProbe probe(view);
    const qint64 size = qint64(mib) * MiB;
    std::vector<char> chunk(MiB);
    for (qint64 done = 0; done < size; done += MiB) {
        for (int i = 0; i < MiB; ++i)
            chunk[std::size_t(i)] = DataByte(done + i);
        if (done + MiB == size)
            std::memcpy(chunk.data() + MiB - 8, "\xFE\xED\xFA\xCE\xCA\xFE\xBA\xBE", 8);
        probe.AppendRaw(QByteArray::fromRawData(chunk.data(), MiB));
    }
    std::printf("%d MiB (%.1f MiB resident)\n", mib, StatusKiB("VmRSS") / 1024.0);

    Search(view, "find 8 bytes at the very end", QStringLiteral("FE ED FA CE CA FE BA BE"), false);
    Search(view, "find 8 bytes that are not there", QStringLiteral("DE AD BE EF 00 11 22 33"),
           false);
    Search(view, "find a text in any case that is not there", QStringLiteral("qwertzui"), true);

    view.SetSelStart(1000);
    view.SetSelEnd(1000 + 65535);
    const std::pair<const char *, THexCopyFormat> formats[] = {
        {"copy 64 KiB as digits", THexCopyFormat::Digits},
        {"copy 64 KiB as characters", THexCopyFormat::Characters},
        {"copy 64 KiB as a hex dump", THexCopyFormat::HexDump},
        {"copy 64 KiB as a hex stream", THexCopyFormat::HexStream},
        {"copy 64 KiB as a C array", THexCopyFormat::CArray},
        {"copy 64 KiB as Base64", THexCopyFormat::Base64},
    };
    for (const auto &[name, format] : formats) {
        Step step(name);
        view.CopyAs(format);
    }
    return 0;
}
