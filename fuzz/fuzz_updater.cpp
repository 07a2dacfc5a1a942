// The updater's whole run (first contact, memory-map check, windows of blocks, read-back,
// commits, the restart into the boot loader, the protected area, operations begun again)
// against the simulated ZR9, behind a network that the input scripts: each datagram the updater
// sends is delivered, lost, answered twice, answered late, damaged, answered with something the
// device never said, or followed by strays. The clock is the network's: it moves only when the
// updater waits with nothing to receive, straight to the end of that wait. So a run takes no
// real time, and the real bounds apply (200 ms to 2 s time-outs, 10 s for the boot loader).
//
// The first three bytes set up the job, the device and the files; every later byte is the
// network's choice for one datagram, and a run goes on over a faultless network once the input
// is used up.
//
// What must hold: the run ends; an area the device reports valid holds what its last commit
// checked; and where the network only lost, repeated, delayed or damaged datagrams (it never
// made an answer up), an update reported done left every file in its area, byte for byte,
// marked valid.
#include "common/crc32.h"
#include "fuzz_support.h"
#include "image/image_builder.h"
#include "support/scripted_link.h"
#include "update/simulator/device_memory.h"
#include "update/update_job.h"
#include "update/updater/job_reader.h"
#include "update/updater/run_update.h"

#include <array>
#include <deque>
#include <map>

namespace {

using namespace zr9;
using namespace zr9::update;
using Role = Device_Model::Port_Role;
using Clock = std::chrono::steady_clock;

constexpr uint32_t Session = 0x5E55;
// Far more than any run of the largest files with every retry needs.
constexpr size_t Most_Sends = 200000;

Bytes File_Contents(size_t length, uint8_t seed) {
    Bytes contents(length);
    uint32_t state = 0x9E3779B9u * (seed + 1u);
    for (uint8_t& byte : contents) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return contents;
}

// Bank 1 as the builder makes it for a configuration without files: its checksum is right,
// so the device's application starts with it.
const Bytes& Default_Bank1() {
    static const Bytes bank1 = [] {
        Result<Config_Image> image =
            Build_Image(fuzz::Project_In_Memory(), [](const std::filesystem::path&) {
                return Result<std::optional<std::string>>(std::optional<std::string>());
            });
        fuzz::Check(image.ok(), "an empty configuration does not build");
        return image->bank1;
    }();
    return bank1;
}

// The job the configurator writes for `option`, read as the updater reads it; read once.
Update_Job Configurator_Job(int option, bool read_back) {
    static std::map<int, Update_Job> jobs;
    const int key = option * 2 + (read_back ? 1 : 0);
    auto found = jobs.find(key);
    if (found == jobs.end()) {
        const std::string document =
            Build_Job_Document("MASTER", "PROJECTS/Demo", "127.0.0.1", option, read_back);
        Result<Update_Job> read = Parse_Update_Job(
            document, "Ethernet_Update.xml",
            [](const std::filesystem::path&) { return std::optional<uintmax_t>(1); },
            fuzz::English());
        if (!read)
            fuzz::Fail("the configurator's job does not read", read.error().Describe());
        found = jobs.emplace(key, std::move(read).value()).first;
    }
    return found->second;
}

class Quiet_Events : public Update_Events {
public:
    void Log(const std::string&) override {}
    void Progress(const Update_Progress&) override {}
};

// The tests' scripted link, its fates chosen by the input: the clock, the late answers and the
// device behind the job's ports are the link's.
class Scripted_Network : public test::Scripted_Link {
public:
    Scripted_Network(fuzz::Script& script, Device_Model& device, const Update_Job& job,
                     std::atomic<bool>& cancel)
        : Scripted_Link(device, job), script_(script), cancel_(cancel) {
        record_sends = false;
    }

