/*
 * Carries out one update operation on a device through the exchange engine. The steps are contact
 * by hello, a session, a restart into the boot loader if needed, unlocking, a block-by-block file
 * write with optional read-back and a commit, then small writes and the application start.
 * Perform_Operation fixes this order, and each failing Outcome stops the rest. Hello and
 * Enter_Boot set identity_, whose block size, window and mode the later steps use. Block_Reader
 * and Crcs_Of read the file once for its CRCs before the write opens.
 */
#include "update/protocol/device_steps.h"

#include "common/crc32.h"
#include "common/utf8_path.h"
#include "update/protocol/duration_text.h"
#include "update/protocol/updater_texts.h"

#include <algorithm>
#include <cstdio>

namespace zr9::update {

using namespace updater_text;
using std::chrono::milliseconds;

namespace {

// The blocks of a file one after the other: straight from memory when it is held, else read a
// run of blocks (about 64 KiB) at a time into one buffer that stays in the cache.
class Block_Reader {
public:
    // The block count rounds up: 100 bytes in 32-byte blocks gives 4 blocks, the last one 4 bytes
    // long. An empty file has none.
    Block_Reader(const File_Bytes& file, size_t block_size)
        : file_(file), block_size_(block_size),
          blocks_(file.size() == 0 ? 0 : (file.size() + block_size - 1) / block_size) {}

    size_t blocks() const { return blocks_; }
    // index must be below blocks(); the last block holds the remainder.
    size_t Length(size_t index) const {
        return std::min(block_size_, file_.size() - index * block_size_);
    }
    Result<std::span<const uint8_t>> Block(size_t index) {
        const size_t offset = index * block_size_;
        if (file_.held())
            return file_.bytes().subspan(offset, Length(index));
        // A block outside the cached run reloads the run starting at that block, so reading in
        // order costs one file read per run.
        if (!first_ || index < *first_ || index >= *first_ + Run_Blocks()) {
            first_ = index;
            // The run stops at the end of the file.
            const size_t end = std::min(file_.size(), offset + Run_Blocks() * block_size_);
            run_.resize(end - offset);
            if (Status read = file_.Read(offset, run_); !read)
                return read.error();
        }
        return std::span<const uint8_t>(run_).subspan((index - *first_) * block_size_,
                                                      Length(index));
    }

private:
    // Blocks per run: 65536 / 1024 gives 64. A block larger than 64 KiB gives runs of one block.
    size_t Run_Blocks() const { return std::max<size_t>(65536 / block_size_, 1); }

