// SPDX-License-Identifier: MIT
// The hex view's byte store on large data: appending it, inserting one byte at position 0,
// removing it again, and reading every row through the read window as painting does. Prints
// the time and the peak memory of each step, above the process's size just before the step.
//
// Usage: bench_store [MiB ...]   (default 256; several sizes show how the time grows)
//
// Peak memory is measured as benchstep.h says. Targets: each step's peak stays under 32 MiB
// above the size before it, whatever the data size; the time grows no faster than the bytes
// that must move.
#include "benchdata.h"
#include "benchstep.h"
#include "hexeditorprobe.h"

#include <QApplication>

#include <cstdio>
#include <vector>

namespace {

void Run(int mib)
{
    const int size = mib * MiB;
    std::printf("%d MiB (idle %.1f MiB)\n", mib, StatusKiB("VmRSS") / 1024.0);

    THexEditor editor;
    editor.Loaded();
    HexEditorProbe probe(editor);
    std::vector<char> chunk(MiB);

    {
        Step step("append, 1 MiB at a time (AppendBuffer)");
        for (int done = 0; done < size; done += MiB) {
            for (int i = 0; i < MiB; ++i)
                chunk[std::size_t(i)] = DataByte(qint64(done) + i);
            editor.AppendBuffer(chunk.data(), MiB);
        }
    }
    {
        Step step("insert 1 byte at 0 (InsertBuffer)");
        editor.InsertBuffer("\x5A", 1, 0);
    }
    {
        Step step("remove it again (DeleteSelection)");
        editor.SetSelStart(0);
        editor.SetSelEnd(0);
        editor.DeleteSelection();
    }
    {
        Step step("insert 1 byte at 0 (raw InsertRaw)");
        probe.InsertRaw(QByteArray(1, '\x5A'), 0);
    }
    {
        Step step("remove it again (raw RemoveRange)");
        probe.RemoveRange(0, 1, 2, 0);
    }
    std::printf("  (undo journal now %lld bytes: records only, none holds the data)\n",
                static_cast<long long>(editor.Document().Journal().Data().size()));

    const quint64 readsBefore = editor.Document().Store().ReadCount();
    long long mismatches = 0;
    {
        Step step("read every row through the window");
        const int bpl = editor.BytesPerLine();
        const int rows = editor.RowCount();
        // The document once, as painting has it at hand: the loop measures the read window.
        THexDocument &document = probe.Document();
        for (int row = 0; row < rows; ++row) {
            const int start = probe.LineStart(row);
            document.EnsureCached(start, bpl);
            const int end = std::min(start + bpl, size);
            for (int p = start; p < end; ++p)
                mismatches += document.CachedByte(p) != quint8(DataByte(p));
        }
    }
    std::printf(
        "  %llu file reads for %d rows; %lld bytes differ from the data appended\n",
        static_cast<unsigned long long>(editor.Document().Store().ReadCount() - readsBefore),
        editor.RowCount(), mismatches);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toInt());
    if (sizes.empty())
        sizes.push_back(256);

    std::printf("Byte store benchmark: time and peak memory above the size before each step.\n"
                "The 1-byte edits go once through the journalled edits (their records hold\n"
                "one byte) and once through the raw operations, which keep no journal.\n");
    for (int mib : sizes) {
        if (mib < 1 || mib > 2047) {
            std::fprintf(stderr, "size %d MiB is outside 1..2047\n", mib);
            return 2;
        }
        Run(mib);
    }
    return 0;
}
