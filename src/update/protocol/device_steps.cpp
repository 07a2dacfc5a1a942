#include "update/protocol/device_steps.h"

#include "common/crc32.h"
#include "update/protocol/duration_text.h"

#include <algorithm>
#include <cstdio>

namespace zr9::update {

using std::chrono::milliseconds;

namespace {

// Each block's CRC-32 in one pass over the file; the whole file's follows from them.
struct File_Crcs {
    std::vector<uint32_t> blocks;
    uint32_t file = 0; // the CRC-32 of nothing, which the first block's extends
};

File_Crcs Crcs_Of(std::span<const uint8_t> data, size_t block_size) {
    File_Crcs crcs;
    for (size_t offset = 0; offset < data.size(); offset += block_size) {
        const size_t length = std::min(block_size, data.size() - offset);
        const uint32_t crc = Crc32(data.subspan(offset, length));
        crcs.blocks.push_back(crc);
        crcs.file = Crc32_Combine(crcs.file, crc, length);
    }
    return crcs;
}

std::string Hex(uint32_t value, int digits = 8) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

} // namespace

Outcome Device_Steps::Hello(const Job_Operation& operation, Device_Identity& identity) {
    engine_.Set_Device(operation.boot);
    Request request{Message_Type::Hello, Bytes(Hello_Padding, 0), operation.boot, std::nullopt};
    if (operation.port_sec != operation.boot.port)
        request.also_to = Endpoint{operation.boot.address, operation.port_sec};
    const Clock::time_point start = engine_.Now();
    Outcome outcome = engine_.Exchange(
        1, 1, [&](size_t) { return request; },
        [&](size_t, const Message& reply) -> Step {
            if (reply.status != Status_Code::Ok)
                return {Step::Fail,
                        "the device at " + engine_.Device_Text() +
                            " refused to name itself: " + std::string(Status_Text(reply.status))};
            // A damaged answer that passed its CRC is asked for again, like a lost one.
            std::optional<Device_Identity> decoded = Decode_Identity(reply.payload);
            if (!decoded)
                return {Step::Retry, "the device at " + engine_.Device_Text() +
                                         " answers with an identity too short to read"};
            identity = std::move(*decoded);
            return {};
        },
        "the first contact", timing_.hello_tries);
    if (outcome.unanswered)
        return Outcome::Fail(
            "No answer from a device at " + Ipv4_Text(operation.boot.address) + " (UDP ports " +
            std::to_string(operation.boot.port) +
            (request.also_to ? " and " + std::to_string(operation.port_sec) : std::string()) +
            ") after " + std::to_string(timing_.hello_tries) + " tries in " +
            Duration_Text(Since(start)) +
            ". Check the address, the cable and that the device is switched on." +
            (engine_.last_send_error().empty()
                 ? ""
                 : " The network reports: " + engine_.last_send_error() + "."));
    if (!outcome.ok())
        return outcome;
    engine_.Set_Device(engine_.last_reply_from());
    if (identity.model != "ZR9")
        return Outcome::Fail("The device at " + engine_.Device_Text() + " is a \"" +
                             identity.model + "\", not a ZR9: nothing is written to it.");
    identity_ = identity;
    return {};
}

Outcome Device_Steps::Enter_Boot(const Job_Operation& operation) {
    events_.Log("Asking the application to restart into the boot loader (port " +
                std::to_string(job_.application_port) + ").");
    const Endpoint application{operation.boot.address, job_.application_port};
    const Message go = engine_.New_Message(Message_Type::Go_To_Boot);
    Message hello = engine_.New_Message(Message_Type::Hello);
    hello.payload.assign(Hello_Padding, 0);
    const Bytes go_bytes = Encode(go), hello_bytes = Encode(hello);

    const Clock::time_point start = engine_.Now();
    const Clock::time_point give_up = start + timing_.boot_wait;
    bool acknowledged = false;
    // The go-to-boot request is repeated at the pace of a request's time-out, the hello at the
    // poll's: one lost go-to-boot must not be followed by a burst of them.
    Clock::time_point next_go = start;
    while (engine_.Now() < give_up) {
        if (engine_.cancelled())
            return {Outcome::Cancelled, "cancelled"};
        if (!acknowledged && engine_.Now() >= next_go) {
            engine_.Send(application, go_bytes);
            next_go = engine_.Now() + engine_.estimate().For_Try(1);
        }
        engine_.Send(operation.boot, hello_bytes);
        if (operation.port_sec != operation.boot.port)
            engine_.Send({operation.boot.address, operation.port_sec}, hello_bytes);
        const Clock::time_point until = std::min(give_up, engine_.Now() + timing_.boot_poll);
        while (engine_.Now() < until) {
            std::optional<Datagram> datagram = engine_.Receive(until);
            if (!datagram)
                break;
            std::optional<Message> reply = engine_.Accept(*datagram);
            if (!reply)
                continue;
            if (reply->type == Message_Type::Go_To_Boot && reply->sequence == go.sequence) {
                if (reply->status == Status_Code::Not_Authorized ||
                    reply->status == Status_Code::No_Session)
                    return Outcome::Fail("The application at " + Ipv4_Text(operation.boot.address) +
                                         " refused to restart into the boot loader: " +
                                         std::string(Status_Text(reply->status)) + ".");
                acknowledged = reply->status == Status_Code::Ok;
            } else if (reply->type == Message_Type::Hello && reply->sequence == hello.sequence) {
                std::optional<Device_Identity> identity = Decode_Identity(reply->payload);
                if (identity && identity->mode == Device_Mode::Boot) {
                    identity_ = *identity;
                    engine_.Set_Device({operation.boot.address, datagram->peer.port});
                    events_.Log("The boot loader answers after " + Duration_Text(Since(start)) +
                                ".");
                    return {};
                }
            }
        }
    }
    return Outcome::Fail("The device at " + Ipv4_Text(operation.boot.address) +
                         " did not come back in its boot loader within " +
                         Duration_Text(timing_.boot_wait) +
                         (acknowledged ? " after its application accepted the go-to-boot request."
                                       : "; its application did not answer the go-to-boot "
                                         "request on port " +
                                             std::to_string(job_.application_port) + "."));
}

Outcome Device_Steps::Start_Application(const std::string& why) {
    std::optional<App_Start> report;
    Outcome outcome = engine_.Exchange_Single(
        engine_.To_Device(Message_Type::Go_To_App, {}),
        [&](const Message& reply) -> Step {
            if (reply.status == Status_Code::No_Firmware)
                return {Step::Fail,
                        "The device holds no valid firmware, so its application cannot start: "
                        "write the firmware first (update option \"Firmware\")."};
            if (reply.status != Status_Code::Ok)
                return {Step::Fail, "The device refused to start its application: " +
                                        std::string(Status_Text(reply.status))};
            report = Decode_App_Start(reply.payload);
            if (!report)
                return {Step::Retry, "the device's report on its parameter block is too short "
                                     "to read"};
            return {};
        },
        "the start of the application", 0, false);
    if (!outcome.ok())
        return outcome;
    identity_.mode = Device_Mode::Application;
    switch (report->state) {
    case Param_State::Ok:
        events_.Log("The application started (" + why + "); the parameter block's checksum " +
                    Hex(report->computed) + " is correct.");
        return {};
    case Param_State::No_Bank1:
        events_.Log("The application started (" + why +
                    "); the device holds no valid bank 1, so it runs its default configuration.");
        return {};
    case Param_State::Checksum_Mismatch:
        return Outcome::Fail("The application started, but the parameter block (bank 1) has a "
                             "wrong checksum: it stores " +
                             Hex(report->stored) + ", its bytes add up to " +
                             Hex(report->computed) + ".");
    }
    return Outcome::Fail("The device reported an unknown state of its parameter block.");
}

Outcome Device_Steps::Open_Session() {
    for (uint32_t code : job_.protections) {
        std::optional<Session_Grant> grant;
        Outcome outcome = engine_.Exchange_Single(
            engine_.To_Device(Message_Type::Open_Session,
                              Encode_Payload(update::Unlock{job_.address_protection, code})),
            [&](const Message& reply) -> Step {
                if (reply.status == Status_Code::Locked)
                    return {};
                if (reply.status != Status_Code::Ok)
                    return {Step::Fail, "The device at " + engine_.Device_Text() +
                                            " refused to open a session: " +
                                            std::string(Status_Text(reply.status))};
                grant = Decode_Session_Grant(reply.payload);
                if (!grant)
                    return {Step::Retry, "the device grants a session without an id"};
                return {};
            },
            "the opening of the session", 0, false);
        if (!outcome.ok())
            return outcome;
        if (grant) {
            engine_.Set_Session(grant->session);
            events_.Log("Session " + Hex(grant->session) + " opened with the device at " +
                        engine_.Device_Text() + ".");
            return {};
        }
    }
    return Outcome::Fail("The device at " + engine_.Device_Text() +
                         " refused every protection code of the job (<Protections>, for the "
                         "protected area " +
                         Hex_Address(job_.address_protection) +
                         "): it writes, erases, reads and restarts only for an updater that "
                         "knows its code. Nothing was written.");
}

Outcome Device_Steps::Unlock_Protection() {
    for (uint32_t code : job_.protections) {
        bool locked = false;
        Outcome outcome = engine_.Exchange_Single(
            engine_.To_Device(Message_Type::Unlock,
                              Encode_Payload(update::Unlock{job_.address_protection, code})),
            [&](const Message& reply) -> Step {
                if (reply.status == Status_Code::Locked) {
                    locked = true;
                    return {};
                }
                if (reply.status != Status_Code::Ok)
                    return {Step::Fail, "The device refused the protection code: " +
                                            std::string(Status_Text(reply.status))};
                return {};
            },
            "the protection code");
        if (!outcome.ok())
            return outcome;
        if (!locked) {
            events_.Log("The protected area " + Hex_Address(job_.address_protection) +
                        " is unlocked.");
            return {};
        }
    }
    return Outcome::Fail("None of the job's protection codes unlocks the device's protected "
                         "area at " +
                         Hex_Address(job_.address_protection) + ".");
}

void Device_Steps::Abort_Write(uint32_t write_id) {
    // Best effort with few tries: the device keeps the area marked invalid whether or not the
    // abort arrives, since only a commit marks it valid.
    engine_.Exchange_Single(
        engine_.To_Device(Message_Type::Abort, Encode_Payload(Write_Ref{write_id, 0})),
        [](const Message&) { return Step{}; }, "the abort", 3, false);
}

Outcome Device_Steps::Write_File(const Job_Operation& operation, const std::vector<uint8_t>& data) {
    const size_t block_size =
        std::min<size_t>(Max_Block_Size, std::max<size_t>(identity_.max_block, 16));
    const size_t window = std::min<size_t>(timing_.window, std::max<uint16_t>(identity_.window, 1));
    const size_t blocks = (data.size() + block_size - 1) / block_size;
    const File_Crcs crcs = Crcs_Of(data, block_size);
    const uint32_t file_crc = crcs.file;

    Open_Write open;
    open.bank_type = operation.bank_type;
    open.memory_type = operation.memory_type;
    open.erase_area = operation.erase_memory;
    open.start = operation.start_address;
    open.length = static_cast<uint32_t>(data.size());
    open.file_crc = file_crc;
    open.block_size = static_cast<uint16_t>(block_size);
    uint32_t write_id = 0;
    Outcome outcome = engine_.Exchange_Single(
        engine_.To_Device(Message_Type::Open_Write, Encode_Payload(open)),
        [&](const Message& reply) -> Step {
            if (reply.status != Status_Code::Ok)
                return {Step::Fail, "The device refused to write " + std::to_string(data.size()) +
                                        " bytes at " + Hex_Address(operation.start_address) + ": " +
                                        std::string(Status_Text(reply.status))};
            write_id = reply.sequence;
            return {};
        },
        // Not cut short by Cancel, so that the write id is known for the abort.
        "the opening of the write", 0, false);
    if (!outcome.ok())
        return outcome;

    outcome = engine_.Exchange(
        blocks, window,
        [&](size_t index) {
            Block block;
            block.write_id = write_id;
            block.index = static_cast<uint32_t>(index);
            const size_t offset = index * block_size;
            const size_t length = std::min(block_size, data.size() - offset);
            block.data.assign(data.begin() + static_cast<ptrdiff_t>(offset),
                              data.begin() + static_cast<ptrdiff_t>(offset + length));
            block.crc = crcs.blocks[index];
            Request request = engine_.To_Device(Message_Type::Write_Block, Encode_Payload(block));
            request.data_crc = block.crc;
            return request;
        },
        [&](size_t index, const Message& reply) -> Step {
            std::optional<Block_Ack> ack = Decode_Block_Ack(reply.payload);
            if (reply.status == Status_Code::Block_Crc)
                return {Step::Retry, "the device keeps finding the block damaged"};
            if (reply.status == Status_Code::No_Write_Open)
                return {Step::Restart, std::string(Status_Text(reply.status))};
            if (reply.status != Status_Code::Ok)
                return {Step::Fail, "The device refused block " + std::to_string(index) + ": " +
                                        std::string(Status_Text(reply.status))};
            if (!ack || ack->write_id != write_id || ack->index != index)
                return {Step::Retry, "the device acknowledges other blocks than were sent"};
            const size_t offset = index * block_size;
            events_.Bytes_Done(std::min(block_size, data.size() - offset));
            return {};
        },
        "the blocks of the file", timing_.max_tries);

    if (outcome.ok() && operation.read_back)
        outcome = Read_Back(operation, operation.start_address, data, true);

    if (outcome.ok())
        outcome = engine_.Exchange_Single(
            engine_.To_Device(Message_Type::Commit, Encode_Payload(Write_Ref{write_id, 0})),
            [&](const Message& reply) -> Step {
                std::optional<Write_Ref> ref = Decode_Write_Ref(reply.payload);
                if (reply.status == Status_Code::Missing_Blocks)
                    return {Step::Restart, "the device misses block " +
                                               std::to_string(ref ? ref->detail : 0) +
                                               " at the commit"};
                if (reply.status == Status_Code::Crc_Mismatch)
                    return {Step::Restart, "the device's CRC-32 of the written bytes is " +
                                               Hex(ref ? ref->detail : 0) + ", the file's " +
                                               Hex(file_crc)};
                if (reply.status != Status_Code::Ok)
                    return {Step::Fail, "The device refused the commit: " +
                                            std::string(Status_Text(reply.status))};
                return {};
            },
            "the commit", 0, false);

    if (!outcome.ok() && outcome.kind != Outcome::Restart)
        Abort_Write(write_id);
    if (outcome.ok())
        events_.Log("Written and committed: " + std::to_string(data.size()) + " bytes at " +
                    Hex_Address(operation.start_address) + ", CRC-32 " + Hex(file_crc) +
                    (operation.read_back ? ", read back identical." : "."));
    return outcome;
}

Outcome Device_Steps::Read_Back(const Job_Operation& operation, uint32_t address,
                                std::span<const uint8_t> expected, bool count_progress) {
    const size_t block_size =
        std::min<size_t>(Max_Block_Size, std::max<size_t>(identity_.max_block, 16));
    const size_t window = std::min<size_t>(timing_.window, std::max<uint16_t>(identity_.window, 1));
    const size_t blocks = (expected.size() + block_size - 1) / block_size;
    return engine_.Exchange(
        blocks, window,
        [&](size_t index) {
            Read_Request read;
            read.bank_type = operation.bank_type;
            read.memory_type = operation.memory_type;
            read.address = address + static_cast<uint32_t>(index * block_size);
            read.length =
                static_cast<uint16_t>(std::min(block_size, expected.size() - index * block_size));
            return engine_.To_Device(Message_Type::Read, Encode_Payload(read));
        },
        [&](size_t index, const Message& reply) -> Step {
            if (reply.status != Status_Code::Ok)
                return {Step::Fail,
                        "The device refused to read back " +
                            Hex_Address(address + static_cast<uint32_t>(index * block_size)) +
                            ": " + std::string(Status_Text(reply.status))};
            std::optional<Read_Reply> data = Decode_Read_Reply(reply.payload);
            const size_t offset = index * block_size;
            const size_t length = std::min(block_size, expected.size() - offset);
            if (!data || data->address != address + offset || data->data.size() != length ||
                (reply.received_data_crc ? *reply.received_data_crc : Crc32(data->data)) !=
                    data->crc)
                return {Step::Retry, "the device's read-back answers are damaged"};
            const auto wanted = expected.subspan(offset, length);
            const auto differs = std::mismatch(wanted.begin(), wanted.end(), data->data.begin());
            if (differs.first != wanted.end()) {
                const size_t at = offset + static_cast<size_t>(differs.first - wanted.begin());
                return {Step::Fail,
                        "Read-back differs at " + Hex_Address(address + static_cast<uint32_t>(at)) +
                            ": the device holds " + Hex(*differs.second, 2) + ", the file " +
                            Hex(*differs.first, 2) + ". The area stays marked invalid."};
            }
            if (count_progress)
                events_.Bytes_Done(length);
            return {};
        },
        "the read-back", timing_.max_tries);
}

Outcome Device_Steps::Small_Write(Message_Type type, uint32_t address, uint8_t command,
                                  const Bytes& data, const std::string& what) {
    return engine_.Exchange_Single(
        engine_.To_Device(type, Encode_Payload(update::Small_Write{address, command, data})),
        [&](const Message& reply) -> Step {
            if (reply.status != Status_Code::Ok)
                return {Step::Fail, "The device refused " + what + ": " +
                                        std::string(Status_Text(reply.status))};
            return {};
        },
        what, 0, false);
}

Outcome Device_Steps::Perform_Operation(const Job_Operation& operation,
                                        const std::vector<uint8_t>& data) {
    Device_Identity identity;
    Outcome outcome = Hello(operation, identity);
    if (!outcome.ok() || !(outcome = Open_Session()).ok())
        return outcome;
    if (operation.go_to_app_before) {
        if (identity.mode == Device_Mode::Application) {
            events_.Log("The application already runs.");
        } else if (!(outcome = Start_Application("before the operation")).ok()) {
            return outcome;
        }
    }
    // Writes go to the boot loader only: a device found running its application is asked to
    // restart into it, whatever the job says.
    // The restart ends the session: the boot loader opens one of its own.
    if (operation.go_to_boot_before || identity_.mode == Device_Mode::Application)
        if (!(outcome = Enter_Boot(operation)).ok() || !(outcome = Open_Session()).ok())
            return outcome;
    if (operation.protection_enabled)
        if (!(outcome = Unlock_Protection()).ok())
            return outcome;
    if (!(outcome = Write_File(operation, data)).ok())
        return outcome;
    if (operation.write_css) {
        if (!(outcome = Small_Write(Message_Type::Write_CSS, operation.css_address,
                                    operation.css_command, {}, "the command-and-status byte"))
                 .ok())
            return outcome;
        events_.Log("Command " + Hex(operation.css_command, 2) + " written to " +
                    Hex_Address(operation.css_address) + ".");
    }
    if (operation.write_internal_data) {
        if (!(outcome = Unlock_Protection()).ok())
            return outcome;
        if (!(outcome = Small_Write(Message_Type::Write_Internal, operation.wid_address,
                                    operation.wid_command, operation.wid_data, "the internal data"))
                 .ok())
            return outcome;
        if (operation.read_back)
            if (!(outcome = Read_Back(operation, operation.wid_address, operation.wid_data, false))
                     .ok())
                return outcome;
        events_.Log(std::to_string(operation.wid_data.size()) +
                    " bytes of internal data written at " + Hex_Address(operation.wid_address) +
                    ".");
    }
    if (operation.go_to_app_after)
        if (!(outcome = Start_Application("after the operation")).ok())
            return outcome;
    return {};
}

} // namespace zr9::update
