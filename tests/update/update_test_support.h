// What the updater tests share: a workspace with the sample firmware and the example
// configuration built into its banks, jobs aimed at a simulator on 127.0.0.1, and short
// time-outs.
#pragma once

#include "common/atomic_file.h"
#include "common/file_set.h"
#include "common/project_files.h"
#include "image/image_builder.h"
#include "temp_folder.h"
#include "text/text_table.h"
#include "update/simulator/sample_firmware.h"
#include "update/update_job.h"
#include "update/updater/job_reader.h"
#include "update/updater/run_update.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace zr9::test {

struct Sim_Ports {
    uint16_t boot = 0, secondary = 0, application = 0;
};

class Update_Workspace {
public:
    // `project_name`: the configuration's folder below PROJECTS, any UTF-8 name.
    explicit Update_Workspace(std::string_view project_name = "Demo_Truck")
        : project(folder / ("PROJECTS/" + std::string(project_name))) {
        namespace fs = std::filesystem;
        fs::create_directories(master);
        fs::create_directories(project.parent_path());
        fs::copy(fs::path(ZR9_EXAMPLES_DIR) / "Demo_Truck", project, fs::copy_options::recursive);
        const std::vector<uint8_t> image = Make_Sample_Firmware();
        firmware.assign(image.begin(), image.end());
        Write_File_Atomically(master / "SimZR9.sim", firmware);
        Result<Config_Image> built = Build_Image(Project_Files::In_Folder(project));
        EXPECT_TRUE(built) << built.error().Describe();
        Write_Bank_Files(project, *built);
        bank1.assign(built->bank1.begin(), built->bank1.end());
        bank2.assign(built->bank2.begin(), built->bank2.end());
    }

    // The job as the update window writes it, with the simulator's ports in place of the
    // fixed ones (the updater takes the ports from the job).
    std::filesystem::path Write_Job(int option, bool read_back, const Sim_Ports& ports,
                                    const std::string& device = "127.0.0.1") const {
        std::string job = Build_Job_Document(master, project, device, option, read_back);
        Replace(job, ">2008<", ">" + std::to_string(ports.boot) + "<");
        Replace(job, ">2007<", ">" + std::to_string(ports.secondary) + "<");
        Replace(job, ">10000<", ">" + std::to_string(ports.application) + "<");
        const std::filesystem::path file = folder / Job_File_Name;
        Write_File_Atomically(file, job);
        return file;
    }

    // Puts other bytes in a bank as a build would, with the record that vouches for the pair,
    // for the tests of what the device does with a bank the updater does send.
    void Write_Banks(const std::string& new_bank1, const std::string& new_bank2) const {
        const Status written = Write_File_Set(
            project / Bin_Folder_Name, {{Bank1_File_Name, new_bank1}, {Bank2_File_Name, new_bank2}},
            Banks_Record_File_Name);
        EXPECT_TRUE(written) << written.error().Describe();
    }

    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }

    Temp_Folder folder;
    std::filesystem::path master = folder / "MASTER";
    std::filesystem::path project;
    std::string firmware, bank1, bank2;
};

// The texts of an updater that finds no language file: the English defaults.
inline const Text_Table& English() {
    static const Text_Table texts;
    return texts;
}

// Short bounds for loopback: nothing in a test waits out the real ones.
inline Transfer_Timing Fast_Timing(int tries = 25) {
    Transfer_Timing timing = Transfer_Timing::From_Initial(std::chrono::milliseconds(10), tries);
    timing.progress_interval = std::chrono::milliseconds(0);
    return timing;
}

inline std::string Text_Of(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace zr9::test
