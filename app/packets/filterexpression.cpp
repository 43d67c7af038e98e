// SPDX-License-Identifier: MIT
#include "filterexpression.h"

#include <utility>

// Appends nodes to one vector and evaluates them by recursion from the root. An operand is named
// by its index, which stays valid when the vector grows and moves its nodes, and it has to be
// added before the node that refers to it.
int TFilterExpression::AddTest(TRowTest test)
{
    nodes_.push_back({TNode::TOp::Test, std::move(test), {}});
    return int(nodes_.size()) - 1;
}

int TFilterExpression::AddNot(int operand)
{
    nodes_.push_back({TNode::TOp::Not, {}, {operand}});
    return int(nodes_.size()) - 1;
}

int TFilterExpression::AddAll(std::vector<int> operands)
{
    nodes_.push_back({TNode::TOp::All, {}, std::move(operands)});
    return int(nodes_.size()) - 1;
}

int TFilterExpression::AddAny(std::vector<int> operands)
{
    nodes_.push_back({TNode::TOp::Any, {}, std::move(operands)});
    return int(nodes_.size()) - 1;
}

bool TFilterExpression::Matches(int node, const TFilterRow &row) const
{
    const TNode &n = nodes_[std::size_t(node)];
    switch (n.Op) {
    case TNode::TOp::Test:
        return n.Test(row);
    case TNode::TOp::Not:
        // A Not node has exactly one operand, put there by AddNot.
        return !Matches(n.Operands.front(), row);
    case TNode::TOp::All:
        for (const int operand : n.Operands) {
            if (!Matches(operand, row))
                return false;
        }
        // With no operands this would match every row, and Any none.
        return true;
    case TNode::TOp::Any:
        for (const int operand : n.Operands) {
            if (Matches(operand, row))
                return true;
        }
        return false;
    }
    return false;
}
