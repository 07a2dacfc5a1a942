// The updater's side of the protocol: a datagram from the device as the exchange engine takes
// it (address, damage, session), and its payload through every decoder of an answer; an
// identity then goes through the memory-map check of a whole update job. Whatever a decoder
// accepts must come out the same when encoded and decoded again.
//
// The first byte chooses the form: even, the rest is the datagram as it arrived; odd, the
// harness builds a well-formed answer (type, status, version, session, then the rest as its
// payload) so that the decoders are reached past the CRC-32, and damages one of its bytes when
// bit 4 of the first byte is set.
#include "fuzz_support.h"
#include "update/protocol/exchange.h"
#include "update/protocol/memory_map_check.h"
#include "update/protocol/update_protocol.h"
#include "update/update_job.h"
#include "update/updater/job_reader.h"

namespace {

using namespace zr9;
using namespace zr9::update;

constexpr uint32_t Session = 0x5E55;
constexpr Endpoint Device{Loopback_Address, Boot_Port};

class No_Link : public Datagram_Link {
public:
    Status Send(const Datagram&) override { return {}; }
    std::optional<Datagram> Receive(Clock::time_point) override { return std::nullopt; }
};

// The job the configurator writes for a whole update with read-back, every file of 2048 bytes.
const Update_Job& Whole_Update() {
    static const Update_Job job = [] {
        const std::string document =
            Build_Job_Document("MASTER", "PROJECTS/Demo", "192.168.2.205",
                               Update_Firmware_And_Configuration, /*read_back=*/true);
        Result<Update_Job> read = Parse_Update_Job(
            document, "Ethernet_Update.xml",
            [](const std::filesystem::path&) { return std::optional<uintmax_t>(2048); },
            fuzz::English());
        if (!read)
            fuzz::Fail("the configurator's job does not read", read.error().Describe());
        return *read;
    }();
    return job;
}

// Encoding what a decoder gave and decoding it again gives the same value again.
template <typename T, typename Decoder>
void Check_Stable(const std::optional<T>& decoded, Decoder decode, const char* what) {
    if (!decoded)
        return;
    const Bytes once = Encode_Payload(*decoded);
    const std::optional<T> again = decode(once);
    if (!again)
        fuzz::Fail(what, "its own encoding does not decode");
    if (Encode_Payload(*again) != once)
        fuzz::Fail(what, "its encoding changes on the way back");
}

void Check_Payload(const Bytes& payload) {
    const std::optional<Device_Identity> identity = Decode_Identity(payload);
    Check_Stable(identity, Decode_Identity, "identity");
    Check_Stable(Decode_Block_Ack(payload), Decode_Block_Ack, "block acknowledgement");
    Check_Stable(Decode_Write_Ref(payload), Decode_Write_Ref, "write reference");
    Check_Stable(Decode_Read_Reply(payload), Decode_Read_Reply, "read answer");
    Check_Stable(Decode_App_Start(payload), Decode_App_Start, "application start");
    Check_Stable(Decode_Session_Grant(payload), Decode_Session_Grant, "session grant");
    Check_Stable(Decode_Session_Hold(payload), Decode_Session_Hold, "session hold");
    if (identity) {
        (void)identity->Find(Area_Id::Bank2);
        const Update_Job& job = Whole_Update();
        for (const Job_Operation& operation : job.operations)
            (void)Check_Fits(job, operation, 2048, *identity, fuzz::English());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static No_Link link;
    static const Transfer_Timing timing;
    static const std::atomic<bool> cancel{false};

    fuzz::Script script(data, size);
    const uint8_t form = script.Byte();
    Datagram datagram;
    datagram.peer = Device;
    if (form % 2 == 0) {
        const std::span<const uint8_t> bytes = script.Rest();
        datagram.bytes.assign(bytes.begin(), bytes.end());
    } else {
        Message answer;
        answer.type = static_cast<Message_Type>(script.Byte(1));
        answer.status = static_cast<Status_Code>(script.Byte());
        answer.version = script.Chance(32) ? script.Byte() : Protocol_Version;
        answer.reply = !script.Chance(16);
        answer.session = script.Chance(16) ? script.U32() : Session;
        answer.sequence = script.U32(1);
        const uint8_t damage = script.Byte();
        const std::span<const uint8_t> payload = script.Rest();
        answer.payload.assign(payload.begin(), payload.end());
        datagram.bytes = Encode(answer);
        if ((form & 0x10) != 0)
            datagram.bytes[damage % datagram.bytes.size()] ^= static_cast<uint8_t>(form | 1);
        if ((form & 0x20) != 0)
            datagram.peer.address += 1; // another machine answers
    }

    const Decoded decoded = Decode(datagram.bytes);
    if (decoded.message) {
        // What decodes encodes back to a datagram that decodes to the same message.
        const Decoded again = Decode(Encode(*decoded.message));
        fuzz::Check(again.message.has_value(), "a decoded message does not survive its encoding");
        fuzz::Check(again.message->payload == decoded.message->payload &&
                        again.message->type == decoded.message->type &&
                        again.message->status == decoded.message->status &&
                        again.message->session == decoded.message->session &&
                        again.message->sequence == decoded.message->sequence &&
                        again.message->version == decoded.message->version &&
                        again.message->reply == decoded.message->reply,
                    "a decoded message changes when encoded and decoded again");
        Check_Payload(decoded.message->payload);
    }

    Exchange_Engine engine(link, timing, fuzz::English(), cancel, Session,
                           [] { return Clock::time_point{} + std::chrono::hours(1); });
    engine.Set_Device(Device);
    const std::optional<Message> accepted = engine.Accept(datagram);
    if (accepted) {
        fuzz::Check(datagram.peer.address == Device.address, "an answer from elsewhere was taken");
        fuzz::Check(accepted->reply && accepted->session == Session,
                    "a request or an answer of another session was taken");
    }
    fuzz::Check(engine.damaged() == (decoded.message ? 0u : 1u) ||
                    datagram.peer.address != Device.address,
                "damage is counted wrongly");
    return 0;
}
