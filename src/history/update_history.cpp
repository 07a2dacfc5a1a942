/*
 * Keeps and reads the update history under the project's bin folder. Keep_Update and
 * Restore_History_Entry both go through Keep_Entry, which first deletes leftover dot folders,
 * builds the entry in a hidden temporary folder with entry.txt written last, renames it to a name
 * made from the UTC time and then prunes the oldest entries. Read_History lists the visible
 * folders that hold an entry file, sorted by name, and parses each with Read_Entry; any that does
 * not parse is silently dropped. A restore reads the chosen entry's files into memory first, keeps
 * the current files as a Before_Restore entry, writes the read files as one set and finally
 * deletes the project files the entry lacked.
 */
#include "history/update_history.h"

#include "common/atomic_file.h"
#include "common/crc32.h"
#include "common/file_set.h"
#include "common/project_files.h"
#include "common/utf8_path.h"
#include "history/history_texts.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sstream>

namespace zr9 {

namespace fs = std::filesystem;

namespace {

// The entry file's first line; a later layout of the file gets another one.
constexpr std::string_view Entry_Header = "ZR9 history entry 1";
// Folders of entries being written, and of entries being removed.
constexpr std::string_view Temporary_Prefix = ".tmp-";
// Both prefixes start with a dot, which Entry_Folders skips, so a folder carrying either is never
// listed as an entry.
constexpr std::string_view Removed_Prefix = ".old-";
// Name suffixes run from none, for the first entry of a second, through "-02" to "-99"; once all
// are taken Keep_Entry fails with No_Free_Name.
constexpr int Most_Names_Per_Second = 99;

// The only project file names an entry may list: Read_Entry rejects an entry naming any other, and
// a restore removes those of these the entry lacks.
const char* const Project_File_Names[] = {ParGen_File_Name, OPC_UA_Server_File_Name,
                                          J1939_Rec_Frames_File_Name, J1939_Send_Frames_File_Name};

// Broken-down UTC time, so entry names and times do not depend on the machine's time zone; the two
// platform calls take the same arguments in opposite order.
std::tm Utc(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    return utc;
}

std::string Formatted(std::chrono::system_clock::time_point time, const char* format) {
    const std::tm utc = Utc(time);
    char text[64];
    // strftime returns 0 when the result and its terminator do not fit in 64 bytes, which would
    // give an empty string; both formats used here are much shorter.
    const size_t length = std::strftime(text, sizeof text, format, &utc);
    return std::string(text, length);
}

std::string Crc_Text(uint32_t crc) {
    char text[16];
    // Always "0x" and eight upper-case hex digits, e.g. 0x0000ABCD; Read_Entry reads it back with
    // strtoul in base 16, which accepts the 0x prefix.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(crc));
    return text;
}

uint32_t Crc_Of(std::string_view bytes) {
    return Crc32({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

bool Starts_With(const fs::path& name, std::string_view prefix) {
    return Utf8_From_Path(name).starts_with(prefix);
}

// One "key value" line per item after the header line; Read_Entry splits each line at its first
// space, so the time may contain spaces, while the bank line's name, size and CRC are read back as
// separate words.
std::string Entry_Text(const History_Entry& entry) {
    std::string text = std::string(Entry_Header) + "\n";
    text += "time " + entry.time + "\n";
    if (entry.kind == History_Kind::Update) {
        text += "kind update\n";
        text += "device " + entry.device + "\n";
    } else {
        text += "kind before-restore\n";
        text += "restored " + entry.restored + "\n";
    }
    for (const History_Bank& bank : entry.banks)
        text +=
            "bank " + bank.name + " " + std::to_string(bank.size) + " " + Crc_Text(bank.crc) + "\n";
    for (const std::string& file : entry.project_files)
        text += "project " + file + "\n";
    return text;
}

// The entry described by the entry file of `folder`; none when it does not read as one.
std::optional<History_Entry> Read_Entry(const fs::path& folder) {
    Result<std::string> text = Read_Whole_File(folder / History_Entry_File_Name);
    if (!text)
        return std::nullopt;
    std::istringstream lines(*text);
    std::string line;
    // A first line other than exactly Entry_Header, such as that of another layout, makes the
    // folder no entry.
    if (!std::getline(lines, line) || line != Entry_Header)
        return std::nullopt;
    History_Entry entry;
    entry.name = Utf8_From_Path(folder.filename());
    entry.folder = folder;
    bool has_kind = false;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        // A line without a space has an empty value.
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "time") {
            entry.time = value;
        } else if (key == "kind") {
            // The last kind line decides; a value other than the two known ones leaves has_kind
            // false, and the entry is dropped at the end.
            has_kind = value == "update" || value == "before-restore";
            entry.kind = value == "update" ? History_Kind::Update : History_Kind::Before_Restore;
        } else if (key == "device") {
            entry.device = value;
        } else if (key == "restored") {
            entry.restored = value;
        } else if (key == "project") {
            // A restore writes files by these names into the project folder, so a name outside
            // Project_File_Names rejects the whole entry.
            if (std::find(std::begin(Project_File_Names), std::end(Project_File_Names), value) ==
                std::end(Project_File_Names))
                return std::nullopt;
            entry.project_files.push_back(value);
        } else if (key == "bank") {
            std::istringstream words(value);
            History_Bank bank;
            std::string crc;
            // The bank line needs a name, a size and a CRC word, and the name must pass
            // Is_Bank_File_Name; otherwise the whole entry is dropped.
            if (!(words >> bank.name >> bank.size >> crc) || !Is_Bank_File_Name(bank.name))
                return std::nullopt;
            // Text with no hex digits gives 0 here rather than rejecting the entry.
            bank.crc = static_cast<uint32_t>(std::strtoul(crc.c_str(), nullptr, 16));
            entry.banks.push_back(bank);
        }
    }
    // Keys not handled above are skipped, so only the kind and the time are required.
    if (!has_kind || entry.time.empty())
        return std::nullopt;
    return entry;
}

// What killed writes and removals left: folders of entries never renamed into place, and of
// entries renamed away but not yet removed.
void Remove_Leftovers(const fs::path& history) {
    std::error_code ignored;
    // Errors while listing or removing are ignored; whatever stays is tried again the next time an
    // entry is kept.
    for (const fs::directory_entry& item : fs::directory_iterator(history, ignored)) {
        const fs::path name = item.path().filename();
        if (Starts_With(name, Temporary_Prefix) || Starts_With(name, Removed_Prefix))
            fs::remove_all(item.path(), ignored);
    }
}

// The names of the folders that hold entries, sorted: oldest first.
std::vector<fs::path> Entry_Folders(const fs::path& history) {
    std::vector<fs::path> folders;
    std::error_code ignored;
    for (const fs::directory_entry& item : fs::directory_iterator(history, ignored)) {
        // Dot folders are the temporary and removed ones; a folder without entry.txt was never
        // completed.
        if (!item.is_directory(ignored) || Starts_With(item.path().filename(), "."))
            continue;
        if (fs::exists(item.path() / History_Entry_File_Name, ignored))
            folders.push_back(item.path());
    }
    // Names begin with the UTC time at fixed widths, so text order is time order; a base name
    // sorts before its "-02" to "-99" forms because it is their prefix, and the two-digit suffixes
    // keep "-09" before "-10".
    std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
        return Utf8_From_Path(a.filename()) < Utf8_From_Path(b.filename());
    });
    return folders;
}

// Removes the oldest entries past History_Kept, each renamed away first so that it is gone
// from the history at once, whole.
void Prune(const fs::path& history) {
    std::vector<fs::path> folders = Entry_Folders(history);
    std::error_code ignored;
    // Removes the first size minus History_Kept folders: with 23 folders, i runs 0, 1 and 2 and
    // the 20 newest stay.
    for (size_t i = 0; i + History_Kept < folders.size(); ++i) {
        const fs::path away =
            history / (std::string(Removed_Prefix) + Utf8_From_Path(folders[i].filename()) + "-" +
                       Unique_Name_Suffix());
        std::error_code failed;
        fs::rename(folders[i], away, failed);
        // When the rename fails the folder is removed where it is instead; failures of the removal
        // are ignored either way.
        fs::remove_all(failed ? folders[i] : away, ignored);
    }
}

struct Kept_File {
    std::string name;
    std::string bytes;
};

// Writes the entry into a temporary folder, renames it into place under the first free name
// of its second, then prunes. Fills in the entry's name and folder.
Result<History_Entry> Keep_Entry(const fs::path& project_dir, History_Entry entry,
                                 const std::vector<Kept_File>& banks, const History_Clock& clock) {
    const fs::path history = History_Folder(project_dir);
    std::error_code failed;
    fs::create_directories(history, failed);
    if (failed)
        return Error{"cannot be made: " + failed.message(), history};
    Remove_Leftovers(history);

    // An empty clock falls back to the system clock.
    const auto now = (clock ? clock : System_History_Clock())();
    entry.time = Formatted(now, "%Y-%m-%d %H:%M:%S UTC");
    // The folder name replaces the colons and spaces of the time text with dashes, an underscore
    // and Z, so it works as a file name and still sorts by time.
    const std::string base = Formatted(now, "%Y-%m-%d_%H-%M-%SZ");

    // The project files as they are now; a file that does not exist is not kept.
    std::vector<Kept_File> project_files;
    for (const char* name : Project_File_Names) {
        std::error_code ignored;
        if (!fs::exists(project_dir / name, ignored))
            continue;
        Result<std::string> bytes = Read_Whole_File(project_dir / name);
        if (!bytes)
            return bytes.error();
        // project_files keeps the bytes to write, while entry.project_files keeps only the names
        // that go into entry.txt.
        project_files.push_back({name, std::move(bytes).value()});
        entry.project_files.push_back(name);
    }
    for (const Kept_File& bank : banks)
        entry.banks.push_back({bank.name, bank.bytes.size(), Crc_Of(bank.bytes)});

    const fs::path temporary =
        history / (std::string(Temporary_Prefix) + base + "-" + Unique_Name_Suffix());
    // Every failure after this point goes through give_up, so the partly written temporary folder
    // is removed.
    auto give_up = [&](Error error) {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        return error;
    };
    fs::create_directory(temporary, failed);
    if (failed)
        return give_up(Error{"cannot be made: " + failed.message(), temporary});
    for (const Kept_File& file : project_files)
        if (Status written = Write_File_Atomically(temporary / file.name, file.bytes); !written)
            return give_up(written.error());
    // Only update entries carry banks; a Before_Restore entry is kept with none, so no bank record
    // is written for it.
    if (!banks.empty()) {
        std::vector<Set_File> set;
        for (const Kept_File& bank : banks)
            set.push_back({bank.name, bank.bytes});
        if (Status written = Write_File_Set(temporary, set, Banks_Record_File_Name); !written)
            return give_up(written.error());
    }
    // The entry file last: a folder without it is no entry.
    if (Status written =
            Write_File_Atomically(temporary / History_Entry_File_Name, Entry_Text(entry));
        !written)
        return give_up(written.error());

    // n = 1 is the bare base name and n = 2 gives "-02"; a name already present is skipped, as is
    // one that a failed rename finds present by then, while any other rename failure ends the
    // attempt.
    for (int n = 1; n <= Most_Names_Per_Second; ++n) {
        char suffix[8] = "";
        if (n > 1)
            std::snprintf(suffix, sizeof suffix, "-%02d", n);
        const fs::path target = history / (base + suffix);
        std::error_code ignored;
        if (fs::exists(target, ignored))
            continue;
        fs::rename(temporary, target, failed);
        if (failed) {
            // Another writer took the name in between: the next one.
            if (fs::exists(target, ignored))
                continue;
            return give_up(Error{"cannot be written: " + failed.message(), target});
        }
        entry.name = base + suffix;
        entry.folder = target;
        // Pruning after the rename counts the new entry, so when removals succeed at most
        // History_Kept entries remain.
        Prune(history);
        return entry;
    }
    // Reached only when all 99 names of that second already exist.
    return give_up(Error{history_text::No_Free_Name, {entry.time}, history});
}

} // namespace

