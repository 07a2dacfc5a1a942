// zr9cfg build and zr9cfg dump.
#include "cli/cli_commands.h"
#include "common/atomic_file.h"
#include "common/file_set.h"
#include "common/project_files.h"
#include "common/utf8_path.h"
#include "image/bank_dump.h"
#include "image/image_builder.h"

#include <cstdio>
#include <filesystem>

namespace zr9::cli {

namespace fs = std::filesystem;

namespace {

// "0x" followed by eight zero-padded upper-case hex digits.
std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

// Builds the image from the folder's files, writes its bank files into that folder and prints a
// summary. Nothing is written when the build fails.
int Build_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1)
        return Usage_Error(err, "build takes exactly one configuration folder");
    const fs::path project_dir = Path_From_Utf8(args[0]);
    std::error_code failed;
    // The error_code overload makes a path that cannot be examined count as no folder instead of
    // throwing.
    if (!fs::is_directory(project_dir, failed)) {
        err << "zr9cfg: " << Utf8_From_Path(project_dir) << ": no such configuration folder\n";
        return Exit_Error;
    }
    Result<Config_Image> image = Build_Image(Project_Files::In_Folder(project_dir));
    if (!image) {
        err << "zr9cfg: " << image.error().Describe() << "\n";
        return Exit_Error;
    }
    if (Status written = Write_Bank_Files(project_dir, *image); !written) {
        err << "zr9cfg: " << written.error().Describe() << "\n";
        return Exit_Error;
    }
    const Config_Image& built = *image;
    // The checksum is printed twice, in decimal and in hex.
    out << Utf8_From_Path(project_dir) << ": " << built.variables << " variables, "
        << built.rec_frames << " receive frames (" << built.rec_data_total << " data bytes), "
        << built.send_frames << " transmit frames (" << built.send_data_total
        << " data bytes); bank1 " << built.bank1.size() << " bytes, bank2 " << built.bank2.size()
        << " bytes, checksum " << built.checksum << " (" << Hex32(built.checksum) << ")\n";
    return Exit_Ok;
}

// Each file is handled on its own. A file that fails sets the exit code to Exit_Error, but the
// files after it are still dumped.
int Dump_Command(const Arguments& files, std::ostream& out, std::ostream& err) {
    if (files.empty())
        return Usage_Error(err, "dump takes one or more bank files");
    int exit_code = Exit_Ok;
    bool first = true;
    for (const std::string& file : files) {
        const fs::path path = Path_From_Utf8(file);
        Result<std::string> text = Dump_Bank_File(path);
        if (!text) {
            err << "zr9cfg: " << text.error().Describe() << "\n";
            exit_code = Exit_Error;
            continue;
        }
        // Shown all the same: the dump is how one looks at a pair that is refused.
        if (Result<std::string> bytes = Read_Whole_File(path); bytes)
            if (Status vouched = Check_Set_File(path, *bytes, Banks_Record_File_Name); !vouched) {
                err << "zr9cfg: " << vouched.error().Describe() << "\n";
                exit_code = Exit_Error;
            }
        // A blank line separates dumps, with none before the first.
        if (!first)
            out << "\n";
        first = false;
        out << "== " << file << "\n" << *text;
    }
    return exit_code;
}

} // namespace zr9::cli