    Status Send(const Datagram& datagram) override {
        fuzz::Check(++sends_ < Most_Sends, "the update does not end");
        std::optional<Role> role = Listener(datagram.peer);
        if (!role)
            return {}; // nobody listens there
        const uint8_t action = script_.Byte();
        switch (action >> 4) {
        case 8:
            return {}; // lost on the way there
        case 9:
            Device_Answers(*role, datagram); // lost on the way back
            return {};
        case 10:
            for (int copies = 0; copies < 2 + (action & 3); ++copies)
                Queue(datagram.peer, Remembered(datagram, Device_Answers(*role, datagram)));
            return {};
        case 11:
            // Late: after everything that is on its way already.
            for (Bytes& reply : Remembered(datagram, Device_Answers(*role, datagram)))
                Queue_At(now, {datagram.peer, std::move(reply)});
            return {};
        case 12: {
            std::vector<Bytes> replies = Remembered(datagram, Device_Answers(*role, datagram));
            for (Bytes& reply : replies)
                reply[script_.U16() % reply.size()] ^= static_cast<uint8_t>((action & 0xF) | 1);
            Queue(datagram.peer, std::move(replies));
            return {};
        }
        case 13: {
            made_up_ = true;
            std::vector<Bytes> replies = Remembered(datagram, Device_Answers(*role, datagram));
            for (Bytes& reply : replies)
                reply = Made_Up(reply, action);
            Queue(datagram.peer, std::move(replies));
            return {};
        }
        case 14:
            Stray(datagram.peer);
            break;
        case 15:
            switch (action & 0xF) {
            case 0:
            case 1:
            case 2:
                now += std::chrono::milliseconds(500 * ((action & 0xF) + 1));
                break;
            case 3:
                cancel_ = true; // the user presses Cancel
                break;
            case 4: {
                // Answered from the secondary boot port: the device's address is what counts.
                for (Bytes& reply : Remembered(datagram, Device_Answers(*role, datagram)))
                    inbox.push_back(
                        {Endpoint{datagram.peer.address, job_->boot_port_sec}, std::move(reply)});
                return {};
            }
            default:
                break;
            }
            break;
        default:
            break;
        }
        Queue(datagram.peer, Remembered(datagram, Device_Answers(*role, datagram)));
        return {};
    }

    bool made_up() const { return made_up_; }

private:
    std::vector<Bytes> Remembered(const Datagram& datagram, std::vector<Bytes> replies) {
        for (const Bytes& reply : replies) {
            if (answered_.size() == 16)
                answered_.pop_front();
            answered_.push_back({datagram.peer, reply});
        }
        return replies;
    }

    void Queue(const Endpoint& from, std::vector<Bytes> replies) {
        for (Bytes& reply : replies)
            inbox.push_back({from, std::move(reply)});
    }

    // An answer the device did not give: its status and payload from the input, its type,
    // session and sequence number kept or not.
    Bytes Made_Up(const Bytes& reply, uint8_t action) {
        Decoded decoded = Decode(reply);
        if (!decoded.message)
            return reply;
        Message message = *decoded.message;
        message.status = static_cast<Status_Code>(script_.Byte() % 14);
        if ((action & 1) != 0) {
            const std::span<const uint8_t> payload = script_.Take(script_.Byte());
            message.payload.assign(payload.begin(), payload.end());
        }
        if ((action & 2) != 0)
            message.type = static_cast<Message_Type>(script_.Byte());
        if ((action & 4) != 0)
            message.sequence += script_.Byte() % 4;
        if ((action & 8) != 0)
            message.version = script_.Byte();
        return Encode(message);
    }

    // Datagrams the updater did not ask for: an earlier answer delivered again, an answer from
    // another machine, one of another updater's session.
    void Stray(const Endpoint& to) {
        const uint8_t kind = script_.Byte();
        if (answered_.empty())
            return;
        const auto& [from, reply] = answered_[kind % answered_.size()];
        switch ((kind >> 4) % 3) {
        case 0:
            inbox.push_back({from, reply});
            break;
        case 1:
            inbox.push_back({Endpoint{to.address + 1, to.port}, reply});
            break;
        default: {
            Decoded decoded = Decode(reply);
            if (!decoded.message)
                break;
            decoded.message->session ^= 0x1000;
            inbox.push_back({to, Encode(*decoded.message)});
            break;
        }
        }
    }

