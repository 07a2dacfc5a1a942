// Turns a configuration folder into the configuration image: bank 1 (the parameter block)
// and bank 2 (the J1939 frame tables and the OPC UA variable block), and writes them as
// bin/bank1.bin and bin/bank2.bin.
#pragma once

#include "common/file_set.h"
#include "common/project_files.h"
#include "common/result.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zr9 {

struct Config_Image {
    std::vector<uint8_t> bank1; // always 2048 bytes
    std::vector<uint8_t> bank2; // 32768 bytes of frame tables, then the OPC UA block

    // What the build found, for a summary.
    uint32_t variables = 0;
    uint32_t rec_frames = 0;
    uint32_t send_frames = 0;
    uint32_t rec_data_total = 0;
    uint32_t send_data_total = 0;
    uint32_t checksum = 0;
};

// Builds both banks from the four project files; each file may be missing. A file that is
// not well-formed XML, a frame file with more than 512 frames or a bank 2 beyond 131072
// bytes stops the build with an error that names the file.
Result<Config_Image> Build_Image(const Project_Files& files);
// The same with the files' bytes from `read_file`; the paths only name them.
Result<Config_Image> Build_Image(const Project_Files& files, const File_Bytes_Function& read_file);

// Writes bank1.bin and bank2.bin into the project's bin folder (created when missing) as one set
// (common/file_set.h): both banks, then banks.crc with their sizes and CRC-32s. The bank files
// are the device's bytes exactly; a stop or failure anywhere leaves a record that vouches for no
// mixed pair. `rename` stands in for the renames in tests.
Status Write_Bank_Files(const std::filesystem::path& project_dir, const Config_Image& image,
                        const Rename_Step& rename = {});

} // namespace zr9
