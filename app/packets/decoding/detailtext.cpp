// SPDX-License-Identifier: MIT
#include "detailtext.h"

#include "fieldtext.h"
#include "fieldtree.h"

// Writes the tree by walking its fields in index order, with Depth alone giving the indent, and
// asks FieldLine for each one's text.
void AppendDetailText(std::string &out,
                      const TFieldTree &tree,
                      const std::string &prefix,
                      const std::string &indent)
{
    for (int index = 0; index < tree.Count(); ++index) {
        const TPacketField &field = tree.At(index);
        out += prefix;
        for (int level = 0; level < field.Depth; ++level)
            out += indent;
        // Kept to be searched for the problem's detail; an empty detail is found in any line, so
        // it adds no brackets.
        const std::string line = FieldLine(field, tree);
        out += line;
        // The problem in brackets, unless the value already says it.
        if (field.Problem != TFieldProblem::None && line.find(field.Detail) == std::string::npos) {
            out += " [";
            out += field.Detail;
            out += ']';
        }
        out += '\n';
    }
}
