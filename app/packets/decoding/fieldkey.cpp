// SPDX-License-Identifier: MIT
#include "fieldkey.h"

#include <cstring>

namespace {

// Maps field keys to their tshark names and back through one table, expanded from the same list as
// the enum so that a key's number is its index. The leading empty string fills the slot of None;
// without it each name would move to the key before it.
constexpr const char *Names[FieldKeyCount] = {"",
#define VQ_FIELD_KEY_NAME(id, name) name,
                                              VQ_FIELD_KEYS(VQ_FIELD_KEY_NAME)
#undef VQ_FIELD_KEY_NAME
};

} // namespace

const char *FieldKeyName(TFieldKey key)
{
    const int index = int(key);
    // None gives the empty text of slot 0, and Count or a number outside the enum gives an empty
    // text too.
    return index >= 0 && index < FieldKeyCount ? Names[index] : "";
}

TFieldKey FieldKeyOf(const char *name)
{
    // A linear search that starts after None and returns the first match, so a name listed twice
    // would always give the earlier key. `name` must not be null, as strcmp reads it.
    for (int index = 1; index < FieldKeyCount; ++index) {
        if (std::strcmp(Names[index], name) == 0)
            return TFieldKey(index);
    }
    return TFieldKey::None;
}
