/*
 * Plays the device's boot loader and running application for the update protocol, one datagram at
 * a time. Handle decodes the datagram, counts damaged ones and ignores replies, then hands the
 * request to Answer, which dispatches by port role and message type to the private handlers.
 * Between calls the model keeps the areas' bytes and validity, the command-and-status byte, the
 * mode, the session and its owner, the open write, the last control request with its answer, and
 * the wrong-code count with its hold. Timed restarts are stored as time points: Handle and Tick
 * finish them, and Next_Event says when the next one is due.
 */
#include "update/simulator/device_memory.h"

#include "common/crc32.h"
#include "image/param_block.h"

#include <algorithm>
#include <cstdio>

namespace zr9 {

using namespace update;

namespace {

// Zero-pads to at least `digits` hex digits after "0x": Hex(0x1F) gives "0x0000001F", Hex(0xAB, 2)
// gives "0xAB"; a 32-bit value needs at most 10 characters and the terminator, well within the
// buffer.
std::string Hex(uint32_t value, int digits = 8) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// The state-changing types that Answer passes through the sequence-number check before Control
// carries them out; Write_Block and Read are not among them.
bool Is_Control(Message_Type type) {
    switch (type) {
    case Message_Type::Open_Write:
    case Message_Type::Commit:
    case Message_Type::Abort:
    case Message_Type::Write_CSS:
    case Message_Type::Write_Internal:
    case Message_Type::Unlock:
    case Message_Type::Go_To_App:
        return true;
    default:
        return false;
    }
}

} // namespace

// seeded_ takes config_.session_seed, which is already set because config_ is declared before
// seeded_. Every area starts with no data and invalid.
Device_Model::Device_Model(Device_Config config)
    : config_(std::move(config)), seeded_(config_.session_seed) {
    using namespace device_map;
    areas_[static_cast<size_t>(Area_Id::Firmware)].place = {Area_Id::Firmware, Firmware_Bank_Type,
                                                            Flash_Memory_Type, Firmware_Address,
                                                            Firmware_Capacity};
    // Bank 1 may hold exactly one parameter block, bank 2 the whole bank capacity.
    areas_[static_cast<size_t>(Area_Id::Bank1)].place = {
        Area_Id::Bank1, Config_Bank_Type, Flash_Memory_Type, layout::Bank1_Device_Address,
        static_cast<uint32_t>(layout::Param_Block_Size)};
    areas_[static_cast<size_t>(Area_Id::Bank2)].place = {
        Area_Id::Bank2, Config_Bank_Type, Flash_Memory_Type, layout::Bank2_Device_Address,
        static_cast<uint32_t>(layout::Bank_Capacity)};
}

void Device_Model::Log(const std::string& line) const {
    if (on_log)
        on_log(line);
}

// Refuses empty firmware or firmware larger than the firmware area's capacity. Setting the
// command-and-status byte to start the application makes a later Restart come back in the
// application; the mode changes now only when the configuration asks for it.
bool Device_Model::Preload_Firmware(Bytes firmware) {
    Area_State& area = areas_[static_cast<size_t>(Area_Id::Firmware)];
    if (firmware.empty() || firmware.size() > area.place.capacity)
        return false;
    area.data = std::move(firmware);
    area.valid = true;
    css_ = device_map::CSS_Start_Application;
    if (config_.start_in_application)
        mode_ = Device_Mode::Application;
    return true;
}

// Allocates a buffer of each area's full capacity, then shrinks only its size back to the data's
// length; shrinking a vector keeps its capacity, so a later Open that assigns up to the capacity
// reuses this memory.
void Device_Model::Hold_Memory() {
    for (Area_State& area : areas_) {
        // Filling with 0xFF writes every byte of the buffer, so each page is touched before any
        // write needs it.
        Bytes held(area.place.capacity, 0xFF); // every page touched once
        std::copy(area.data.begin(), area.data.end(), held.begin());
        held.resize(area.data.size()); // the size it had, the capacity kept
        area.data = std::move(held);
    }
}

// The answer repeats the request's type, session and sequence so the updater can pair it with what
// it sent; only Read supplies `data_crc`.
Bytes Device_Model::Reply_To(const Message& request, const Reply& reply,
                             std::optional<uint32_t> data_crc) const {
    Message message;
    message.type = request.type;
    message.reply = true;
    message.status = reply.status;
    message.session = request.session;
    message.sequence = request.sequence;
    message.payload = reply.payload;
    message.data_crc = data_crc;
    return Encode(message);
}

// Does nothing without an open write. The area was already marked invalid by Open, so it is left
// invalid.
void Device_Model::Abandon_Write(const char* why) {
    if (write_) {
        Log(std::string("The write of ") + std::string(Area_Name(areas_[write_->area].place.id)) +
            " is abandoned (" + why + "); the area stays invalid.");
        write_.reset();
    }
}

// Clearing last_control_ lets the next session's sequence numbers start from anywhere; the
// wrong-code count and the hold are not touched here.
void Device_Model::Drop_Session(const char* why) {
    Abandon_Write(why);
    session_.reset();
    opened_reply_.clear();
    unlocked_ = false;
    last_control_ = 0;
    last_control_reply_.reset();
}

// Any pending go-to-boot is cancelled. The device comes back in the application only if the
// firmware is valid and the command-and-status byte says start; Open sets that byte to stay in
// boot for a firmware write, so a restart in the middle of one comes back in the boot loader.
// Until silent_to_, Handle answers nothing.
void Device_Model::Restart(Clock::time_point now, const char* why) {
    Drop_Session(why);
    boot_at_.reset();
    const bool start_application =
        Area(Area_Id::Firmware).valid && css_ == device_map::CSS_Start_Application;
    mode_ = start_application ? Device_Mode::Application : Device_Mode::Boot;
    silent_to_ = now + config_.reboot_time;
    Log(std::string("Restart (") + why + "); it comes back " +
        (start_application ? "running the application." : "in the boot loader."));
}

// Both events can end in one call; a due go-to-boot drops the session, so the updater must open a
// new one in the boot loader.
void Device_Model::Tick(Clock::time_point now) {
    if (silent_to_ && *silent_to_ <= now) {
        silent_to_.reset();
        Log("Up again after the restart.");
    }
    if (boot_at_ && *boot_at_ <= now) {
        boot_at_.reset();
        Drop_Session("restart into the boot loader");
        mode_ = Device_Mode::Boot;
        Log("The boot loader runs.");
    }
}

// The earlier of the two pending times, or nullopt when neither is pending.
std::optional<Device_Model::Clock::time_point> Device_Model::Next_Event() const {
    if (silent_to_ && boot_at_)
        return std::min(*silent_to_, *boot_at_);
    return silent_to_ ? silent_to_ : boot_at_;
}

std::vector<Bytes> Device_Model::Handle(Port_Role role, const Endpoint& from,
                                        std::span<const uint8_t> datagram, Clock::time_point now) {
    // Ticks first so a restart that is due takes effect before this datagram is judged; while
    // silent, datagrams are dropped without being counted as damaged.
    Tick(now);
    if (silent_to_)
        return {};
    Decoded decoded = Decode(datagram);
    if (!decoded.message) {
        ++damaged_;
        return {};
    }
    const Message& request = *decoded.message;
    // Replies arriving at the device are ignored, so replies looping back cannot start an
    // exchange.
    if (request.reply)
        return {};
    // A request with another protocol version gets Unsupported_Version with no payload and never
    // reaches Answer.
    std::vector<Bytes> replies =
        request.version != Protocol_Version
            ? std::vector<Bytes>{Reply_To(request, {Status_Code::Unsupported_Version, {}})}
            : Answer(role, from, request, now);
    // Whoever forges a sender's address must not make the device send that address more than
    // was sent to it: outside the session no answer is larger than its request.
    if (!In_Session(from, request))
        std::erase_if(replies, [&](const Bytes& reply) {
            // Example: a 30-byte request from outside the session may get a 30-byte answer but not
            // a 31-byte one; the held-back answer is not replaced with anything.
            if (reply.size() <= datagram.size())
                return false;
            // Guarded so that the string is only built when a log handler is set.
            if (on_log)
                Log("An answer of " + std::to_string(reply.size()) + " bytes to a request of " +
                    std::to_string(datagram.size()) + " from outside the session is held back.");
            return true;
        });
    return replies;
}

// All three must hold: a session exists, the request carries its id, and it comes from the very
// address and port that opened it; the right id from another port fails.
bool Device_Model::In_Session(const Endpoint& from, const Message& request) const {
    return session_ && request.session == *session_ && from == owner_;
}

// Nothing but Hello and Open_Session is carried out outside the session that the protection
// code opened. A device without a session says so (the updater then knows it restarted); one
// whose session is another's refuses.
std::optional<Device_Model::Reply> Device_Model::Authorize(const Endpoint& from,
                                                           const Message& request) {
    if (In_Session(from, request))
        return std::nullopt;
    // Counted for every refused request; No_Session when none is open, Not_Authorized when another
    // owns it.
    ++refused_;
    // A stranger may send these as fast as the network carries them: the line is made only
    // when someone reads the log.
    if (on_log)
        Log(std::string(Type_Name(request.type)) + " from " + Ipv4_Text(from.address) + ":" +
            std::to_string(from.port) +
            " refused: " + (session_ ? "not in the session" : "no session is open") + ".");
    return Reply{session_ ? Status_Code::Not_Authorized : Status_Code::No_Session, {}};
}

std::vector<Bytes> Device_Model::Answer(Port_Role role, const Endpoint& from,
                                        const Message& request, Clock::time_point now) {
    // The application port accepts Open_Session and Go_To_Boot only, and only while the
    // application runs; everything else gets no answer at all.
    if (role == Port_Role::Application) {
        // Only a running application listens here; it opens sessions like the boot loader, and
        // restarts into the boot loader for its session only.
        if (mode_ != Device_Mode::Application)
            return {};
        if (request.type == Message_Type::Open_Session)
            return {Open_Session(from, request, now)};
        if (request.type != Message_Type::Go_To_Boot)
            return {};
        if (std::optional<Reply> refused = Authorize(from, request))
            return {Reply_To(request, *refused)};
        // A repeated go-to-boot is answered Ok without pushing the restart time back.
        if (!boot_at_) {
            boot_at_ = now + config_.restart_time;
            Log("The application accepts the go-to-boot request and restarts.");
        }
        return {Reply_To(request, {})};
    }

    // Hello needs no session. Its payload must be at least as large as the identity payload, which
    // keeps the answer from outgrowing the request.
    if (request.type == Message_Type::Hello) {
        const Reply identity = Identity();
        if (request.payload.size() < identity.payload.size())
            return {Reply_To(request, {Status_Code::Bad_Request, {}})};
        return {Reply_To(request, identity)};
    }
    if (request.type == Message_Type::Open_Session)
        return {Open_Session(from, request, now)};
    if (std::optional<Reply> refused = Authorize(from, request))
        return {Reply_To(request, *refused)};

    // Example: after sequence 7 was carried out, the same type and payload under 7 gets the stored
    // answer, anything else under 7 or any number below 7 gets nothing, and 8 is carried out. The
    // first control request, sequence 0 included, is carried out because no answer is stored yet.
    if (Is_Control(request.type)) {
        if (request.sequence == last_control_ && last_control_reply_) {
            // Only the same request again is a repeat; another request under a number already
            // used is as stale as an older one, and must not get the answer to the first.
            if (request.type == last_control_type_ && request.payload == last_control_payload_)
                return {*last_control_reply_};
            return {};
        }
        if (request.sequence < last_control_)
            return {};
        // The answer is stored whatever its status, so a repeat of a refused request is refused in
        // the same words.
        Bytes reply = Reply_To(request, Control(request));
        last_control_ = request.sequence;
        last_control_type_ = request.type;
        last_control_payload_ = request.payload;
        last_control_reply_ = reply;
        return {reply};
    }
    // Write_Block and Read need the boot loader; in the application they get Wrong_Mode.
    if (mode_ != Device_Mode::Boot)
        return {Reply_To(request, {Status_Code::Wrong_Mode, {}})};
    switch (request.type) {
    case Message_Type::Write_Block:
        // nullopt means the injected restart happened, and a restarting device sends nothing.
        if (std::optional<Reply> reply = Block(request, now)) {
            // A quiet block is acknowledged by the next block that asks; a refusal is said
            // at once.
            if (request.quiet && reply->status == Status_Code::Ok)
                return {};
            return {Reply_To(request, *reply)};
        }
        return {};
    case Message_Type::Read: {
        std::optional<uint32_t> data_crc;
        // Read sets data_crc so that Reply_To can pass the CRC of the read data on.
        const Reply reply = Read(request, data_crc);
        return {Reply_To(request, reply, data_crc)};
    }
    default:
        return {Reply_To(request, {Status_Code::Bad_Request, {}})};
    }
}

// A session for whoever knows the protection code, bound to the address and port it came from.
// It replaces any other session, and abandons that session's open write: the code's holder is
// the owner of the device.
Bytes Device_Model::Open_Session(const Endpoint& from, const Message& request,
                                 Clock::time_point now) {
    // A repeat of the request that opened the current session, same endpoint, updater id and
    // sequence, gets the stored grant again; this comes before the hold and the code check, so a
    // lost grant can still be fetched during a hold.
    if (session_ && from == owner_ && request.session == opened_by_ &&
        request.sequence == opened_sequence_)
        return opened_reply_;
    // A payload that does not decode is Bad_Request and does not count as a wrong code.
    std::optional<update::Unlock> code = Decode_Unlock(request.payload);
    if (!code)
        return Reply_To(request, {Status_Code::Bad_Request, {}});
    // While held, no code is looked at, the right one neither: an answer that told a right
    // guess from a wrong one would let the guessing go on at full speed.
    if (sessions_held_to_ && now < *sessions_held_to_) {
        ++refused_;
        // Rounded up so that a hold with 0.4 ms left reports 1 ms, never 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*sessions_held_to_ - now);
        return Reply_To(request,
                        {Status_Code::Try_Later,
                         Encode_Payload(Session_Hold{static_cast<uint32_t>(left.count())})});
    }
    // A wrong protection address counts as a wrong code just like a wrong code value.
    if (code->address != device_map::Protection_Address || code->code != config_.protection_code)
        return Wrong_Code(from, request, code->code, now);
    // The right code clears the count, the remembered wrong try and any hold.
    wrong_codes_ = 0;
    last_wrong_.reset();
    sessions_held_to_.reset();
    // Drop_Session abandons the old session's write, clears the unlock and the control sequence;
    // the new id is drawn until it is neither 0 nor the previous id, so requests still carrying
    // the old id fail In_Session.
    const uint32_t previous = session_.value_or(0);
    Drop_Session("a new session begins");
    uint32_t id = 0;
    while (id == 0 || id == previous)
        id = Draw_Session_Id();
    session_ = id;
    owner_ = from;
    // Kept so that a repeat of this very request can be recognised above.
    opened_by_ = request.session;
    opened_sequence_ = request.sequence;
    opened_reply_ = Reply_To(request, {Status_Code::Ok, Encode_Payload(Session_Grant{id})});
    Log("Session " + Hex(id) + " opened for " + Ipv4_Text(from.address) + ":" +
        std::to_string(from.port) + ".");
    return opened_reply_;
}

Bytes Device_Model::Wrong_Code(const Endpoint& from, const Message& request, uint32_t code,
                               Clock::time_point now) {
    ++refused_;
    // An updater sends a request again when its answer is lost: the same code again is no new
    // guess, and a lossy network must not make the device hold back sessions sooner.
    const Wrong_Try attempt{from, request.session, request.sequence, code};
    // Only an exact repeat, same endpoint, session, sequence and code, is answered Locked without
    // counting; the same code under a new sequence counts again.
    if (last_wrong_ == attempt)
        return Reply_To(request, {Status_Code::Locked, {}});
    last_wrong_ = attempt;
    ++wrong_codes_;
    std::string held;
    // Each counted wrong code recomputes the hold from now. With the defaults, the third wrong
    // code in a row holds sessions for 1000 ms, the fourth for 2000 ms.
    if (const std::optional<std::chrono::milliseconds> hold = Hold_After(wrong_codes_)) {
        sessions_held_to_ = now + *hold;
        held = " No session for " + std::to_string(hold->count()) + " ms.";
    }
    if (on_log)
        Log("A session for " + Ipv4_Text(from.address) + ":" + std::to_string(from.port) +
            " refused: wrong protection code (" + std::to_string(wrong_codes_) + " in a row)." +
            held);
    return Reply_To(request, {Status_Code::Locked, {}});
}

// How long the device takes no session after this many wrong codes in a row, if at all: from
// the first hold, doubled for each wrong code past the one that began the holds, at most the
// longest hold (never shorter than the first, whatever the configuration).
std::optional<std::chrono::milliseconds> Device_Model::Hold_After(size_t wrong_codes) const {
    // Below codes_before_hold, or with a first hold of zero or less, there is no hold.
    if (wrong_codes < config_.codes_before_hold || config_.first_hold.count() <= 0)
        return std::nullopt;
    const std::chrono::milliseconds longest = std::max(config_.longest_hold, config_.first_hold);
    std::chrono::milliseconds hold = config_.first_hold;
    // Traced with the defaults 3, 1000 ms and 60000 ms: 3 wrong codes give 1000 ms, 5 give 4000
    // ms, 9 double six times to 64000 ms and are cut to 60000 ms. The loop stops once the longest
    // hold is reached, so a huge count does not loop that often.
    for (size_t more = wrong_codes - config_.codes_before_hold; more > 0 && hold < longest; --more)
        hold *= 2;
    return std::min(hold, longest);
}

// A generator whose outputs can be watched and continued (a Mersenne twister after 624 ids)
// would let whoever knows the code open a session for a forged address and use it without
// seeing its id. Only a test's seed makes the ids repeat.
uint32_t Device_Model::Draw_Session_Id() {
    // With a seed the ids come from the Mersenne twister and repeat from run to run; without one
    // each id comes from a fresh std::random_device.
    if (config_.session_seed != 0)
        return static_cast<uint32_t>(seeded_());
    std::random_device system_random;
    return static_cast<uint32_t>(system_random());
}

Device_Model::Reply Device_Model::Identity() const {
    Device_Identity identity;
    identity.model = config_.model;
    identity.boot_major = config_.boot_major;
    identity.boot_minor = config_.boot_minor;
    identity.mode = mode_;
    // The valid mask has one bit per valid area, so the updater can see which areas a restart left
    // invalid.
    for (const Area_State& area : areas_) {
        identity.areas.push_back(area.place);
        if (area.valid)
            identity.valid |= Valid_Bit(area.place.id);
    }
    identity.max_block = config_.max_block;
    identity.window = config_.window;
    identity.css_address = device_map::CSS_Address;
    identity.internal_address = device_map::Internal_Data_Address;
    identity.internal_size = device_map::Internal_Data_Size;
    identity.protection_address = device_map::Protection_Address;
    return {Status_Code::Ok, Encode_Payload(identity)};
}

// Outside the boot loader only Go_To_App is carried out, which answers as when the application was
// started.
Device_Model::Reply Device_Model::Control(const Message& request) {
    if (mode_ != Device_Mode::Boot) {
        // A repeated start request finds the application already running.
        if (request.type == Message_Type::Go_To_App)
            return Go_To_App();
        return {Status_Code::Wrong_Mode, {}};
    }
    switch (request.type) {
    case Message_Type::Open_Write:
        return Open(request);
    case Message_Type::Commit:
        return Commit(request);
    case Message_Type::Abort:
        return Abort(request);
    case Message_Type::Write_CSS:
        return Write_CSS(request);
    case Message_Type::Write_Internal:
        return Write_Internal(request);
    case Message_Type::Unlock:
        return Unlock(request);
    case Message_Type::Go_To_App:
        return Go_To_App();
    default:
        return {Status_Code::Bad_Request, {}};
    }
}

Device_Model::Reply Device_Model::Open(const Message& request) {
    std::optional<update::Open_Write> open = Decode_Open_Write(request.payload);
    // Block sizes from 16 to the configured maximum are accepted.
    if (!open || open->block_size < 16 || open->block_size > config_.max_block)
        return {Status_Code::Bad_Request, {}};
    size_t index = areas_.size();
    // The area must match bank type, memory type and start address exactly; when several match,
    // the last one wins.
    for (size_t i = 0; i < areas_.size(); ++i) {
        const Memory_Area& place = areas_[i].place;
        if (place.bank_type == open->bank_type && place.memory_type == open->memory_type &&
            place.start == open->start)
            index = i;
    }
    // Lengths from 1 up to the area's capacity; a refused open leaves any earlier write open,
    // since nothing has been abandoned yet.
    if (index == areas_.size() || open->length == 0 || open->length > areas_[index].place.capacity)
        return {Status_Code::Out_Of_Area, {}};
    Abandon_Write("a new write begins");

    // The area is marked invalid before its first byte changes; only a complete commit marks
    // it valid again.
    Area_State& area = areas_[index];
    area.valid = false;
    // The old contents are replaced by `length` bytes of 0xFF whether or not erase_area is set;
    // that flag is only logged.
    area.data.assign(open->length, 0xFF);
    // After a firmware write the byte stays at stay-in-boot even once it is committed, until
    // Write_CSS changes it.
    if (area.place.id == Area_Id::Firmware)
        css_ = device_map::CSS_Stay_In_Boot;
    // Rounds up: 1000 bytes in 256-byte blocks are 4 blocks, the last one 232 bytes.
    const size_t blocks = (open->length + open->block_size - 1) / open->block_size;
    // The write's id is the Open_Write request's sequence number; every block, commit and abort
    // must name it.
    write_ = Write_In_Progress{request.sequence,
                               index,
                               open->file_crc,
                               open->block_size,
                               std::vector<bool>(blocks, false),
                               0};
    Log("Write of " + std::string(Area_Name(area.place.id)) +
        " opened: " + std::to_string(open->length) + " bytes at " + Hex_Address(open->start) +
        (open->erase_area ? " (whole area erased)" : "") + ", file CRC-32 " + Hex(open->file_crc) +
        ".");
    return {};
}

std::optional<Device_Model::Reply> Device_Model::Block(const Message& request,
                                                       Clock::time_point now) {
    std::optional<update::Block> block = Decode_Block(request.payload);
    if (!block)
        return Reply{Status_Code::Bad_Request, {}};
    if (!write_ || block->write_id != write_->id)
        return Reply{Status_Code::No_Write_Open, {}};
    Area_State& area = areas_[write_->area];
    const size_t offset = size_t{block->index} * write_->block_size;
    // Each block must have its full size except the last: index 3 of the 1000-byte write above
    // must carry 232 bytes. The index check comes first, so the offset is never past the data when
    // the size is subtracted.
    if (block->index >= write_->received.size() ||
        block->data.size() != std::min(write_->block_size, area.data.size() - offset))
        return Reply{Status_Code::Out_Of_Area, {}};
    // The CRC-32 of the data came out of the datagram's check where it was decoded.
    if ((request.received_data_crc ? *request.received_data_crc : Crc32(block->data)) != block->crc)
        return Reply{Status_Code::Block_Crc, {}};

    // Only blocks that passed every check count; the block that triggers the restart is not
    // written, and the fault happens at most once per model.
    if (config_.reboot_after_blocks > 0 && !rebooted_ &&
        ++blocks_accepted_ >= config_.reboot_after_blocks) {
        rebooted_ = true;
        Restart(now, "fault injected in the middle of a write");
        return std::nullopt;
    }
    std::copy(block->data.begin(), block->data.end(),
              area.data.begin() + static_cast<ptrdiff_t>(offset));
    // A block sent twice is written again but counted once, so received_count equals the number of
    // distinct blocks.
    if (!write_->received[block->index]) {
        write_->received[block->index] = true;
        ++write_->received_count;
    }
    // A quiet block gets Ok without an acknowledgement payload, which Answer then drops.
    if (request.quiet)
        return Reply{Status_Code::Ok, {}};
    Block_Ack ack{block->write_id, block->index};
    // Bit i tells whether block index-1-i has arrived: at index 5 with blocks 3 and 4 received,
    // bits 1 and 0 are set, giving 3. Never more than Held_Span bits, and none before block 0.
    for (size_t i = 0; i < Held_Span && i < block->index; ++i)
        if (write_->received[block->index - 1 - i])
            ack.held_before |= uint64_t{1} << i;
    return Reply{Status_Code::Ok, Encode_Payload(ack)};
}

Device_Model::Reply Device_Model::Commit(const Message& request) {
    std::optional<Write_Ref> ref = Decode_Write_Ref(request.payload);
    if (!ref)
        return {Status_Code::Bad_Request, {}};
    if (!write_ || ref->write_id != write_->id)
        return {Status_Code::No_Write_Open, {}};
    // Missing_Blocks names the first block not yet received, and the write stays open for it.
    if (write_->received_count < write_->received.size()) {
        const auto missing = std::find(write_->received.begin(), write_->received.end(), false);
        return {Status_Code::Missing_Blocks,
                Encode_Payload(Write_Ref{
                    ref->write_id, static_cast<uint32_t>(missing - write_->received.begin())})};
    }
    Area_State& area = areas_[write_->area];
    const uint32_t crc = Crc32(area.data);
    // A CRC-32 mismatch closes the write: the area stays invalid and a new Open_Write is needed.
    if (crc != write_->file_crc) {
        Log("Commit refused: the CRC-32 of " + std::string(Area_Name(area.place.id)) + " is " +
            Hex(crc) + ", the file's " + Hex(write_->file_crc) + "; the area stays invalid.");
        write_.reset();
        return {Status_Code::Crc_Mismatch, Encode_Payload(Write_Ref{ref->write_id, crc})};
    }
    area.valid = true;
    write_.reset();
    Log("Committed " + std::string(Area_Name(area.place.id)) + ": " +
        std::to_string(area.data.size()) + " bytes, CRC-32 " + Hex(crc) + "; the area is valid.");
    if (on_commit)
        on_commit(area.place.id);
    return {Status_Code::Ok, Encode_Payload(Write_Ref{ref->write_id, crc})};
}

// Answers Ok whether or not a write with that id was open, so a repeat or a late abort changes
// nothing.
Device_Model::Reply Device_Model::Abort(const Message& request) {
    std::optional<Write_Ref> ref = Decode_Write_Ref(request.payload);
    if (!ref)
        return {Status_Code::Bad_Request, {}};
    if (write_ && write_->id == ref->write_id) {
        Log("The write of " + std::string(Area_Name(areas_[write_->area].place.id)) +
            " is aborted; the area stays invalid.");
        write_.reset();
    }
    return {};
}

// Only the command byte is taken, and it decides at the next restart whether the application
// starts.
Device_Model::Reply Device_Model::Write_CSS(const Message& request) {
    std::optional<Small_Write> write = Decode_Small_Write(request.payload);
    if (!write || !write->data.empty())
        return {Status_Code::Bad_Request, {}};
    if (write->address != device_map::CSS_Address)
        return {Status_Code::Out_Of_Area, {}};
    css_ = write->command;
    const char* meaning = css_ == device_map::CSS_Start_Application ? "start the application"
                          : css_ == device_map::CSS_Stay_In_Boot    ? "stay in the boot loader"
                                                                    : "unknown to this device";
    Log("Command-and-status byte " + Hex_Address(write->address) + " = " + Hex(css_, 2) + " (" +
        meaning + " at the next start).");
    return {};
}

Device_Model::Reply Device_Model::Write_Internal(const Message& request) {
    std::optional<Small_Write> write = Decode_Small_Write(request.payload);
    if (!write || write->data.empty())
        return {Status_Code::Bad_Request, {}};
    // The end is computed in 64 bits, so an address near the top plus the data length cannot wrap
    // past the range check.
    const uint64_t end = uint64_t{write->address} + write->data.size();
    if (write->address < device_map::Internal_Data_Address ||
        end > uint64_t{device_map::Internal_Data_Address} + device_map::Internal_Data_Size)
        return {Status_Code::Out_Of_Area, {}};
    // The range is checked before the lock, so an out-of-range write is Out_Of_Area even while
    // locked; Unlock sets the flag and Drop_Session clears it.
    if (!unlocked_)
        return {Status_Code::Locked, {}};
    std::copy(write->data.begin(), write->data.end(),
              internal_.begin() + (write->address - device_map::Internal_Data_Address));
    Log("Internal data: " + std::to_string(write->data.size()) + " bytes at " +
        Hex_Address(write->address) + " (command " + Hex(write->command, 2) + ").");
    return {};
}

Device_Model::Reply Device_Model::Unlock(const Message& request) {
    std::optional<update::Unlock> unlock = Decode_Unlock(request.payload);
    if (!unlock)
        return {Status_Code::Bad_Request, {}};
    // A wrong code here is refused Locked but, unlike in Open_Session, neither counted nor held
    // against later tries.
    if (unlock->address != device_map::Protection_Address ||
        unlock->code != config_.protection_code)
        return {Status_Code::Locked, {}};
    unlocked_ = true;
    return {};
}

// Refuses without valid firmware; otherwise any open write is abandoned and the application
// starts. The report tells whether bank 1 is missing or short, or whether its stored checksum
// matches the computed one, and the command-and-status byte is left as it was.
Device_Model::Reply Device_Model::Go_To_App() {
    if (!Area(Area_Id::Firmware).valid)
        return {Status_Code::No_Firmware, {}};
    Abandon_Write("the application starts");
    App_Start report;
    const Area_State& bank1 = Area(Area_Id::Bank1);
    if (!bank1.valid || bank1.data.size() < layout::Param_Block_Size) {
        report.state = Param_State::No_Bank1;
        Log("The application starts without a valid bank 1: it runs its default "
            "configuration.");
    } else {
        Param_Block block;
        std::copy_n(bank1.data.begin(), layout::Param_Block_Size, block.bytes.begin());
        report.stored = block.U32(layout::param::Param_Checksum);
        report.computed = Compute_Param_Checksum(block);
        report.state =
            report.stored == report.computed ? Param_State::Ok : Param_State::Checksum_Mismatch;
        Log(report.state == Param_State::Ok
                ? "The application starts: parameter block checksum " + Hex(report.computed) +
                      " correct."
                : "The application starts: parameter block checksum WRONG, stored " +
                      Hex(report.stored) + ", computed " + Hex(report.computed) +
                      "; it runs its default configuration.");
    }
    mode_ = Device_Mode::Application;
    return {Status_Code::Ok, Encode_Payload(report)};
}

Device_Model::Reply Device_Model::Read(const Message& request,
                                       std::optional<uint32_t>& data_crc) const {
    std::optional<Read_Request> read = Decode_Read_Request(request.payload);
    // Lengths from 1 up to the configured maximum block size.
    if (!read || read->length == 0 || read->length > config_.max_block)
        return {Status_Code::Bad_Request, {}};
    const uint64_t end = uint64_t{read->address} + read->length;
    Read_Reply reply;
    reply.address = read->address;
    // The internal data and the command-and-status byte answer whatever the bank type.
    if (read->address >= device_map::Internal_Data_Address &&
        end <= uint64_t{device_map::Internal_Data_Address} + device_map::Internal_Data_Size) {
        const auto from = internal_.begin() + (read->address - device_map::Internal_Data_Address);
        reply.data.assign(from, from + read->length);
    } else if (read->address == device_map::CSS_Address && read->length == 1) {
        reply.data.assign(1, css_);
    } else {
        const Area_State* found = nullptr;
        // The whole range must lie inside an area of the requested bank and memory type; the last
        // area that fits wins.
        for (const Area_State& area : areas_)
            if (area.place.bank_type == read->bank_type &&
                area.place.memory_type == read->memory_type && read->address >= area.place.start &&
                end <= uint64_t{area.place.start} + area.place.capacity)
                found = &area;
        if (found == nullptr)
            return {Status_Code::Out_Of_Area, {}};
        // Flash that no write reached reads as erased.
        reply.data.assign(read->length, 0xFF);
        const size_t offset = read->address - found->place.start;
        // Bytes past the area's data read as 0xFF: with 100 bytes of data, 8 bytes read from
        // offset 96 give 4 data bytes, then 4 bytes of 0xFF.
        for (size_t i = 0; i < read->length && offset + i < found->data.size(); ++i)
            reply.data[i] = found->data[offset + i];
    }
    // The same CRC goes into the reply payload and out through data_crc to Reply_To.
    reply.crc = Crc32(reply.data);
    data_crc = reply.crc;
    return {Status_Code::Ok, Encode_Payload(reply)};
}

} // namespace zr9
