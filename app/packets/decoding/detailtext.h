// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class TFieldTree;

// The tree as text, one field a line ("name: value") after `prefix`, each level indented by
// `indent` more, a problem after its field in brackets (unless its value says it already);
// UTF-8, each line ending in a line feed. The console's --detail and the detail pane's copy of
// the whole tree.
void AppendDetailText(std::string &out,
                      const TFieldTree &tree,
                      const std::string &prefix,
                      const std::string &indent);
