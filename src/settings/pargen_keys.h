// The element names of ParGen.xml. The settings window and the image builder read the same
// keys, each with defaults of its own.
#pragma once

namespace zr9::pargen_key {

// The name of the root element that Save_ParGen writes. Parse_ParGen reads the first top-level
// node, whatever its name.
inline constexpr const char* Root = "Par_Gen";

inline constexpr const char* Device_Name = "Eth_Conn_Device_Name";
inline constexpr const char* DHCP_Cable = "Eth_Conn_DHCP_Cable";
// Only ever saved as cleared and never read back, so the value in a loaded file has no effect.
inline constexpr const char* DHCP_WiFi = "Eth_Conn_DHCP_WiFi";
inline constexpr const char* Enable_DNS = "Eth_Conn_Enable_DNS";
// These arrays hold one key per address byte, with the first byte at index 0. Primary_DNS and
// Legacy_DNS are matched by index on load, so both must stay four long and in the same order.
inline constexpr const char* Primary_DNS[4] = {"Eth_Conn_Primary_DNS1", "Eth_Conn_Primary_DNS2",
                                               "Eth_Conn_Primary_DNS3", "Eth_Conn_Primary_DNS4"};
inline constexpr const char* Secondary_DNS[4] = {
    "Eth_Conn_Secondary_DNS1", "Eth_Conn_Secondary_DNS2", "Eth_Conn_Secondary_DNS3",
    "Eth_Conn_Secondary_DNS4"};
inline constexpr const char* Server_IP[4] = {"OPC_UA_Server_IP1", "OPC_UA_Server_IP2",
                                             "OPC_UA_Server_IP3", "OPC_UA_Server_IP4"};
inline constexpr const char* Server_SM[4] = {"OPC_UA_Server_SM1", "OPC_UA_Server_SM2",
                                             "OPC_UA_Server_SM3", "OPC_UA_Server_SM4"};
inline constexpr const char* Server_GAT[4] = {"OPC_UA_Server_GAT1", "OPC_UA_Server_GAT2",
                                              "OPC_UA_Server_GAT3", "OPC_UA_Server_GAT4"};
// A flag, like Enable_DNS; both are read with Is_Flag_Set.
inline constexpr const char* Enable_Gateway = "OPC_UA_Server_EN_GAT";
inline constexpr const char* Server_Port = "OPC_UA_Server_Port";
inline constexpr const char* J1939_Baudrate = "J1939_BAUDRATE";
inline constexpr const char* J1939_Timeout = "J1939_TIMEOUT";
inline constexpr const char* J1939_Peer_To_Peer = "J1939_PEER_TO_PEER";
inline constexpr const char* J1939_Device_ID = "J1939_Device_ID";
inline constexpr const char* NTP_Server_URL = "NTP_Server_URL";
// The last key of the saved file, because Save_ParGen writes the keys in table order.
inline constexpr const char* NTP_Poll_Time = "NTP_Poll_Time";

// Older files: read when present, never written.
inline constexpr const char* Legacy_DNS[4] = {"OPC_UA_Server_DNS1", "OPC_UA_Server_DNS2",
                                              "OPC_UA_Server_DNS3", "OPC_UA_Server_DNS4"};
// When they are present, this key and Legacy_DNS override Enable_DNS and Primary_DNS, because
// Parse_ParGen applies them after the main keys.
inline constexpr const char* Legacy_Enable_DNS = "OPC_UA_Server_EN_DNS";

} // namespace zr9::pargen_key
