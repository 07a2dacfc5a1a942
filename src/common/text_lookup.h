// What the core below the text table reads of it: an entry in the language in use and its
// English default. Text_Table (text/text_table.h) is the one implementation; the lists' CSV
// import and export take their column titles and messages through this, since the text area
// sits above common.
#pragma once

#include <string>
#include <string_view>

namespace zr9 {

class Text_Lookup {
public:
    // The text of entry n in the language in use; the empty text for an n outside the table.
    virtual const std::string& Get_Text(int n) const = 0;
    // The English default of entry n, whatever language is in use.
    virtual std::string_view English_Text(int n) const = 0;

protected:
    Text_Lookup() = default;
    Text_Lookup(const Text_Lookup&) = default;
    Text_Lookup& operator=(const Text_Lookup&) = default;
    ~Text_Lookup() = default;
};

} // namespace zr9
