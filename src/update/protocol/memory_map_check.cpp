/*
 * Checks an update job against the devices before anything is written. Check_Devices greets each
 * device of the job once through Device_Steps::Hello and logs its mode. It then hands every
 * operation on that device, with its file size, to Check_Fits. Check_Fits compares the operation
 * with the reported memory map and returns the first mismatch as worded text. Any failed greeting
 * or mismatch ends the whole check.
 */
#include "update/protocol/memory_map_check.h"

#include "common/utf8_path.h"
#include "update/protocol/updater_texts.h"

#include <algorithm>

namespace zr9::update {

using namespace updater_text;

std::string Check_Fits(const Update_Job& job, const Job_Operation& operation, size_t size,
                       const Device_Identity& identity, const Text_Source& texts) {
    auto say = [&](int index, std::initializer_list<std::string_view> values) {
        return Worded(texts, index, values);
    };
    auto number = [](uint64_t value) { return std::to_string(value); };
    std::string areas;
    const Memory_Area* fitting = nullptr;
    // Every area goes into the list for the message, whether it matches or not. An operation fits
    // an area only when bank type, memory type and start address are all equal, and a later match
    // replaces an earlier one.
    for (const Memory_Area& area : identity.areas) {
        areas += std::string(areas.empty() ? "" : ", ") +
                 say(Area_Listed, {Area_Text(area.id, texts), Hex_Address(area.start),
                                   number(area.bank_type), number(area.capacity)});
        if (area.bank_type == operation.bank_type && area.memory_type == operation.memory_type &&
            area.start == operation.start_address)
            fitting = &area;
    }
    const std::string file = Utf8_From_Path(operation.file.filename());
    // The checks run in a fixed order and only the first problem is reported.
    if (fitting == nullptr)
        return say(No_Area, {number(operation.bank_type), number(operation.memory_type),
                             Hex_Address(operation.start_address), file, areas});
    if (size > fitting->capacity)
        return say(Does_Not_Fit,
                   {file, number(size), Area_Text(fitting->id, texts), number(fitting->capacity)});
    if (operation.write_css && operation.css_address != identity.css_address)
        return say(Css_Elsewhere,
                   {Hex_Address(operation.css_address), Hex_Address(identity.css_address)});
    // The end of the internal data is compared in 64 bits, so the limit cannot wrap. With internal
    // memory at 0x1000 of 0x100 bytes, 16 bytes at 0x10F0 end exactly at 0x1100 and fit; 17 do
    // not.
    if (operation.write_internal_data &&
        (operation.wid_address < identity.internal_address ||
         operation.wid_address + operation.wid_data.size() >
             uint64_t{identity.internal_address} + identity.internal_size))
        return say(Internal_Outside,
                   {Hex_Address(operation.wid_address), Hex_Address(identity.internal_address),
                    number(identity.internal_size)});
    if ((operation.write_internal_data || operation.protection_enabled) &&
        job.address_protection != identity.protection_address)
        return say(Protection_Elsewhere,
                   {Hex_Address(job.address_protection), Hex_Address(identity.protection_address)});
    return {};
}

Outcome Check_Devices(Device_Steps& steps, const Update_Job& job,
                      const std::vector<File_Bytes>& files, Step_Events& events) {
    const Text_Source& texts = steps.engine().texts();
    std::vector<Endpoint> checked;
    for (size_t i = 0; i < job.operations.size(); ++i) {
        const Job_Operation& operation = job.operations[i];
        // Devices are told apart by their boot endpoint, so two operations on one device cause a
        // single greeting.
        if (std::find(checked.begin(), checked.end(), operation.boot) != checked.end())
            continue;
        checked.push_back(operation.boot);
        Device_Identity identity;
        Outcome outcome = steps.Hello(operation, identity);
        if (!outcome.ok())
            return outcome;
        events.Log(Worded(
            texts, identity.mode == Device_Mode::Boot ? Device_In_Boot : Device_In_Application,
            {steps.engine().Device_Text(), identity.model, std::to_string(identity.boot_major),
             std::to_string(identity.boot_minor)}));
        // The scan starts at `i` because `i` is the first operation on this device; an earlier one
        // would have put its boot endpoint in `checked`. `files` is indexed like `job.operations`.
        for (size_t j = i; j < job.operations.size(); ++j) {
            if (!(job.operations[j].boot == operation.boot))
                continue;
            const std::string problem =
                Check_Fits(job, job.operations[j], files[j].size(), identity, texts);
            // Operations are numbered from 1 in the message.
            if (!problem.empty())
                return Outcome::Fail(
                    Worded(texts, Operation_Problem, {std::to_string(j + 1), problem}) + " " +
                    texts.Get_Text(Nothing_Written));
        }
    }
    return {};
}

} // namespace zr9::update
