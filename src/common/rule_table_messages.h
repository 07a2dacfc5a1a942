// What the list windows say about a list file they cannot take as it is: a file that does not
// parse, and a file with more rows than the list holds. The text table has no entries for
// these cases, so the messages are in English.
#pragma once

#include "common/result.h"

#include <filesystem>
#include <string>

namespace zr9::rule_table_text {

// On opening: the file could not be read, the list opens empty.
std::string Unreadable_On_Open(const Error& error, const Text_Source* texts = nullptr);
// On OK: whether the unreadable file may be replaced by the list shown.
std::string Replace_Unreadable_Question(const std::filesystem::path& file);

// On opening: rows of the file after row `rows` are not shown.
std::string Rows_Not_Fitting_On_Open(const std::filesystem::path& file, int rows_not_fitting,
                                     int rows);
// On OK: whether saving may drop those rows from the file.
std::string Drop_Rows_Question(const std::filesystem::path& file, int rows_not_fitting, int rows);

// A save that failed, naming the file.
std::string Save_Failed(const Error& error, const Text_Source* texts = nullptr);

} // namespace zr9::rule_table_text
