// The rules of the settings window that need no window: where a typed dot sends the focus in
// the address fields, and which fields the check boxes switch off.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zr9 {

// The byte fields a typed dot walks through, by control name, in order. A dot never enters
// one of these fields; it moves the focus to the next field of the same chain.
inline constexpr std::array<std::string_view, 8> DNS_Dot_Chain = {
    "E_EthConn_Pri_DNS_IP1", "E_EthConn_Pri_DNS_IP2", "E_EthConn_Pri_DNS_IP3",
    "E_EthConn_Pri_DNS_IP4", "E_EthConn_Sec_DNS_IP1", "E_EthConn_Sec_DNS_IP2",
    "E_EthConn_Sec_DNS_IP3", "E_EthConn_Sec_DNS_IP4"};

inline constexpr std::array<std::string_view, 12> Address_Dot_Chain = {
    "E_OPC_UA_Server_IP1",  "E_OPC_UA_Server_IP2",  "E_OPC_UA_Server_IP3",  "E_OPC_UA_Server_IP4",
    "E_OPC_UA_Server_SM1",  "E_OPC_UA_Server_SM2",  "E_OPC_UA_Server_SM3",  "E_OPC_UA_Server_SM4",
    "E_OPC_UA_Server_GAT1", "E_OPC_UA_Server_GAT2", "E_OPC_UA_Server_GAT3", "E_OPC_UA_Server_GAT4"};

// The fields that DHCP switches off, since the address comes from the server then: the
// address, mask and gateway bytes, which are the fields of the address chain.
inline constexpr std::array<std::string_view, 12> DHCP_Address_Fields = Address_Dot_Chain;

// Whether a typed dot is taken over by the chains in this field.
bool Is_Dot_Chain_Field(std::string_view field);

// The field a dot typed into `field` sends the focus to; none for the last field of a chain
// and for fields outside the chains. Whether that field can take the focus is the window's
// business: when it cannot, the dot is dropped.
std::optional<std::string_view> Next_Dot_Field(std::string_view field);

// Which fields of the settings window are enabled. Everything not named here is always
// enabled: the DNS bytes stay editable with DNS off, the gateway bytes with the gateway off.
struct ParGen_Enabling {
    bool DHCP_WiFi_Box = false; // this model has no Wi-Fi
    bool Address_Fields = true; // the fields of DHCP_Address_Fields
};

ParGen_Enabling Enabling_For(bool dhcp_cable_ticked);

} // namespace zr9
