// The four project files of a configuration folder, and its bank files.
#pragma once

#include "common/atomic_file.h"
#include "common/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace zr9 {

inline constexpr const char* ParGen_File_Name = "ParGen.xml";
inline constexpr const char* OPC_UA_Server_File_Name = "OPC_UA_Server.xml";
inline constexpr const char* J1939_Rec_Frames_File_Name = "J1939_Rec_Frames.xml";
inline constexpr const char* J1939_Send_Frames_File_Name = "J1939_Send_Frames.xml";
inline constexpr const char* Bin_Folder_Name = "bin";
inline constexpr const char* Bank1_File_Name = "bank1.bin";
inline constexpr const char* Bank2_File_Name = "bank2.bin";
// Written after both banks: their sizes and CRC-32s (common/file_set.h). The device never sees
// it; the updater and `zr9cfg dump` take a bank only when it vouches for it.
inline constexpr const char* Banks_Record_File_Name = "banks.crc";

// Whether `name` is the name of a bank file, which must come with the record beside it.
inline bool Is_Bank_File_Name(const std::filesystem::path& name) {
    return name == Bank1_File_Name || name == Bank2_File_Name;
}

struct Project_Files {
    std::filesystem::path ParGen_File;
    std::filesystem::path OPC_UA_Server_File;
    std::filesystem::path J1939_Rec_Frames_File;
    std::filesystem::path J1939_Send_Frames_File;

    static Project_Files In_Folder(const std::filesystem::path& project_dir) {
        return {project_dir / ParGen_File_Name, project_dir / OPC_UA_Server_File_Name,
                project_dir / J1939_Rec_Frames_File_Name,
                project_dir / J1939_Send_Frames_File_Name};
    }
};

// How a reader of project files gets a file's bytes: none when there is no such file, which
// is not an error. The builder asks for each file when it comes to it, so that its errors keep
// their order; a fuzzer or a test hands in bytes from memory instead.
using File_Bytes_Function =
    std::function<Result<std::optional<std::string>>(const std::filesystem::path&)>;

// The file system's answer: a file that cannot be read is an error naming it.
inline Result<std::optional<std::string>> Read_Existing_File(const std::filesystem::path& file) {
    return Read_Whole_File_If_There(file);
}

} // namespace zr9