    const File_Bytes& file_;
    size_t block_size_;
    size_t blocks_;
    std::vector<uint8_t> run_;
    std::optional<size_t> first_; // the block at the start of run_
};

// Each block's CRC-32 in one pass over the file; the whole file's follows from them.
struct File_Crcs {
    std::vector<uint32_t> blocks;
    uint32_t file = 0; // the CRC-32 of nothing, which the first block's extends
};

// Each block's CRC is folded into the file's by its length with Crc32_Combine, so the file is read
// only once. A read failure stops the pass.
Result<File_Crcs> Crcs_Of(Block_Reader& reader) {
    File_Crcs crcs;
    crcs.blocks.reserve(reader.blocks());
    for (size_t index = 0; index < reader.blocks(); ++index) {
        Result<std::span<const uint8_t>> block = reader.Block(index);
        if (!block)
            return block.error();
        const uint32_t crc = Crc32(*block);
        crcs.blocks.push_back(crc);
        crcs.file = Crc32_Combine(crcs.file, crc, block->size());
    }
    return crcs;
}

std::string Hex(uint32_t value, int digits = 8) {
    char text[16];
    // Pads to `digits` hex digits: Hex(0x1A, 2) gives "0x1A", Hex(5) gives "0x00000005".
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

} // namespace

std::string Device_Steps::Say(int index, std::initializer_list<std::string_view> values) const {
    return Worded(engine_.texts(), index, values);
}

std::string Device_Steps::Status_Words(Status_Code status) const {
    return Status_Text(status, engine_.texts());
}

Outcome Device_Steps::Hello(const Job_Operation& operation, Device_Identity& identity) {
    // Requests go to the boot endpoint until a reply shows which endpoint answered.
    engine_.Set_Device(operation.boot);
    Request request{Message_Type::Hello, Bytes(Hello_Padding, 0), operation.boot, std::nullopt};
    // The second port is asked as well when it differs from the boot port.
    if (operation.port_sec != operation.boot.port)
        request.also_to = Endpoint{operation.boot.address, operation.port_sec};
    const Clock::time_point start = engine_.Now();
    // One request in a window of one, tried at most hello_tries times.
    Outcome outcome = engine_.Exchange(
        1, 1, [&](size_t) { return request; },
        [&](size_t, const Message& reply) -> Step {
            if (reply.status != Status_Code::Ok)
                return {Step::Fail,
                        Say(Refused_To_Name, {engine_.Device_Text(), Status_Words(reply.status)})};
            // A damaged answer that passed its CRC is asked for again, like a lost one.
            std::optional<Device_Identity> decoded = Decode_Identity(reply.payload);
            if (!decoded)
                return {Step::Retry, Say(Identity_Too_Short, {engine_.Device_Text()})};
            identity = std::move(*decoded);
            return {};
        },
        Say(First_Contact), timing_.hello_tries);
    // When no answer came, the message names the address, the ports asked, the tries and the time
    // spent. It adds the network's last send error when there was one.
    if (outcome.unanswered) {
        const std::string boot_port = std::to_string(operation.boot.port);
        const std::string ports =
            request.also_to ? Say(Port_Pair, {boot_port, std::to_string(operation.port_sec)})
                            : boot_port;
        std::string message = Say(No_Device_Answer, {Ipv4_Text(operation.boot.address), ports,
                                                     std::to_string(timing_.hello_tries),
                                                     Duration_Text(Since(start))});
        if (!engine_.last_send_error().empty())
            message = Say(Network_Reports, {message, engine_.last_send_error()});
        return Outcome::Fail(message);
    }
    if (!outcome.ok())
        return outcome;
    // Later requests go to whichever endpoint answered, possibly the second port.
    engine_.Set_Device(engine_.last_reply_from());
    // Any model other than "ZR9" stops here, so identity_ is set only for a ZR9.
    if (identity.model != "ZR9")
        return Outcome::Fail(Say(Not_A_Zr9, {engine_.Device_Text(), identity.model}));
    identity_ = identity;
    return {};
}

Outcome Device_Steps::Enter_Boot(const Job_Operation& operation) {
    events_.Log(Say(Asking_Boot, {std::to_string(job_.application_port)}));
    const Endpoint application{operation.boot.address, job_.application_port};
    const Message go = engine_.New_Message(Message_Type::Go_To_Boot);
    Message hello = engine_.New_Message(Message_Type::Hello);
    hello.payload.assign(Hello_Padding, 0);
    // Each message is encoded once and resent unchanged, so an answer to any copy carries the
    // sequence number checked below.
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
        // Once the application acknowledges, the go-to-boot is not sent again.
        if (!acknowledged && engine_.Now() >= next_go) {
            engine_.Send(application, go_bytes);
            next_go = engine_.Now() + engine_.estimate().For_Try(1);
        }
        // The hello goes out every round, to the second port too, so the boot loader is found as
        // soon as it answers.
        engine_.Send(operation.boot, hello_bytes);
        if (operation.port_sec != operation.boot.port)
            engine_.Send({operation.boot.address, operation.port_sec}, hello_bytes);
        // Each round waits at most boot_poll and never past give_up.
        const Clock::time_point until = std::min(give_up, engine_.Now() + timing_.boot_poll);
        while (engine_.Now() < until) {
            std::optional<Datagram> datagram = engine_.Receive(until);
            if (!datagram)
                break;
            std::optional<Message> reply = engine_.Accept(*datagram);
            // Datagrams that Accept does not turn into a message are skipped.
            if (!reply)
                continue;
            if (reply->type == Message_Type::Go_To_Boot && reply->sequence == go.sequence) {
                // Only these two refusals end the wait. Any other status just decides whether the
                // go-to-boot counts as acknowledged.
                if (reply->status == Status_Code::Not_Authorized ||
                    reply->status == Status_Code::No_Session)
                    return Outcome::Fail(Say(Boot_Refused, {Ipv4_Text(operation.boot.address),
                                                            Status_Words(reply->status)}));
                acknowledged = reply->status == Status_Code::Ok;
            } else if (reply->type == Message_Type::Hello && reply->sequence == hello.sequence) {
                std::optional<Device_Identity> identity = Decode_Identity(reply->payload);
                // A hello answered while the application still runs is ignored; only boot mode
                // ends the wait.
                if (identity && identity->mode == Device_Mode::Boot) {
                    identity_ = *identity;
                    // The port is taken from the reply, so later requests go to where the boot
                    // loader answered.
                    engine_.Set_Device({operation.boot.address, datagram->peer.port});
                    events_.Log(Say(Boot_Answers, {Duration_Text(Since(start))}));
                    return {};
                }
            }
        }
    }
    const std::string device = Ipv4_Text(operation.boot.address);
    const std::string wait = Duration_Text(timing_.boot_wait);
    // The text differs by whether the application ever acknowledged the go-to-boot.
    return Outcome::Fail(acknowledged ? Say(Boot_Not_Back_Acknowledged, {device, wait})
                                      : Say(Boot_Not_Back_Silent,
                                            {device, wait, std::to_string(job_.application_port)}));
}

Outcome Device_Steps::Start_Application(const std::string& why) {
    std::optional<App_Start> report;
    Outcome outcome = engine_.Exchange_Single(
        engine_.To_Device(Message_Type::Go_To_App, {}),
        [&](const Message& reply) -> Step {
            if (reply.status == Status_Code::No_Firmware)
                return {Step::Fail, Say(No_Firmware_To_Start)};
            if (reply.status != Status_Code::Ok)
                return {Step::Fail,
                        Say(Refused, {Say(Application_Start), Status_Words(reply.status)})};
            // report is set only on an Ok reply, so an ok outcome leaves it filled for the switch
            // below.
            report = Decode_App_Start(reply.payload);
            if (!report)
                return {Step::Retry, Say(Start_Report_Short)};
            return {};
        },
        Say(Application_Start), 0, false);
    if (!outcome.ok())
        return outcome;
    // The mode is recorded before the parameter check, so a checksum mismatch still leaves it as
    // Application.
    identity_.mode = Device_Mode::Application;
    switch (report->state) {
    case Param_State::Ok:
        events_.Log(Say(Started_Checksum_Ok, {why, Hex(report->computed)}));
        return {};
    case Param_State::No_Bank1:
        events_.Log(Say(Started_No_Bank1, {why}));
        return {};
    case Param_State::Checksum_Mismatch:
        return Outcome::Fail(
            Say(Started_Wrong_Checksum, {Hex(report->stored), Hex(report->computed)}));
    }
    // Reached for a state outside the three handled above.
    return Outcome::Fail(Say(Unknown_Parameter_State));
}

Outcome Device_Steps::Open_Session() {
    // The total of all holds while opening this session, bounded by session_hold_wait.
    milliseconds waited{0};
    // i advances only after Locked; a hold retries the same code.
    for (size_t i = 0; i < job_.protections.size();) {
        std::optional<Session_Grant> grant;
        std::optional<milliseconds> hold;
        Outcome outcome = engine_.Exchange_Single(
            engine_.To_Device(
                Message_Type::Open_Session,
                Encode_Payload(update::Unlock{job_.address_protection, job_.protections[i]})),
            [&](const Message& reply) -> Step {
                // Locked leaves both grant and hold empty, which moves the loop to the next code.
                if (reply.status == Status_Code::Locked)
                    return {};
                if (reply.status == Status_Code::Try_Later) {
                    // A device that cannot say how long it holds is given a second.
                    hold = milliseconds(Decode_Session_Hold(reply.payload)
                                            .value_or(Session_Hold{1000})
                                            .milliseconds);
                    return {};
                }
                if (reply.status != Status_Code::Ok)
                    return {Step::Fail, Say(Session_Refused,
                                            {engine_.Device_Text(), Status_Words(reply.status)})};
                grant = Decode_Session_Grant(reply.payload);
                if (!grant)
                    return {Step::Retry, Say(Session_Without_Id)};
                return {};
            },
            Say(Session_Opening), 0, false);
        if (!outcome.ok())
            return outcome;
        if (grant) {
            // The session id is recorded in the engine for the requests that follow.
            engine_.Set_Session(grant->session);
            events_.Log(Say(Session_Opened, {Hex(grant->session), engine_.Device_Text()}));
            return {};
        }
        if (hold) {
            // The device did not look at the code: the same code goes again after the hold.
            if (Outcome waited_out = Wait_Out_Hold(*hold, waited); !waited_out.ok())
                return waited_out;
            continue;
        }
        ++i;
    }
    // Reached when every code was locked, or when the job has no codes.
    return Outcome::Fail(
        Say(Every_Code_Refused, {engine_.Device_Text(), Hex_Address(job_.address_protection)}));
}

// Someone's wrong codes made the device hold back sessions: the updater waits as long as the
// device says, within its own bound for all such waits of the run. Answers that come in
// meanwhile are stale and dropped.
Outcome Device_Steps::Wait_Out_Hold(milliseconds hold, milliseconds& waited) {
    // A device that says "0 ms" again and again must not make the updater ask without pause.
    hold = std::max(hold, milliseconds(250));
    // For example, with a bound of 30 s, 25 s already waited and a hold of 10 s, 10 s exceeds the
    // 5 s left, so the step fails without waiting.
    if (hold > timing_.session_hold_wait - waited)
        return Outcome::Fail(
            Say(Session_Held_Too_Long, {engine_.Device_Text(), Duration_Text(hold),
                                        Duration_Text(timing_.session_hold_wait)}));
    events_.Log(Say(Session_Held, {engine_.Device_Text(), Duration_Text(hold)}));
    waited += hold;
    const Clock::time_point until = engine_.Now() + hold;
    while (engine_.Now() < until) {
        if (engine_.cancelled())
            return {Outcome::Cancelled, "cancelled"};
        // Receiving in steps of at most 100 ms checks for a cancel at that pace. The answers
        // received are discarded.
        engine_.Receive(std::min(until, engine_.Now() + milliseconds(100)));
    }
    return {};
}

Outcome Device_Steps::Unlock_Protection() {
    // Codes are tried in order; the first one the device does not report as locked ends the
    // search.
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
                    return {Step::Fail,
                            Say(Refused, {Say(Protection_Code), Status_Words(reply.status)})};
                return {};
            },
            Say(Protection_Code));
        if (!outcome.ok())
            return outcome;
        if (!locked) {
            events_.Log(Say(Unlocked, {Hex_Address(job_.address_protection)}));
            return {};
        }
    }
    // Also reached when the job lists no codes.
    return Outcome::Fail(Say(No_Code_Unlocks, {Hex_Address(job_.address_protection)}));
}

