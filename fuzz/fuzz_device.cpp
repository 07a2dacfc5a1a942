// The device's side of the protocol: the simulated ZR9 (the same model zr9sim serves) taking a
// whole conversation of requests, in process, with a clock of its own that moves only when the
// input says so. Most requests are built well-formed from a few choices, so that the fuzzer
// reaches writes, commits, reads, the protected area and restarts past the CRC-32; others are
// raw bytes, damaged, repeated, late, of another session or another version, or sent from
// another address than the session's.
//
// What must hold whatever arrives: every answer decodes and repeats the request's type, session
// and sequence number; a datagram that does not decode is never answered; no answer to a
// request from outside the session is larger than the request; and an area the device reports
// valid holds exactly what its last commit found.
#include "common/crc32.h"
#include "fuzz_support.h"
#include "update/protocol/update_protocol.h"
#include "update/simulator/device_memory.h"

#include <array>
#include <deque>
#include <map>
#include <memory>

namespace {

using namespace zr9;
using namespace zr9::update;
using Role = Device_Model::Port_Role;
using Clock = Device_Model::Clock;

// Files are made from a seed; only their CRC-32 and their blocks matter.
Bytes File_Contents(size_t length, uint8_t seed) {
    Bytes contents(length);
    uint32_t state = 0x9E3779B9u * (seed + 1u);
    for (uint8_t& byte : contents) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return contents;
}

class Conversation {
public:
    // `firmware`: the device holds a firmware written and approved before the run, and may
    // start in its application.
    Conversation(fuzz::Script& script, const Device_Config& config, bool firmware)
        : script_(script), device_(config) {
        device_.on_commit = [this](Area_Id id) { committed_[id] = Crc32(device_.Area(id).data); };
        if (firmware)
            device_.Preload_Firmware(File_Contents(3000, 0));
    }

    void Play() {
        for (int step = 0; step < 400 && !script_.empty(); ++step)
            Step();
        Check_Areas();
    }

private:
    struct Open_File {
        uint32_t write_id = 0;
        Bytes contents;
        size_t block_size = 16;
    };

    void Step() {
        const uint8_t what = script_.Byte();
        switch (what % 16) {
        case 0:
            if (script_.Chance(128))
                Send(Message_Type::Hello, Bytes(script_.Chance(200) ? Hello_Padding : 8, 0));
            else
                Send(Message_Type::Open_Session,
                     Encode_Payload(Unlock{Pick(device_map::Protection_Address),
                                           Pick(device_map::Protection_Code)}),
                     script_.Chance(16) ? Role::Application : Role::Boot);
            break;
        case 1:
            Open();
            break;
        case 2:
            Block(script_.U16());
            break;
        case 3: {
            // Every block in order (of a short file), but for one the input may leave out.
            if (!open_)
                break;
            const size_t skip = script_.Chance(64) ? script_.U16() : SIZE_MAX;
            for (size_t index = 0; index < std::min<size_t>(Blocks(), 300); ++index)
                if (index != skip)
                    Block(index);
            break;
        }
        case 4:
            Send(Message_Type::Commit, Encode_Payload(Write_Ref{Write_Id(), 0}));
            break;
        case 5:
            Read();
            break;
        case 6: {
            Small_Write write{Pick(device_map::CSS_Address), script_.Byte(), {}};
            if (script_.Chance(16))
                write.data.push_back(script_.Byte());
            Send(Message_Type::Write_CSS, Encode_Payload(write));
            break;
        }
        case 7: {
            Small_Write write{
                device_map::Internal_Data_Address + script_.Byte() % 72, script_.Byte(), {}};
            const std::span<const uint8_t> bytes = script_.Take(script_.Byte() % 72);
            write.data.assign(bytes.begin(), bytes.end());
            Send(Message_Type::Write_Internal, Encode_Payload(write));
            break;
        }
        case 8:
            Send(Message_Type::Unlock, Encode_Payload(Unlock{Pick(device_map::Protection_Address),
                                                             Pick(device_map::Protection_Code)}));
            break;
        case 9:
            Send(Message_Type::Go_To_App, {});
            break;
        case 10:
            Send(Message_Type::Abort, Encode_Payload(Write_Ref{Write_Id(), 0}));
            break;
        case 11:
            Send(Message_Type::Go_To_Boot, {}, Role::Application);
            break;
        case 12: {
            const auto type = static_cast<Message_Type>(script_.Byte());
            const std::span<const uint8_t> payload = script_.Take(script_.U16() % 1200);
            Send(type, Bytes(payload.begin(), payload.end()));
            break;
        }
        case 13: {
            const std::span<const uint8_t> raw = script_.Take(script_.U16() % 1200);
            Deliver(Any_Role(), Bytes(raw.begin(), raw.end()), nullptr);
            break;
        }
        case 14:
            now_ += std::chrono::milliseconds(script_.Byte() * 5);
            device_.Tick(now_);
            break;
        default:
            // A datagram the network delivers again, late.
            if (!history_.empty()) {
                const auto& [role, bytes] = history_[script_.Byte() % history_.size()];
                const Decoded decoded = Decode(bytes);
                Deliver(role, bytes, decoded.message ? &*decoded.message : nullptr);
            }
            break;
        }
    }

