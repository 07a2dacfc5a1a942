// The ZR9 as the simulator plays it: the boot loader's memory (firmware area, bank 1, bank 2,
// the command-and-status byte, the protected internal data) and its side of the update
// protocol. No sockets here: datagrams in, replies out, so that tests drive it directly.
#pragma once

#include "image/memory_layout.h"
#include "update/protocol/udp_socket.h"
#include "update/protocol/update_protocol.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace zr9 {

struct Device_Config {
    std::string model = "ZR9";
    uint8_t boot_major = 1;
    uint8_t boot_minor = 0;
    uint16_t window = 64;
    uint16_t max_block = static_cast<uint16_t>(update::Max_Block_Size);
    uint32_t protection_code = device_map::Protection_Code;
    bool start_in_application = false; // needs a preloaded firmware
    // From an accepted go-to-boot request until the boot loader answers.
    std::chrono::milliseconds restart_time{50};
    // A restart in the middle of a write, once, after this many accepted blocks (0: never),
    // and how long the device is silent while it restarts.
    size_t reboot_after_blocks = 0;
    std::chrono::milliseconds reboot_time{100};
    // Seeds the session ids the device draws, so that a test's sessions repeat; 0 draws each id
    // from the system's random source, which nobody can predict from the ids seen before.
    uint32_t session_seed = 0;
    // Guessing the protection code: from the `codes_before_hold`-th wrong code in a row on, the
    // device takes no session (not even for the right code) for `first_hold`, twice as long
    // after each further wrong code, at most `longest_hold`. About one guess a minute: a
    // 32-bit code then takes thousands of years on average.
    size_t codes_before_hold = 3;
    std::chrono::milliseconds first_hold{1000};
    std::chrono::milliseconds longest_hold{60000};
};

class Device_Model {
public:
    using Clock = std::chrono::steady_clock;
    using Bytes = update::Bytes;
    enum class Port_Role { Boot, Boot_Secondary, Application };

    struct Area_State {
        update::Memory_Area place; // where it lies and how large it may grow
        Bytes data;                // as long as the last write
        bool valid = false;        // only a commit with every block and the right CRC-32 sets it
    };

    explicit Device_Model(Device_Config config);

    // One datagram that came in from `from` on a port of the given role; the replies go back
    // to its sender from the same port.
    std::vector<Bytes> Handle(Port_Role role, const Endpoint& from,
                              std::span<const uint8_t> datagram, Clock::time_point now);
    // Finishes restarts whose time has come; Next_Event() tells when the next one is due.
    void Tick(Clock::time_point now);
    std::optional<Clock::time_point> Next_Event() const;

    // Installs a firmware as if it had been written and approved earlier.
    bool Preload_Firmware(Bytes firmware);
    // Takes the memory of every area at its whole capacity now, as a device has its flash from
    // the start, so that a write does not wait for the host to hand out the pages of a fresh
    // buffer (about 3 µs a page on a virtual machine: 3 ms for 4 MiB). The program zr9sim does
    // this; the tests' many short-lived devices do not.
    void Hold_Memory();

    update::Device_Mode mode() const { return mode_; }
    const Area_State& Area(update::Area_Id id) const { return areas_[static_cast<size_t>(id)]; }
    uint8_t css() const { return css_; }
    const std::array<uint8_t, device_map::Internal_Data_Size>& internal_data() const {
        return internal_;
    }
    size_t damaged() const { return damaged_; }
    // Requests refused because they came from outside the session, or with a wrong code.
    size_t refused() const { return refused_; }
    std::optional<uint32_t> session() const { return session_; }
    // Until when the device takes no session after wrong protection codes, if it holds them.
    std::optional<Clock::time_point> sessions_held_to() const { return sessions_held_to_; }

