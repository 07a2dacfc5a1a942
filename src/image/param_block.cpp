/*
 * Fills bank 1, the parameter block, and computes its checksum. Reset_Param_Block zeroes the block
 * and writes the fixed values. Read_Comm_Settings then overwrites the fields that ParGen.xml
 * feeds, with Builder_Defaults standing in for each absent or non-numeric key. It also sets the
 * OPC UA server's port, NTP text and poll time, and the receive data timeout. When ParGen.xml is
 * missing, the block keeps the reset pattern, including a blank version field.
 * Store_Param_Checksum has to run after every other write to the block.
 */
#include "image/param_block.h"

#include "common/j1939_bit_rates.h"
#include "common/text_encoding.h"
#include "common/value_rules.h"
#include "common/xml_file.h"
#include "image/opcua_block.h"
#include "settings/pargen_keys.h"

#include <cstring>
#include <numeric>
#include <optional>
#include <string>

namespace zr9 {

namespace param = layout::param;
namespace key = pargen_key;

namespace {

// What the device runs with when ParGen.xml does not say otherwise. These differ on purpose
// from the settings window's defaults (secondary DNS, poll time).
struct Builder_Defaults {
    static constexpr int32_t Primary_DNS[4] = {8, 8, 8, 8};
    static constexpr int32_t Secondary_DNS[4] = {8, 8, 4, 4};
    static constexpr int32_t Server_IP[4] = {192, 168, 0, 10};
    static constexpr int32_t Server_SM[4] = {255, 255, 255, 0};
    static constexpr int32_t Server_GAT[4] = {192, 168, 0, 1};
    static constexpr int32_t Server_Port = 4840;
    static constexpr int32_t NTP_Poll_Time = 1000;
    // An index into the bit-rate table, not bit/s; J1939_Bits_Per_Second turns it into bit/s.
    static constexpr int32_t J1939_Baudrate = Default_J1939_Bit_Rate_Index;
    static constexpr int32_t J1939_Timeout = 0;
    static constexpr int32_t J1939_Device_ID = 0;
};

// The reset pattern's own values, before any settings are read.
constexpr uint8_t Reset_Server_IP[4] = {192, 168, 2, 205};
constexpr uint8_t Reset_Server_SM[4] = {255, 255, 255, 0};
constexpr uint8_t No_Gateway[4] = {255, 255, 255, 255};
constexpr uint32_t Reset_Serial_Rate = 9600;
constexpr uint16_t Reset_Port_A = 10000;
constexpr uint16_t Reset_Port_B = 10001;
constexpr uint8_t Reset_Eights = 8;

// The settings element's values as the builder reads them.
class Settings_Reader {
public:
    explicit Settings_Reader(pugi::xml_node root) : root_(root) {}

