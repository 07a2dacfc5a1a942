// The steps of an update on one device, each a few exchanges: the first contact, the restart
// into the boot loader, the protection code, the write of a file in blocks with its commit, the
// read-back, the small writes, the start of the application; and the steps of one whole
// operation in their order.
#pragma once

#include "update/protocol/exchange.h"
#include "update/protocol/file_bytes.h"
#include "update/protocol/transfer_timing.h"
#include "update/protocol/update_operations.h"
#include "update/protocol/update_protocol.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr9::update {

// What the steps tell as they go.
class Step_Events {
public:
    virtual ~Step_Events() = default;
    virtual void Log(const std::string& line) = 0;
    // Bytes of a file written, or read back, and acknowledged.
    virtual void Bytes_Done(uint64_t bytes) = 0;
};

class Device_Steps {
public:
    Device_Steps(Exchange_Engine& engine, const Update_Job& job, const Transfer_Timing& timing,
                 Step_Events& events)
        : engine_(engine), job_(job), timing_(timing), events_(events) {}

    // The device at the operation's boot ports names itself; only a ZR9 is accepted.
    Outcome Hello(const Job_Operation& operation, Device_Identity& identity);
    Outcome Enter_Boot(const Job_Operation& operation);
    // Opens the session that every request after Hello needs, with the job's protection codes
    // one after the other until the device takes one; waits while the device holds back
    // sessions after wrong codes.
    Outcome Open_Session();
    Outcome Start_Application(const std::string& why);
    Outcome Unlock_Protection();
    Outcome Write_File(const Job_Operation& operation, const File_Bytes& data);
    Outcome Read_Back(const Job_Operation& operation, uint32_t address,
                      std::span<const uint8_t> expected, bool count_progress);
    Outcome Small_Write(Message_Type type, uint32_t address, uint8_t command, const Bytes& data,
                        const std::string& what);
    void Abort_Write(uint32_t write_id);

    // The steps of one operation whose file holds `data`, from the first contact to the start
    // of the application where the job asks for it.
    Outcome Perform_Operation(const Job_Operation& operation, const File_Bytes& data);

    Exchange_Engine& engine() { return engine_; }

    // Entry `index` of the engine's texts with its values.
    std::string Say(int index, std::initializer_list<std::string_view> values = {}) const;

private:
    std::string Status_Words(Status_Code status) const;
    Outcome Wait_Out_Hold(std::chrono::milliseconds hold, std::chrono::milliseconds& waited);
    std::chrono::milliseconds Since(Clock::time_point start) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(engine_.Now() - start);
    }

    Exchange_Engine& engine_;
    const Update_Job& job_;
    const Transfer_Timing& timing_;
    Step_Events& events_;
    Device_Identity identity_; // as it answered last
};

} // namespace zr9::update
