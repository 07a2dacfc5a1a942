// Where the communication settings window and its check find their texts in the text table.
// A name ending in `_Hints` or `_Errors` is the first of four entries, one per byte of an
// address, in byte order. Each comment gives the English default.
#pragma once

namespace zr9::par_gen_text {

inline constexpr int Caption = 400;     // "Set Communication"
inline constexpr int Description = 401; // "Set Communication Setting"
inline constexpr int Btn_OK = 402;      // "OK"
inline constexpr int Btn_Cancel = 403;  // "Cancel"
inline constexpr int Hint_OK = 404;     // "Confirm and Save the current configuration"
inline constexpr int Hint_Cancel = 405; // "Exit and Discard the current configuration"

// 1. Ethernet Connection
inline constexpr int Panel_Ethernet_Connection = 1151; // "Ethernet Connection"
inline constexpr int Device_Name = 1152;               // "Device Name (Hostname)"
inline constexpr int Hint_Device_Name = 1153;          // "Insert the Device Name (hostname)"
inline constexpr int DHCP_Cable = 1154;        // "Obtain an IP Address Automatically (DHCP for..."
inline constexpr int Hint_DHCP_Cable = 1155;   // "Obtain an IP Address Automatically from..."
inline constexpr int DHCP_WiFi = 1156;         // "... (DHCP for Wi-Fi Connection)"
inline constexpr int Hint_DHCP_WiFi = 1157;    // "... for the connection via Wi-Fi"
inline constexpr int Enable_DNS = 1158;        // "Enable DNS"
inline constexpr int Hint_Enable_DNS = 1159;   // "Enable/Disable the DNS"
inline constexpr int Primary_DNS = 1160;       // "Primary DNS"
inline constexpr int Primary_DNS_Hints = 1161; // "Insert First byte of Primary DNS", ...
inline constexpr int Secondary_DNS = 1165;     // "Secondary DNS"
inline constexpr int Secondary_DNS_Hints = 1166; // "Insert First byte of Secondary DNS", ...

// 2. OPC UA Server
inline constexpr int Panel_OPC_UA_Server = 406; // "OPC UA Server"
inline constexpr int IP_Address = 407;          // "IP Address"
inline constexpr int IP_Address_Hints = 408;    // "Insert First byte of IP Address", ...
inline constexpr int Subnet_Mask = 412;         // "SubNet Mask"
inline constexpr int Subnet_Mask_Hints = 413;   // "Insert First byte of SubNet Mask", ...
inline constexpr int Gateway = 417;             // "Gateway"
inline constexpr int Hint_Gateway = 418;        // "Enable/disable the Default Gateway"
inline constexpr int Gateway_Hints = 419;       // "Insert First byte of Default Gateway", ...
inline constexpr int Port = 1134;               // "Port"
inline constexpr int Hint_Port = 1135;          // "None"

// 3. J1939
inline constexpr int Panel_J1939 = 616;       // "J1939"
inline constexpr int Baudrate = 617;          // "Baudrate"
inline constexpr int Hint_Baudrate = 618;     // "Select Baudrate to use in J1939 Port"
inline constexpr int Timeout = 619;           // "TimeOut Data (s)"
inline constexpr int Hint_Timeout = 620;      // "Insert the TimeOut of J1939 Received Frames..."
inline constexpr int Peer_To_Peer = 621;      // "Enable Peer to Peer"
inline constexpr int Hint_Peer_To_Peer = 622; // "Enable/Disable the Peer to Peer to Connect..."
inline constexpr int Device_ID = 623;         // "ID Device J1939"
inline constexpr int Hint_Device_ID = 624;    // "Insert the ID Device of Converter, from 0..."

// 4. NTP
inline constexpr int Panel_NTP = 564;       // "NTP (Network Time Protocol)"
inline constexpr int Server_URL = 565;      // "Server URL"
inline constexpr int Hint_Server_URL = 566; // "Insert the URL or IP Address of NTP server"
inline constexpr int Poll_Time = 567;       // "Poll Time (seconds)"
inline constexpr int Hint_Poll_Time = 568;  // "Insert the Poll Time"

// The check's messages, one per value, in the order the check runs.
inline constexpr int Primary_DNS_Errors = 1170;   // "Error Primary DNS!! DNS 1 must be between..."
inline constexpr int Secondary_DNS_Errors = 1174; // "Error Secondary DNS!! DNS 1 must be..."
inline constexpr int IP_Address_Errors = 922;     // "Error OPC UA Server!! IP Address 1 must..."
inline constexpr int Subnet_Mask_Errors = 926;    // "Error OPC UA Server!! SubNet Mask 1 must..."
inline constexpr int Gateway_Errors = 930;        // "Error OPC UA Server!! GATEWAY IP 1 must..."
inline constexpr int Port_Error = 1136;    // "Error OPC UA Server!! Port must be between 0 and..."
inline constexpr int Timeout_Error = 1045; // "Error J1939!! TimeOut must be between 0 and 100000s"
inline constexpr int Device_ID_Error = 1046; // "Error J1939!! Device ID J1939 must be between 0..."
inline constexpr int Poll_Time_Error = 1092; // "Error NTP!! Poll Time must be between 0 and..."

// The settings file itself: a lead, where and why, an advice.
inline constexpr int File_Unreadable = 1341;        // "The communication settings cannot be read:"
inline constexpr int File_Unreadable_Advice = 1342; // "The window shows the default settings..."
inline constexpr int File_Not_Saved = 1343;         // "The communication settings were not saved:"
inline constexpr int File_Not_Saved_Advice = 1344;  // "Any earlier file is left as it was..."

} // namespace zr9::par_gen_text
