/*
 * Answers the settings window's rules without any widget. The dot-chain lookups are linear
 * searches over the two name arrays, with the DNS chain searched first. The enabling rule depends
 * only on the DHCP cable box.
 */
#include "settings/pargen_form_rules.h"

#include <algorithm>
#include <span>

namespace zr9 {

namespace {

std::optional<std::string_view> Next_In(std::span<const std::string_view> chain,
                                        std::string_view field) {
    const auto found = std::find(chain.begin(), chain.end(), field);
    // The last field of a chain and an unknown name both give no next field. E_OPC_UA_Server_IP4
    // leads to E_OPC_UA_Server_SM1, but E_EthConn_Sec_DNS_IP4 leads nowhere.
    if (found == chain.end() || found + 1 == chain.end())
        return std::nullopt;
    return *(found + 1);
}

bool Contains(std::span<const std::string_view> chain, std::string_view field) {
    return std::find(chain.begin(), chain.end(), field) != chain.end();
}

} // namespace

bool Is_Dot_Chain_Field(std::string_view field) {
    return Contains(DNS_Dot_Chain, field) || Contains(Address_Dot_Chain, field);
}

std::optional<std::string_view> Next_Dot_Field(std::string_view field) {
    if (auto next = Next_In(DNS_Dot_Chain, field))
        return next;
    return Next_In(Address_Dot_Chain, field);
}

ParGen_Enabling Enabling_For(bool dhcp_cable_ticked) {
    return {.DHCP_WiFi_Box = false, .Address_Fields = !dhcp_cable_ticked};
}

} // namespace zr9
