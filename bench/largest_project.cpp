/*
 * Generates four XML configuration files of fixed content into a folder. Each generator builds its
 * whole document as one string from loop indices alone, and Write stores it, so a rerun overwrites
 * the files with identical bytes. Write_Largest_Project creates the folder first, then writes the
 * four files under fixed names.
 */
#include "largest_project.h"

#include <fstream>
#include <string>

namespace zr9::bench {

namespace {

void Write(const std::filesystem::path& file, const std::string& content) {
    // Binary mode stores the string byte for byte with no newline translation. The default output
    // mode truncates any existing file.
    std::ofstream(file, std::ios::binary) << content;
}

std::string Settings() {
    std::string s = "<Par_Gen><Eth_Conn_Device_Name>Gateway-Bench-0123456789</Eth_Conn_Device_Name>"
                    "<Eth_Conn_DHCP_Cable>0</Eth_Conn_DHCP_Cable>"
                    "<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"
                    "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>";
    // For example, i = 2 gives <Eth_Conn_Primary_DNS2>8</Eth_Conn_Primary_DNS2>.
    for (int i = 1; i <= 4; ++i)
        s += "<Eth_Conn_Primary_DNS" + std::to_string(i) + ">8</Eth_Conn_Primary_DNS" +
             std::to_string(i) + ">";
    for (int i = 1; i <= 4; ++i)
        s += "<Eth_Conn_Secondary_DNS" + std::to_string(i) + ">4</Eth_Conn_Secondary_DNS" +
             std::to_string(i) + ">";
    // Three names times four indices give twelve elements, valued 50, 100, 150 and 200.
    for (const char* name : {"OPC_UA_Server_IP", "OPC_UA_Server_SM", "OPC_UA_Server_GAT"})
        for (int i = 1; i <= 4; ++i)
            s += "<" + std::string(name) + std::to_string(i) + ">" + std::to_string(i * 50) + "</" +
                 name + std::to_string(i) + ">";
    s += "<OPC_UA_Server_EN_GAT>1</OPC_UA_Server_EN_GAT><OPC_UA_Server_Port>4840</"
         "OPC_UA_Server_Port>"
         "<J1939_BAUDRATE>6</J1939_BAUDRATE><J1939_TIMEOUT>5</J1939_TIMEOUT>"
         "<J1939_PEER_TO_PEER>0</J1939_PEER_TO_PEER><J1939_Device_ID>39</J1939_Device_ID>"
         "<NTP_Server_URL>pool.ntp.org</NTP_Server_URL><NTP_Poll_Time>3600</NTP_Poll_Time>"
         "</Par_Gen><!--SW_VERSION = 1.000-->";
    return s;
}

std::string Variables() {
    static const char* types[] = {"Boolean", "Int16", "UInt32", "Float", "String", "ByteString"};
    std::string s = "<OPC_UA_Server><OPC_UA_Server_Variables>";
    for (int i = 0; i < 250; ++i) {
        std::string name = "Variable_" + std::to_string(1000 + i);
        // "Variable_1000" through "Variable_1249" are 13 characters, so 18 'x' characters pad each
        // name to exactly 31.
        name.resize(31, 'x');
        // Type cycles through the six names by i % 6. Position steps by 8, so the last row, i =
        // 249, sits at 1992.
        s += "<row Enable=\"Y\" Type=\"" + std::string(types[i % 6]) + "\" Position=\"" +
             std::to_string(i * 8) + "\" Length=\"4\" Name=\"" + name +
             "\" ReadWrite=\"Read/Write\" Mnemonic=\"Description of variable " + std::to_string(i) +
             "\"/>";
    }
    return s + "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.000-->";
}

std::string Receive_Frames() {
    std::string s = "<Receive_J1939>";
    // PGN runs from 60000 to 60511. SA wraps at 240, so row 250 gets SA 10.
    for (int i = 0; i < 512; ++i)
        s += "<row DP=\"0\" PGN=\"" + std::to_string(60000 + i) + "\" SA=\"" +
             std::to_string(i % 240) +
             "\" TP=\"N\" TP_Start=\"0\" TP_NByte=\"2\" Delete=\"Y\" "
             "OnRequest=\"Y\" OnReq_Time=\"1000\" Mnemonic=\"Receive frame " +
             std::to_string(i) + "\"/>";
    return s + "</Receive_J1939><!--SW_VERSION = 1.000-->";
}

std::string Transmit_Frames() {
    std::string s = "<Transmit_J1939>";
    // PGN spans 0xFF00 to 0xFFFF, 65280 to 65535, so across 512 rows each value appears twice.
    for (int i = 0; i < 512; ++i)
        s += "<row Priority=\"6\" DP=\"0\" PGN=\"" + std::to_string(0xFF00 + i % 256) +
             "\" SA=\"39\" TP_NByte=\"1\" On_Request=\"N\" On_Data_Change=\"Y\" On_Timer=\"Y\" "
             "SendTimer=\"100\" Mnemonic=\"Transmit frame " +
             std::to_string(i) + "\"/>";
    return s + "</Transmit_J1939><!--SW_VERSION = 1.000-->";
}

} // namespace

void Write_Largest_Project(const std::filesystem::path& folder) {
    // Succeeds as well when the folder already exists, so repeated runs reuse it.
    std::filesystem::create_directories(folder);
    Write(folder / "ParGen.xml", Settings());
    Write(folder / "OPC_UA_Server.xml", Variables());
    Write(folder / "J1939_Rec_Frames.xml", Receive_Frames());
    Write(folder / "J1939_Send_Frames.xml", Transmit_Frames());
}

} // namespace zr9::bench
