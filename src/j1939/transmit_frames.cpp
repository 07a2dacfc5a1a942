#include "j1939/transmit_frames.h"

#include "common/value_rules.h"
#include "j1939/j1939_texts.h"
#include "text/text_table.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zr9::transmit_j1939 {

using namespace frame_list;

namespace {

constexpr int32_t Priority_Max = 7;
constexpr int32_t PGN_Max = 0x1FFFF;
constexpr int32_t Source_Address_Max = 255;
constexpr int32_t Send_Timer_Max = 65535;

Table_Layout Make_Table_Layout() {
    using namespace transmit_text;
    Table_Layout layout;
    layout.kind = Grid_Kind::Column_Grid;
    layout.rows = Frame_List_Rows;
    layout.columns = {
        Text_Column(Title_N, 0, 40, ""),
        Text_Column(Title_Priority, Hint_Priority, 50, frame_file::Priority),
        Data_Page_Column(Title_DP, Hint_DP, 65),
        Text_Column(Title_PGN, Hint_PGN, 85, frame_file::PGN),
        Text_Column(Title_SA, Hint_SA, 95, frame_file::SA),
        Text_Column(Title_TP_NByte, Hint_TP_NByte, 60, frame_file::TP_NByte),
        Check_Column(Title_On_Request, Hint_On_Request, 55, frame_file::On_Request, false),
        Check_Column(Title_On_Data_Change, Hint_On_Data_Change, 80, frame_file::On_Data_Change,
                     false),
        Check_Column(Title_On_Timer, Hint_On_Timer, 60, frame_file::On_Timer, false),
        Text_Column(Title_SendTimer, Hint_SendTimer, 70, frame_file::SendTimer),
        Text_Column(Title_Mnemonic, Hint_Mnemonic, 115, frame_file::Mnemonic),
    };
    return layout;
}

std::string Upper_Case(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void Read_Row(const Row_Values& values, Rule_Table& table, int row) {
    const Table_Layout& layout = List_Kind().layout;
    auto read = [&](int column, const char* missing) {
        table.Set_Text(row, column,
                       Attribute_Text(values, layout.columns[column].attribute, missing));
    };
    for (int column = column::Priority; column <= column::TP_NByte; ++column)
        read(column, "");
    if (table.Text(row, column::TP_NByte).empty())
        table.Set_Text(row, column::TP_NByte, std::to_string(frame_file::Default_TP_NByte));

    for (int column = column::On_Request; column <= column::On_Timer; ++column)
        table.Set_Text(row, column, std::string(No_Text));
    // Older files name one trigger in T_Type instead of the three flags.
    if (std::optional<std::string_view> type = values.Value(frame_file::T_Type)) {
        const std::string trigger = Upper_Case(std::string(*type));
        if (trigger == frame_file::T_Type_On_Data_Change)
            table.Set_Text(row, column::On_Data_Change, std::string(Yes_Text));
        else if (trigger == frame_file::T_Type_On_Timer)
            table.Set_Text(row, column::On_Timer, std::string(Yes_Text));
    } else {
        for (int column = column::On_Request; column <= column::On_Timer; ++column)
            read(column, "N");
    }

    read(column::SendTimer, "");
    read(column::Mnemonic, "");
}

// The first check that frame `row` fails. `total` takes the frame's data bytes; a total over
// the limit is told once, at the frame that passes it.
std::optional<std::string> Check_Frame(const Rule_Table& table, int row, const Text_Lookup& texts,
                                       int& total, bool& total_told) {
    auto row_error = [&](int check_text) {
        return Row_Error(texts, transmit_text::Row_Error, row, check_text);
    };
    auto number = [&](int column) { return Read_Int(table.Text(row, column), -1); };

    if (Outside(number(column::Priority), 0, Priority_Max))
        return row_error(transmit_text::Priority_Error);
    const std::string& page = table.Text(row, column::DP);
    if (page.empty())
        return row_error(transmit_text::Data_Page_Error);
    if (!Is_Data_Page(page))
        return Data_Page_Error(texts, transmit_text::Row_Error, row, page);
    const int32_t pgn = number(column::PGN);
    if (Outside(pgn, 0, PGN_Max))
        return row_error(transmit_text::PGN_Error);
    // The PGN reaches 0x1FFFF because it may carry the data page bit itself. The image adds
    // DP x 65536 on top, so with Data Page 1 a PGN above 0xFFFF carries into bit 25 of the
    // identifier, the extended data page, and the frame would go out on a page J1939 reserves.
    if (Read_Int(page, -1) == 1 && pgn > 0xFFFF)
        return row_error(frame_text::PGN_Page_Carry_Error);
    if (Outside(number(column::SA), 0, Source_Address_Max))
        return row_error(transmit_text::Source_Address_Error);
    const int32_t bytes = number(column::TP_NByte);
    // The message names 0 as the lowest count, but a frame carries at least one byte.
    if (Outside(bytes, 1, NUM_BYTE_OUT))
        return row_error(transmit_text::Number_Bytes_Error) + std::to_string(NUM_BYTE_OUT);
    total += bytes;
    if (total > NUM_BYTE_OUT && !total_told) {
        total_told = true;
        return texts.Get_Text(transmit_text::Too_Many_Bytes) + std::to_string(NUM_BYTE_OUT);
    }
    if (Is_Yes(table.Text(row, column::On_Timer)) &&
        Outside(number(column::SendTimer), 1, Send_Timer_Max))
        return row_error(transmit_text::Send_Timer_Error);
    return std::nullopt;
}

std::vector<Row_Problem> Check_Frames(const Rule_Table& table, const Text_Lookup& texts,
                                      bool every_row) {
    std::vector<Row_Problem> problems;
    const int frames = Frame_Count(table, column::PGN);
    int total = 0;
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

// The list ends at the first row whose PGN cell is empty, for the checks and for the file
// alike. Written up to the first empty Priority instead, a row with a Priority but no PGN,
// and every row after it, would reach the file without having been checked, and the image
// builder would read the missing PGN as 0.
const Frame_List_Kind& List_Kind() {
    static const Frame_List_Kind kind{Make_Table_Layout(),
                                      frame_file::Transmit_Root,
                                      column::PGN,
                                      transmit_text::Delete_Question,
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

} // namespace zr9::transmit_j1939
