// Bank 1: the 2048-byte parameter block with the gateway's network identity, its J1939 bus
// settings, the addresses of bank 2's blocks and a byte-sum checksum.
#pragma once

#include "common/little_endian.h"
#include "common/project_files.h"
#include "common/result.h"
#include "image/memory_layout.h"

#include <array>
#include <cstdint>
#include <filesystem>

namespace zr9 {

struct TOPC_UA_Server;

struct Param_Block {
    std::array<uint8_t, layout::Param_Block_Size> bytes{};

    uint8_t* At(size_t offset) { return bytes.data() + offset; }
    const uint8_t* At(size_t offset) const { return bytes.data() + offset; }
    void Set_U16(size_t offset, uint16_t value) { Put_U16(At(offset), value); }
    void Set_U32(size_t offset, uint32_t value) { Put_U32(At(offset), value); }
    uint32_t U32(size_t offset) const { return Get_U32(At(offset)); }
};

// The reset pattern: the fixed values, 250 kbit/s, 192.168.2.205/255.255.255.0, no gateway,
// every other byte 0.
void Reset_Param_Block(Param_Block& block);

// Reads ParGen.xml (when `read` finds it) into the block, the OPC UA server record (port, NTP
// server, NTP poll time) and the receive data timeout in ms. A file that is not well-formed
// XML is an error and leaves the build to stop.
Status Read_Comm_Settings(const std::filesystem::path& pargen_file, const File_Bytes_Function& read,
                          Param_Block& block, TOPC_UA_Server& server, uint32_t& J1939_Data_Timeout);

// Byte sum of 0x000 .. 0x7FB.
uint32_t Compute_Param_Checksum(const Param_Block& block);
void Store_Param_Checksum(Param_Block& block);

} // namespace zr9
