#include "j1939/transmit_frames.h"

#include "common/value_rules.h"
#include "text/text_table.h"

#include <cctype>
#include <cstdint>

namespace zr9::transmit_j1939 {

using namespace frame_list;

namespace {

constexpr int Row_Error_Text = 3435;
constexpr int Priority_Text = 3436;
constexpr int Data_Page_Text = 3437;
constexpr int PGN_Text = 3438;
constexpr int Source_Address_Text = 3439;
constexpr int Number_Bytes_Text = 3440;
constexpr int Too_Many_Bytes_Text = 3441;
constexpr int Send_Timer_Text = 3442;

constexpr int32_t Priority_Max = 7;
constexpr int32_t PGN_Max = 0x1FFFF;
constexpr int32_t Source_Address_Max = 255;
constexpr int32_t Send_Timer_Max = 65535;

constexpr const char* Default_Number_Bytes = "8";

Table_Layout Make_Table_Layout() {
    Table_Layout layout;
    layout.kind = Grid_Kind::Column_Grid;
    layout.rows = Frame_List_Rows;
    layout.columns = {
        Text_Column(3414, 0, 40, ""),
        Text_Column(3415, 3425, 50, "Priority"),
        Data_Page_Column(3416, 3426, 65),
        Text_Column(3417, 3427, 85, "PGN"),
        Text_Column(3418, 3428, 95, "SA"),
        Text_Column(3419, 3429, 60, "TP_NByte"),
        Check_Column(3420, 3430, 55, "On_Request", false),
        Check_Column(3421, 3431, 80, "On_Data_Change", false),
        Check_Column(3422, 3432, 60, "On_Timer", false),
        Text_Column(3423, 3433, 70, "SendTimer"),
        Text_Column(3424, 3434, 115, "Mnemonic"),
    };
    return layout;
}

std::string Upper_Case(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void Read_Row(pugi::xml_node element, Rule_Table& table, int row) {
    const Table_Layout& layout = List_Kind().layout;
    auto read = [&](int column, const char* missing) {
        table.Set_Text(row, column,
                       Attribute_Text(element, layout.columns[column].attribute, missing));
    };
    for (int column = column::Priority; column <= column::TP_NByte; ++column)
        read(column, "");
    if (table.Text(row, column::TP_NByte).empty())
        table.Set_Text(row, column::TP_NByte, Default_Number_Bytes);

    for (int column = column::On_Request; column <= column::On_Timer; ++column)
        table.Set_Text(row, column, std::string(No_Text));
    // Older files name one trigger in T_Type instead of the three flags.
    if (pugi::xml_attribute type = element.attribute("T_Type")) {
        const std::string trigger = Upper_Case(type.value());
        if (trigger == "ON DATA CHANGE")
            table.Set_Text(row, column::On_Data_Change, std::string(Yes_Text));
        else if (trigger == "ON TIMER")
            table.Set_Text(row, column::On_Timer, std::string(Yes_Text));
    } else {
        for (int column = column::On_Request; column <= column::On_Timer; ++column)
            read(column, "N");
    }

    read(column::SendTimer, "");
    read(column::Mnemonic, "");
}

} // namespace

std::optional<std::string> Controllo_Dati(const Rule_Table& table, const Text_Table& texts) {
    auto row_error = [&](int row, int check_text) {
        return Row_Error(texts, Row_Error_Text, row, check_text);
    };
    const int frames = Frame_Count(table, column::PGN);
    int total = 0;
    for (int row = 1; row <= frames; ++row) {
        auto number = [&](int column) { return Read_Int(table.Text(row, column), -1); };

        if (Outside(number(column::Priority), 0, Priority_Max))
            return row_error(row, Priority_Text);
        if (table.Text(row, column::DP).empty())
            return row_error(row, Data_Page_Text);
        if (Outside(number(column::PGN), 0, PGN_Max))
            return row_error(row, PGN_Text);
        if (Outside(number(column::SA), 0, Source_Address_Max))
            return row_error(row, Source_Address_Text);
        const int32_t bytes = number(column::TP_NByte);
        // The message names 0 as the lowest count, but a frame carries at least one byte.
        if (Outside(bytes, 1, NUM_BYTE_OUT))
            return row_error(row, Number_Bytes_Text) + std::to_string(NUM_BYTE_OUT);
        total += bytes;
        if (total > NUM_BYTE_OUT)
            return texts.Get_Text(Too_Many_Bytes_Text) + std::to_string(NUM_BYTE_OUT);
        if (Is_Yes(table.Text(row, column::On_Timer)) &&
            Outside(number(column::SendTimer), 1, Send_Timer_Max))
            return row_error(row, Send_Timer_Text);
    }
    return std::nullopt;
}

// The list ends at the first row whose PGN cell is empty, for the checks and for the file
// alike. Written up to the first empty Priority instead, a row with a Priority but no PGN,
// and every row after it, would reach the file without having been checked, and the image
// builder would read the missing PGN as 0.
const Frame_List_Kind& List_Kind() {
    static const Frame_List_Kind kind{Make_Table_Layout(),  Root_Element, column::PGN,
                                      Delete_Question_Text, Read_Row,     Controllo_Dati};
    return kind;
}

Result<Frame_File_Load> Load_Frames(const std::filesystem::path& file, Rule_Table& table) {
    return Load_Frame_File(file, table, List_Kind());
}

Status Save_Frames(const std::filesystem::path& file, const Rule_Table& table) {
    return Save_Frame_File(file, table, List_Kind());
}

} // namespace zr9::transmit_j1939
