// The updater's side of Ethernet_Update.xml: reads the job that Compile_XML_Parameter_New_Boot
// writes and checks everything that can be checked before the device is contacted, so that a
// broken job never sends a single datagram.
#pragma once

#include "common/result.h"
#include "update/protocol/udp_socket.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zr9 {

inline constexpr int Job_Version = 1000;

struct Job_Operation {
    int line = 0; // of its <Operation> in the job file, for messages

    bool protection_enabled = false;
    bool go_to_boot_before = false;
    bool go_to_app_before = false;
    Endpoint boot;         // `Ope_IP_Address` (else the job's device) and `Ope_Port`
    uint16_t port_sec = 0; // `Ope_Port_Sec`, else the job's `Boot_Port_Sec`
    bool erase_memory = false;
    std::filesystem::path file;
    uint32_t start_address = 0;
    uint8_t memory_type = 0;
    uint8_t bank_type = 0;
    bool read_back = false;
    bool write_css = false;
    uint32_t css_address = 0;
    uint8_t css_command = 0;
    bool write_internal_data = false;
    uint32_t wid_address = 0;
    uint8_t wid_command = 0;
    std::vector<uint8_t> wid_data;
    bool go_to_app_after = false;
};

struct Update_Job {
    std::filesystem::path file;
    std::string title;
    std::string device_text; // `IP_Address_Dev` as written
    uint32_t device_address = 0;
    uint16_t application_port = 0;
    uint16_t boot_port = 0;
    uint16_t boot_port_sec = 0;
    uint32_t address_protection = 0;
    std::vector<uint32_t> protections;
    std::vector<Job_Operation> operations;
};

// Reads and checks the job. An error names the job file and the line of the element at fault:
// a missing or malformed file, a missing element, a number that Read_Int cannot read or that
// is out of range, an unusable device address, a file to write that does not exist or is
// empty, a job without operations. File names that are not absolute are taken from the job
// file's folder.
Result<Update_Job> Read_Update_Job(const std::filesystem::path& file);

} // namespace zr9