History_Clock System_History_Clock() {
    return [] { return std::chrono::system_clock::now(); };
}

fs::path History_Folder(const fs::path& project_dir) {
    return project_dir / Bin_Folder_Name / History_Folder_Name;
}

Result<History_Entry> Keep_Update(const fs::path& project_dir, std::string_view device,
                                  std::string_view bank1, std::string_view bank2,
                                  const History_Clock& clock) {
    History_Entry entry;
    entry.kind = History_Kind::Update;
    entry.device = std::string(device);
    return Keep_Entry(
        project_dir, std::move(entry),
        {{Bank1_File_Name, std::string(bank1)}, {Bank2_File_Name, std::string(bank2)}}, clock);
}

Result<std::vector<History_Entry>> Read_History(const fs::path& project_dir) {
    const fs::path history = History_Folder(project_dir);
    std::vector<History_Entry> entries;
    std::error_code failed;
    // A project that never kept an entry has no history folder; that is an empty history, not an
    // error.
    if (!fs::exists(history, failed))
        return entries;
    if (!fs::is_directory(history, failed))
        return Error{"is not a folder", history};
    // Opening the folder once here turns an unreadable folder into an error, since Entry_Folders
    // ignores listing errors.
    fs::directory_iterator check(history, failed);
    if (failed)
        return Error{"cannot be read: " + failed.message(), history};
    for (const fs::path& folder : Entry_Folders(history))
        if (std::optional<History_Entry> entry = Read_Entry(folder))
            entries.push_back(std::move(*entry));
    return entries;
}

