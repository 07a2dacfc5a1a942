// fuzz_make_seeds FOLDER: writes the seeds that are made rather than kept, one folder per
// harness: the example configuration's two banks (whole, and in the bank harness's compact
// forms), every answer of a whole update against the simulated device, and a few scripts of the
// device and updater harnesses.
#include "common/atomic_file.h"
#include "common/project_files.h"
#include "image/frame_tables.h"
#include "image/image_builder.h"
#include "image/memory_layout.h"
#include "text/text_table.h"
#include "update/protocol/datagram_link.h"
#include "update/simulator/device_memory.h"
#include "update/update_job.h"
#include "update/updater/job_reader.h"
#include "update/updater/run_update.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zr9;
using namespace zr9::update;
namespace fs = std::filesystem;

// Where the updater's datagrams come from, as the device sees them.
constexpr Endpoint Updater{Loopback_Address, 40000};

bool failed = false;

void Write(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const Status written = Write_File_Atomically(
        folder / name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written) {
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", written.error().Describe().c_str());
        failed = true;
    }
}

std::vector<uint8_t> With_Form(uint8_t form, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), form);
    return bytes;
}

void Bank_Seeds(const fs::path& folder, const Config_Image& image) {
    // Bank 2 whole would be cut to the harness's longest input; its compact forms stand in.
    Write(folder, "bank1-whole", With_Form(0, image.bank1));
    Write(folder, "bank1-as-built", {1, 0});
    Write(folder, "bank2-as-built", {3, 0, 0});
    // The example's used frame records and its OPC UA block, in the compact form.
    std::vector<uint8_t> sparse = {2, 0};
    std::vector<uint8_t> empty(layout::Frame_Record_Size);
    Write_Frame_Record(TJ1939_Frame{}, empty.data());
    for (size_t index = 0; index < 2 * layout::Frame_Table_Records && sparse[1] < 255; ++index) {
        const auto record = image.bank2.begin() + static_cast<ptrdiff_t>(index * empty.size());
        if (std::equal(empty.begin(), empty.end(), record))
            continue;
        ++sparse[1];
        sparse.push_back(static_cast<uint8_t>(index));
        sparse.push_back(static_cast<uint8_t>(index >> 8));
        sparse.insert(sparse.end(), record, record + static_cast<ptrdiff_t>(empty.size()));
    }
    sparse.insert(sparse.end(), image.bank2.begin() + layout::OPC_UA_Block_Offset,
                  image.bank2.end());
    Write(folder, "bank2-sparse", sparse);
}

// The network of a faultless update: every request reaches the device, every answer comes
// back, and each is kept.
class Recording_Link : public Datagram_Link {
public:
    Recording_Link(Device_Model& device, const Update_Job& job) : device_(device), job_(job) {}

    Status Send(const Datagram& datagram) override {
        const Device_Model::Port_Role role =
            datagram.peer.port == job_.application_port ? Device_Model::Port_Role::Application
            : datagram.peer.port == job_.boot_port_sec  ? Device_Model::Port_Role::Boot_Secondary
                                                        : Device_Model::Port_Role::Boot;
        for (std::vector<uint8_t>& reply : device_.Handle(role, Updater, datagram.bytes, now)) {
            answers.push_back(reply);
            inbox_.push_back({datagram.peer, std::move(reply)});
        }
        return {};
    }
    std::optional<Datagram> Receive(Clock::time_point deadline) override {
        if (inbox_.empty()) {
            now = std::max(now, deadline);
            return std::nullopt;
        }
        Datagram datagram = std::move(inbox_.front());
        inbox_.pop_front();
        return datagram;
    }

    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
    std::vector<std::vector<uint8_t>> answers;

private:
    Device_Model& device_;
    const Update_Job& job_;
    std::deque<Datagram> inbox_;
};

class Quiet_Events : public Update_Events {
public:
    void Log(const std::string&) override {}
    void Progress(const Update_Progress&) override {}
};

void Answer_Seeds(const fs::path& folder, const Config_Image& image) {
    const std::vector<uint8_t> firmware(3000, 0x5A);
    const std::string document = Build_Job_Document("MASTER", "PROJECTS/Demo", "127.0.0.1",
                                                    Update_Firmware_And_Configuration, true);
    const Text_Table english;
    Result<Update_Job> job = Parse_Update_Job(
        document, "Ethernet_Update.xml",
        [](const fs::path&) { return std::optional<uintmax_t>(1); }, english);
    if (!job) {
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", job.error().Describe().c_str());
        failed = true;
        return;
    }
    Device_Config config;
    config.session_seed = 1;
    Device_Model device{config};
    Recording_Link link(device, *job);
    Quiet_Events events;
    const std::atomic<bool> cancel{false};
    const Update_Result result =
        Run_Update(*job, {firmware, image.bank1, image.bank2}, link, Transfer_Timing{}, english,
                   events, cancel, 0x5E55, [&link] { return link.now; });
    if (result.outcome != Update_Outcome::Done) {
        std::fprintf(stderr, "fuzz_make_seeds: the update fails: %s\n", result.message.c_str());
        failed = true;
    }
    // One of each type of answer is enough: the blocks' answers differ only in their numbers.
    std::vector<uint8_t> seen;
    for (const std::vector<uint8_t>& answer : link.answers) {
        if (answer.size() < 6 || std::find(seen.begin(), seen.end(), answer[5]) != seen.end())
            continue;
        seen.push_back(answer[5]);
        Write(folder, "answer-" + std::to_string(answer[5]), With_Form(0, answer));
    }
}

void Script_Seeds(const fs::path& folder, const std::vector<std::vector<uint8_t>>& scripts) {
    for (size_t i = 0; i < scripts.size(); ++i)
        Write(folder, "script-" + std::to_string(i), scripts[i]);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path examples = fs::path(ZR9_EXAMPLES_DIR) / "Demo_Truck";
    Result<Config_Image> image = Build_Image(Project_Files::In_Folder(examples));
    if (!image) {
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", image.error().Describe().c_str());
        return 1;
    }
    Bank_Seeds(out / "bank", *image);
    Answer_Seeds(out / "answers", *image);
    // Device: Hello, open bank 1 (2048 bytes of blocks of 1024), every block, commit, read,
    // unlock, internal data, go to the application; then a go-to-boot and time passing.
    Script_Seeds(out / "device", {{0x00, 0, 0, 1, 1, 0x00, 0x08, 0, 3, 3, 0, 0, 0, 4, 0, 0, 4, 5, 1,
                                   0,    0, 0, 0, 0, 8,    0,    7, 0, 2, 4, 0, 0, 0, 1, 0, 9, 0},
                                  {0x01, 9, 0, 11, 0, 14, 200, 0, 0},
                                  {0x44, 0, 0, 1, 2, 0x40, 0x01, 0, 3, 0, 0, 3, 0, 4, 0}});
    // Updater: each job option with and without read-back, small blocks, a device found in its
    // application, a restart in the middle of a write; empty scripts run over a faultless
    // network.
    Script_Seeds(out / "updater", {{0, 0, 0x11},
                                   {1, 0x05, 0x22},
                                   {2 | 0x04, 0x14, 0x3F},
                                   {0 | 0x04 | 0x20 | 0x40, 0x03, 0x10},
                                   {0x08, 0x40, 0x23},
                                   {0, 0, 0, 0x80, 0x90, 0xA1, 0xB0, 0xC3, 0xE0, 0xF0}});
    return failed ? 1 : 0;
}