    std::optional<std::string> Text(const char* name) const { return Child_Text(root_, name); }
    // An absent key is false; a present one is true only when Is_Flag_Set accepts its text.
    bool Flag(const char* name) const {
        std::optional<std::string> text = Text(name);
        return text && Is_Flag_Set(*text);
    }
    // An absent key and a text that Read_Int cannot read both give `fallback`.
    int32_t Number(const char* name, int32_t fallback) const {
        std::optional<std::string> text = Text(name);
        return text ? Read_Int(*text, fallback) : fallback;
    }
    // Each octet falls back on its own default. The cast keeps the low 8 bits, so a value of 300
    // is stored as 44.
    void Octets(const char* const (&names)[4], const int32_t (&defaults)[4], uint8_t* at) const {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<uint8_t>(Number(names[i], defaults[i]));
    }

private:
    pugi::xml_node root_;
};

// The name is cut to 31 UTF-16 units before Device_Bytes converts it.
void Store_Device_Name(Param_Block& block, const std::string& name) {
    std::u16string units = Utf8_To_Utf16(name);
    if (units.size() > param::Device_Name_Max_Chars)
        units.resize(param::Device_Name_Max_Chars);
    std::string bytes = Device_Bytes(units);
    std::memcpy(block.At(param::Device_Name), bytes.data(), bytes.size());
}

} // namespace

void Reset_Param_Block(Param_Block& block) {
    // Zeroing first makes every byte that no line below names 0, including the checksum field.
    block.bytes.fill(0);
    block.Set_U32(param::J1939_Bit_Rate, J1939_Bits_Per_Second(Default_J1939_Bit_Rate_Index));
    block.Set_U32(param::J1939_Bit_Rate_Copy, J1939_Bits_Per_Second(Default_J1939_Bit_Rate_Index));
    block.Set_U32(param::Fixed_Zero, 0);
    block.Set_U32(param::Fixed_9600, Reset_Serial_Rate);
    std::memcpy(block.At(param::Server_IP), Reset_Server_IP, 4);
    std::memcpy(block.At(param::Server_Subnet_Mask), Reset_Server_SM, 4);
    std::memcpy(block.At(param::Server_Gateway), No_Gateway, 4);
    block.Set_U16(param::Fixed_10000, Reset_Port_A);
    block.Set_U16(param::Fixed_10001_A, Reset_Port_B);
    block.Set_U16(param::Fixed_10001_B, Reset_Port_B);
    std::memset(block.At(param::Fixed_Eights), Reset_Eights, param::Fixed_Eights_Size);
}

Status Read_Comm_Settings(const std::filesystem::path& pargen_file, const File_Bytes_Function& read,
                          Param_Block& block, TOPC_UA_Server& server,
                          uint32_t& J1939_Data_Timeout) {
    // Cleared first so a missing file, or one without the key, gives a timeout of 0.
    J1939_Data_Timeout = 0;
    Result<std::optional<std::string>> bytes = read(pargen_file);
    if (!bytes)
        return bytes.error();
    // A missing file is not an error; the block stays as Reset_Param_Block left it.
    if (!*bytes)
        return {};

    Result<Xml_Document> document = Parse_Xml(**bytes, pargen_file);
    if (!document)
        return document.error();
    const Settings_Reader settings(First_Top_Level_Node(**document));
    using D = Builder_Defaults;

    // The version is written only when ParGen.xml exists. strlen leaves out the terminator, so the
    // field's last three bytes stay 0 from the reset.
    std::memcpy(block.At(param::Config_Version), param::Config_Version_Text,
                std::strlen(param::Config_Version_Text));

    Store_Device_Name(block, settings.Text(key::Device_Name).value_or(""));

    // Built from zero and written as a whole u16, so a flag not set in the file clears its bit.
    uint16_t eth_flags = 0;
    if (settings.Flag(key::DHCP_Cable))
        eth_flags |= param::DHCP_Cable_Bit;
    if (settings.Flag(key::DHCP_WiFi))
        eth_flags |= param::DHCP_WiFi_Bit;
    block.Set_U16(param::Eth_Flags, eth_flags);

    // Without DNS both server fields stay 0.0.0.0.
    if (settings.Flag(key::Enable_DNS)) {
        settings.Octets(key::Primary_DNS, D::Primary_DNS, block.At(param::Primary_DNS));
        settings.Octets(key::Secondary_DNS, D::Secondary_DNS, block.At(param::Secondary_DNS));
    }

    settings.Octets(key::Server_IP, D::Server_IP, block.At(param::Server_IP));
    settings.Octets(key::Server_SM, D::Server_SM, block.At(param::Server_Subnet_Mask));
    settings.Octets(key::Server_GAT, D::Server_GAT, block.At(param::Server_Gateway));
    if (!settings.Flag(key::Enable_Gateway))
        std::memcpy(block.At(param::Server_Gateway), No_Gateway, 4);

    server.Port = static_cast<uint16_t>(settings.Number(key::Server_Port, D::Server_Port));
    server.NTP = Utf8_To_Utf16(settings.Text(key::NTP_Server_URL).value_or(""));
    server.NTP_Time = static_cast<uint32_t>(settings.Number(key::NTP_Poll_Time, D::NTP_Poll_Time));

    const uint32_t bit_rate =
        J1939_Bits_Per_Second(settings.Number(key::J1939_Baudrate, D::J1939_Baudrate));
    block.Set_U32(param::J1939_Bit_Rate, bit_rate);
    block.Set_U32(param::J1939_Bit_Rate_Copy, bit_rate);

    // Seconds in the file, milliseconds on the device; the product wraps at 32 bits.
    J1939_Data_Timeout =
        static_cast<uint32_t>(settings.Number(key::J1939_Timeout, D::J1939_Timeout)) * 1000u;

    // OR keeps the other option bits. The bit is only ever set here, and the reset left it clear.
    if (settings.Flag(key::J1939_Peer_To_Peer))
        block.Set_U32(param::J1939_Options,
                      block.U32(param::J1939_Options) | param::Peer_To_Peer_Bit);
    block.Set_U32(param::J1939_Device_ID,
                  static_cast<uint32_t>(settings.Number(key::J1939_Device_ID, D::J1939_Device_ID)));
    return {};
}

// Sums the 2044 bytes before the checksum field. The largest possible sum is 2044 × 255 = 521220,
// which fits in 32 bits.
uint32_t Compute_Param_Checksum(const Param_Block& block) {
    return std::accumulate(block.bytes.begin(), block.bytes.begin() + param::Param_Checksum,
                           uint32_t{0});
}

void Store_Param_Checksum(Param_Block& block) {
    block.Set_U32(param::Param_Checksum, Compute_Param_Checksum(block));
}

} // namespace zr9