void Device_Steps::Abort_Write(uint32_t write_id) {
    // Best effort with few tries: the device keeps the area marked invalid whether or not the
    // abort arrives, since only a commit marks it valid.
    engine_.Exchange_Single(
        engine_.To_Device(Message_Type::Abort, Encode_Payload(Write_Ref{write_id, 0})),
        [](const Message&) { return Step{}; }, Say(Abort), 3, false);
}

Outcome Device_Steps::Write_File(const Job_Operation& operation, const File_Bytes& data) {
    // The device's block size is clamped: a max_block of 0 gives 16, and anything above
    // Max_Block_Size is capped.
    const size_t block_size =
        std::min<size_t>(Max_Block_Size, std::max<size_t>(identity_.max_block, 16));
    // The window is at least 1 and at most timing_.window.
    const size_t window = std::min<size_t>(timing_.window, std::max<uint16_t>(identity_.window, 1));
    Block_Reader reader(data, block_size);
    const size_t blocks = reader.blocks();
    auto unreadable = [&](const Error& error) { return error.Describe(&engine_.texts()); };
    auto changed = [&] { return Say(File_Changed, {Utf8_From_Path(operation.file.filename())}); };
    // The CRCs are needed before the write opens, since the file's CRC goes into Open_Write.
    Result<File_Crcs> crcs_read = Crcs_Of(reader);
    if (!crcs_read)
        return Outcome::Fail(unreadable(crcs_read.error()));
    const File_Crcs& crcs = *crcs_read;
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
                return {Step::Fail, Say(Write_Refused, {std::to_string(data.size()),
                                                        Hex_Address(operation.start_address),
                                                        Status_Words(reply.status)})};
            // The reply's sequence becomes the write id named by every block, the commit and the
            // abort.
            write_id = reply.sequence;
            return {};
        },
        // Not cut short by Cancel, so that the write id is known for the abort.
        Say(Write_Opening), 0, false);
    if (!outcome.ok())
        return outcome;

    // Also passed to the exchange as its last argument, so both paths count a block's bytes.
    const auto block_done = [&](size_t index) { events_.Bytes_Done(reader.Length(index)); };
    outcome = engine_.Exchange(
        blocks, window,
        [&](size_t index) {
            Result<std::span<const uint8_t>> bytes = reader.Block(index);
            if (!bytes)
                return Request::Failure(unreadable(bytes.error()));
            const uint32_t crc = crcs.blocks[index];
            // A file read as it is sent was read once before for its CRC-32: a block that
            // differs now means that the file changed meanwhile, and the device must not
            // get a mix of both.
            if (!data.held() && Crc32(*bytes) != crc)
                return Request::Failure(changed());
            Request request = engine_.To_Device(
                Message_Type::Write_Block,
                Encode_Block_Payload(write_id, static_cast<uint32_t>(index), crc, *bytes));
            // Each block's CRC comes from the first pass, not from the bytes just read.
            request.data_crc = crc;
            request.may_be_quiet = true;
            return request;
        },
        [&](size_t index, const Message& reply) -> Step {
            // Decoded before the status checks but used only after an Ok.
            std::optional<Block_Ack> ack = Decode_Block_Ack(reply.payload);
            if (reply.status == Status_Code::Block_Crc)
                return {Step::Retry, Say(Block_Damaged)};
            // Restart also skips the abort at the end of this method.
            if (reply.status == Status_Code::No_Write_Open)
                return {Step::Restart, Status_Words(reply.status)};
            if (reply.status != Status_Code::Ok)
                return {Step::Fail,
                        Say(Block_Refused, {std::to_string(index), Status_Words(reply.status)})};
            // An ack for another write or another block is asked for again.
            if (!ack || ack->write_id != write_id || ack->index != index)
                return {Step::Retry, Say(Other_Blocks)};
            block_done(index);
            // The blocks are the exchange's requests in order, so the device's report on the
            // blocks it holds confirms the requests of the same numbers.
            Step done;
            done.confirmed_below = index;
            done.confirmed = ack->held_before;
            return done;
        },
        Say(File_Blocks), timing_.max_tries, true, block_done);

    // Read-back runs only after every block has been acknowledged.
    if (outcome.ok() && operation.read_back) {
        // Read-back compares answers that come in any order: a file not held is read whole
        // for it, and must still be what the device got.
        std::vector<uint8_t> whole;
        std::span<const uint8_t> expected = data.bytes();
        if (!data.held()) {
            whole.resize(data.size());
            if (Status read = data.Read(0, whole); !read)
                outcome = Outcome::Fail(unreadable(read.error()));
            else if (Crc32(whole) != file_crc)
                outcome = Outcome::Fail(changed());
            expected = whole;
        }
        if (outcome.ok())
            outcome = Read_Back(operation, operation.start_address, expected, true);
    }

    if (outcome.ok())
        outcome = engine_.Exchange_Single(
            engine_.To_Device(Message_Type::Commit, Encode_Payload(Write_Ref{write_id, 0})),
            [&](const Message& reply) -> Step {
                std::optional<Write_Ref> ref = Decode_Write_Ref(reply.payload);
                // The detail is taken from the reply's payload and is 0 when that cannot be
                // decoded.
                if (reply.status == Status_Code::Missing_Blocks)
                    return {Step::Restart,
                            Say(Block_Missing, {std::to_string(ref ? ref->detail : 0)})};
                if (reply.status == Status_Code::Crc_Mismatch)
                    return {Step::Restart,
                            Say(Commit_Crc, {Hex(ref ? ref->detail : 0), Hex(file_crc)})};
                if (reply.status != Status_Code::Ok)
                    return {Step::Fail, Say(Refused, {Say(Commit), Status_Words(reply.status)})};
                return {};
            },
            Say(Commit), 0, false);

    // A restart leaves the write open; any other failure, a cancel included, aborts it.
    if (!outcome.ok() && outcome.kind != Outcome::Restart)
        Abort_Write(write_id);
    if (outcome.ok())
        events_.Log(Say(
            operation.read_back ? Written_Read_Back : Written,
            {std::to_string(data.size()), Hex_Address(operation.start_address), Hex(file_crc)}));
    return outcome;
}

