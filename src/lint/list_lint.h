// Warnings about the three lists: what passes every check before saving and still builds an
// image that is probably not what the user meant (two variables on the same bytes, a type name
// the image takes for Boolean, a frame listed twice, ...). They never block anything: the
// grids mark the cells, step 6 asks before it builds, and `zr9cfg lint` prints them. Each rule
// has a stable code for tools; the messages come from the text table.
#pragma once

#include "common/project_files.h"
#include "common/result.h"
#include "common/rule_table.h"
#include "common/text_lookup.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

// The codes of the rules. Tools match on them, so they never change once released.
namespace lint_code {
// OPC UA variables; every rule looks at enabled rows with a type only, as the image does.
inline constexpr std::string_view Variable_Overlap = "variable-overlap";
inline constexpr std::string_view Variable_Duplicate_Name = "variable-duplicate-name";
inline constexpr std::string_view Variable_Empty_Name = "variable-empty-name";
inline constexpr std::string_view Variable_Length_Type = "variable-length-type";
inline constexpr std::string_view Variable_Unknown_Type = "variable-unknown-type";
inline constexpr std::string_view Variable_Past_End = "variable-past-end";
// J1939 frames, receive and transmit; the rows before the end of the list.
inline constexpr std::string_view Frame_Duplicate = "frame-duplicate";
inline constexpr std::string_view Frame_PDU1_Destination = "frame-pdu1-destination";
// Receive frames only: the transmit list has no transport-protocol box, the image decides.
inline constexpr std::string_view Frame_TP_Too_Long = "frame-tp-too-long";
inline constexpr std::string_view Frame_Needs_TP = "frame-needs-tp";
} // namespace lint_code

enum class Lint_List { Variables, Receive, Transmit };

struct Lint_Warning {
    std::string_view code; // one of lint_code
    Lint_List list = Lint_List::Variables;
    int row = 0;    // as the grid numbers it, from 1
    int column = 0; // the grid column, from 1 (column 0 holds the row numbers)
    std::string message;
    bool operator==(const Lint_Warning&) const = default;
};

// The lists to look at; a list left out is skipped. Each table has its list's layout
// (OPC_UA_Variables_Layout, receive_j1939::List_Kind, transmit_j1939::List_Kind).
struct Lint_Tables {
    const Rule_Table* variables = nullptr;
    const Rule_Table* receive = nullptr;
    const Rule_Table* transmit = nullptr;
};

// Every warning about the lists, ordered by list, row and column.
std::vector<Lint_Warning> Lint_Lists(const Lint_Tables& tables, const Text_Lookup& texts);

// The warnings of one list as marks on the cells of its grid, a cell's warnings joined one
// per line.
std::vector<Cell_Warning> Grid_Warnings(Lint_List list, const Rule_Table& table,
                                        const Text_Lookup& texts);

// What looking at a configuration folder found: the warnings, and the files that could not be
// read (the others are still looked at).
struct Project_Lint {
    std::vector<Lint_Warning> warnings;
    std::vector<Error> unreadable;
};

// Reads the three list files as their windows read them, so that rows are numbered as the
// grids show them, and looks at them. A missing file is an empty list.
Project_Lint Lint_Project(const Project_Files& files, const Text_Lookup& texts);

// The file of a list, its name only.
const char* List_File_Name(Lint_List list);
// The title of a column of a list, in the language of `texts`.
std::string Column_Title(Lint_List list, int column, const Text_Lookup& texts);
// lint_text::Place filled: "`file`, row 3, Length: the message".
std::string Describe(const Lint_Warning& warning, std::string_view file, const Text_Lookup& texts);

// The question of step 6: the heading, the first `shown` warnings with their file names, a
// line for the rest, then whether to build anyway.
std::string Build_Anyway_Question(const std::vector<Lint_Warning>& warnings,
                                  const Text_Lookup& texts, size_t shown = 12);

} // namespace zr9
