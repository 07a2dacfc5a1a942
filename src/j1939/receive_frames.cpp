#include "j1939/receive_frames.h"

#include "common/value_rules.h"
#include "j1939/j1939_texts.h"
#include "text/text_table.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zr9::receive_j1939 {

using namespace frame_list;

namespace {

constexpr int32_t PGN_Max = 0xFFFF;
constexpr int32_t Source_Address_Max = 239;
// The longest transport-protocol message: 255 packets of 7 bytes.
constexpr int32_t TP_Message_Max = 1785;
constexpr int32_t CAN_Frame_Bytes = 8;
constexpr int32_t Request_Time_Min = 2;
constexpr int32_t Request_Time_Max = 10000000;

Table_Layout Make_Table_Layout() {
    using namespace receive_text;
    Table_Layout layout;
    layout.kind = Grid_Kind::Column_Grid;
    layout.rows = Frame_List_Rows;
    layout.columns = {
        Text_Column(Title_N, 0, 40, ""),
        Data_Page_Column(Title_DP, Hint_DP, 65),
        Text_Column(Title_PGN, Hint_PGN, 85, frame_file::PGN),
        Text_Column(Title_SA, Hint_SA, 95, frame_file::SA),
        Check_Column(Title_TP, Hint_TP, 113, frame_file::TP, true),
        Text_Column(Title_TP_Start, Hint_TP_Start, 65, frame_file::TP_Start),
        Text_Column(Title_TP_NByte, Hint_TP_NByte, 55, frame_file::TP_NByte),
        Check_Column(Title_Delete, Hint_Delete, 75, frame_file::Delete, true),
        Check_Column(Title_OnRequest, Hint_OnRequest, 75, frame_file::OnRequest, true),
        Text_Column(Title_OnReq_Time, Hint_OnReq_Time, 65, frame_file::OnReq_Time),
        Text_Column(Title_Mnemonic, Hint_Mnemonic, 120, frame_file::Mnemonic),
    };
    return layout;
}

// What a row element without the column's attribute gives: the boxes unticked, the usual
// request period, and nothing for the rest.
const char* Missing_Attribute(int column) {
    switch (column) {
    case column::TP:
    case column::Delete:
    case column::OnRequest:
        return "N";
    case column::OnReq_Time:
        return "1000";
    default:
        return "";
    }
}

void Read_Row(const Row_Values& values, Rule_Table& table, int row) {
    const Table_Layout& layout = List_Kind().layout;
    for (int column = column::DP; column <= column::Mnemonic; ++column)
        table.Set_Text(
            row, column,
            Attribute_Text(values, layout.columns[column].attribute, Missing_Attribute(column)));
}

// The number of kept bytes of one frame, or the text of the check it fails.
struct Byte_Count {
    int32_t bytes = 0;
    int failed_text = 0;
};

Byte_Count Transport_Protocol_Bytes(const std::string& start_text, const std::string& n_text) {
    const int64_t start = Read_Int(start_text, -1);
    if (Outside(start, 0, TP_Message_Max))
        return {0, receive_text::TP_Start_Error};
    const int32_t bytes = Read_Int(n_text, -1);
    if (bytes < 0 || start + bytes > TP_Message_Max)
        return {0, receive_text::TP_Sum_Error};
    return {bytes, 0};
}

Byte_Count Single_Frame_Bytes(const std::string& start_text, const std::string& n_text) {
    const bool no_start = Trim_Blanks(start_text).empty();
    const bool no_bytes = Trim_Blanks(n_text).empty();
    if (no_start && no_bytes)
        return {CAN_Frame_Bytes, 0};
    if (no_start || no_bytes)
        return {0, receive_text::Both_Given_Error};
    // An unreadable cell reads as -1, and a negative value lowers the sum below: start -5
    // with 8 bytes, or a start of "abc", would pass it and reach the image as a bogus
    // offset. Each value must therefore be a number of 0 or more before the sum is looked
    // at; 0 stays allowed, since a start of 0 with 8 bytes is a valid frame.
    const int64_t start = Read_Int(start_text, -1);
    if (start < 0)
        return {0, receive_text::Start_Byte_Error};
    const int32_t bytes = Read_Int(n_text, -1);
    if (bytes < 0)
        return {0, receive_text::Number_Bytes_Error};
    if (start + bytes > CAN_Frame_Bytes)
        return {0, receive_text::Frame_Sum_Error};
    return {bytes, 0};
}

// The first check that frame `row` fails. `total` takes the frame's kept bytes; a total over
// the limit is told once, at the frame that passes it.
std::optional<std::string> Check_Frame(const Rule_Table& table, int row, const Text_Lookup& texts,
                                       int64_t& total, bool& total_told) {
    auto row_error = [&](int check_text) {
        return Row_Error(texts, receive_text::Row_Error, row, check_text);
    };
    auto cell = [&](int column) -> const std::string& { return table.Text(row, column); };

    if (cell(column::DP).empty())
        return row_error(receive_text::Data_Page_Error);
    if (!Is_Data_Page(cell(column::DP)))
        return Data_Page_Error(texts, receive_text::Row_Error, row, cell(column::DP));
    if (Outside(Read_Int(cell(column::PGN), -1), 0, PGN_Max))
        return row_error(receive_text::PGN_Error);
    if (Outside(Read_Int(cell(column::SA), -1), 0, Source_Address_Max))
        return row_error(receive_text::Source_Address_Error);

    const Byte_Count count =
        Is_Yes(cell(column::TP))
            ? Transport_Protocol_Bytes(cell(column::TP_Start), cell(column::TP_NByte))
            : Single_Frame_Bytes(cell(column::TP_Start), cell(column::TP_NByte));
    if (count.failed_text != 0)
        return row_error(count.failed_text);
    total += count.bytes;
    if (total > NUM_BYTE_IN && !total_told) {
        total_told = true;
        return texts.Get_Text(receive_text::Too_Many_Bytes) + std::to_string(NUM_BYTE_IN);
    }

    if (Is_Yes(cell(column::OnRequest)) &&
        Outside(Read_Int(cell(column::OnReq_Time), -1), Request_Time_Min, Request_Time_Max))
        return row_error(receive_text::Request_Time_Error);
    return std::nullopt;
}

std::vector<Row_Problem> Check_Frames(const Rule_Table& table, const Text_Lookup& texts,
                                      bool every_row) {
    std::vector<Row_Problem> problems;
    const int frames = Frame_Count(table, column::PGN);
    int64_t total = 0;
    bool total_told = false;
    for (int row = 1; row <= frames; ++row)
        if (std::optional<std::string> problem =
                Check_Frame(table, row, texts, total, total_told)) {
            problems.push_back({row, std::move(*problem)});
            if (!every_row)
                break;
        }
    return problems;
}

} // namespace

std::optional<std::string> Controllo_Dati(const Rule_Table& table, const Text_Table& texts) {
    std::vector<Row_Problem> first = Check_Frames(table, texts, /*every_row=*/false);
    if (first.empty())
        return std::nullopt;
    return std::move(first.front().message);
}

const Frame_List_Kind& List_Kind() {
    static const Frame_List_Kind kind{Make_Table_Layout(),
                                      frame_file::Receive_Root,
                                      column::PGN,
                                      receive_text::Delete_Question,
                                      Read_Row,
                                      Check_Frames};
    return kind;
}

Result<Frame_File_Load> Load_Frames(const std::filesystem::path& file, Rule_Table& table) {
    return Load_Frame_File(file, table, List_Kind());
}

Status Save_Frames(const std::filesystem::path& file, const Rule_Table& table) {
    return Save_Frame_File(file, table, List_Kind());
}

} // namespace zr9::receive_j1939