Outcome Device_Steps::Read_Back(const Job_Operation& operation, uint32_t address,
                                std::span<const uint8_t> expected, bool count_progress) {
    const size_t block_size =
        std::min<size_t>(Max_Block_Size, std::max<size_t>(identity_.max_block, 16));
    const size_t window = std::min<size_t>(timing_.window, std::max<uint16_t>(identity_.window, 1));
    // Rounds up; empty data gives no blocks.
    const size_t blocks = (expected.size() + block_size - 1) / block_size;
    return engine_.Exchange(
        blocks, window,
        [&](size_t index) {
            Read_Request read;
            read.bank_type = operation.bank_type;
            read.memory_type = operation.memory_type;
            // Block index times block size: with 256-byte blocks, block 3 starts at address + 768.
            read.address = address + static_cast<uint32_t>(index * block_size);
            read.length =
                static_cast<uint16_t>(std::min(block_size, expected.size() - index * block_size));
            return engine_.To_Device(Message_Type::Read, Encode_Payload(read));
        },
        [&](size_t index, const Message& reply) -> Step {
            if (reply.status != Status_Code::Ok)
                return {Step::Fail,
                        Say(Read_Back_Refused,
                            {Hex_Address(address + static_cast<uint32_t>(index * block_size)),
                             Status_Words(reply.status)})};
            std::optional<Read_Reply> data = Decode_Read_Reply(reply.payload);
            const size_t offset = index * block_size;
            const size_t length = std::min(block_size, expected.size() - offset);
            // The reply must name the expected address and length. Its data must match its CRC,
            // which is taken from the engine's received_data_crc when present and computed
            // otherwise.
            if (!data || data->address != address + offset || data->data.size() != length ||
                (reply.received_data_crc ? *reply.received_data_crc : Crc32(data->data)) !=
                    data->crc)
                return {Step::Retry, Say(Read_Back_Damaged)};
            const auto wanted = expected.subspan(offset, length);
            // The data length equals the expected length by the check above, so the mismatch
            // search stays within both.
            const auto differs = std::mismatch(wanted.begin(), wanted.end(), data->data.begin());
            if (differs.first != wanted.end()) {
                const size_t at = offset + static_cast<size_t>(differs.first - wanted.begin());
                // The message gives the address of the first differing byte, then the device's
                // byte, then the expected one.
                return {Step::Fail,
                        Say(Read_Back_Differs, {Hex_Address(address + static_cast<uint32_t>(at)),
                                                Hex(*differs.second, 2), Hex(*differs.first, 2)})};
            }
            if (count_progress)
                events_.Bytes_Done(length);
            return {};
        },
        Say(Reading_Back), timing_.max_tries);
}

