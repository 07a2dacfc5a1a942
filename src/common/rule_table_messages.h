// What the list windows say about a list file they cannot take as it is: a file that does not
// parse, a file with more rows than the list holds, and a save that failed. Worded in the
// table `texts` when given, else in English; files are named relative to `workspace`.
#pragma once

#include "common/result.h"

#include <filesystem>
#include <string>

namespace zr9::rule_table_text {

// On opening: the file could not be read, the list opens empty.
std::string Unreadable_On_Open(const Error& error, const Text_Source* texts,
                               const std::filesystem::path& workspace);
// On OK: whether the unreadable file may be replaced by the list shown.
std::string Replace_Unreadable_Question(const std::filesystem::path& file, const Text_Source* texts,
                                        const std::filesystem::path& workspace);

// On opening: rows of the file after row `rows` are not shown.
std::string Rows_Not_Fitting_On_Open(const std::filesystem::path& file, int rows_not_fitting,
                                     int rows, const Text_Source* texts,
                                     const std::filesystem::path& workspace);
// On OK: whether saving may drop those rows from the file.
std::string Drop_Rows_Question(const std::filesystem::path& file, int rows_not_fitting, int rows,
                               const Text_Source* texts, const std::filesystem::path& workspace);

// A save that failed, naming the file.
std::string Save_Failed(const Error& error, const Text_Source* texts,
                        const std::filesystem::path& workspace);

// A CSV file chosen for import that cannot be read, and an export that failed; a CSV file lies
// anywhere, so it is named whole.
std::string Csv_Unreadable(const Error& error, const Text_Source* texts);
std::string Csv_Not_Written(const Error& error, const Text_Source* texts);

} // namespace zr9::rule_table_text
