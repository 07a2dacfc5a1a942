// The OPC UA variable block at the end of bank 2: the server's port, its published variables
// and the NTP client, every text addressed by its absolute device address.
#pragma once

#include "common/project_files.h"
#include "common/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

struct TOPC_UA_Var {
    uint32_t VarType = 0;
    uint16_t Position = 0;
    uint16_t Length = 0;
    uint32_t Options = 0; // bit 0: read/write
    uint32_t Add_Name = 0;
    std::u16string Name; // counted and stored in UTF-16 code units
};

struct TOPC_UA_Server {
    uint16_t Port = 4840;
    uint16_t Num_Var = 0;
    std::vector<TOPC_UA_Var> Variables;
    uint32_t Add_Num_Var = 0;
    std::u16string NTP;
    uint32_t Add_NTP = 0;
    uint32_t NTP_Time = 10;
};

// The code the device uses for an OPC UA type name: the built-in type identifier minus one.
// Exact, case-sensitive; any other text is 0.
uint32_t OPC_UA_Type_Code(std::string_view type_name);

// Reads the published variables of OPC_UA_Server.xml (when `read` finds it) and computes every
// address of the block for its device address `base`. Runs after the settings pass, which
// sets the NTP text.
Status Read_OPC_UA_Variables(const std::filesystem::path& opcua_file,
                             const File_Bytes_Function& read, uint32_t base,
                             TOPC_UA_Server& server);

// Computes Add_Num_Var, Add_NTP and every Add_Name for the block at `base`.
void Compute_OPC_UA_Addresses(uint32_t base, TOPC_UA_Server& server);

// The block's length in bytes.
size_t OPC_UA_Block_Size(const TOPC_UA_Server& server);

// Writes the block into `bank` at `position` (growing it as needed) and returns the offset
// just past its last byte.
size_t Write_OPC_UA_Block(const TOPC_UA_Server& server, size_t position,
                          std::vector<uint8_t>& bank);

} // namespace zr9
