#include "common/rule_table_messages.h"

#include "common/utf8_path.h"

namespace zr9::rule_table_text {

namespace {

std::string Rows(int count) {
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

} // namespace

std::string Unreadable_On_Open(const Error& error, const Text_Source* texts) {
    return "The list file cannot be read:\n" + error.Describe(texts) +
           "\n\nThe list opens empty. OK replaces the file only after you confirm it.";
}

std::string Replace_Unreadable_Question(const std::filesystem::path& file) {
    return "The file " + Utf8_From_Path(file) +
           " could not be read when this window opened.\n"
           "Replace it with the list shown?";
}

std::string Rows_Not_Fitting_On_Open(const std::filesystem::path& file, int rows_not_fitting,
                                     int rows) {
    return "The file " + Utf8_From_Path(file) + " holds " + Rows(rows_not_fitting) +
           " more than the list can hold (" + std::to_string(rows) +
           ").\nThey are not shown, and saving the list would drop them from the file.";
}

std::string Drop_Rows_Question(const std::filesystem::path& file, int rows_not_fitting, int rows) {
    return "Saving drops the " + Rows(rows_not_fitting) + " after row " + std::to_string(rows) +
           " from the file " + Utf8_From_Path(file) + ".\nSave anyway?";
}

std::string Save_Failed(const Error& error, const Text_Source* texts) {
    return "The list was not saved:\n" + error.Describe(texts) +
           "\n\nAny earlier file is left as it was.";
}

} // namespace zr9::rule_table_text