    std::function<void(const std::string&)> on_log;
    std::function<void(update::Area_Id)> on_commit;

private:
    struct Write_In_Progress {
        uint32_t id = 0;
        size_t area = 0;
        uint32_t file_crc = 0;
        size_t block_size = 0;
        std::vector<bool> received;
        size_t received_count = 0;
    };
    struct Reply {
        update::Status_Code status = update::Status_Code::Ok;
        Bytes payload;
    };

    // `data_crc`: of the data a read reply carries, known before the encoding.
    Bytes Reply_To(const update::Message& request, const Reply& reply,
                   std::optional<uint32_t> data_crc = std::nullopt) const;
    std::vector<Bytes> Answer(Port_Role role, const Endpoint& from, const update::Message& request,
                              Clock::time_point now);
    std::optional<Reply> Authorize(const Endpoint& from, const update::Message& request);
    bool In_Session(const Endpoint& from, const update::Message& request) const;
    Bytes Open_Session(const Endpoint& from, const update::Message& request, Clock::time_point now);
    uint32_t Draw_Session_Id();
    std::optional<std::chrono::milliseconds> Hold_After(size_t wrong_codes) const;
    Bytes Wrong_Code(const Endpoint& from, const update::Message& request, uint32_t code,
                     Clock::time_point now);
    Reply Identity() const;
    Reply Control(const update::Message& request);
    Reply Open(const update::Message& request);
    Reply Commit(const update::Message& request);
    Reply Abort(const update::Message& request);
    Reply Write_CSS(const update::Message& request);
    Reply Write_Internal(const update::Message& request);
    Reply Unlock(const update::Message& request);
    Reply Go_To_App();
    std::optional<Reply> Block(const update::Message& request, Clock::time_point now);
    Reply Read(const update::Message& request, std::optional<uint32_t>& data_crc) const;

    void Abandon_Write(const char* why);
    void Drop_Session(const char* why);
    void Restart(Clock::time_point now, const char* why);
    void Log(const std::string& line) const;

    Device_Config config_;
    std::array<Area_State, update::Area_Count> areas_;
    std::array<uint8_t, device_map::Internal_Data_Size> internal_{};
    uint8_t css_ = device_map::CSS_Stay_In_Boot;
    update::Device_Mode mode_ = update::Device_Mode::Boot;

    // The session the device opened for the protection code, and for whom: only requests with
    // its id from that address and port are carried out.
    std::optional<uint32_t> session_;
    Endpoint owner_;
    std::mt19937 seeded_; // with a session_seed only
    // The Open_Session that opened it (the updater's own id and its number) and its answer, so
    // that a repeat of it gets the same session instead of opening another.
    uint32_t opened_by_ = 0;
    uint32_t opened_sequence_ = 0;
    Bytes opened_reply_;
    bool unlocked_ = false;
    // Wrong protection codes since the last right one, and until when no session is opened
    // because of them. Both outlast sessions and restarts: they belong to the device.
    size_t wrong_codes_ = 0;
    std::optional<Clock::time_point> sessions_held_to_;
    struct Wrong_Try {
        Endpoint from;
        uint32_t session = 0, sequence = 0, code = 0;
        friend bool operator==(const Wrong_Try&, const Wrong_Try&) = default;
    };
    std::optional<Wrong_Try> last_wrong_; // whose repeat is no new guess
    std::optional<Write_In_Progress> write_;
    // Requests that change state are carried out once, in order: a repeat of the last one gets
    // the same answer again, an older one nothing.
    uint32_t last_control_ = 0;
    update::Message_Type last_control_type_ = update::Message_Type::Hello;
    Bytes last_control_payload_;
    std::optional<Bytes> last_control_reply_;

    std::optional<Clock::time_point> boot_at_;   // a go-to-boot restart under way
    std::optional<Clock::time_point> silent_to_; // a restart in progress: nothing is answered
    size_t blocks_accepted_ = 0;
    bool rebooted_ = false;
    size_t damaged_ = 0;
    size_t refused_ = 0;
};

} // namespace zr9
