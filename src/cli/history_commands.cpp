// zr9cfg diff, history and restore: what differs between two configurations or between a
// configuration and bank files, the images kept by successful updates, and a configuration
// brought back from them.
#include "cli/cli_commands.h"
#include "common/project_files.h"
#include "common/utf8_path.h"
#include "compare/config_compare.h"
#include "history/update_history.h"
#include "text/text_table.h"

#include <cstdio>
#include <filesystem>

namespace zr9::cli {

namespace fs = std::filesystem;

namespace {

// diff's exit codes, as diff(1) has them: 0 the same, 1 different, 2 something could not be
// read (or the arguments are wrong).
constexpr int Diff_Same = 0;
// Usage_Error returns Exit_Usage, which is also 2, so wrong arguments and unreadable input end
// with the same code.
constexpr int Diff_Different = 1;
constexpr int Diff_Trouble = 2;

// "0x" then eight zero-padded upper-case hex digits: 255 prints as 0x000000FF. The 16 bytes hold
// these 10 characters and the terminator.
std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// With the error_code overload, a path that cannot be examined reads as not a folder instead of
// throwing.
bool Is_Folder(const fs::path& folder) {
    std::error_code failed;
    return fs::is_directory(folder, failed);
}

// Joins with ", ": {"a", "b"} gives "a, b", and an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

// The mode depends on whether the second argument is a folder. If it is, the two configurations
// are compared. If not, every argument after the first is a bank file, and the banks freshly built
// from the first folder are compared with them.
int Diff_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    Parsed_Options options = Parse_Options(args, {"--workspace", "--language"}, {});
    if (!options.problem.empty())
        return Usage_Error(err, options.problem);
    // Only a minimum here; the exact count is checked once the mode is known.
    if (options.plain.size() < 2)
        return Usage_Error(err, "diff takes two configuration folders, or a configuration folder "
                                "and bank files");
    if (std::optional<std::string> problem = Language_Problem(options))
        return Usage_Error(err, *problem);
    Text_Table texts;
    // Language_Problem must pass first, because Load_Texts reads --workspace whenever --language
    // is given.
    Load_Texts(options, texts, err);

    const fs::path first = Path_From_Utf8(options.plain[0]);
    if (!Is_Folder(first)) {
        err << "zr9cfg: " << options.plain[0] << ": no such configuration folder\n";
        return Diff_Trouble;
    }
    const fs::path second = Path_From_Utf8(options.plain[1]);
    // Starts as an empty success so that each branch assigns its own result, and the one check
    // below covers both.
    Result<std::vector<Difference>> differences = std::vector<Difference>{};
    if (Is_Folder(second)) {
        if (options.plain.size() != 2)
            return Usage_Error(err, "diff compares two configuration folders, or a configuration "
                                    "folder with bank files, not more");
        differences = Compare_Configurations(Project_Files::In_Folder(first),
                                             Project_Files::In_Folder(second), texts);
    } else {
        // What writing the configuration's image would change in a device holding these banks.
        std::vector<fs::path> files;
        for (size_t i = 1; i < options.plain.size(); ++i)
            files.push_back(Path_From_Utf8(options.plain[i]));
        // The bank files are read before the build, so an unreadable bank is reported without
        // building anything.
        Result<Image_Banks> banks = Read_Bank_Files(files);
        if (!banks) {
            err << "zr9cfg: " << banks.error().Describe(&texts) << "\n";
            return Diff_Trouble;
        }
        Result<Image_Banks> built = Build_Image_Banks(Project_Files::In_Folder(first));
        if (!built) {
            err << "zr9cfg: " << built.error().Describe(&texts) << "\n";
            return Diff_Trouble;
        }
        differences = Compare_Images(*banks, *built, texts);
    }
    if (!differences) {
        err << "zr9cfg: " << differences.error().Describe(&texts) << "\n";
        return Diff_Trouble;
    }
    for (const Difference& difference : *differences)
        out << difference.text << "\n";
    // One line per difference; the exit code is 1 when any line was printed.
    return differences->empty() ? Diff_Same : Diff_Different;
}

int History_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    // History parses no options, so the one argument is always taken as the folder, even if it
    // starts with "--".
    if (args.size() != 1)
        return Usage_Error(err, "history takes exactly one configuration folder");
    const fs::path project_dir = Path_From_Utf8(args[0]);
    if (!Is_Folder(project_dir)) {
        err << "zr9cfg: " << args[0] << ": no such configuration folder\n";
        return Exit_Error;
    }
    Result<std::vector<History_Entry>> entries = Read_History(project_dir);
    if (!entries) {
        // Describe gets no text table, since history takes no --language.
        err << "zr9cfg: " << entries.error().Describe() << "\n";
        return Exit_Error;
    }
    // An entry made before a restore names the entry it restored and has no banks to list. Any
    // other entry shows its device, then each bank's name and CRC.
    for (const History_Entry& entry : *entries) {
        out << entry.name << "  ";
        if (entry.kind == History_Kind::Before_Restore) {
            out << "before restoring " << entry.restored << "\n";
            continue;
        }
        out << entry.device;
        for (const History_Bank& bank : entry.banks)
            out << "  " << bank.name << " " << Hex32(bank.crc);
        out << "\n";
    }
    return Exit_Ok;
}

int Restore_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2)
        return Usage_Error(err, "restore takes a configuration folder and a history entry");
    const fs::path project_dir = Path_From_Utf8(args[0]);
    if (!Is_Folder(project_dir)) {
        err << "zr9cfg: " << args[0] << ": no such configuration folder\n";
        return Exit_Error;
    }
    Result<Restore_Outcome> restored =
        Restore_History_Entry(project_dir, args[1], System_History_Clock());
    if (!restored) {
        err << "zr9cfg: " << restored.error().Describe() << "\n";
        return Exit_Error;
    }
    // With written {a, b} from entry E, this prints "Restored a, b from E"; with nothing written
    // it prints "Restored no file from E".
    out << "Restored " << (restored->written.empty() ? "no file" : Joined(restored->written))
        << " from " << restored->restored.name;
    if (!restored->removed.empty())
        out << "; removed " << Joined(restored->removed) << ", which it did not have";
    // The kept entry is named so that the same command, given that name, undoes the restore.
    out << ". The files before are kept as " << restored->kept.name << " (zr9cfg restore "
        << args[0] << " " << restored->kept.name
        << " undoes this). Build the configuration before an update.\n";
    return Exit_Ok;
}

} // namespace zr9::cli
