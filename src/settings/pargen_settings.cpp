/*
 * Loads and saves ParGen.xml through one table that pairs each element name with a member of
 * ParGen_Settings, tagged by kind: text, flag, integer index, or a key always written as cleared.
 * Loading reads the children of the first top-level node in table order, then applies the older
 * DNS keys over the new ones. Saving writes every key of the table under a new root in the same
 * order, followed by a version comment after the root. A missing file yields default settings, and
 * a file that cannot be read or parsed yields its error.
 */
#include "settings/pargen_settings.h"

#include "common/atomic_file.h"
#include "common/value_rules.h"
#include "common/xml_file.h"
#include "settings/pargen_keys.h"

#include <array>
#include <optional>
#include <pugixml.hpp>
#include <system_error>
#include <variant>

namespace zr9 {

namespace {

namespace key = pargen_key;
using S = ParGen_Settings;

using Text_Field = std::string S::*;
using Flag_Field = bool S::*;
using Index_Field = int S::*;
// Written as "0" on every save and never read back.
struct Always_Clear {};

// One entry per element. The variant's alternative decides how the element's text becomes a member
// and how the member becomes text again.
struct Field {
    const char* key;
    std::variant<Text_Field, Flag_Field, Index_Field, Always_Clear> member;
};

// The keys in the order the file lists them. Loading in this order too is what lets the older
// DNS keys, applied afterwards, win over the primary DNS bytes and the DNS flag.
const std::array<Field, 32> Fields = {{
    {key::Device_Name, &S::Eth_Conn_Device_Name},
    {key::DHCP_Cable, &S::Eth_Conn_DHCP_Cable},
    {key::DHCP_WiFi, Always_Clear{}},
    {key::Enable_DNS, &S::Eth_Conn_Enable_DNS},
    {key::Primary_DNS[0], &S::Eth_Conn_Primary_DNS1},
    {key::Primary_DNS[1], &S::Eth_Conn_Primary_DNS2},
    {key::Primary_DNS[2], &S::Eth_Conn_Primary_DNS3},
    {key::Primary_DNS[3], &S::Eth_Conn_Primary_DNS4},
    {key::Secondary_DNS[0], &S::Eth_Conn_Secondary_DNS1},
    {key::Secondary_DNS[1], &S::Eth_Conn_Secondary_DNS2},
    {key::Secondary_DNS[2], &S::Eth_Conn_Secondary_DNS3},
    {key::Secondary_DNS[3], &S::Eth_Conn_Secondary_DNS4},
    {key::Server_IP[0], &S::OPC_UA_Server_IP1},
    {key::Server_IP[1], &S::OPC_UA_Server_IP2},
    {key::Server_IP[2], &S::OPC_UA_Server_IP3},
    {key::Server_IP[3], &S::OPC_UA_Server_IP4},
    {key::Server_SM[0], &S::OPC_UA_Server_SM1},
    {key::Server_SM[1], &S::OPC_UA_Server_SM2},
    {key::Server_SM[2], &S::OPC_UA_Server_SM3},
    {key::Server_SM[3], &S::OPC_UA_Server_SM4},
    {key::Server_GAT[0], &S::OPC_UA_Server_GAT1},
    {key::Server_GAT[1], &S::OPC_UA_Server_GAT2},
    {key::Server_GAT[2], &S::OPC_UA_Server_GAT3},
    {key::Server_GAT[3], &S::OPC_UA_Server_GAT4},
    {key::Enable_Gateway, &S::OPC_UA_Server_EN_GAT},
    {key::Server_Port, &S::OPC_UA_Server_Port},
    {key::J1939_Baudrate, &S::J1939_BAUDRATE},
    {key::J1939_Timeout, &S::J1939_TIMEOUT},
    {key::J1939_Peer_To_Peer, &S::J1939_PEER_TO_PEER},
    {key::J1939_Device_ID, &S::J1939_Device_ID},
    {key::NTP_Server_URL, &S::NTP_Server_URL},
    {key::NTP_Poll_Time, &S::NTP_Poll_Time},
}};

// The same members in the same order as the indices of Legacy_DNS, so legacy byte i overwrites
// primary byte i.
constexpr std::array<Text_Field, 4> Primary_DNS_Fields = {
    &S::Eth_Conn_Primary_DNS1, &S::Eth_Conn_Primary_DNS2, &S::Eth_Conn_Primary_DNS3,
    &S::Eth_Conn_Primary_DNS4};

// Combines lambdas into one visitor, so std::visit calls the handler that matches the alternative
// the variant holds.
template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

void Read_Field(const Field& field, const std::string& text, S& settings) {
    std::visit(Overloaded{
                   [&](Text_Field member) { settings.*member = text; },
                   [&](Flag_Field member) { settings.*member = Is_Flag_Set(text); },
                   [&](Index_Field member) {
                       // Every index field is given Default_J1939_Bit_Rate_Index as the fallback
                       // value for Read_Int.
                       settings.*member = Read_Int(text, Default_J1939_Bit_Rate_Index);
                   },
                   [](Always_Clear) {},
               },
               field.member);
}

std::string Field_Text(const Field& field, const S& settings) {
    return std::visit(
        Overloaded{
            [&](Text_Field member) { return settings.*member; },
            [&](Flag_Field member) { return std::string(Flag_Text(settings.*member)); },
            [&](Index_Field member) { return std::to_string(settings.*member); },
            [](Always_Clear) { return std::string(Flag_Text(false)); },
        },
        field.member);
}

} // namespace

Result<ParGen_Settings> Load_ParGen(const std::filesystem::path& file) {
    std::error_code ignored;
    // The error_code keeps exists() from throwing; a failed check counts as a missing file, which
    // gives defaults rather than an error.
    if (!std::filesystem::exists(file, ignored))
        return ParGen_Settings{};
    Result<std::string> bytes = Read_Whole_File(file);
    if (!bytes)
        return bytes.error();
    return Parse_ParGen(*bytes, file);
}

Result<ParGen_Settings> Parse_ParGen(std::string_view bytes, const std::filesystem::path& file) {
    ParGen_Settings settings;
    // Malformed XML returns the parser's error, not a partly filled struct.
    Result<Xml_Document> document = Parse_Xml(bytes, file);
    if (!document)
        return document.error();
    // The first top-level node, whatever its name or kind: when it is a comment, no key is
    // found under it and every field keeps its default.
    const pugi::xml_node root = First_Top_Level_Node(*document.value());

    for (const Field& field : Fields) {
        // Only elements that are present set a member; absent ones keep the struct's defaults. A
        // file holding only Eth_Conn_DHCP_Cable changes that one flag.
        if (std::optional<std::string> text = Child_Text(root, field.key))
            Read_Field(field, *text, settings);
    }
    // Runs after the main loop, so an OPC_UA_Server_DNSn value wins over Eth_Conn_Primary_DNSn
    // when a file holds both.
    for (size_t i = 0; i < Primary_DNS_Fields.size(); ++i) {
        if (std::optional<std::string> text = Child_Text(root, key::Legacy_DNS[i]))
            settings.*Primary_DNS_Fields[i] = *text;
    }
    // Likewise, the older flag wins over Eth_Conn_Enable_DNS when both are present.
    if (std::optional<std::string> text = Child_Text(root, key::Legacy_Enable_DNS))
        settings.Eth_Conn_Enable_DNS = Is_Flag_Set(*text);
    return settings;
}

Status Save_ParGen(const std::filesystem::path& file, const ParGen_Settings& settings) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(key::Root);
    // Appended to the document, not to the root, so the comment follows the root element at the
    // top level.
    document.append_child(pugi::node_comment).set_value(Sw_Version_Comment);
    for (const Field& field : Fields) {
        // Every table key is written on each save, even keys the loaded file lacked, so a saved
        // file has all 32 elements; the legacy keys are never written.
        pugi::xml_node element = root.append_child(field.key);
        const std::string text = Field_Text(field, settings);
        // An empty value is an element without text: <Key/>.
        if (!text.empty())
            element.text().set(text.c_str());
    }
    return Save_Xml_File(file, document);
}

} // namespace zr9
