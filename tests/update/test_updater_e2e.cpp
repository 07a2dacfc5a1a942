// The whole update on one machine with the built programs: zr9sim on 127.0.0.1 with ports of
// its own choosing, Ethernet_Update with the job the update window writes.

#include "app/settings_file.h"
#include "child_process.h"
#include "common/start_program.h"
#include "common/utf8_path.h"
#include "history/update_history.h"
#include "text/text_table.h"
#include "update/protocol/udp_socket.h"
#include "update/protocol/updater_texts.h"
#include "update_test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace zr9 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Child_Process;
using test::Executable;
using test::Update_Workspace;

// Folder of the built programs, set at build time through ZR9_WORKSPACE_BIN; both zr9sim and
// Ethernet_Update are started from here.
const fs::path Bin = ZR9_WORKSPACE_BIN;

// zr9sim started with three free ports, which it names on its first line.
class Sim_Process {
public:
    // Starts zr9sim and then blocks for up to 10 s until it prints its first line. That line is
    // split on white space into ten words, read in the order the local names give. Only the sixth,
    // eighth and tenth words are kept, as the boot, secondary and application ports. Of the
    // others, only the address is checked. A missing line reads as empty, and the expectations
    // report "(no line)".
    explicit Sim_Process(std::vector<std::string> arguments)
        : process_(Bin / Executable("zr9sim"), With_Ports(std::move(arguments))) {
        const std::optional<std::string> line = process_.Read_Line(10s);
        std::istringstream words(line.value_or(""));
        std::string zr9sim, listening, on, address, boot, secondary, application;
        words >> zr9sim >> listening >> on >> address >> boot >> ports.boot >> secondary >>
            ports.secondary >> application >> ports.application;
        EXPECT_EQ(address, "127.0.0.1") << line.value_or("(no line)");
        EXPECT_NE(ports.boot, 0) << line.value_or("(no line)");
    }
    // Ends the simulator and returns everything it printed. The tests search this output for the
    // device's own messages, such as the parameter block check.
    std::string Stop() {
        process_.Stop();
        return process_.output();
    }
    // Filled from the simulator's first line. The tests pass these ports into the job so that the
    // updater talks to this simulator.
    test::Sim_Ports ports;

private:
    // Puts port 0 for each of the three ports in front of the caller's arguments, so the simulator
    // picks free ports itself. The caller's own arguments follow unchanged.
    static std::vector<std::string> With_Ports(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(),
                         {"--boot-port", "0", "--sec-port", "0", "--app-port", "0"});
        return arguments;
    }
    // Declared after `ports`, so `ports` is constructed first and the constructor body can fill it
    // once the process runs.
    Child_Process process_;
};

// Removes what tells a program that there is a display, and puts it back afterwards.
class Without_Display {
public:
    // Saves a variable before removing it only if it is set. The destructor therefore restores
    // exactly the variables that were present, and ones that were unset stay unset.
    Without_Display() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
            Set(name, nullptr);
        }
    }
    // Restores the saved values. Each variable that was not set before stays removed.
    ~Without_Display() {
        for (const auto& [name, value] : saved_)
            Set(name.c_str(), value.c_str());
    }

private:
    // `value` nullptr removes the variable.
    static void Set(const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value ? value : ""); // an empty value removes it there
#else
        // An overwrite flag of 1 replaces any value set in the meantime.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
#endif
    }

private:
    // Name and value of each display variable that was set when the object was built.
    std::vector<std::pair<std::string, std::string>> saved_;
};

// The same damage options are given to both programs, so requests and answers are each lost,
// duplicated and reordered at the rate 0.2.
const std::vector<std::string> Rough = {"--loss", "0.2", "--duplicate", "0.2", "--reorder", "0.2"};

