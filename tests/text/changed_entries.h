// What a language file did to a table: the entries that differ from the English defaults.
#pragma once

#include "text/text_table.h"

#include <map>
#include <string>

namespace zr9::test {

inline std::map<int, std::string> Changed_Entries(const Text_Table& table) {
    std::map<int, std::string> changed;
    for (int n = 0; n < Text_Count; ++n)
        if (table.Get_Text(n) != Default_Text(n))
            changed[n] = table.Get_Text(n);
    return changed;
}

} // namespace zr9::test
