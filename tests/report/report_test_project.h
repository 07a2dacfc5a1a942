// Configuration folders for the picture and report tests: the three lists written as their
// files, row by row, with any text in any attribute.
#pragma once

#include "common/project_files.h"
#include "temp_folder.h"

#include <string>
#include <vector>

namespace zr9::test {

// One row of the variables list; every field is the attribute text exactly as written, so a row
// can put a non-number or an empty string into Position or Length.
struct Variable_Row {
    std::string enable, type, position, length, name;
};

struct Frame_Row {
    // One receive or transmit row; mnemonic defaults to empty, so a row given only as pgn and
    // bytes still writes Mnemonic="".
    std::string pgn, bytes, mnemonic = "";
};

// Escapes only &, < and ", which is what a value inside double quotes needs, and leads with a
// space so attributes can be chained. Example: name Name and value a"b give Name="a&quot;b" after
// that space.
inline std::string Markup_Attribute(const char* name, const std::string& value) {
    std::string escaped;
    for (const char c : value)
        escaped += c == '&'   ? std::string("&amp;")
                   : c == '<' ? std::string("&lt;")
                   : c == '"' ? std::string("&quot;")
                              : std::string(1, c);
    return std::string(" ") + name + "=\"" + escaped + "\"";
}

inline std::string Variables_Xml(const std::vector<Variable_Row>& rows) {
    std::string text = "<OPC_UA_Server><OPC_UA_Server_Variables>";
    // Every row gets the same fixed ReadWrite and Mnemonic attributes; only the five row fields
    // vary.
    for (const Variable_Row& v : rows)
        text += "<row" + Markup_Attribute("Enable", v.enable) + Markup_Attribute("Type", v.type) +
                Markup_Attribute("Position", v.position) + Markup_Attribute("Length", v.length) +
                Markup_Attribute("Name", v.name) + " ReadWrite=\"Read Only\" Mnemonic=\"\"/>";
    return text + "</OPC_UA_Server_Variables></OPC_UA_Server>";
}

inline std::string Receive_Xml(const std::vector<Frame_Row>& rows) {
    std::string text = "<Receive_J1939>";
    // DP, SA, TP and the request attributes are fixed; only PGN, TP_NByte and Mnemonic come from
    // the row.
    for (const Frame_Row& f : rows)
        text += "<row DP=\"0\"" + Markup_Attribute("PGN", f.pgn) +
                " SA=\"0\" TP=\"Y\" TP_Start=\"0\"" + Markup_Attribute("TP_NByte", f.bytes) +
                " Delete=\"N\" OnRequest=\"N\" OnReq_Time=\"1000\"" +
                Markup_Attribute("Mnemonic", f.mnemonic) + "/>";
    return text + "</Receive_J1939>";
}

inline std::string Transmit_Xml(const std::vector<Frame_Row>& rows) {
    std::string text = "<Transmit_J1939>";
    for (const Frame_Row& f : rows)
        text += "<row Priority=\"6\" DP=\"0\"" + Markup_Attribute("PGN", f.pgn) + " SA=\"0\"" +
                Markup_Attribute("TP_NByte", f.bytes) +
                " On_Request=\"N\" On_Data_Change=\"N\" On_Timer=\"N\" SendTimer=\"\"" +
                Markup_Attribute("Mnemonic", f.mnemonic) + "/>";
    return text + "</Transmit_J1939>";
}

// folder is declared before files, so it is constructed first and files can take its path; with
// the two members swapped, files would ask a folder not yet built for its path.
struct Report_Project {
    Temp_Folder folder;
    Project_Files files = Project_Files::In_Folder(folder.path());

    Report_Project(const std::vector<Variable_Row>& variables,
                   const std::vector<Frame_Row>& receive, const std::vector<Frame_Row>& transmit) {
        folder.Write(OPC_UA_Server_File_Name, Variables_Xml(variables));
        folder.Write(J1939_Rec_Frames_File_Name, Receive_Xml(receive));
        folder.Write(J1939_Send_Frames_File_Name, Transmit_Xml(transmit));
    }
};

} // namespace zr9::test
