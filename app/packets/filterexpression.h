// SPDX-License-Identifier: MIT
#pragma once

#include "filterterm.h"

#include <vector>

// The display filter once read: a tree of terms' tests joined by all-of, any-of and not, kept
// as a flat list of nodes that refer to their operands by index. Built bottom-up: each Add
// returns the new node's index, and SetRoot names the one that decides.
class TFilterExpression
{
public:
    int AddTest(TRowTest test);
    int AddNot(int operand);
    // All or any of the operands (at least two).
    int AddAll(std::vector<int> operands);
    int AddAny(std::vector<int> operands);
    void SetRoot(int node) { root_ = node; }

    // True when there is no node to decide: every row matches.
    bool Empty() const { return root_ < 0; }
    // Whether the row matches; operands are tried in order and stop as soon as the result is
    // known, so a costly term placed last runs only on the rows that need it.
    bool Matches(const TFilterRow &row) const { return root_ < 0 || Matches(root_, row); }

private:
    struct TNode
    {
        enum class TOp { Test, Not, All, Any };
        TOp Op = TOp::Test;
        TRowTest Test;
        std::vector<int> Operands;
    };

    bool Matches(int node, const TFilterRow &row) const;

    std::vector<TNode> nodes_;
    int root_ = -1;
};
