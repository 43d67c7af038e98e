// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// What the packet list keeps of a long capture ("Conservar"): the newest Rows rows, and the
// newest rows whose captured bytes take at most Bytes together; 0 sets no such limit, and
// with both set the tighter one holds. The oldest rows go as new ones come.
struct TKeepLimit
{
    std::uint64_t Rows = 0;
    std::uint64_t Bytes = 0;

    bool IsSet() const { return Rows != 0 || Bytes != 0; }
    bool operator==(const TKeepLimit &) const = default;
};

// A size as a user writes it: a whole number of bytes, with an optional unit in powers of
// 1024 (k, M, G, T, each alone or with "B" or "iB" after it, in any case; "B" alone is bytes):
// "500M", "2GiB", "64k", "1048576". Nothing for text that is no size, or for 0.
std::optional<std::uint64_t> ParseSize(QStringView text);

// A size as the window writes it: "100 bytes", "64 KiB", "500 MiB", "1,5 GiB".
QString SizeText(std::uint64_t bytes);

// The limit as the status line names it: "100.000 filas", "500 MiB", "100.000 filas o 500 MiB".
QString KeepLimitText(const TKeepLimit &limit);
