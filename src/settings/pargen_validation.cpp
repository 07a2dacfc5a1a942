/*
 * Checks the communication settings in a fixed order and reports only the first value out of
 * range, as a text index that Controllo_Dati turns into a message from the text table. Each group
 * of checks is a table of member pointers with bounds and a message index, and one generic loop
 * walks a table and stops at its first failure. DNS bytes are checked only while DNS is enabled
 * and gateway bytes only while the gateway flag is set. Address and mask bytes are always checked,
 * then the port, then timeout, device ID and poll time.
 */
#include "settings/pargen_validation.h"

#include "common/value_rules.h"
#include "settings/settings_texts.h"
#include "text/text_table.h"

#include <cstdint>
#include <string>

namespace zr9 {

namespace {

using S = ParGen_Settings;

// A member pointer picks which text of the settings to read, so every field, whatever its bounds,
// fits one table shape; the bounds are inclusive.
struct Range_Check {
    std::string S::*field;
    int32_t minimum;
    int32_t maximum;
    int message; // text index
};

constexpr int32_t Byte_Max = 255;

// Each DNS byte has a message of its own naming it: primary DNS 1..4, then secondary DNS 1..4.
const Range_Check DNS_Checks[] = {
    {&S::Eth_Conn_Primary_DNS1, 0, Byte_Max, par_gen_text::Primary_DNS_Errors + 0},
    {&S::Eth_Conn_Primary_DNS2, 0, Byte_Max, par_gen_text::Primary_DNS_Errors + 1},
    {&S::Eth_Conn_Primary_DNS3, 0, Byte_Max, par_gen_text::Primary_DNS_Errors + 2},
    {&S::Eth_Conn_Primary_DNS4, 0, Byte_Max, par_gen_text::Primary_DNS_Errors + 3},
    {&S::Eth_Conn_Secondary_DNS1, 0, Byte_Max, par_gen_text::Secondary_DNS_Errors + 0},
    {&S::Eth_Conn_Secondary_DNS2, 0, Byte_Max, par_gen_text::Secondary_DNS_Errors + 1},
    {&S::Eth_Conn_Secondary_DNS3, 0, Byte_Max, par_gen_text::Secondary_DNS_Errors + 2},
    {&S::Eth_Conn_Secondary_DNS4, 0, Byte_Max, par_gen_text::Secondary_DNS_Errors + 3},
};

// Address and mask bytes are checked even while DHCP disables their fields.
const Range_Check Address_Checks[] = {
    {&S::OPC_UA_Server_IP1, 0, Byte_Max, par_gen_text::IP_Address_Errors + 0},
    {&S::OPC_UA_Server_IP2, 0, Byte_Max, par_gen_text::IP_Address_Errors + 1},
    {&S::OPC_UA_Server_IP3, 0, Byte_Max, par_gen_text::IP_Address_Errors + 2},
    {&S::OPC_UA_Server_IP4, 0, Byte_Max, par_gen_text::IP_Address_Errors + 3},
    {&S::OPC_UA_Server_SM1, 0, Byte_Max, par_gen_text::Subnet_Mask_Errors + 0},
    {&S::OPC_UA_Server_SM2, 0, Byte_Max, par_gen_text::Subnet_Mask_Errors + 1},
    {&S::OPC_UA_Server_SM3, 0, Byte_Max, par_gen_text::Subnet_Mask_Errors + 2},
    {&S::OPC_UA_Server_SM4, 0, Byte_Max, par_gen_text::Subnet_Mask_Errors + 3},
};

// Only consulted while OPC_UA_Server_EN_GAT is set, so bad gateway bytes pass while the gateway is
// off.
const Range_Check Gateway_Checks[] = {
    {&S::OPC_UA_Server_GAT1, 0, Byte_Max, par_gen_text::Gateway_Errors + 0},
    {&S::OPC_UA_Server_GAT2, 0, Byte_Max, par_gen_text::Gateway_Errors + 1},
    {&S::OPC_UA_Server_GAT3, 0, Byte_Max, par_gen_text::Gateway_Errors + 2},
    {&S::OPC_UA_Server_GAT4, 0, Byte_Max, par_gen_text::Gateway_Errors + 3},
};

// The device keeps this port for its own application protocol.
constexpr int32_t Reserved_Port = 10000;

// Timeout, device ID and poll time have no enabling flag and are always checked, last of all.
const Range_Check Bus_And_Time_Checks[] = {
    {&S::J1939_TIMEOUT, 0, 100000, par_gen_text::Timeout_Error},
    {&S::J1939_Device_ID, 0, Byte_Max, par_gen_text::Device_ID_Error},
    {&S::NTP_Poll_Time, 0, 10000000, par_gen_text::Poll_Time_Error},
};

// An empty or unreadable text reads as -1 and so fails every range.
bool Passes(const S& settings, const Range_Check& check) {
    const int32_t value = Read_Int(settings.*check.field, -1);
    return value >= check.minimum && value <= check.maximum;
}

// Taking the table as an array reference lets the loop see its length; the table's order decides
// which message wins when several values fail.
template <size_t N>
std::optional<int> First_Failed(const S& settings, const Range_Check (&checks)[N]) {
    for (const Range_Check& check : checks)
        if (!Passes(settings, check))
            return check.message;
    return std::nullopt;
}

} // namespace

// The order of these groups is the order the user meets errors: with DNS enabled, "300" in primary
// DNS byte 2 and a blank port, Primary_DNS_Errors + 1 is returned and the port is not looked at.
std::optional<int> First_Failed_Setting(const ParGen_Settings& settings) {
    if (settings.Eth_Conn_Enable_DNS)
        if (auto failed = First_Failed(settings, DNS_Checks))
            return failed;
    if (auto failed = First_Failed(settings, Address_Checks))
        return failed;
    if (settings.OPC_UA_Server_EN_GAT)
        if (auto failed = First_Failed(settings, Gateway_Checks))
            return failed;
    // The port is outside the tables because it also excludes one value inside its range: "10000"
    // lies in 0..65535 but still gives Port_Error, as does a blank text read as -1.
    const int32_t port = Read_Int(settings.OPC_UA_Server_Port, -1);
    if (port < 0 || port > 65535 || port == Reserved_Port)
        return par_gen_text::Port_Error;
    // When this last group passes too, its empty optional is the function's "every check passed"
    // result.
    return First_Failed(settings, Bus_And_Time_Checks);
}

// Only the message text leaves here; the caller cannot tell which field failed except from the
// words.
std::optional<std::string> Controllo_Dati(const ParGen_Settings& settings,
                                          const Text_Table& texts) {
    if (std::optional<int> failed = First_Failed_Setting(settings))
        return texts.Get_Text(*failed);
    return std::nullopt;
}

} // namespace zr9
