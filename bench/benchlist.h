// SPDX-License-Identifier: MIT
#pragma once

// Rows put into the window's list as the capture's intake puts them: staged, each batch of
// BatchRows committed, then one pass of the event loop, so that the list's timers and paints
// run between batches as they do during a capture.
#include "packets/packetlistmodel.h"
#include "platform/shell.h"
#include "window/mainwindow.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

constexpr int BatchRows = 4096; // what one read event takes at most

// A datagram of `size` bytes: an IPv4 header (20 bytes, time to live 64) of the protocol
// between the addresses (the source's 4 bytes, then the destination's), then zeros.
inline std::vector<std::uint8_t>
Ipv4Datagram(int size, std::uint8_t protocol, const std::array<std::uint8_t, 8> &addresses)
{
    std::vector<std::uint8_t> bytes(std::size_t(size), 0);
    bytes[0] = 0x45;
    bytes[2] = std::uint8_t(size >> 8);
    bytes[3] = std::uint8_t(size);
    bytes[8] = 64;
    bytes[9] = protocol;
    std::copy(addresses.begin(), addresses.end(), bytes.begin() + 12);
    return bytes;
}

// Lets the window handle what a change posted: the model's signals, the layout, the paint.
inline void Settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// Stages `count` rows in batches; `stageRow(n)` stages the n-th of them.
template<typename StageRow>
void StageInBatches(TPacketListModel &model, int count, StageRow stageRow)
{
    for (int n = 0; n < count; ++n) {
        stageRow(n);
        if ((n + 1) % BatchRows == 0 || n + 1 == count) {
            model.CommitStaged();
            QCoreApplication::processEvents();
        }
    }
}

// The application and the window of a benchmark on the window's list: drawn offscreen, times in
// UTC (the Time column's texts alike on every machine), the fonts the list paints in registered
// before the window is made, and the window shown at the size given.
class TListBench
{
public:
    TListBench(int &argc, char **argv, int width, int height)
        : app_(Prepared(argc), argv)
    {
        RegisterFontSubstitutes();
        window_.emplace();
        window_->resize(width, height);
        window_->show();
    }

    TformMenuPrincipal &Window() { return *window_; }

private:
    // The environment the application reads when it is made.
    static int &Prepared(int &argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("TZ", "UTC");
        return argc;
    }

    QApplication app_;
    std::optional<TformMenuPrincipal> window_;
};