std::optional<History_Entry> Last_Update_To(const std::vector<History_Entry>& entries,
                                            std::string_view device) {
    // Entries are oldest first, so walking backwards finds the newest match.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (entry->kind == History_Kind::Update && entry->device == device)
            return *entry;
    return std::nullopt;
}

Result<History_Banks> Read_History_Banks(const History_Entry& entry) {
    History_Banks banks;
    // `bytes` points at the member of `banks` that the file fills.
    for (const auto& [name, bytes] :
         {std::pair{Bank1_File_Name, &banks.bank1}, std::pair{Bank2_File_Name, &banks.bank2}}) {
        const fs::path file = entry.folder / name;
        Result<std::string> read = Read_Whole_File(file);
        if (!read)
            return read.error();
        // Each file is checked against the set's record by Check_Set_File before it is handed out.
        if (Status vouched = Check_Set_File(file, *read, Banks_Record_File_Name); !vouched)
            return vouched.error();
        *bytes = std::move(read).value();
    }
    return banks;
}

Result<Restore_Outcome> Restore_History_Entry(const fs::path& project_dir, std::string_view name,
                                              const History_Clock& clock) {
    Result<std::vector<History_Entry>> entries = Read_History(project_dir);
    if (!entries)
        return entries.error();
    // Folder names are unique within one folder, so the first match is the only one.
    const auto found = std::find_if(entries->begin(), entries->end(),
                                    [&](const History_Entry& entry) { return entry.name == name; });
    if (found == entries->end())
        return Error{history_text::No_Entry, {std::string(name)}, History_Folder(project_dir)};

    Restore_Outcome outcome;
    outcome.restored = *found;
    // Read before anything changes: keeping the current files may prune this very entry.
    std::vector<Kept_File> files;
    for (const std::string& file : found->project_files) {
        Result<std::string> bytes = Read_Whole_File(found->folder / file);
        if (!bytes)
            return bytes.error();
        files.push_back({file, std::move(bytes).value()});
    }

    History_Entry before;
    before.kind = History_Kind::Before_Restore;
    before.restored = found->name;
    // If this fails, nothing in the project folder has changed yet.
    Result<History_Entry> kept = Keep_Entry(project_dir, std::move(before), {}, clock);
    if (!kept)
        return kept.error();
    outcome.kept = *kept;

    std::vector<Set_File> set;
    for (const Kept_File& file : files) {
        set.push_back({file.name, file.bytes});
        outcome.written.push_back(file.name);
    }
    // The record path is relative to project_dir and lands in its bin folder.
    const fs::path record = fs::path(Bin_Folder_Name) / Restore_Record_File_Name;
    if (Status written = Write_File_Set(project_dir, set, record); !written)
        return written.error();
    // Project files missing from the restored entry are removed, so the project ends with exactly
    // the entry's set; a file already absent is neither an error nor listed in removed.
    for (const char* file : Project_File_Names) {
        if (std::find(outcome.written.begin(), outcome.written.end(), file) !=
            outcome.written.end())
            continue;
        std::error_code failed;
        if (fs::remove(project_dir / file, failed))
            outcome.removed.push_back(file);
        else if (failed)
            return Error{"cannot be removed: " + failed.message(), project_dir / file};
    }
    return outcome;
}

} // namespace zr9
