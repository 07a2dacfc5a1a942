/*
 * Finds warnings in the OPC UA variable list and the J1939 receive and transmit frame lists,
 * beside the checks before saving, about values the image builder would still take. Each list has
 * its own pass that hands warnings to a Collector, which fills the text template and appends to
 * one shared vector. Lint_Lists runs the passes for the tables it is given and sorts the result by
 * list, row and column. Grid_Warnings merges them per cell for a window, Lint_Project loads the
 * three files itself, and Build_Anyway_Question turns the warnings into the prompt shown before
 * the image is built.
 */
#include "lint/list_lint.h"

#include "common/fill_text.h"
#include "common/value_rules.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "lint/lint_texts.h"
#include "opcua/opcua_format.h"
#include "opcua/opcua_variables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace zr9 {

namespace {

// The longest message of the J1939 transport protocol: 255 packets of 7 bytes.
constexpr int64_t TP_Message_Max = 1785;
// A receive row without TP that keeps more bytes than this gets the Needs_TP warning.
constexpr int64_t CAN_Frame_Bytes = 8;
// PDU formats from 240 on are PDU2: the low byte of the PGN is part of the group number.
constexpr int64_t PDU2_First_Format = 240;
// A PGN with its data page bits: 18 bits.
constexpr int64_t PGN_With_Pages_Max = 0x3FFFF;

std::string Number(int64_t n) {
    return std::to_string(n);
}

// Five hex digits once the value passes 0xFFFF, so a PGN with a page bit shows as 0x1FEF1,
// otherwise four, as 0xFEF1.
std::string Hex(int64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, value > 0xFFFF ? "0x%05llX" : "0x%04llX",
                  static_cast<unsigned long long>(value));
    return text;
}

// A number as the image builder reads it, or none when the text holds none (Read_Int gives
// the fallback for it, which no cell can mean here).
std::optional<int64_t> Cell_Number(const Rule_Table& table, int row, int column) {
    // Read_Int gives -1 for text without a number; a negative number in the cell is treated the
    // same, as none.
    const int32_t value = Read_Int(table.Text(row, column), -1);
    if (value < 0)
        return std::nullopt;
    return value;
}

// Tags each warning with the list it was built for, so a pass only gives the code, row, column,
// text index and the values for the template's placeholders.
class Collector {
public:
    Collector(Lint_List list, const Text_Lookup& texts, std::vector<Lint_Warning>& out)
        : list_(list), texts_(texts), out_(out) {}

    void Add(std::string_view code, int row, int column, int text,
             std::initializer_list<std::string_view> values) {
        out_.push_back(
            {code, list_, row, column, Fill_Placeholders(texts_.Get_Text(text), values)});
    }

private:
    Lint_List list_;
    const Text_Lookup& texts_;
    std::vector<Lint_Warning>& out_;
};

// For rows sharing a key: the row each one names as its twin, the first row of the group for
// every later one and the second for the first.
template <typename Key>
std::vector<std::pair<int, int>> Twins(const std::vector<std::pair<Key, int>>& keyed_rows) {
    // Rows 3, 7 and 9 on one key give (3,7), (7,3) and (9,3); a key held by one row gives nothing.
    // Pairs come out grouped by key, in std::map order, not by row.
    std::map<Key, std::vector<int>> groups;
    for (const auto& [key, row] : keyed_rows)
        groups[key].push_back(row);
    std::vector<std::pair<int, int>> twins;
    for (const auto& [key, rows] : groups)
        for (size_t i = 0; rows.size() > 1 && i < rows.size(); ++i)
            twins.emplace_back(rows[i], i == 0 ? rows[1] : rows[0]);
    return twins;
}

// ---- OPC UA variables ----

// The bytes an enabled variable takes in the internal data array, where its Position is one
// the check before saving lets through.
struct Extent {
    int row = 0;
    int64_t first = 0;
    int64_t end = 0; // one past the last byte
};

