// Blocks of cells as spreadsheets put them on the clipboard: rows of tab-separated fields, a
// field holding a tab, a line break or a quote written in quotes with its quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

using Cell_Block = std::vector<std::vector<std::string>>;

// Line ends may be "\n" or "\r\n"; the line end after the last row adds no empty row.
Cell_Block Read_Tab_Separated(std::string_view text);
// Rows end with "\n", the last one too, as spreadsheets write them.
std::string Write_Tab_Separated(const Cell_Block& block);

} // namespace zr9
