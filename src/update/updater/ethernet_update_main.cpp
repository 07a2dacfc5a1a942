// Ethernet_Update: writes the firmware and the configuration banks into a ZR9 over UDP, as
// Ethernet_Update.xml beside it says. Started without arguments by the configurator; a window
// shows the progress, or plain text where there is no display, in the configurator's language
// (Quillon.xml of the workspace, the folder this program lies in). Where the window is a program
// of its own (Ethernet_Update_Window beside this one), this program becomes that one when a
// window is to show, and loads no Qt library itself.
#include "app/settings_file.h"
#include "common/command_line.h"
#include "common/start_program.h"
#include "common/utf8_path.h"
#include "state/program_state.h"
#include "text/text_table.h"
#include "update/protocol/updater_texts.h"
#include "update/updater/job_reader.h"
#include "update/updater/keep_history.h"
#include "update/updater/run_update.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#ifdef ZR9_UPDATER_UI
#include "update/updater/ui/updater_window.h"

#include <QApplication>
#endif

namespace {

namespace fs = std::filesystem;

// Usage_Error and --help print this text followed by zr9::Fault_Options_Usage, which is why it
// ends on the heading of the fault options.
constexpr const char* Usage =
    "Usage: Ethernet_Update [--job FILE] [--language NAME] [--headless] [--retry-ms MS]\n"
    "                       [--tries N]\n"
    "  --job FILE       the update job (default: Ethernet_Update.xml beside this program)\n"
    "  --language NAME  the language of LANGUAGE/NAME.lng beside this program (default: the\n"
    "                   configurator's, from Quillon.xml beside this program)\n"
    "  --headless       progress as text, no window (also without a display)\n"
    "  --retry-ms MS    first retransmission time-out (default 200; the others scale with it)\n"
    "  --tries N        sends of one request before giving up (default 10)\n"
    "Faults on every datagram sent, for trials:\n";

// The texts in the configurator's language: the Current_Language of Quillon.xml in `workspace`,
// unless `language` names one. Without the settings file, or without the language's file, the
// updater speaks English, as the configurator does.
zr9::Text_Table Updater_Texts(const fs::path& workspace, std::string language) {
    // An explicit --language wins. The settings file is read only when no language was given.
    if (language.empty())
        language = zr9::Read_Settings_File(workspace / zr9::Settings_File_Name).Current_Language;
    zr9::Text_Table texts;
    zr9::Load_Language(texts, workspace / zr9::Language_Folder_Name, language);
    return texts;
}

// On Windows a display is always assumed. Elsewhere DISPLAY or WAYLAND_DISPLAY must be set and
// non-empty, or Qt must be forced to its "offscreen" platform, which draws the window without any
// display.
bool Has_Display() {
#ifdef _WIN32
    return true;
#else
    // A variable that is exported but empty counts as unset, so "DISPLAY=" alone does not open a
    // window.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return set("DISPLAY") || set("WAYLAND_DISPLAY") ||
           (platform != nullptr && std::string_view(platform) == "offscreen");
#endif
}

// The window's progress as lines of text: every log line, and a progress line at each tenth
// of an operation.
class Console_Events : public zr9::Update_Events {
public:
    // Only a reference to the texts is kept, so they must outlive the events. In Run_Headless both
    // are locals, and the texts belong to the caller.
    explicit Console_Events(const zr9::Text_Source& texts) : texts_(texts) {}
    void Log(const std::string& line) override {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    // Reduces each report to the tenth reached. For example, 350 of 1000 bytes gives 3. A report
    // that repeats both the operation and the tenth of the last printed one prints nothing.
    void Progress(const zr9::Update_Progress& progress) override {
        // A total of 0 counts as finished (10), so an empty operation needs no division.
        const uint64_t tenth = progress.operation_total == 0
                                   ? 10
                                   : progress.operation_done * 10 / progress.operation_total;
        if (progress.operation == operation_ && tenth == tenth_)
            return;
        operation_ = progress.operation;
        tenth_ = tenth;
        Log("  " + zr9::Progress_Text(progress, texts_));
    }

private:
    const zr9::Text_Source& texts_;
    // Starts at SIZE_MAX so that the very first report differs from it and prints.
    size_t operation_ = SIZE_MAX;
    uint64_t tenth_ = 0;
};

// Prints the message and the full usage on stderr. It returns the same exit code as an unreadable
// job.
int Usage_Error(const std::string& message) {
    std::fprintf(stderr, "Ethernet_Update: %s\n%s%s", message.c_str(), Usage,
                 zr9::Fault_Options_Usage);
    return zr9::Updater_Exit_Bad_Job;
}

// Reads and checks the whole job before anything is sent. It prints the job's title, or the
// default one when the title is blank. It then runs the update, keeps the history and turns the
// outcome into the exit code.
int Run_Headless(const fs::path& job_file, const zr9::Transfer_Timing& timing,
                 const zr9::Fault_Settings& faults, const zr9::Text_Source& texts) {
    zr9::Result<zr9::Update_Job> job = zr9::Read_Update_Job(job_file, texts);
    if (!job) {
        // The error carries the file and line, described in the updater's language, followed by
        // the words that nothing was sent.
        std::fprintf(stderr, "Ethernet_Update: %s\n%s\n", job.error().Describe(&texts).c_str(),
                     texts.Get_Text(zr9::updater_text::Nothing_Sent).c_str());
        return zr9::Updater_Exit_Bad_Job;
    }
    std::printf("%s\n", job->title.empty() ? texts.Get_Text(zr9::updater_text::Title).c_str()
                                           : job->title.c_str());
    Console_Events events(texts);
    // Nothing here ever sets this flag, so a text run goes on until the update ends or fails.
    std::atomic<bool> cancel{false};
    const zr9::Update_Result result =
        zr9::Run_Update_Over_Udp(*job, timing, faults, texts, events, cancel);
    // Runs after every update, whatever its result. Keep_Update_History gets the result and
    // decides what a failed run keeps.
    zr9::Keep_Update_History(*job, result, texts, events);
    return zr9::Updater_Exit_Code(result.outcome);
}

} // namespace

int main(int argc, char** argv) {
    zr9::Use_Byte_Exact_Console();
    const std::vector<std::string> args = zr9::Utf8_Arguments(argc, argv);
    fs::path job_file;
    std::string language;
    bool headless = false;
    zr9::Transfer_Timing timing;
    zr9::Fault_Settings faults;
    long long retry_ms = 0;
    int tries = 0;
    // Only --help, -h and --headless stand alone. Every other name takes the next argument as its
    // value, so an unknown name given last is reported as needing a value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (name == "--help" || name == "-h") {
            std::printf("%s%s", Usage, zr9::Fault_Options_Usage);
            return zr9::Updater_Exit_Done;
        }
        if (name == "--headless") {
            headless = true;
            continue;
        }
        if (i + 1 >= args.size())
            return Usage_Error(std::string(name) + " needs a value, or is unknown");
        const std::string_view value = args[++i];
        // Fault options are tried first. A false result means the name is not a fault option; an
        // error means it is one but its value is refused.
        zr9::Result<bool> fault = zr9::Read_Fault_Option(name, value, faults);
        if (!fault)
            return Usage_Error(fault.error().message);
        if (*fault)
            continue;
        // The whole value must be a decimal integer within [low, high]. "250ms" fails because
        // parsing stops at 'm', and "--tries 0" fails the lower bound. Both ranges fit their
        // targets, so the cast cannot overflow.
        auto number = [&](auto& target, long long low, long long high) {
            long long read = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), read);
            if (error != std::errc() || end != value.data() + value.size() || read < low ||
                read > high)
                return false;
            target = static_cast<std::decay_t<decltype(target)>>(read);
            return true;
        };
        bool ok = true;
        if (name == "--job")
            job_file = zr9::Path_From_Utf8(value);
        else if (name == "--language")
            language = value;
        else if (name == "--retry-ms")
            ok = number(retry_ms, 1, 60000);
        else if (name == "--tries")
            ok = number(tries, 1, 1000);
        else
            return Usage_Error("unknown option " + std::string(name));
        if (!ok)
            return Usage_Error("the value \"" + std::string(value) + "\" of " + std::string(name) +
                               " does not fit");
    }
    // The timing is replaced only when either option was given, and the missing one takes its
    // default. For example, "--tries 3" alone gives From_Initial(200 ms, 3).
    if (retry_ms > 0 || tries > 0)
        timing = zr9::Transfer_Timing::From_Initial(
            std::chrono::milliseconds(retry_ms > 0 ? retry_ms : 200), tries > 0 ? tries : 10);
    // The folder of this program is the workspace: the default job, the settings file and the
    // language files are all looked up there.
    const fs::path workspace = zr9::Program_Folder(argv[0]);
    if (job_file.empty())
        job_file = workspace / "Ethernet_Update.xml";