Outcome Device_Steps::Small_Write(Message_Type type, uint32_t address, uint8_t command,
                                  const Bytes& data, const std::string& what) {
    return engine_.Exchange_Single(
        engine_.To_Device(type, Encode_Payload(update::Small_Write{address, command, data})),
        [&](const Message& reply) -> Step {
            if (reply.status != Status_Code::Ok)
                return {Step::Fail, Say(Refused, {what, Status_Words(reply.status)})};
            return {};
        },
        what, 0, false);
}

Outcome Device_Steps::Perform_Operation(const Job_Operation& operation, const File_Bytes& data) {
    Device_Identity identity;
    // Hello, then a session; the assignment inside the condition keeps the failing outcome for the
    // return.
    Outcome outcome = Hello(operation, identity);
    if (!outcome.ok() || !(outcome = Open_Session()).ok())
        return outcome;
    if (operation.go_to_app_before) {
        // The mode comes from the hello's identity.
        if (identity.mode == Device_Mode::Application) {
            events_.Log(Say(Already_Runs));
        } else if (!(outcome = Start_Application(Say(Before_Operation))).ok()) {
            return outcome;
        }
    }
    // Writes go to the boot loader only: a device found running its application is asked to
    // restart into it, whatever the job says.
    // The restart ends the session: the boot loader opens one of its own.
    if (operation.go_to_boot_before || identity_.mode == Device_Mode::Application)
        if (!(outcome = Enter_Boot(operation)).ok() || !(outcome = Open_Session()).ok())
            return outcome;
    // Unlocking comes after any restart into the boot loader, within the session that the boot
    // loader opened.
    if (operation.protection_enabled)
        if (!(outcome = Unlock_Protection()).ok())
            return outcome;
    if (!(outcome = Write_File(operation, data)).ok())
        return outcome;
    if (operation.write_css) {
        if (!(outcome = Small_Write(Message_Type::Write_CSS, operation.css_address,
                                    operation.css_command, {}, Say(Css_Byte)))
                 .ok())
            return outcome;
        events_.Log(Say(Command_Written,
                        {Hex(operation.css_command, 2), Hex_Address(operation.css_address)}));
    }
    if (operation.write_internal_data) {
        // Unlocked again before the internal data is written.
        if (!(outcome = Unlock_Protection()).ok())
            return outcome;
        if (!(outcome = Small_Write(Message_Type::Write_Internal, operation.wid_address,
                                    operation.wid_command, operation.wid_data, Say(Internal_Data)))
                 .ok())
            return outcome;
        // Reads back only the internal data, and its bytes do not count as progress.
        if (operation.read_back)
            if (!(outcome = Read_Back(operation, operation.wid_address, operation.wid_data, false))
                     .ok())
                return outcome;
        events_.Log(Say(Internal_Written, {std::to_string(operation.wid_data.size()),
                                           Hex_Address(operation.wid_address)}));
    }
    if (operation.go_to_app_after)
        if (!(outcome = Start_Application(Say(After_Operation))).ok())
            return outcome;
    return {};
}

} // namespace zr9::update