    fuzz::Script& script_;
    std::atomic<bool>& cancel_;
    std::deque<std::pair<Endpoint, Bytes>> answered_;
    size_t sends_ = 0;
    bool made_up_ = false;
};

Device_Model::Area_State const* Area_Of(const Device_Model& device,
                                        const Job_Operation& operation) {
    for (const Area_Id id : {Area_Id::Firmware, Area_Id::Bank1, Area_Id::Bank2}) {
        const Device_Model::Area_State& area = device.Area(id);
        if (area.place.bank_type == operation.bank_type &&
            area.place.memory_type == operation.memory_type &&
            area.place.start == operation.start_address)
            return &area;
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Script script(data, size);
    const uint8_t job_setup = script.Byte();
    const uint8_t device_setup = script.Byte();
    const uint8_t files_setup = script.Byte();

    // The job as the configurator writes it, then the choices of a hand-edited one.
    Update_Job job = Configurator_Job(job_setup % 3, (job_setup & 0x04) != 0);
    // Short files keep each run cheap; the block size of the device decides how many blocks
    // they make. Bank 1 is whole (2048 bytes) or cut short, which the starting application
    // takes for no valid bank 1.
    const size_t firmware_size = 16 + (files_setup & 0x0F) * 64;
    const size_t bank2_size = 16 + ((files_setup >> 4) & 0x07) * 80;
    const bool whole_bank1 = (files_setup & 0x80) == 0;
    std::vector<std::vector<uint8_t>> files;
    for (Job_Operation& operation : job.operations) {
        operation.go_to_boot_before = (job_setup & 0x08) != 0;
        operation.go_to_app_before = (job_setup & 0x10) != 0;
        operation.protection_enabled = (job_setup & 0x20) != 0;
        operation.write_internal_data = (job_setup & 0x40) != 0;
        operation.erase_memory = (job_setup & 0x80) != 0;
        const std::string name = operation.file.filename().string();
        if (name == Firmware_File_Name)
            files.push_back(File_Contents(firmware_size, files_setup));
        else if (name == Bank1_File_Name)
            files.emplace_back(Default_Bank1().begin(),
                               Default_Bank1().begin() + (whole_bank1 ? 2048 : 64));
        else
            files.push_back(File_Contents(bank2_size, ~files_setup));
    }

    Device_Config config;
    config.session_seed = 1; // the same input, the same sessions
    // The smallest block still splits the short files into more blocks than the smaller windows
    // hold (bank 1 into 43, the firmware into up to 21), so windows fill and move on; a smaller
    // one would only make each run dearer, with more datagrams of the same kind.
    static constexpr std::array<uint16_t, 4> max_blocks = {1024, 48, 100, 512};
    config.max_block = max_blocks[(device_setup >> 2) & 3];
    config.window = static_cast<uint16_t>(1 + ((device_setup >> 4) & 3) * 21);
    config.start_in_application = (device_setup & 0x02) != 0;
    if ((device_setup & 0x40) != 0)
        config.reboot_after_blocks = 1 + (files_setup % 7);
    if ((device_setup & 0x80) != 0)
        config.protection_code ^= 1; // the job's code does not open this device
    Device_Model device(config);
    std::map<Area_Id, uint32_t> committed;
    device.on_commit = [&](Area_Id id) { committed[id] = Crc32(device.Area(id).data); };
    if ((device_setup & 0x01) != 0)
        device.Preload_Firmware(File_Contents(500, 0));

    std::atomic<bool> cancel{false};
    Scripted_Network network(script, device, job, cancel);
    Quiet_Events events;
    // The real bounds: the clock makes them cost nothing. Only the boot loader is asked less
    // often than every 2 ms: a restart then costs a few hellos instead of fifty, and a boot
    // loader that never comes back 800 instead of 10000, with the same steps.
    Transfer_Timing timing;
    timing.boot_poll = std::chrono::milliseconds(25);
    const Update_Result result = Run_Update(job, files, network, timing, fuzz::English(), events,
                                            cancel, Session, [&network] { return network.now; });

    for (const Area_Id id : {Area_Id::Firmware, Area_Id::Bank1, Area_Id::Bank2}) {
        const auto found = committed.find(id);
        if (device.Area(id).valid && found != committed.end())
            if (Crc32(device.Area(id).data) != found->second)
                fuzz::Fail("a valid area changed after its commit", std::string(Area_Name(id)));
    }
    if (result.outcome == Update_Outcome::Done && !network.made_up()) {
        for (size_t i = 0; i < job.operations.size(); ++i) {
            const Device_Model::Area_State* area = Area_Of(device, job.operations[i]);
            if (!area || !area->valid || area->data != files[i])
                fuzz::Fail("the update was reported done, but a file is not in the device",
                           result.message);
        }
    }
    return 0;
}