    // The given value, or sometimes one from the input.
    uint32_t Pick(uint32_t right) { return script_.Chance(24) ? script_.U32() : right; }
    uint32_t Write_Id() { return Pick(open_ ? open_->write_id : 0); }
    Role Any_Role() {
        static constexpr std::array<Role, 4> roles = {Role::Boot, Role::Boot, Role::Boot_Secondary,
                                                      Role::Application};
        return roles[script_.Byte() % roles.size()];
    }
    size_t Blocks() const {
        return open_ ? (open_->contents.size() + open_->block_size - 1) / open_->block_size : 0;
    }

    void Open() {
        static constexpr std::array<uint32_t, 3> starts = {device_map::Firmware_Address,
                                                           layout::Bank1_Device_Address,
                                                           layout::Bank2_Device_Address};
        static constexpr std::array<uint8_t, 3> bank_types = {device_map::Firmware_Bank_Type,
                                                              device_map::Config_Bank_Type,
                                                              device_map::Config_Bank_Type};
        const uint8_t area = script_.Byte() % 4;
        Open_Write open;
        if (area < 3) {
            open.bank_type = bank_types[area];
            open.memory_type = device_map::Flash_Memory_Type;
            open.start = starts[area];
        } else {
            open.bank_type = script_.Byte();
            open.memory_type = script_.Byte();
            open.start = script_.U32();
        }
        // Short files keep each run fast; now and then a length at the edge of an area, or
        // beyond every area.
        static constexpr std::array<uint32_t, 6> edges = {
            layout::Param_Block_Size,  layout::Param_Block_Size + 1,      layout::Bank_Capacity,
            layout::Bank_Capacity + 1, device_map::Firmware_Capacity + 1, 0};
        open.length = script_.Chance(8) ? edges[script_.Byte() % edges.size()]
                      : script_.Chance(4)
                          ? device_map::Firmware_Capacity + 1 + script_.U32() % 0x1000000
                          : 1 + script_.U16() % 4096;
        static constexpr std::array<uint16_t, 4> block_sizes = {16, 64, 256, 1024};
        open.block_size = script_.Chance(16) ? script_.U16() : block_sizes[script_.Byte() % 4];
        open.erase_area = script_.Chance(128);
        // Beyond its first 4 KiB a long file has no contents here: its later blocks arrive
        // empty, which the device refuses like any block of the wrong length.
        Bytes contents = File_Contents(std::min<uint32_t>(open.length, 4096), script_.Byte());
        open.file_crc = script_.Chance(16) ? script_.U32() : Crc32(contents);
        const uint32_t sequence = Send(Message_Type::Open_Write, Encode_Payload(open));
        if (!open_ || last_status_ == Status_Code::Ok)
            open_ = Open_File{sequence, std::move(contents), std::max<size_t>(open.block_size, 1)};
    }

    void Block(size_t index) {
        if (!open_)
            return;
        update::Block block;
        block.write_id = Write_Id();
        block.index = static_cast<uint32_t>(index);
        const size_t offset = (index % std::max<size_t>(Blocks(), 1)) * open_->block_size;
        if (offset < open_->contents.size()) {
            const size_t length = std::min(open_->block_size, open_->contents.size() - offset);
            block.data.assign(open_->contents.begin() + static_cast<ptrdiff_t>(offset),
                              open_->contents.begin() + static_cast<ptrdiff_t>(offset + length));
        }
        block.crc = Crc32(block.data);
        if (script_.Chance(8) && !block.data.empty())
            block.data[script_.U16() % block.data.size()] ^= 0x5A; // damaged on the way
        Send(Message_Type::Write_Block, Encode_Payload(block));
    }

    void Read() {
        Read_Request read;
        const uint8_t area = script_.Byte() % 4;
        static constexpr std::array<uint32_t, 4> starts = {
            device_map::Firmware_Address, layout::Bank1_Device_Address,
            layout::Bank2_Device_Address, device_map::Internal_Data_Address};
        read.bank_type = area == 0 ? device_map::Firmware_Bank_Type : device_map::Config_Bank_Type;
        read.memory_type = device_map::Flash_Memory_Type;
        read.address = Pick(starts[area] + script_.U16());
        read.length = script_.U16() % 1100;
        Send(Message_Type::Read, Encode_Payload(read));
    }

