/*
 * Builds the message texts of the list windows. Failure messages join a lead, the error's own
 * description and a piece of advice through Message_With_Details. Questions and warnings fill a
 * text's placeholders through Fill_Text, with the file name as Shown_Name gives it for the
 * workspace and the row counts as decimal strings. Every text is looked up with Text_Of in the
 * given Text_Source.
 */
#include "common/rule_table_messages.h"

#include "common/fill_text.h"
#include "common/rule_table_texts.h"

namespace zr9::rule_table_text {

std::string Unreadable_On_Open(const Error& error, const Text_Source* texts,
                               const std::filesystem::path& workspace) {
    return Message_With_Details(Text_Of(Unreadable_Lead, texts), error.Describe(texts, workspace),
                                Text_Of(Unreadable_Advice, texts));
}

std::string Replace_Unreadable_Question(const std::filesystem::path& file, const Text_Source* texts,
                                        const std::filesystem::path& workspace) {
    // The question shows only the file's name. It does not describe what made the file unreadable.
    return Fill_Text(Text_Of(Replace_Unreadable_Question_Text, texts),
                     {Shown_Name(file, workspace)});
}

std::string Rows_Not_Fitting_On_Open(const std::filesystem::path& file, int rows_not_fitting,
                                     int rows, const Text_Source* texts,
                                     const std::filesystem::path& workspace) {
    // The placeholders are filled in this order: file name, rows, then rows not fitting. The text
    // has to use them in that order.
    return Fill_Text(
        Text_Of(Rows_Not_Fitting_On_Open_Text, texts),
        {Shown_Name(file, workspace), std::to_string(rows), std::to_string(rows_not_fitting)});
}

std::string Drop_Rows_Question(const std::filesystem::path& file, int rows_not_fitting, int rows,
                               const Text_Source* texts, const std::filesystem::path& workspace) {
    // Fills the same placeholders in the same order as the warning on opening, so both texts share
    // one pattern.
    return Fill_Text(
        Text_Of(Drop_Rows_Question_Text, texts),
        {Shown_Name(file, workspace), std::to_string(rows), std::to_string(rows_not_fitting)});
}

std::string Save_Failed(const Error& error, const Text_Source* texts,
                        const std::filesystem::path& workspace) {
    return Message_With_Details(Text_Of(Save_Failed_Lead, texts), error.Describe(texts, workspace),
                                Text_Of(Save_Failed_Advice, texts));
}

std::string Csv_Unreadable(const Error& error, const Text_Source* texts) {
    // CSV errors are described without a workspace, unlike the file errors above.
    return Message_With_Details(Text_Of(Csv_Unreadable_Lead, texts), error.Describe(texts),
                                Text_Of(Csv_Unreadable_Advice, texts));
}

std::string Csv_Not_Written(const Error& error, const Text_Source* texts) {
    return Message_With_Details(Text_Of(Csv_Not_Written_Lead, texts), error.Describe(texts),
                                Text_Of(Csv_Not_Written_Advice, texts));
}

} // namespace zr9::rule_table_text