// One pass over every row of the table, skipping rows with a blank Type or an unchecked Enable,
// gives the type and length warnings at once and gathers extents and names for the overlap and
// duplicate checks after the loop.
void Lint_Variables(const Rule_Table& table, const Text_Lookup& texts,
                    std::vector<Lint_Warning>& out) {
    Collector warn(Lint_List::Variables, texts, out);
    std::vector<Extent> extents;
    std::vector<std::pair<std::string, int>> names;

    for (int row = 1; row <= table.Rows(); ++row) {
        const std::string& type_text = table.Text(row, Col_Type);
        if (Trim_Blanks(type_text).empty() || !table.Checked(row, Col_Enable))
            continue;

        // The image takes the type by its exact name and any other text as Boolean.
        const OPC_UA_Type* type = Find_OPC_UA_Type(type_text);
        // A near match names the type the text resembles; otherwise the warning quotes the text
        // alone.
        if (!type) {
            if (const OPC_UA_Type* like = Find_OPC_UA_Type_Like(type_text))
                warn.Add(lint_code::Variable_Unknown_Type, row, Col_Type,
                         lint_text::Unknown_Type_Like, {type_text, like->name});
            else
                warn.Add(lint_code::Variable_Unknown_Type, row, Col_Type, lint_text::Unknown_Type,
                         {type_text});
        }

        // The image reads a Length that is not a number as 1.
        const std::string& length_text = table.Text(row, Col_Length);
        const int64_t length = Read_Int(length_text, 1);
        // Compared as text, since the type's length is a string; a locked type whose Length holds
        // no number reads as 1, so it warns unless the type's length is "1".
        if (type && type->length_locked && Number(length) != type->length)
            warn.Add(lint_code::Variable_Length_Type, row, Col_Length, lint_text::Length_Type,
                     {type->name, type->length, length_text});

        // A Position outside the array is the check's to refuse.
        const int32_t position = Read_Int(table.Text(row, Col_Position), -1);
        // A Length below 1 would give an empty or reversed range, so such a row takes no part in
        // the overlap check.
        if (position >= 0 && position < OPC_UA_Position_Limit && length >= 1) {
            const Extent extent{row, position, position + length};
            // Position 10 with Length 4 gives first 10 and end 14, bytes 10 to 13; the warning
            // names end minus 1 and the array's last byte.
            if (extent.end > OPC_UA_Position_Limit)
                warn.Add(lint_code::Variable_Past_End, row, Col_Position, lint_text::Past_End,
                         {Number(extent.end - 1), Number(OPC_UA_Position_Limit - 1)});
            // Kept even when it runs past the end, so its overlaps are still told.
            extents.push_back(extent);
        }

        const std::string& name = table.Text(row, Col_Name);
        // Only a name blank after trimming warns; the name is kept untrimmed for the exact
        // comparison.
        if (Trim_Blanks(name).empty())
            warn.Add(lint_code::Variable_Empty_Name, row, Col_Name, lint_text::Empty_Name, {});
        else
            names.emplace_back(name, row);
    }

    // Each variable names the first other one it shares bytes with: one warning per row, so
    // that a list of 250 variables on the same bytes does not give 62,000 lines.
    for (const Extent& a : extents)
        for (const Extent& b : extents) {
            // The shared bytes run from the later start to the earlier end: row 2 on 0 to 3 and
            // row 5 on 3 to 7 give first 3, end 4, so row 2 is told byte 3 and row 5, and row 5
            // the same with row 2.
            const int64_t first = std::max(a.first, b.first);
            const int64_t end = std::min(a.end, b.end);
            // Skips the row paired with itself, and pairs that share no byte.
            if (a.row == b.row || first >= end)
                continue;
            if (end - first == 1)
                warn.Add(lint_code::Variable_Overlap, a.row, Col_Position,
                         lint_text::Overlap_One_Byte, {Number(first), Number(b.row)});
            else
                warn.Add(lint_code::Variable_Overlap, a.row, Col_Position, lint_text::Overlap,
                         {Number(first), Number(end - 1), Number(b.row)});
            break;
        }

    // OPC UA browse names compare exactly, case and blanks included.
    for (const auto& [row, twin] : Twins(names))
        warn.Add(lint_code::Variable_Duplicate_Name, row, Col_Name, lint_text::Duplicate_Name,
                 {table.Text(row, Col_Name), Number(twin)});
}

// ---- J1939 frames ----

struct Frame_Columns {
    // The column indexes of the frame's identity, which differ between the receive and transmit
    // lists, so one identity pass serves both.
    int dp = 0;
    int pgn = 0;
    int sa = 0;
};

// The parameter group a frame's identifier carries, with both data page bits, as the image
// builder puts DP and PGN together.
std::optional<int64_t> Group_Of(const Rule_Table& table, int row, const Frame_Columns& columns) {
    const std::optional<int64_t> page = Cell_Number(table, row, columns.dp);
    const std::optional<int64_t> pgn = Cell_Number(table, row, columns.pgn);
    // Data page 0 or 1 only; Cell_Number already turns a negative page into none.
    if (!page || !pgn || *page > 1 || *pgn > PGN_With_Pages_Max)
        return std::nullopt;
    const int64_t group = *page * 0x10000 + *pgn;
    // DP 1 with a PGN that already carries a page bit can pass 18 bits, as 1 x 0x10000 + 0x3FFFF;
    // such a row is left out of the identity checks.
    if (group > PGN_With_Pages_Max)
        return std::nullopt;
    return group;
}

