#include "update/update_job.h"

#include "common/atomic_file.h"
#include "common/core_texts.h"
#include "common/project_files.h"
#include "common/utf8_path.h"
#include "common/value_rules.h"
#include "image/memory_layout.h"
#include "update/protocol/udp_socket.h"
#include "update/protocol/update_protocol.h"

#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

namespace zr9 {

namespace fs = std::filesystem;

namespace {

// The firmware and both banks differ only in these; every other element of an operation is
// the same for all three.
struct Operation_Values {
    std::string file_name;
    std::string start_address;
    uint8_t bank_type;
    const char* write_css;
    bool go_to_app_after;
};

// "0x07A00": the job file writes each address with the number of hex digits the boot loader's
// tools have always written for it.
std::string Hex_Text(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// A path as the updater reads it: with the platform's own separator throughout, also where the
// folder was given with "/" on Windows.
std::string Native_Text(fs::path path) {
    return Utf8_From_Path(path.make_preferred());
}

void Add(pugi::xml_node parent, const char* name, std::string_view text) {
    pugi::xml_node element = parent.append_child(name);
    if (!text.empty())
        element.text().set(std::string(text).c_str());
}

void Add_Operation(pugi::xml_node operations, const Operation_Values& values, bool read_back) {
    pugi::xml_node operation = operations.append_child("Operation");
    Add(operation, "Ope_Protection_Enabled", "");
    Add(operation, "Ope_GoToBoot_Before", "0");
    Add(operation, "Ope_GoToApp_Before", "0");
    Add(operation, "Ope_IP_Address", "");
    Add(operation, "Ope_Port", std::to_string(update::Boot_Port));
    Add(operation, "Ope_Port_Sec", std::to_string(update::Boot_Port_Secondary));
    Add(operation, "Ope_Erase_Memory", "0");
    Add(operation, "Ope_FileName", values.file_name);
    Add(operation, "Ope_Start_Address", values.start_address);
    Add(operation, "Ope_Memory_Type", std::to_string(device_map::Flash_Memory_Type));
    Add(operation, "Ope_Bank_Type", std::to_string(values.bank_type));
    Add(operation, "Ope_Read_Back", Flag_Text(read_back));
    Add(operation, "Ope_Write_CSS", values.write_css);
    Add(operation, "Ope_Address_CSS", Hex_Text(device_map::CSS_Address, 5));
    Add(operation, "Ope_Command_CSS", Hex_Text(device_map::CSS_Start_Application, 2));
    Add(operation, "Ope_Write_Internal_Data", "0");
    Add(operation, "Ope_WID_Address", Hex_Text(device_map::Internal_Data_Address, 5));
    Add(operation, "Ope_WID_Command", "0x02");
    Add(operation, "Ope_WID_Data", "0x00, 0x00, 0x00, 0x01");
    Add(operation, "Ope_GoToApp_After", Flag_Text(values.go_to_app_after));
}

// The updater takes a relative name from the job file's folder, not from the folder the job
// was made in: the job names every file absolutely.
fs::path Absolute(const fs::path& path) {
    std::error_code failed;
    fs::path absolute = fs::absolute(path, failed);
    return failed ? path : absolute;
}

} // namespace

std::string Build_Job_Document(const fs::path& given_master_dir, const fs::path& given_project_dir,
                               std::string_view device_address_text, int update_option,
                               bool read_back) {
    const fs::path master_dir = Absolute(given_master_dir);
    const fs::path project_dir = Absolute(given_project_dir);
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Ethernet_Update");
    Add(root, "Version", "1000");
    Add(root, "Title", "Norvex - RUZU5 Ethernet Update");
    Add(root, "IP_Address_Dev", device_address_text);
    Add(root, "Application_Port", std::to_string(update::Application_Port));
    Add(root, "Boot_Port", std::to_string(update::Boot_Port));
    Add(root, "Boot_Port_Sec", std::to_string(update::Boot_Port_Secondary));
    Add(root, "Address_Protection", Hex_Text(device_map::Protection_Address, 5));
    Add(root.append_child("Protections"), "Protection", Hex_Text(device_map::Protection_Code, 3));
    pugi::xml_node operations = root.append_child("Operations");

    const bool firmware =
        update_option == Update_Firmware_And_Configuration || update_option == Update_Firmware;
    const bool banks =
        update_option == Update_Firmware_And_Configuration || update_option == Update_Configuration;
    const fs::path bin = project_dir / Bin_Folder_Name;
    if (firmware)
        Add_Operation(operations,
                      {Native_Text(master_dir / Firmware_File_Name),
                       Hex_Text(device_map::Firmware_Address, 4), device_map::Firmware_Bank_Type,
                       "1", update_option == Update_Firmware},
                      read_back);
    if (banks) {
        Add_Operation(operations,
                      {Native_Text(bin / Bank1_File_Name),
                       Hex_Text(layout::Bank1_Device_Address, 5), device_map::Config_Bank_Type, "0",
                       false},
                      read_back);
        Add_Operation(operations,
                      {Native_Text(bin / Bank2_File_Name),
                       Hex_Text(layout::Bank2_Device_Address, 5), device_map::Config_Bank_Type, "0",
                       true},
                      read_back);
        // After a successful update the updater keeps the banks it wrote and the project files
        // in the configuration's history (history/update_history.h).
        Add(root, "Project_Folder", Native_Text(project_dir));
    }

    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

Status Compile_XML_Parameter_New_Boot(const fs::path& workspace_dir, const fs::path& master_dir,
                                      const fs::path& project_dir,
                                      std::string_view device_address_text, int update_option,
                                      bool read_back) {
    // A job the updater would refuse is not written.
    if (!Parse_Device_Address(device_address_text))
        return Error{core_text::Not_A_Device_Address, {std::string(device_address_text)}};
    return Write_File_Atomically(
        workspace_dir / Job_File_Name,
        Build_Job_Document(master_dir, project_dir, device_address_text, update_option, read_back));
}

} // namespace zr9
