// Ethernet_Update.xml as the updater reads and checks it before anything is sent, then every
// operation of a job it accepts against the memory map of a ZR9 (the check before the first
// write). The files the operations name are not looked for on disk: their sizes come from
// their names ("~" none, "#" empty, "+" too large, else 2048 bytes), so that every answer is
// reachable from the input.
#include "fuzz_support.h"
#include "update/protocol/memory_map_check.h"
#include "update/simulator/device_memory.h"
#include "update/updater/job_reader.h"

#include <optional>

namespace {

using namespace zr9;

std::optional<uintmax_t> Size_By_Name(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (name.find('~') != std::string::npos)
        return std::nullopt;
    if (name.find('#') != std::string::npos)
        return 0;
    if (name.find('+') != std::string::npos)
        return 9000000; // larger than any area of the device
    return 2048;
}

// What a ZR9 answers to Hello, from the simulator's device.
update::Device_Identity Device_Answer() {
    Device_Model device{Device_Config{}};
    update::Message hello;
    hello.type = update::Message_Type::Hello;
    hello.session = 1;
    hello.sequence = 1;
    hello.payload.assign(update::Hello_Padding, 0);
    const std::vector<update::Bytes> replies = device.Handle(
        Device_Model::Port_Role::Boot, {Loopback_Address, 40000}, update::Encode(hello), {});
    fuzz::Check(replies.size() == 1, "the device does not answer Hello");
    const update::Decoded reply = update::Decode(replies[0]);
    fuzz::Check(reply.message.has_value(), "the device's answer does not decode");
    std::optional<update::Device_Identity> identity =
        update::Decode_Identity(reply.message->payload);
    fuzz::Check(identity.has_value(), "the device's identity does not decode");
    return *identity;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const update::Device_Identity identity = Device_Answer();
    const Result<Update_Job> job = Parse_Update_Job(
        fuzz::Text_Of(data, size), "jobs/Ethernet_Update.xml", Size_By_Name, fuzz::English());
    if (!job)
        return 0;
    fuzz::Check(!job->operations.empty(), "a job without operations was accepted");
    for (const Job_Operation& operation : job->operations) {
        const std::optional<uintmax_t> file_size = Size_By_Name(operation.file);
        fuzz::Check(file_size && *file_size > 0,
                    "a job whose file is missing or empty was accepted");
        fuzz::Check(operation.wid_data.size() <= update::Max_Small_Write,
                    "a job with too much internal data was accepted");
        (void)update::Check_Fits(*job, operation, static_cast<size_t>(*file_size), identity,
                                 fuzz::English());
    }
    return 0;
}
