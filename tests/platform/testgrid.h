// SPDX-License-Identifier: MIT
#pragma once

// The grid the platform suites test the grid base with: it paints every cell white and
// records what the base class asks of it. On request it refuses cells, and fails (as a
// handler may) on a typed "!" and on a right click, to show that the base traps failures.
#include "platform/customgrid.h"
#include "platform/exception.h"
#include "platform/windowmessage.h"

#include <QPainter>

#include <set>
#include <tuple>
#include <utility>
#include <vector>

class TestGrid : public TCustomGrid
{
public:
    using Cell = std::pair<int, int>;

    TestGrid() = default;
    TestGrid(int cols, int rows, int fixedCols, int fixedRows, int colWidth, int rowHeight)
    {
        SetColCount(cols);
        SetRowCount(rows);
        SetFixedCols(fixedCols);
        SetFixedRows(fixedRows);
        SetDefaultColWidth(colWidth);
        SetDefaultRowHeight(rowHeight);
    }

    std::set<Cell> drawn;
    std::set<Cell> refused;
    std::vector<Cell> selectCalls;
    int scrolled = 0;
    int created = 0;
    std::vector<std::tuple<quint32, quintptr, qintptr>> messages;
    std::vector<int> keysDown;
    std::vector<int> chars;
    bool failOnRequest = false;

protected:
    void DrawCell(int col, int row, const QRect &rect) override
    {
        drawn.insert({col, row});
        Canvas()->fillRect(rect, Qt::white);
    }
    bool SelectCell(int col, int row) override
    {
        selectCalls.push_back({col, row});
        return !refused.count({col, row});
    }
    void KeyDown(int &key, Qt::KeyboardModifiers shift) override
    {
        keysDown.push_back(key);
        TCustomGrid::KeyDown(key, shift);
    }
    void KeyPress(int charCode) override
    {
        if (failOnRequest && charCode == '!')
            throw Exception(QStringLiteral("Invalid SelStart"));
        chars.push_back(charCode);
    }
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int, int, bool) override
    {
        if (failOnRequest && button == Qt::RightButton)
            throw Exception(QStringLiteral("SetMarker : Invalid marker index"));
    }
    void Scrolled() override { ++scrolled; }
    void CreateWnd() override { ++created; }
    void WindowMessage(TWindowMessage &m) override
    {
        messages.push_back({m.Msg, m.WParam, m.LParam});
    }
};