// Runs over the same rows the check before saving counts, up to the first empty PGN.
void Lint_Frame_Identities(Collector& warn, const Rule_Table& table, int frames,
                           const Frame_Columns& columns) {
    using Key = std::pair<int64_t, int64_t>; // group with pages, source address
    std::vector<std::pair<Key, int>> keyed;
    for (int row = 1; row <= frames; ++row) {
        const std::optional<int64_t> group = Group_Of(table, row, columns);
        if (!group)
            continue;
        // Bits 8 to 15 of the group: 0x0EA00 gives format 234, PDU1, and 0x0FEF1 gives 254, PDU2.
        const int64_t format = (*group >> 8) & 0xFF;
        const int64_t low_byte = *group & 0xFF;
        // In a PDU1 group the low byte is where the identifier carries the destination; the
        // group number itself ends in 00.
        if (format < PDU2_First_Format && low_byte != 0) {
            // Group_Of returned a group, so the PGN cell holds a number here.
            const int64_t pgn = *Cell_Number(table, row, columns.pgn);
            warn.Add(lint_code::Frame_PDU1_Destination, row, columns.pgn,
                     lint_text::PDU1_Destination,
                     {Hex(pgn), Number(format), Number(low_byte), Hex(pgn & ~int64_t{0xFF})});
        }
        // A row with no SA number keeps its PDU1 warning but skips the duplicate check.
        if (const std::optional<int64_t> sa = Cell_Number(table, row, columns.sa))
            keyed.push_back({{*group, *sa}, row});
    }
    // The key holds the group with its page, so DP 0 with PGN 0x1FEF1 and DP 1 with PGN 0x0FEF1
    // both give 0x1FEF1 and count as the same frame from the same address.
    for (const auto& [row, twin] : Twins(keyed))
        warn.Add(lint_code::Frame_Duplicate, row, columns.pgn, lint_text::Duplicate_Frame,
                 {Number(*Cell_Number(table, row, columns.dp)),
                  Hex(*Cell_Number(table, row, columns.pgn)),
                  Number(*Cell_Number(table, row, columns.sa)), Number(twin)});
}

void Lint_Receive(const Rule_Table& table, const Text_Lookup& texts,
                  std::vector<Lint_Warning>& out) {
    namespace column = receive_j1939::column;
    Collector warn(Lint_List::Receive, texts, out);
    const int frames = Frame_Count(table, column::PGN);
    Lint_Frame_Identities(warn, table, frames, {column::DP, column::PGN, column::SA});

    for (int row = 1; row <= frames; ++row) {
        // A row without a byte count gives neither length warning.
        const std::optional<int64_t> bytes = Cell_Number(table, row, column::TP_NByte);
        if (!bytes)
            continue;
        if (Is_Yes(table.Text(row, column::TP))) {
            const std::optional<int64_t> start = Cell_Number(table, row, column::TP_Start);
            // Start 1700 with 100 bytes gives 1800, above 1785, and warns; a TP_Start with no
            // number gives no warning.
            if (start && *start + *bytes > TP_Message_Max)
                warn.Add(lint_code::Frame_TP_Too_Long, row, column::TP_NByte,
                         lint_text::TP_Too_Long,
                         {Number(*start), Number(*bytes), Number(*start + *bytes),
                          Number(TP_Message_Max)});
        } else if (*bytes > CAN_Frame_Bytes) {
            warn.Add(lint_code::Frame_Needs_TP, row, column::TP_NByte, lint_text::Needs_TP,
                     {Number(*bytes)});
        }
    }
}

// The transmit list gets only the identity checks.
void Lint_Transmit(const Rule_Table& table, const Text_Lookup& texts,
                   std::vector<Lint_Warning>& out) {
    namespace column = transmit_j1939::column;
    Collector warn(Lint_List::Transmit, texts, out);
    Lint_Frame_Identities(warn, table, Frame_Count(table, column::PGN),
                          {column::DP, column::PGN, column::SA});
}

// Gives the column titles for Describe; the variables layout is built on the first call and kept,
// the frame layouts come from each list's kind.
const Table_Layout& Layout_Of(Lint_List list) {
    static const Table_Layout variables = OPC_UA_Variables_Layout();
    switch (list) {
    case Lint_List::Receive:
        return receive_j1939::List_Kind().layout;
    case Lint_List::Transmit:
        return transmit_j1939::List_Kind().layout;
    case Lint_List::Variables:
        break;
    }
    return variables;
}

} // namespace

