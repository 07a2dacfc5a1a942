// The update job file Ethernet_Update.xml that the configurator leaves in the workspace folder
// for the Ethernet updater: the device address, the ports and one operation per file to write.
#pragma once

#include "common/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zr9 {

inline constexpr const char* Job_File_Name = "Ethernet_Update.xml";
inline constexpr const char* Firmware_File_Name = "SimZR9.sim";

// The choices of the update window's option list.
inline constexpr int Update_Firmware_And_Configuration = 0;
inline constexpr int Update_Firmware = 1;
inline constexpr int Update_Configuration = 2;

// The job document as written: no declaration, no indentation, UTF-8, absolute paths (a
// relative folder is taken from the current folder) with the native separator. The firmware
// operation comes for options 0 and 1, bank 1 and bank 2 for options 0 and 2, so any other option
// lists no operation. The last operation always sends the device back to its application. With
// the banks, `Project_Folder` names the configuration folder, after the operations: the updater
// keeps what it wrote in that folder's history.
std::string Build_Job_Document(const std::filesystem::path& master_dir,
                               const std::filesystem::path& project_dir,
                               std::string_view device_address_text, int update_option,
                               bool read_back);

// Builds the job from nothing and writes it over <workspace_dir>/Ethernet_Update.xml,
// atomically. An address that Parse_Device_Address refuses writes nothing. A failure leaves any
// earlier job file whole and is returned naming the file; the updater must then not be started.
Status Compile_XML_Parameter_New_Boot(const std::filesystem::path& workspace_dir,
                                      const std::filesystem::path& master_dir,
                                      const std::filesystem::path& project_dir,
                                      std::string_view device_address_text, int update_option,
                                      bool read_back);

} // namespace zr9
