// The gateway's communication settings as the settings window edits them, and their file
// ParGen.xml in the project folder. The image builder reads the same file with defaults of its
// own, so the member initialisers below are the window's defaults only.
#pragma once

#include "common/j1939_bit_rates.h"
#include "common/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zr9 {

// One field per key of ParGen.xml, named as the key. Number texts are kept exactly as typed
// ("007" stays "007", blanks stay); their value is Read_Int(text, -1), checked before a save.
struct ParGen_Settings {
    std::string Eth_Conn_Device_Name;
    bool Eth_Conn_DHCP_Cable = false;
    // This model has no Wi-Fi: the load leaves it clear and the save writes "0" whatever it holds.
    bool Eth_Conn_DHCP_WiFi = false;
    bool Eth_Conn_Enable_DNS = false;
    std::string Eth_Conn_Primary_DNS1 = "8";
    std::string Eth_Conn_Primary_DNS2 = "8";
    std::string Eth_Conn_Primary_DNS3 = "8";
    std::string Eth_Conn_Primary_DNS4 = "8";
    std::string Eth_Conn_Secondary_DNS1 = "8";
    std::string Eth_Conn_Secondary_DNS2 = "8";
    std::string Eth_Conn_Secondary_DNS3 = "8";
    std::string Eth_Conn_Secondary_DNS4 = "8";
    std::string OPC_UA_Server_IP1 = "192";
    std::string OPC_UA_Server_IP2 = "168";
    std::string OPC_UA_Server_IP3 = "0";
    std::string OPC_UA_Server_IP4 = "10";
    std::string OPC_UA_Server_SM1 = "255";
    std::string OPC_UA_Server_SM2 = "255";
    std::string OPC_UA_Server_SM3 = "255";
    std::string OPC_UA_Server_SM4 = "0";
    std::string OPC_UA_Server_GAT1 = "192";
    std::string OPC_UA_Server_GAT2 = "168";
    std::string OPC_UA_Server_GAT3 = "0";
    std::string OPC_UA_Server_GAT4 = "1";
    bool OPC_UA_Server_EN_GAT = false;
    std::string OPC_UA_Server_Port = "4840";
    int J1939_BAUDRATE = Default_J1939_Bit_Rate_Index; // index into J1939_Bit_Rates
    std::string J1939_TIMEOUT = "0";
    bool J1939_PEER_TO_PEER = false;
    std::string J1939_Device_ID = "0";
    std::string NTP_Server_URL;
    // Empty on purpose: a configuration cannot be saved before a poll time is entered.
    std::string NTP_Poll_Time;

    bool operator==(const ParGen_Settings&) const = default;
};

// A missing file gives every default, a missing key its own default. Older files may carry
// OPC_UA_Server_DNS1..4 and OPC_UA_Server_EN_DNS; when present they win over the primary DNS
// bytes and the DNS flag. A file that is not well-formed XML is an error naming file and line.
Result<ParGen_Settings> Load_ParGen(const std::filesystem::path& file);

// The same from the bytes of an existing file; `file` only names it in errors.
Result<ParGen_Settings> Parse_ParGen(std::string_view bytes, const std::filesystem::path& file);

// Writes the whole file anew, atomically: a failure is returned and leaves the previous file
// whole. Nothing of an earlier file survives, the older keys included.
Status Save_ParGen(const std::filesystem::path& file, const ParGen_Settings& settings);

} // namespace zr9
