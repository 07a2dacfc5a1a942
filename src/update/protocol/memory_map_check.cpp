#include "update/protocol/memory_map_check.h"

#include "common/utf8_path.h"

#include <algorithm>

namespace zr9::update {

std::string Check_Fits(const Update_Job& job, const Job_Operation& operation, size_t size,
                       const Device_Identity& identity) {
    std::string areas;
    const Memory_Area* fitting = nullptr;
    for (const Memory_Area& area : identity.areas) {
        areas += std::string(areas.empty() ? "" : ", ") + std::string(Area_Name(area.id)) + " at " +
                 Hex_Address(area.start) + " (bank type " + std::to_string(area.bank_type) +
                 ", up to " + std::to_string(area.capacity) + " bytes)";
        if (area.bank_type == operation.bank_type && area.memory_type == operation.memory_type &&
            area.start == operation.start_address)
            fitting = &area;
    }
    const std::string file = Utf8_From_Path(operation.file.filename());
    if (fitting == nullptr)
        return "The device has no memory area of bank type " + std::to_string(operation.bank_type) +
               " and memory type " + std::to_string(operation.memory_type) + " at " +
               Hex_Address(operation.start_address) + " for " + file + "; its areas are " + areas +
               ".";
    if (size > fitting->capacity)
        return file + " (" + std::to_string(size) + " bytes) does not fit the device's " +
               std::string(Area_Name(fitting->id)) + " (" + std::to_string(fitting->capacity) +
               " bytes).";
    if (operation.write_css && operation.css_address != identity.css_address)
        return "The job writes the command-and-status byte at " +
               Hex_Address(operation.css_address) + ", but the device keeps it at " +
               Hex_Address(identity.css_address) + ".";
    if (operation.write_internal_data &&
        (operation.wid_address < identity.internal_address ||
         operation.wid_address + operation.wid_data.size() >
             uint64_t{identity.internal_address} + identity.internal_size))
        return "The job writes internal data at " + Hex_Address(operation.wid_address) +
               ", outside the device's internal data area " +
               Hex_Address(identity.internal_address) + " (" +
               std::to_string(identity.internal_size) + " bytes).";
    if ((operation.write_internal_data || operation.protection_enabled) &&
        job.address_protection != identity.protection_address)
        return "The job's protected area starts at " + Hex_Address(job.address_protection) +
               ", the device's at " + Hex_Address(identity.protection_address) + ".";
    return {};
}

Outcome Check_Devices(Device_Steps& steps, const Update_Job& job,
                      const std::vector<std::vector<uint8_t>>& files, Step_Events& events) {
    std::vector<Endpoint> checked;
    for (size_t i = 0; i < job.operations.size(); ++i) {
        const Job_Operation& operation = job.operations[i];
        if (std::find(checked.begin(), checked.end(), operation.boot) != checked.end())
            continue;
        checked.push_back(operation.boot);
        Device_Identity identity;
        Outcome outcome = steps.Hello(operation, identity);
        if (!outcome.ok())
            return outcome;
        events.Log("Device " + steps.engine().Device_Text() + ": " + identity.model +
                   ", boot loader " + std::to_string(identity.boot_major) + "." +
                   std::to_string(identity.boot_minor) + ", " +
                   (identity.mode == Device_Mode::Boot ? "in its boot loader"
                                                       : "running its application") +
                   ".");
        for (size_t j = i; j < job.operations.size(); ++j) {
            if (!(job.operations[j].boot == operation.boot))
                continue;
            const std::string problem =
                Check_Fits(job, job.operations[j], files[j].size(), identity);
            if (!problem.empty())
                return Outcome::Fail("Operation " + std::to_string(j + 1) + ": " + problem +
                                     " Nothing was written.");
        }
    }
    return {};
}

} // namespace zr9::update
