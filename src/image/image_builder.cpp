/*
 * Builds the two banks of the configuration image and writes them to disk. Build_Image makes a
 * fresh Build_State and resets the parameter block. It then reads the settings, the OPC UA
 * variables and the frame files in that order, because each later reader uses values an earlier
 * one set: the NTP text, the data timeout and the peer-to-peer bit. Bank 2's length is checked
 * before anything is serialised, and bank 1's checksum is stored only after every field is final.
 * Write_Bank_Files hands both finished banks to the file-set writer as one set.
 */
#include "image/image_builder.h"

#include "common/atomic_file.h"
#include "common/file_set.h"
#include "image/frame_tables.h"
#include "image/memory_layout.h"
#include "image/opcua_block.h"
#include "image/param_block.h"

#include <memory>
#include <string>
#include <system_error>

namespace zr9 {

namespace fs = std::filesystem;

namespace {

// Everything one build works on; made anew for every build, so nothing of an earlier build
// or another configuration reaches the next image.
struct Build_State {
    zr9::Param_Block Param_Block;
    TOPC_UA_Server OPC_UA_Server;
    Frame_Table Rec_Frame_Table;
    Frame_Table Send_Frame_Table;
    // Receive data timeout in ms. Read_Comm_Settings sets it and Read_J1939_Frames uses it for the
    // receive records; it is 0 when ParGen.xml is missing.
    uint32_t J1939_Data_Timeout = 0;
};

// Only the OPC UA block's length varies, since the frame tables have a fixed size. With the block
// at offset 0x8000 (32768), it may take at most 131072 - 32768 = 98304 bytes.
Status Check_Bank2_Capacity(const Build_State& state, const Project_Files& files) {
    const size_t needed = layout::OPC_UA_Block_Offset + OPC_UA_Block_Size(state.OPC_UA_Server);
    if (needed <= layout::Bank_Capacity)
        return {};
    return Error{"the OPC UA variables would make bank 2 " + std::to_string(needed) +
                     " bytes long; the device holds at most " +
                     std::to_string(layout::Bank_Capacity) + " (use fewer or shorter names)",
                 files.OPC_UA_Server_File, 0};
}

} // namespace

Result<Config_Image> Build_Image(const Project_Files& files) {
    return Build_Image(files, Read_Existing_File);
}

Result<Config_Image> Build_Image(const Project_Files& files, const File_Bytes_Function& read_file) {
    auto state = std::make_unique<Build_State>(); // the frame tables are 2 x 14 KiB
    // The readers only overwrite what their files name, so every other field, and the whole block
    // when ParGen.xml is missing, keeps the reset pattern.
    Reset_Param_Block(state->Param_Block);

    if (Status read = Read_Comm_Settings(files.ParGen_File, read_file, state->Param_Block,
                                         state->OPC_UA_Server, state->J1939_Data_Timeout);
        !read)
        return read.error();
    // Stored whether or not OPC_UA_Server.xml exists; the same address is the base from which
    // every text address of the block is computed.
    state->Param_Block.Set_U32(layout::param::OPC_UA_Block_Address, layout::OPC_UA_Block_Address);
    if (Status read = Read_OPC_UA_Variables(files.OPC_UA_Server_File, read_file,
                                            layout::OPC_UA_Block_Address, state->OPC_UA_Server);
        !read)
        return read.error();
    if (Status read = Read_J1939_Frames(files.J1939_Rec_Frames_File, files.J1939_Send_Frames_File,
                                        read_file, state->J1939_Data_Timeout, state->Param_Block,
                                        state->Rec_Frame_Table, state->Send_Frame_Table);
        !read)
        return read.error();
    // Checked before any byte of bank 2 is laid out, so a too-long configuration produces no image
    // at all.
    if (Status fits = Check_Bank2_Capacity(*state, files); !fits)
        return fits.error();

    // The checksum covers bytes 0x000 to 0x7FB as they are now, so no field of the block may be
    // set after this line.
    Store_Param_Checksum(state->Param_Block);

    Config_Image image;
    image.bank1.assign(state->Param_Block.bytes.begin(), state->Param_Block.bytes.end());
    // The frame tables end exactly where the OPC UA block starts, so this is bank 2's final
    // length.
    image.bank2.reserve(layout::OPC_UA_Block_Offset + OPC_UA_Block_Size(state->OPC_UA_Server));
    // Write_Frame_Tables returns the offset just past both tables, and the OPC UA block is placed
    // there.
    size_t end = Write_Frame_Tables(state->Rec_Frame_Table, state->Send_Frame_Table,
                                    layout::Rec_Table_Offset, image.bank2);
    end = Write_OPC_UA_Block(state->OPC_UA_Server, end, image.bank2);
    image.bank2.resize(end);

    image.variables = static_cast<uint32_t>(state->OPC_UA_Server.Variables.size());
    image.rec_frames = state->Rec_Frame_Table.count;
    image.send_frames = state->Send_Frame_Table.count;
    image.rec_data_total = state->Rec_Frame_Table.data_total;
    image.send_data_total = state->Send_Frame_Table.data_total;
    // Read back from the block, so the summary shows the stored value.
    image.checksum = state->Param_Block.U32(layout::param::Param_Checksum);
    return image;
}

Status Write_Bank_Files(const fs::path& project_dir, const Config_Image& image,
                        const Rename_Step& rename) {
    const fs::path bin = project_dir / Bin_Folder_Name;
    std::error_code failed;
    // The error_code overload reports failure instead of throwing, and an existing folder is not
    // an error.
    fs::create_directories(bin, failed);
    if (failed)
        return Error{"the folder cannot be created: " + failed.message(), bin, 0};

    // Views the bank's bytes as text without copying, in the form Write_File_Set takes.
    auto as_text = [](const std::vector<uint8_t>& bank) {
        return std::string_view(reinterpret_cast<const char*>(bank.data()), bank.size());
    };
    return Write_File_Set(
        bin, {{Bank1_File_Name, as_text(image.bank1)}, {Bank2_File_Name, as_text(image.bank2)}},
        Banks_Record_File_Name, rename);
}

} // namespace zr9
