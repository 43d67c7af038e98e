// SPDX-License-Identifier: MIT
// libFuzzer target: the rows of fuzz_decoder.cpp taken on to the main window, built once and
// reused as a user reuses it: "Limpiar lista", the row staged and committed, then a click's
// ListView1Click. Besides the row's contracts (fuzzrows.h), a broken contract aborts: after
// the click the hex view holds the first min(Tamaño, received) bytes of the copy with the
// cursor on byte 0, or, where that count is 0 or "Tamaño" is no number, nothing and one
// message.
//
// Input format: fuzzinput.h. Built and run by scripts/fuzz.sh.
#include "fuzzinput.h"
#include "fuzzrows.h"
#include "hexeditorprobe.h"

#include "platform/messagebox.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QApplication>
#include <QItemSelectionModel>

namespace {

using fuzzrows::Bytes;
using fuzzrows::Require;

QApplication *application = nullptr;
TformMenuPrincipal *window = nullptr;
TPacketListView *list = nullptr;
THexEditor *hexView = nullptr;
QStringList messages;

void CheckClick()
{
    const PacketCopy copy = window->PacketList()->Packet(0);
    bool sized = false;
    const qint64 size = window->PacketList()->SizeText(0).toLongLong(&sized);
    const qint64 count = sized ? std::clamp<qint64>(size, 0, copy.Length) : 0;
    Require(hexView->DataSize() == count, "the hex view holds the count of bytes",
            QString::number(hexView->DataSize()));
    Require(WorkFileBytes(*hexView) == Bytes(copy.Bytes, std::size_t(count)),
            "the hex view holds the copy's first bytes");
    if (count > 0) {
        Require(messages.isEmpty(), "a datagram is shown without a message", messages.join('|'));
        Require(hexView->SelStart() == 0 && hexView->SelEnd() == 0, "the cursor is on byte 0");
    } else {
        Require(messages.size() == 1, "an empty insertion shows one message", messages.join('|'));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    SetMessageHook([](const QString &text) { messages << text; });
    window = new TformMenuPrincipal;
    list = window->findChild<TPacketListView *>(QStringLiteral("ListView1"));
    hexView = window->findChild<THexEditor *>(QStringLiteral("HexEditor1"));
    Require(list != nullptr && hexView != nullptr, "the window has its list and hex view");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<fuzzinput::Input> input = fuzzinput::Parse(data, size);
    if (!input)
        return -1; // too short to be an input: not added to the corpus
    // "Limpiar lista", then the datagram arrives as the intake takes it.
    window->Button3Click();
    TPacketListModel *model = window->PacketList();
    if (!fuzzrows::TakeFrame(*model, *input))
        return 0; // no IP datagram: no row

    // A click on the row.
    messages.clear();
    list->selectionModel()->select(model->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    window->ListView1Click();
    CheckClick();
    // The hex view posts its state changes; they must not pile up across inputs.
    QCoreApplication::sendPostedEvents();
    return 0;
}