#ifdef ZR9_UPDATER_UI
    // The texts are loaded only after the QApplication exists. The exit code is taken from the
    // window once the event loop has ended.
    if (!headless && Has_Display()) {
        QApplication application(argc, argv);
        const zr9::Text_Table texts = Updater_Texts(workspace, language);
        zr9::ui::Updater_Window window(job_file, {timing, faults}, texts);
        window.show();
        window.Start();
        application.exec();
        return window.exit_code();
    }
#elif defined(ZR9_UPDATER_WINDOW_PROGRAM)
    // Passes the same arguments on, with the window program's path put first as its argv[0]. If
    // Run_In_Place ever returns, the run falls through to the text run below.
    if (!headless && Has_Display()) {
        const fs::path window = zr9::Program_Folder(argv[0]) / "Ethernet_Update_Window";
        std::vector<std::string> arguments = args;
        arguments.insert(arguments.begin(), window.string());
        std::error_code error;
        // With an error code, a failed check counts as a missing program instead of throwing.
        if (fs::exists(window, error))
            zr9::Run_In_Place(window, arguments);
        // Without the window program, the progress shows as text.
    }
#else
    (void)Has_Display;
#endif
    (void)headless;
    // Reached with --headless, without a display, when the window program is missing, or in a
    // build without a window.
    return Run_Headless(job_file, timing, faults, Updater_Texts(workspace, language));
}
