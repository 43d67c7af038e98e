// SPDX-License-Identifier: MIT
#include "detailtext.h"

#include "fieldtext.h"
#include "fieldtree.h"

void AppendDetailText(std::string &out, const TFieldTree &tree, const std::string &indent)
{
    for (int index = 0; index < tree.Count(); ++index) {
        const TPacketField &field = tree.At(index);
        for (int level = 0; level <= field.Depth; ++level)
            out += indent;
        out += FieldLine(field, tree);
        if (field.Problem != TFieldProblem::None) {
            out += " [";
            out += field.Detail;
            out += ']';
        }
        out += '\n';
    }
}
