// What the core below the text table reads of it: an entry in the language in use and its
// English default. Text_Table (text/text_table.h) is the one implementation; the lists' CSV
// import and export take their column titles and messages through this, since the text area
// sits above common.
#pragma once

#include "common/result.h"

#include <string>
#include <string_view>

namespace zr9 {

// Get_Text (from Text_Source): the text of entry n in the language in use; the empty text for
// an n outside the table.
class Text_Lookup : public Text_Source {
public:
    // The English default of entry n, whatever language is in use.
    virtual std::string_view English_Text(int n) const = 0;
};

} // namespace zr9
