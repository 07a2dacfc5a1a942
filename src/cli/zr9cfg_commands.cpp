#include "cli/zr9cfg_commands.h"

#include "image/bank_dump.h"
#include "image/image_builder.h"

#include <cstdio>
#include <filesystem>

namespace zr9 {

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage = R"(Usage:
  zr9cfg build PROJECT_DIR   build the configuration image of a configuration folder and
                             write PROJECT_DIR/bin/bank1.bin and PROJECT_DIR/bin/bank2.bin
  zr9cfg dump FILE...        show what a bank1.bin or bank2.bin holds
  zr9cfg --help              show this help

A configuration folder holds ParGen.xml, OPC_UA_Server.xml, J1939_Rec_Frames.xml and
J1939_Send_Frames.xml; each may be missing. Exit code 0 on success, 1 on an error, 2 on
wrong arguments.
)";

constexpr int Exit_Ok = 0;
constexpr int Exit_Error = 1;
constexpr int Exit_Usage = 2;

int Usage_Error(std::ostream& err, const std::string& problem) {
    err << "zr9cfg: " << problem << "\n" << Usage;
    return Exit_Usage;
}

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

int Build(const fs::path& project_dir, std::ostream& out, std::ostream& err) {
    std::error_code failed;
    if (!fs::is_directory(project_dir, failed)) {
        err << "zr9cfg: " << project_dir.string() << ": no such configuration folder\n";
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
    out << project_dir.string() << ": " << built.variables << " variables, " << built.rec_frames
        << " receive frames (" << built.rec_data_total << " data bytes), " << built.send_frames
        << " transmit frames (" << built.send_data_total << " data bytes); bank1 "
        << built.bank1.size() << " bytes, bank2 " << built.bank2.size() << " bytes, checksum "
        << built.checksum << " (" << Hex32(built.checksum) << ")\n";
    return Exit_Ok;
}

int Dump(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    int exit_code = Exit_Ok;
    for (size_t i = 0; i < files.size(); ++i) {
        Result<std::string> text = Dump_Bank_File(files[i]);
        if (!text) {
            err << "zr9cfg: " << text.error().Describe() << "\n";
            exit_code = Exit_Error;
            continue;
        }
        if (i > 0)
            out << "\n";
        out << "== " << files[i] << "\n" << *text;
    }
    return exit_code;
}

} // namespace

int Run_Zr9cfg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        return Usage_Error(err, "no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << Usage;
        return Exit_Ok;
    }
    if (command == "build") {
        if (args.size() != 2)
            return Usage_Error(err, "build takes exactly one configuration folder");
        return Build(args[1], out, err);
    }
    if (command == "dump") {
        if (args.size() < 2)
            return Usage_Error(err, "dump takes one or more bank files");
        return Dump({args.begin() + 1, args.end()}, out, err);
    }
    return Usage_Error(err, "unknown command \"" + command + "\"");
}

} // namespace zr9
