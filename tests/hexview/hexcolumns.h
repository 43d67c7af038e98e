// SPDX-License-Identifier: MIT
#pragma once

// The columns of a hex view with 16 bytes a row, as the suites name them: byte k of a row has
// its digit columns 2 + 2k and 3 + 2k, the blank gap is column 34, and byte k's character is
// in column 35 + k.
constexpr int Hex0 = 2;
constexpr int Gap = 34;
constexpr int Char0 = 35;

constexpr int HexColumn(int byteInRow, int digit = 0)
{
    return Hex0 + 2 * byteInRow + digit;
}

constexpr int CharColumn(int byteInRow)
{
    return Char0 + byteInRow;
}
