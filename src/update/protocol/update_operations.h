// What an update does on its devices: the operations of a job in the order they run, each with
// the device's boot loader, the file to write and where it goes. The updater reads them from
// Ethernet_Update.xml; the device steps and the memory-map check perform and check them.
#pragma once

#include "update/protocol/udp_socket.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zr9 {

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
    // `Project_Folder`: the configuration the banks were built from, whose history keeps them
    // after a successful update; empty when the job names none.
    std::filesystem::path project_folder;
};

} // namespace zr9
