// The three list windows as the window tests meet them: how to build each, which file it
// edits, and list files of any length to open it on.
#pragma once

#include "common/ui/rule_table_model.h"
#include "common/ui/rule_table_view.h"
#include "common/ui/rule_table_window.h"
#include "j1939/ui/receive_window.h"
#include "j1939/ui/transmit_window.h"
#include "opcua/ui/opcua_window.h"
#include "state/program_state.h"
#include "temp_folder.h"

#include <QDir>
#include <QString>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

namespace zr9::test {

struct Window_Kind {
    const char* name;
    std::unique_ptr<ui::Rule_Table_Window> (*make)(Program_State& state);
    std::filesystem::path Program_State::*file;
    const char* file_name;
    int rows;       // M
    int columns;    // C
    int key_column; // a text column every row of Rows_File fills
    int check_box;  // a check-box column
    // A file of `rows` rows that passes the window's checks; row r has "r" in its key column.
    std::string (*rows_file)(int rows);
};

inline std::string Variables_File(int rows) {
    std::string text = "<OPC_UA_Server><OPC_UA_Server_Variables>";
    for (int row = 1; row <= rows; ++row)
        text += "<row Enable=\"Y\" Type=\"Int16\" Position=\"" + std::to_string(row % 2000) +
                "\" Length=\"2\" Name=\"" + std::to_string(row) +
                "\" ReadWrite=\"Read Only\" Mnemonic=\"\"/>";
    return text + "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.000-->";
}

// One byte per frame keeps the longest lists inside both data areas.
inline std::string Receive_File(int rows) {
    std::string text = "<Receive_J1939>";
    for (int row = 1; row <= rows; ++row)
        text += "<row DP=\"0\" PGN=\"" + std::to_string(row) +
                "\" SA=\"0\" TP=\"N\" TP_Start=\"0\" TP_NByte=\"1\" Delete=\"N\" OnRequest=\"N\" "
                "OnReq_Time=\"1000\" Mnemonic=\"\"/>";
    return text + "</Receive_J1939><!--SW_VERSION = 1.000-->";
}

inline std::string Transmit_File(int rows) {
    std::string text = "<Transmit_J1939>";
    for (int row = 1; row <= rows; ++row)
        text += "<row Priority=\"6\" DP=\"0\" PGN=\"" + std::to_string(row) +
                "\" SA=\"0\" TP_NByte=\"1\" On_Request=\"N\" On_Data_Change=\"N\" On_Timer=\"N\" "
                "SendTimer=\"\" Mnemonic=\"\"/>";
    return text + "</Transmit_J1939><!--SW_VERSION = 1.000-->";
}

template <typename Window> std::unique_ptr<ui::Rule_Table_Window> Make(Program_State& state) {
    return std::make_unique<Window>(state);
}

inline const Window_Kind Window_Kinds[] = {
    {"OPC UA", Make<ui::TFOPC_UA_Server_Access>, &Program_State::OPC_UA_Server_File,
     "OPC_UA_Server.xml", 250, 7, 5, 1, Variables_File},
    {"Receive", Make<ui::TFReceiveJ1939>, &Program_State::J1939_Rec_Frames_File,
     "J1939_Rec_Frames.xml", 512, 10, 2, 4, Receive_File},
    {"Transmit", Make<ui::TFTransmitJ1939>, &Program_State::J1939_Send_Frames_File,
     "J1939_Send_Frames.xml", 512, 10, 3, 6, Transmit_File},
};

// A program state whose active configuration is a fresh folder.
struct Test_Project {
    Test_Project() {
        state.Project_Dir = folder.path();
        state.Active_Conf_Name = "Test";
        state.Set_Files();
    }
    Temp_Folder folder;
    Program_State state;
};

inline void Select(ui::Rule_Table_Window& window, int row, int column) {
    window.Grid()->Go_To({row, column});
}

inline QString Cell(const ui::Rule_Table_Window& window, int row, int column) {
    return QString::fromStdString(window.Table().Text(row, column));
}

// Saves what the window shows, under the window's class name and `suffix`.
inline void Save_Screenshot(QWidget& window, const QString& name) {
    QDir().mkpath(QStringLiteral(ZR9_SCREENSHOT_DIR));
    QVERIFY(window.grab().save(QStringLiteral(ZR9_SCREENSHOT_DIR "/") + name + ".png"));
}

} // namespace zr9::test
