// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes take the path of a received frame up to the row's texts
// and the hex view's insertion. Link-layer removal (the link type chosen by the input's first
// byte), DecodePacket, the packet list's Stage and CommitStaged, the seven columns and the
// tooltip, then a click's ListView1Click on the main window, built once and reused as a user
// reuses it. Besides the sanitizers' findings, a broken contract aborts:
// - the datagram lies inside the frame, and the row's copy holds exactly its bytes;
// - the row's texts equal a decoding of the frame's own bytes (the fuzzer's exact-size
//   buffer, so that any read past them is reported) and the time reads hh:nn:ss:zzz;
// - the tooltip is there exactly when the header promises more bytes than were received;
// - after the click the hex view holds the first min(Tamaño, received) bytes of the copy
//   with the cursor on byte 0, or, where that count is 0 or "Tamaño" is no number, nothing
//   and one message.
//
// Input format: bench/fuzzinput.h. Built and run by scripts/fuzz.sh.
#include "fuzzinput.h"
#include "hexeditorprobe.h"

#include "app/linklayer.h"
#include "app/mainwindow.h"
#include "app/packetlistmodel.h"
#include "app/packetlistview.h"
#include "app/packettexts.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QApplication *application = nullptr;
TformMenuPrincipal *window = nullptr;
TPacketListView *list = nullptr;
THexEditor *hexView = nullptr;
QStringList messages;

void Require(bool holds, const char *contract, const QString &detail = QString())
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_decoder: broken contract: %s %s\n", contract,
                 detail.toLocal8Bit().constData());
    std::abort();
}

QByteArray Bytes(const std::uint8_t *bytes, std::size_t length)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length));
}

void CheckRow(const IPv4Datagram &datagram, std::int64_t timestampUs)
{
    TPacketListModel *model = window->PacketList();
    Require(model->rowCount() == 1, "one row per datagram");
    const PacketCopy copy = model->Packet(0);
    const std::size_t kept = std::min<std::size_t>(datagram.Length, TPacketStore::MaxLength);
    Require(copy.Length == kept && Bytes(copy.Bytes, copy.Length) == Bytes(datagram.Bytes, kept),
            "the row's copy holds the datagram's bytes");
    Require(copy.TimestampUs == timestampUs, "the row keeps the capture time");

    const PacketTexts direct = DecodePacket(datagram.Bytes, kept, timestampUs);
    for (int column = 0; column < PacketTexts::ColumnCount; ++column) {
        const QString text = model->data(model->index(0, column)).toString();
        Require(text == direct[column], "the row's text equals the datagram's decoding", text);
    }
    static const QRegularExpression time(
        QStringLiteral("^\\d\\d(\\D+)\\d\\d\\1\\d\\d\\1\\d\\d\\d$"));
    Require(time.match(direct[PacketTexts::Time]).hasMatch(), "the time reads hh:nn:ss:zzz",
            direct[PacketTexts::Time]);

    bool sized = false;
    const qint64 size = direct[PacketTexts::Size].toLongLong(&sized);
    const QString tip = model->data(model->index(0, 0), Qt::ToolTipRole).toString();
    Require(tip.isEmpty() != (sized && size > qint64(copy.Length)),
            "a tooltip exactly when bytes are missing", tip);
}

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
    const IPv4Datagram datagram
        = FindIPv4Datagram(input->LinkType, input->Frame, input->FrameLength);
    if (datagram.Bytes == nullptr)
        return 0; // no IPv4 datagram: no row
    Require(datagram.Bytes >= input->Frame
                && datagram.Bytes + datagram.Length <= input->Frame + input->FrameLength,
            "the datagram lies inside the frame");

    // "Limpiar lista", then the datagram arrives as the intake takes it.
    window->Button3Click();
    TPacketListModel *model = window->PacketList();
    model->Stage(datagram.Bytes, std::uint32_t(datagram.Length), input->TimestampUs);
    model->CommitStaged();
    CheckRow(datagram, input->TimestampUs);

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