    // A request of the current session with the next sequence number, unless the input makes
    // it another; returns its sequence number.
    uint32_t Send(Message_Type type, Bytes payload, Role role = Role::Boot) {
        Message request;
        request.type = type;
        request.payload = std::move(payload);
        const uint8_t how = script_.Byte();
        switch (how & 3) {
        case 2:
            request.sequence = sequence_; // the last one again
            break;
        case 3:
            request.sequence = sequence_ - script_.Byte() % 8; // an old one
            break;
        default:
            request.sequence = ++sequence_;
            break;
        }
        if ((how & 0x04) != 0)
            session_ = script_.U32(); // another updater
        request.session = session_;
        // Now and then from another machine, or another port of this one.
        const Endpoint from =
            script_.Chance(24) ? Endpoint{Loopback_Address + 1 + script_.Byte() % 2, Updater.port}
                               : Updater;
        if ((how & 0x08) != 0)
            request.version = script_.Byte();
        if ((how & 0x10) != 0)
            request.reply = true;
        if ((how & 0x20) != 0 && role == Role::Boot)
            role = Role::Boot_Secondary;
        if ((how & 0x40) != 0)
            request.status = static_cast<Status_Code>(script_.Byte());
        Bytes bytes = Encode(request);
        if ((how & 0x80) != 0) {
            bytes[script_.U16() % bytes.size()] ^= static_cast<uint8_t>(script_.Byte() | 1);
            const Decoded decoded = Decode(bytes);
            Deliver(role, std::move(bytes), decoded.message ? &*decoded.message : nullptr, from);
        } else {
            Deliver(role, std::move(bytes), &request, from);
        }
        return request.sequence;
    }

    // Hands one datagram to the device; `request` is what it decodes to, if anything.
    void Deliver(Role role, Bytes bytes, const Message* request, Endpoint from = Updater) {
        const std::optional<uint32_t> session = device_.session();
        const bool in_session =
            session && request && request->session == *session && from == session_owner_;
        const std::optional<Device_Model::Clock::time_point> held_to = device_.sessions_held_to();
        const bool held = held_to && now_ < *held_to;
        const std::vector<Bytes> replies = device_.Handle(role, from, bytes, now_);
        last_status_ = Status_Code::Bad_Request;
        fuzz::Check(replies.size() <= 1, "the device answers one request more than once");
        if (history_.size() == 8)
            history_.pop_front();
        history_.emplace_back(role, bytes);
        if (!request) {
            fuzz::Check(replies.empty(), "the device answers a datagram that does not decode");
            return;
        }
        for (const Bytes& reply : replies) {
            const Decoded decoded = Decode(reply);
            fuzz::Check(decoded.message.has_value(), "the device's answer does not decode");
            const Message& answer = *decoded.message;
            fuzz::Check(answer.reply && answer.type == request->type &&
                            answer.session == request->session &&
                            answer.sequence == request->sequence,
                        "the device's answer does not repeat its request");
            fuzz::Check(!request->reply, "the device answers an answer");
            fuzz::Check(in_session || reply.size() <= bytes.size(),
                        "the device answers a request from outside the session with more bytes");
            last_status_ = answer.status;
            if (answer.type == Message_Type::Open_Session && answer.status == Status_Code::Ok &&
                device_.session() != session) {
                const std::optional<Unlock> code = Decode_Unlock(request->payload);
                fuzz::Check(code && code->address == device_map::Protection_Address &&
                                code->code == device_map::Protection_Code,
                            "the device opens a session for a wrong code");
                fuzz::Check(!held, "the device opens a session while wrong codes hold them back");
            }
            if (answer.type == Message_Type::Open_Session && answer.status == Status_Code::Ok) {
                if (const std::optional<Session_Grant> grant = Decode_Session_Grant(answer.payload))
                    session_ = grant->session;
                session_owner_ = from;
            }
        }
    }

    // An area marked valid holds what its last commit checked, byte for byte.
    void Check_Areas() const {
        for (const Area_Id id : {Area_Id::Firmware, Area_Id::Bank1, Area_Id::Bank2}) {
            const Device_Model::Area_State& area = device_.Area(id);
            if (!area.valid)
                continue;
            const auto committed = committed_.find(id);
            if (committed == committed_.end())
                continue; // a firmware installed before the run
            if (Crc32(area.data) != committed->second)
                fuzz::Fail("a valid area changed after its commit", std::string(Area_Name(id)));
        }
    }

    fuzz::Script& script_;
    Device_Model device_;
    Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
    static constexpr Endpoint Updater{Loopback_Address, 40000};
    uint32_t session_ = 0x5E55;
    Endpoint session_owner_ = Updater;
    uint32_t sequence_ = 0;
    std::optional<Open_File> open_;
    Status_Code last_status_ = Status_Code::Ok;
    std::deque<std::pair<Role, Bytes>> history_;
    std::map<Area_Id, uint32_t> committed_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Script script(data, size);
    const uint8_t setup = script.Byte();
    Device_Config config;
    config.session_seed = 1; // the same input, the same sessions
    static constexpr std::array<uint16_t, 4> max_blocks = {1024, 16, 64, 512};
    config.max_block = max_blocks[(setup >> 2) & 3];
    config.window = static_cast<uint16_t>(1 + ((setup >> 4) & 3) * 21);
    config.start_in_application = (setup & 0x02) != 0;
    if ((setup & 0x40) != 0)
        config.reboot_after_blocks = 1 + script.Byte() % 8;
    if ((setup & 0x80) != 0)
        config.model = "ZR8";
    Conversation conversation(script, config, (setup & 0x01) != 0);
    conversation.Play();
    return 0;
}