// Each case gets its own workspace, simulator and updater. The dump files and the history are then
// compared with what the workspace holds.
TEST(UpdaterEndToEnd, EveryUpdateOptionLandsInTheDeviceMemory) {
    // Configuration folders whose names no ANSI code page of Windows holds whole.
    const struct {
        const char* name;
        // One of the Update_* options, written into the job and used to choose what is expected in
        // the dump.
        int option;
        // Passed into the job as its read-back setting.
        bool read_back;
        // Adds the Rough damage to both programs, each with a fixed seed of its own.
        bool faults;
        const char* folder;
    } cases[] = {
        {"firmware and configuration", Update_Firmware_And_Configuration, true, false,
         "\xE7\xB7\x9A 1"},
        {"firmware", Update_Firmware, true, false, "Demo_Truck"},
        {"configuration, no read-back", Update_Configuration, false, false, "Linea \xC3\x9F 1"},
        {"firmware and configuration, 20% loss, duplication and reordering both ways",
         Update_Firmware_And_Configuration, true, true, "Demo_Truck"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Update_Workspace workspace(c.folder);
        // The simulator writes what it receives here. The checks below compare these files with
        // the workspace's firmware and banks.
        const fs::path dump = workspace.folder / "dump";
        std::vector<std::string> sim_arguments = {"--dump", Utf8_From_Path(dump)};
        // The configuration alone needs a firmware already in the device to start.
        if (c.option == Update_Configuration)
            sim_arguments.insert(sim_arguments.end(),
                                 {"--firmware", Utf8_From_Path(workspace.master / "SimZR9.sim")});
        // Retries every 10 ms with up to 25 tries, which leaves the damaged case enough attempts
        // within the 60 s wait.
        std::vector<std::string> updater_arguments = {
            "--headless", "--language", "English", "--retry-ms", "10", "--tries", "25"};
        if (c.faults) {
            sim_arguments.insert(sim_arguments.end(), Rough.begin(), Rough.end());
            // Two different fixed seeds keep the damaged run repeatable, while the damage in the
            // two directions differs.
            sim_arguments.insert(sim_arguments.end(), {"--seed", "11"});
            updater_arguments.insert(updater_arguments.end(), Rough.begin(), Rough.end());
            updater_arguments.insert(updater_arguments.end(), {"--seed", "12"});
        }
        // Started before the job is written, because the job needs the ports the simulator chose.
        Sim_Process sim(sim_arguments);
        updater_arguments.insert(
            updater_arguments.end(),
            {"--job", Utf8_From_Path(workspace.Write_Job(c.option, c.read_back, sim.ports))});

        Child_Process updater(Bin / Executable("Ethernet_Update"), updater_arguments);
        // Waits up to 60 s and expects exit code 0. On failure, the updater's output is shown.
        EXPECT_EQ(updater.Wait(60s), 0) << updater.output();
        // Stopped only after the updater has ended, so the returned output includes the device's
        // start of its application.
        const std::string sim_output = sim.Stop();
        EXPECT_NE(updater.output().find("Update complete"), std::string::npos);
        // The device checks the parameter block as its application starts.
        EXPECT_NE(sim_output.find(c.option == Update_Firmware
                                      ? "The application starts without a valid bank 1"
                                      : "parameter block checksum 0x00000FF0 correct"),
                  std::string::npos)
            << sim_output;

        // Expected in every case. In the configuration-only case this is the SimZR9.sim given
        // through --firmware.
        EXPECT_TRUE(test::Temp_Folder::Read(dump / "firmware.bin") == workspace.firmware);
        // The banks written are kept in the configuration's history; the firmware alone is not.
        EXPECT_EQ(fs::exists(History_Folder(workspace.project)), c.option != Update_Firmware);
        if (c.option == Update_Firmware) {
            // With firmware alone, no bank file may reach the dump.
            EXPECT_FALSE(fs::exists(dump / "bank1.bin"));
            EXPECT_FALSE(fs::exists(dump / "bank2.bin"));
        } else {
            EXPECT_TRUE(test::Temp_Folder::Read(dump / "bank1.bin") == workspace.bank1);
            EXPECT_TRUE(test::Temp_Folder::Read(dump / "bank2.bin") == workspace.bank2);
        }
    }
}

// As the configurator does it: Ethernet_Update.xml beside the program, started through
// Start_Program without arguments.
TEST(UpdaterEndToEnd, StartedWithoutArgumentsItReadsTheJobBesideItself) {
    Update_Workspace workspace;
    // The program is placed in the workspace folder, beside the job it must find by itself.
    const fs::path program = workspace.folder.path() / Executable("Ethernet_Update");
    std::error_code error;
    // Tries a hard link first. If that fails, it falls back to a copy, which throws if it fails
    // too.
    fs::create_hard_link(Bin / Executable("Ethernet_Update"), program, error);
    if (error)
        fs::copy_file(Bin / Executable("Ethernet_Update"), program);
    const fs::path dump = workspace.folder / "dump";
    Sim_Process sim({"--dump", Utf8_From_Path(dump)});
    // The returned path is not used: the program must find the job on its own.
    workspace.Write_Job(Update_Firmware_And_Configuration, true, sim.ports);

    {
        // Without a display it runs headless; the window has its own test, with a short
        // closing delay instead of the real one.
        Without_Display no_display;
        // The scope ends right after this returns, so the display variables come back before the
        // checks run.
        Start_Program(program, "", false, {60s});
    }
    // Stopped only after Start_Program has returned, so the dump holds everything the updater
    // sent.
    sim.Stop();
    EXPECT_TRUE(test::Temp_Folder::Read(dump / "firmware.bin") == workspace.firmware);
    EXPECT_TRUE(test::Temp_Folder::Read(dump / "bank1.bin") == workspace.bank1);
    EXPECT_TRUE(test::Temp_Folder::Read(dump / "bank2.bin") == workspace.bank2);

    // The updater kept what it wrote, with the device's address, in the configuration's history.
    const Result<std::vector<History_Entry>> history = Read_History(workspace.project);
    ASSERT_TRUE(history) << history.error().Describe();
    ASSERT_EQ(history->size(), 1u);
    EXPECT_EQ(history->front().device, "127.0.0.1");
    // The banks kept in the history must equal the banks the device received.
    const Result<History_Banks> banks = Read_History_Banks(history->front());
    ASSERT_TRUE(banks) << banks.error().Describe();
    EXPECT_TRUE(banks->bank1 == workspace.bank1);
    EXPECT_TRUE(banks->bank2 == workspace.bank2);
}

// A job that reaches nobody and a job that cannot be read must each end quickly, with their own
// exit code and message. The silent socket tells whether anything was sent.
TEST(UpdaterEndToEnd, NoDeviceOrABadJobEndsWithAClearMessage) {
    // Nobody answers here: the socket is ours, and it also shows what was sent.
    Result<Udp_Socket> silent = Udp_Socket::Open({Loopback_Address, 0});
    ASSERT_TRUE(silent);
    // This one port is used for all three device ports in the job, so the message names it once,
    // as in "(UDP ports 50123)".
    const uint16_t port = silent->Local().port;
    const struct {
        const char* name;
        // A text replacement in the written job. An empty `from` leaves the job as written.
        std::string from, to; // the change to the job
        int exit_code;
        std::string message;
        // Whether at least one datagram must reach the silent socket.
        bool sends;
    } cases[] = {
        {"no device", "", "", 1,
         "No answer from a device at 127.0.0.1 (UDP ports " + std::to_string(port) +
             ") after 3 tries in ",
         true},
        {"a bad start address", "<Ope_Start_Address>0x07000", "<Ope_Start_Address>0x07G00", 2,
         "Ethernet_Update.xml, line 1: operation 2: <Ope_Start_Address> \"0x07G00\" is not a "
         "number\nNothing was sent to the device.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Update_Workspace workspace;
        const fs::path job =
            workspace.Write_Job(Update_Firmware_And_Configuration, true, {port, port, port});
        // The changed text is written back as Ethernet_Update.xml, the file name the expected
        // message starts with.
        if (!c.from.empty()) {
            std::string text = test::Temp_Folder::Read(job);
            Update_Workspace::Replace(text, c.from, c.to);
            workspace.folder.Write("Ethernet_Update.xml", text);
        }
        // The whole run is timed, start included. With 3 tries 10 ms apart, 5 s is a wide bound,
        // well inside the 20 s wait.
        const auto start = std::chrono::steady_clock::now();
        Child_Process updater(Bin / Executable("Ethernet_Update"),
                              {"--headless", "--language", "English", "--job", Utf8_From_Path(job),
                               "--retry-ms", "10", "--tries", "3"});
        EXPECT_EQ(updater.Wait(20s), c.exit_code);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_NE(updater.output().find(c.message), std::string::npos) << updater.output();
        // A single receive is enough to tell whether anything was sent. The bad job must send
        // nothing.
        EXPECT_EQ(silent.value().Try_Receive().has_value(), c.sends);
        // Empties the socket so that the next case starts without datagrams left over.
        while (silent.value().Try_Receive()) {
        }
    }
}

// As the configurator starts it, the updater speaks the language that Quillon.xml beside it
// names, unless --language names another; without a readable settings file, English.
TEST(UpdaterEndToEnd, ItSpeaksTheLanguageOfTheSettingsFileBesideItOrTheOneGiven) {
    Result<Udp_Socket> silent = Udp_Socket::Open({Loopback_Address, 0});
    ASSERT_TRUE(silent);
    // The port as text, to be filled into the expected message.
    const std::string port = std::to_string(silent->Local().port);
    const struct {
        const char* name;
        // A value starting with "<" is written as the file's raw text. Any other value is a
        // language name, written through Write_Settings_File.
        std::optional<std::string> settings; // Quillon.xml, none when nullopt
        std::vector<std::string> arguments;
        const char* language;
    } cases[] = {
        {"the settings file's language", "Deutsch", {}, "Deutsch"},
        {"--language over the settings file", "Deutsch", {"--language", "Italiano"}, "Italiano"},
        {"no settings file", std::nullopt, {}, "English"},
        {"a settings file that is not XML", "<Conf_Settings><lastlang>", {}, "English"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Update_Workspace workspace;
        // Copied beside the workspace's Quillon.xml and LANGUAGE folder, which the updater looks
        // for next to itself.
        const fs::path program = workspace.folder.path() / Executable("Ethernet_Update");
        std::error_code error;
        fs::create_hard_link(Bin / Executable("Ethernet_Update"), program, error);
        if (error)
            fs::copy_file(Bin / Executable("Ethernet_Update"), program);
        // Only the Deutsch and Italiano language files are provided. English needs no file.
        fs::create_directories(workspace.folder / "LANGUAGE");
        for (const char* language : {"Deutsch", "Italiano"})
            fs::copy_file(fs::path(ZR9_LANGUAGE_DIR) / (std::string(language) + ".lng"),
                          workspace.folder / ("LANGUAGE/" + std::string(language) + ".lng"));
        // The raw text "<Conf_Settings><lastlang>" is not complete XML, so the updater must fall
        // back to English.
        if (c.settings && c.settings->starts_with("<")) {
            workspace.folder.Write(Settings_File_Name, *c.settings);
        } else if (c.settings) {
            Stored_Settings settings;
            settings.Current_Language = *c.settings;
            ASSERT_TRUE(Write_Settings_File(workspace.folder / Settings_File_Name, settings));
        }
        const fs::path job =
            workspace.Write_Job(Update_Firmware, false,
                                {silent->Local().port, silent->Local().port, silent->Local().port});
        // No --language here; only the cases that test overriding add one.
        std::vector<std::string> arguments = {
            "--headless", "--job", Utf8_From_Path(job), "--retry-ms", "10", "--tries", "3"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

        Child_Process updater(program, arguments);
        // No device answers on the silent port, so the run must fail.
        EXPECT_EQ(updater.Wait(20s), Updater_Exit_Failed);
        // Stays unloaded for English. Otherwise it is loaded from the same language file the
        // updater uses.
        Text_Table texts;
        if (std::string(c.language) != "English") {
            ASSERT_TRUE(texts.Load_Lng_File(fs::path(ZR9_LANGUAGE_DIR) /
                                            (std::string(c.language) + ".lng")));
        }
        // The whole failure up to its duration, in the language expected.
        const std::string failure = updater_text::Worded(texts, updater_text::No_Device_Answer,
                                                         {"127.0.0.1", port, "3", "\n"});
        EXPECT_NE(updater.output().find(failure.substr(0, failure.find('\n'))), std::string::npos)
            << updater.output();
        // Empties the socket for the next case.
        while (silent.value().Try_Receive()) {
        }
    }
}

} // namespace
} // namespace zr9
