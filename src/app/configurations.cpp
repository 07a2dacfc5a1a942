/*
 * Checks configuration names typed by the user, creates and lists the folders below Projects_Dir,
 * and moves the chosen one into Program_State. Stays_In_Projects is the base check, and
 * Is_Portable_Configuration_Name adds the Windows naming rules on top of it before
 * Create_Configuration touches the disk. Load_Existing_Configuration, Search_Open_Conf and
 * Preselect_Configuration feed the open dialog, and its choice reaches Open_Configuration.
 * Create_Configuration and Open_Configuration set Active_Conf_Name and Project_Dir first and only
 * then call Set_Files.
 */
#include "app/configurations.h"

#include "app/app_texts.h"
#include "app/folder_entries.h"
#include "common/project_files.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <system_error>

namespace zr9 {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Characters_Windows_Refuses = "<>:\"|?*";

constexpr std::array<std::string_view, 22> Reserved_Device_Names = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool Has_Character_Windows_Refuses(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        // Casting to unsigned char keeps UTF-8 bytes, which are negative as plain char on many
        // platforms, from passing as control characters below 0x20.
        return static_cast<unsigned char>(c) < 0x20 ||
               Characters_Windows_Refuses.find(c) != std::string_view::npos;
    });
}

// Windows opens a device for "CON" and for "CON.txt" alike, whatever the letter case.
bool Is_Reserved_Device_Name(std::string_view name) {
    // When there is no dot, find gives npos and substr keeps the whole name. For "com1.txt" the
    // base is "com1".
    std::string_view base = name.substr(0, name.find('.'));
    // Blanks before the extension are dropped too, so "NUL .txt" is caught like "NUL.txt".
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    return std::any_of(
        Reserved_Device_Names.begin(), Reserved_Device_Names.end(),
        [base](std::string_view device) { return Equal_Ignoring_Case(base, device); });
}

} // namespace

bool Stays_In_Projects(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // Separators are checked as text before a path is built, because off Windows a backslash would
    // not split the path into parts.
    if (name.find_first_of("/\\") != std::string_view::npos)
        return false;
    // On Windows "C:x" carries a drive; joined to PROJECTS it would replace the whole path.
    const fs::path path = Path_From_Utf8(name);
    // On Windows "C:x" has the root name "C:" and fails here. Elsewhere it is a single ordinary
    // name.
    return !path.has_root_path() && std::distance(path.begin(), path.end()) == 1;
}

bool Is_Portable_Configuration_Name(std::string_view name) {
    // Stays_In_Projects runs first, so the name is never empty when back() is read.
    return Stays_In_Projects(name) && name.find("..") == std::string_view::npos &&
           !Has_Character_Windows_Refuses(name) && name.back() != '.' && name.back() != ' ' &&
           !Is_Reserved_Device_Name(name);
}

std::optional<int> Create_Configuration(Program_State& state, const std::string& name) {
    if (name.empty())
        return new_conf_text::Name_Empty;
    if (!Is_Portable_Configuration_Name(name))
        return new_conf_text::Name_Not_Created;

    const fs::path folder = state.Projects_Dir / Path_From_Utf8(name);
    std::error_code failed;
    // Whether another letter case names the same folder is the file system's to say.
    if (fs::is_directory(folder, failed))
        return new_conf_text::Name_Folder_Exists;
    // create_directory returns false without an error when something such as a file already stands
    // at the path, so both results are checked.
    const bool created = fs::create_directory(folder, failed);
    if (failed || !created)
        return new_conf_text::Name_Not_Created;
    // The image builder creates bin again when it writes the banks.
    fs::create_directories(folder / Bin_Folder_Name, failed);

    // The state is written only after every refusal has returned.
    state.Active_Conf_Name = name;
    state.Project_Dir = folder;
    state.Set_Files();
    return std::nullopt;
}

std::vector<std::string> Load_Existing_Configuration(const fs::path& projects_dir) {
    std::vector<std::string> names;
    std::error_code failed;
    fs::directory_iterator entries(projects_dir, failed);
    // Incrementing with an error code ends the loop on a failed read and keeps the names gathered
    // so far.
    for (; !failed && entries != fs::directory_iterator(); entries.increment(failed)) {
        std::error_code not_a_folder;
        // Each entry has its own error code, so one unreadable entry is skipped without ending the
        // listing.
        if (entries->is_directory(not_a_folder) && !Is_Hidden_Entry(*entries))
            names.push_back(Utf8_From_Path(entries->path().filename()));
    }
    // Ties under folding fall back to byte order, so "b", "a", "A" sort as "A", "a", "b".
    std::sort(names.begin(), names.end(), [](const std::string& left, const std::string& right) {
        return Less_Ignoring_Case(left, right);
    });
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& list, std::string_view name) {
    auto found = std::find_if(list.begin(), list.end(), [name](const std::string& entry) {
        return Equal_Ignoring_Case(entry, name);
    });
    // The first match wins, so with "Demo" and "demo" both listed, the earlier one in sorted
    // order, "Demo", is found.
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

std::string Active_Configuration_Name(const Program_State& state) {
    if (!state.Is_Configuration_Active())
        return {};
    // lexically_relative works on the text of both paths; Projects_Dir/Demo gives "Demo".
    return Utf8_From_Path(state.Project_Dir.lexically_relative(state.Projects_Dir));
}

Open_Selection Preselect_Configuration(const std::vector<std::string>& list,
                                       std::string_view active_name) {
    int index = Search_Open_Conf(list, active_name);
    if (index < 0 && !list.empty())
        index = 0;
    if (index < 0)
        return {};
    return {index, list[static_cast<size_t>(index)]};
}

void Open_Configuration(Program_State& state, const std::string& Name_Conf) {
    state.Active_Conf_Name = Name_Conf;
    // Joining an empty name would make PROJECTS itself the configuration folder.
    if (Name_Conf.empty())
        state.Project_Dir.clear();
    else
        state.Project_Dir = state.Projects_Dir / Path_From_Utf8(Name_Conf);
    state.Set_Files();
}

void Restore_Configuration(Program_State& state) {
    // Cleared first, so every early return leaves no configuration active while Active_Conf_Name
    // keeps the remembered name.
    state.Project_Dir.clear();
    if (!Stays_In_Projects(state.Active_Conf_Name))
        return;
    const fs::path folder = state.Projects_Dir / Path_From_Utf8(state.Active_Conf_Name);
    std::error_code failed;
    // A failed query counts as a missing folder.
    if (fs::is_directory(folder, failed))
        state.Project_Dir = folder;
}

} // namespace zr9
