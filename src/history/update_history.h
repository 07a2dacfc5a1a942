// The history of the images written into devices: each successful update keeps the bank files
// it wrote, the four project files they were built from and the device's address in
// PROJECT/bin/history/<date-time>/, the last 20 of them. A restore brings the project files of an
// earlier entry back, and keeps the files it replaces as an entry of their own first, so that a
// restore is undone by restoring that entry.
//
// An entry is written into a temporary folder beside the others and renamed into place whole,
// so it is complete or absent: a stop anywhere leaves no half entry, and the temporary folder is
// removed by the next entry. Entry names are the time in UTC, "2026-12-13_10-20-30Z", so that
// they sort by time; a second entry of the same second gets "-02", "-03", ...
#pragma once

#include "common/result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

inline constexpr const char* History_Folder_Name = "history"; // in the project's bin folder
inline constexpr const char* History_Entry_File_Name = "entry.txt";
inline constexpr size_t History_Kept = 20;
// Written after a restore, beside the banks: the project files restored together, each with
// its size and CRC-32 (common/file_set.h).
inline constexpr const char* Restore_Record_File_Name = "restored.crc";

// What time it is; tests give their own.
using History_Clock = std::function<std::chrono::system_clock::time_point()>;
History_Clock System_History_Clock();

// PROJECT/bin/history.
std::filesystem::path History_Folder(const std::filesystem::path& project_dir);

enum class History_Kind {
    Update,         // an image written into a device
    Before_Restore, // the project files a restore replaced
};

struct History_Bank {
    std::string name; // bank1.bin or bank2.bin
    uint64_t size = 0;
    uint32_t crc = 0; // CRC-32
    bool operator==(const History_Bank&) const = default;
};

struct History_Entry {
    std::string name; // the entry's folder name
    std::filesystem::path folder;
    History_Kind kind = History_Kind::Update;
    std::string time;     // when it was kept: "2026-12-13 10:20:30 UTC"
    std::string device;   // Update: the device's address, as four numbers
    std::string restored; // Before_Restore: the entry that the restore brought back
    std::vector<std::string> project_files; // the project files it holds, by name
    std::vector<History_Bank> banks;        // Update: the banks written
};

// After a successful update: keeps `bank1` and `bank2` (the bytes written), the project files
// of `project_dir` as they are now (those that exist) and `device`, then removes the oldest
// entries past History_Kept. A failure is returned and leaves no entry.
Result<History_Entry> Keep_Update(const std::filesystem::path& project_dir, std::string_view device,
                                  std::string_view bank1, std::string_view bank2,
                                  const History_Clock& clock);

// The complete entries, oldest first; none when the project has no history yet. A folder that
// does not read as an entry is left out.
Result<std::vector<History_Entry>> Read_History(const std::filesystem::path& project_dir);

// The newest entry of an update written to `device`, if any.
std::optional<History_Entry> Last_Update_To(const std::vector<History_Entry>& entries,
                                            std::string_view device);

// The bank files of an update entry, each checked against the record kept with them.
struct History_Banks {
    std::string bank1, bank2;
};
Result<History_Banks> Read_History_Banks(const History_Entry& entry);

struct Restore_Outcome {
    History_Entry restored;           // the entry brought back
    History_Entry kept;               // the files it replaced, kept as an entry
    std::vector<std::string> written; // the project files written
    std::vector<std::string> removed; // project files the entry did not have, removed
};

// Brings the project files of the entry `name` back into `project_dir`: first keeps the current
// files as an entry (Before_Restore), then writes the entry's files as one set
// (common/file_set.h, the record bin/restored.crc), then removes the project files that the
// entry did not have. Bank files are not touched: build the configuration again.
Result<Restore_Outcome> Restore_History_Entry(const std::filesystem::path& project_dir,
                                              std::string_view name, const History_Clock& clock);

} // namespace zr9