std::vector<Lint_Warning> Lint_Lists(const Lint_Tables& tables, const Text_Lookup& texts) {
    std::vector<Lint_Warning> warnings;
    if (tables.variables)
        Lint_Variables(*tables.variables, texts, warnings);
    if (tables.receive)
        Lint_Receive(*tables.receive, texts, warnings);
    if (tables.transmit)
        Lint_Transmit(*tables.transmit, texts, warnings);
    // Stable, so warnings on the same cell keep the order their pass added them.
    std::stable_sort(
        warnings.begin(), warnings.end(), [](const Lint_Warning& a, const Lint_Warning& b) {
            return std::tie(a.list, a.row, a.column) < std::tie(b.list, b.row, b.column);
        });
    return warnings;
}

std::vector<Cell_Warning> Grid_Warnings(Lint_List list, const Rule_Table& table,
                                        const Text_Lookup& texts) {
    Lint_Tables tables;
    switch (list) {
    case Lint_List::Variables:
        tables.variables = &table;
        break;
    case Lint_List::Receive:
        tables.receive = &table;
        break;
    case Lint_List::Transmit:
        tables.transmit = &table;
        break;
    }
    std::vector<Cell_Warning> marks;
    // After the sort, warnings on one cell sit next to each other, so each is joined onto the
    // previous mark with a line break or starts a new one.
    for (Lint_Warning& warning : Lint_Lists(tables, texts)) {
        if (!marks.empty() && marks.back().row == warning.row &&
            marks.back().column == warning.column)
            marks.back().text += "\n" + warning.message;
        else
            marks.push_back({warning.row, warning.column, std::move(warning.message)});
    }
    return marks;
}

// Loads the three files into lists of its own, apart from any open window; a file that fails to
// load leaves its table out, its error goes to unreadable, and the other lists are still linted.
Project_Lint Lint_Project(const Project_Files& files, const Text_Lookup& texts) {
    Project_Lint lint;
    OPC_UA_Variable_List variables;
    Frame_List_Editor receive(receive_j1939::List_Kind());
    Frame_List_Editor transmit(transmit_j1939::List_Kind());
    Lint_Tables tables;
    auto load = [&](Rule_List& list, const std::filesystem::path& file, const Rule_Table*& slot) {
        Result<List_File_Load> loaded = list.Load(file);
        if (loaded)
            slot = &list.Table();
        else
            lint.unreadable.push_back(loaded.error());
    };
    load(variables, files.OPC_UA_Server_File, tables.variables);
    load(receive, files.J1939_Rec_Frames_File, tables.receive);
    load(transmit, files.J1939_Send_Frames_File, tables.transmit);
    lint.warnings = Lint_Lists(tables, texts);
    return lint;
}

// Variables breaks out of the switch to the final return.
const char* List_File_Name(Lint_List list) {
    switch (list) {
    case Lint_List::Receive:
        return J1939_Rec_Frames_File_Name;
    case Lint_List::Transmit:
        return J1939_Send_Frames_File_Name;
    case Lint_List::Variables:
        break;
    }
    return OPC_UA_Server_File_Name;
}

std::string Column_Title(Lint_List list, int column, const Text_Lookup& texts) {
    const Table_Layout& layout = Layout_Of(list);
    // A column outside the layout gives an empty title, so the Place template still gets its four
    // values.
    if (column < 0 || column >= static_cast<int>(layout.columns.size()))
        return {};
    return texts.Get_Text(layout.columns[static_cast<size_t>(column)].title_text);
}

std::string Describe(const Lint_Warning& warning, std::string_view file, const Text_Lookup& texts) {
    return Fill_Placeholders(texts.Get_Text(lint_text::Place),
                             {file, Number(warning.row),
                              Column_Title(warning.list, warning.column, texts), warning.message});
}

// With 12 warnings and shown 10: the heading with 12, ten described warnings, a line standing for
// the other 2, a blank line and the question; shown 0 leaves only the heading and that line with
// the full count.
std::string Build_Anyway_Question(const std::vector<Lint_Warning>& warnings,
                                  const Text_Lookup& texts, size_t shown) {
    std::string question =
        Fill_Placeholders(texts.Get_Text(lint_text::Warnings_Heading), {Number(warnings.size())});
    for (size_t i = 0; i < warnings.size() && i < shown; ++i)
        question += "\n" + Describe(warnings[i], List_File_Name(warnings[i].list), texts);
    if (warnings.size() > shown)
        question += "\n" + Fill_Placeholders(texts.Get_Text(lint_text::More_Warnings),
                                             {Number(warnings.size() - shown)});
    return question + "\n\n" + texts.Get_Text(lint_text::Build_Anyway_Question);
}

} // namespace zr9
