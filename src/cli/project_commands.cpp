// zr9cfg check, lint, texts, job, export-csv and import-csv: the windows' checks, the warnings
// about the lists, the text table, the update job and the lists as CSV files, without a
// display.
#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "cli/json_text.h"
#include "common/atomic_file.h"
#include "common/csv_list.h"
#include "common/project_files.h"
#include "common/utf8_path.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "lint/list_lint.h"
#include "opcua/opcua_variables.h"
#include "report/commissioning_report.h"
#include "settings/pargen_settings.h"
#include "settings/pargen_validation.h"
#include "text/lng_file_writer.h"
#include "text/text_table.h"
#include "update/update_job.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zr9::cli {

namespace fs = std::filesystem;

namespace {

// The usage problem of a command that takes one configuration folder and --workspace DIR
// --language NAME: the exit code once it is said, none when the arguments are sound.
std::optional<int> One_Folder_Usage(const Parsed_Options& options, const std::string& command,
                                    std::ostream& err) {
    // Checks run in order: parse problem, then folder count, then the --language/--workspace
    // pairing. The first failure is reported and its Exit_Usage returned, so callers may index
    // plain[0] only when this returns nothing.
    if (!options.problem.empty())
        return Usage_Error(err, options.problem);
    if (options.plain.size() != 1)
        return Usage_Error(err, command + " takes exactly one configuration folder");
    if (std::optional<std::string> problem = Language_Problem(options))
        return Usage_Error(err, *problem);
    return std::nullopt;
}

// Folders inside the workspace: language files are looked up under LANGUAGE, and the job and the
// default firmware use MASTER.
constexpr const char* Language_Folder = "LANGUAGE";
constexpr const char* Master_Folder = "MASTER";

// What one window would say when OK is pressed on the file as it stands.
struct File_Verdict {
    // The file name printed before the colon in check's output.
    const char* name;
    // Empty means the file passes; otherwise this text is printed instead of "ok".
    std::optional<std::string> problem;
};

// `rows` counts only the rows beyond `limit`, so the total is their sum. For example, 3 rows past
// a limit of 100 gives "holds 103 rows; the window shows the first 100 and saving it would drop
// the rest".
std::string Rows_Left_Out(int rows, int limit) {
    return "holds " + std::to_string(limit + rows) + " rows; the window shows the first " +
           std::to_string(limit) + " and saving it would drop the rest";
}

// A file that cannot be loaded gives its load error; otherwise the settings' own data check
// decides.
File_Verdict Check_Settings(const Project_Files& files, const Text_Table& texts) {
    Result<ParGen_Settings> settings = Load_ParGen(files.ParGen_File);
    if (!settings)
        return {ParGen_File_Name, settings.error().Describe(&texts)};
    return {ParGen_File_Name, Controllo_Dati(*settings, texts)};
}

// Three steps, and the first that fails gives the verdict: loading, then the list's data check,
// then rows past OPC_UA_Variable_Rows. A list that checks clean but is too long is still a
// problem, because saving it from the window would lose rows.
File_Verdict Check_Variables(const Project_Files& files, const Text_Table& texts) {
    OPC_UA_Variable_List list;
    Result<OPC_UA_File_Load> loaded = list.Load(files.OPC_UA_Server_File);
    if (!loaded)
        return {OPC_UA_Server_File_Name, loaded.error().Describe(&texts)};
    if (std::optional<std::string> message = list.Controllo_dati(texts))
        return {OPC_UA_Server_File_Name, message};
    if (loaded->rows_not_fitting > 0)
        return {OPC_UA_Server_File_Name,
                Rows_Left_Out(loaded->rows_not_fitting, OPC_UA_Variable_Rows)};
    return {OPC_UA_Server_File_Name, std::nullopt};
}

// Follows the same three steps as Check_Variables for a J1939 frame list. `kind` sets up the
// editor for receive or transmit frames, and the row limit is Frame_List_Rows.
File_Verdict Check_Frames(const char* name, const fs::path& file, const Frame_List_Kind& kind,
                          const Text_Table& texts) {
    Frame_List_Editor list(kind);
    Result<Frame_File_Load> loaded = list.Load(file);
    if (!loaded)
        return {name, loaded.error().Describe(&texts)};
    if (std::optional<std::string> message = list.Controllo_Dati(texts))
        return {name, message};
    if (loaded->rows_not_fitting > 0)
        return {name, Rows_Left_Out(loaded->rows_not_fitting, Frame_List_Rows)};
    return {name, std::nullopt};
}

// Reports a missing folder on err itself, so callers only need to return Exit_Error.
bool Is_Project_Folder(const fs::path& project_dir, std::ostream& err) {
    std::error_code failed;
    if (fs::is_directory(project_dir, failed))
        return true;
    err << "zr9cfg: " << Utf8_From_Path(project_dir) << ": no such configuration folder\n";
    return false;
}

// A list of a configuration folder, by its name on the command line.
struct Named_List {
    // Held through the common Rule_List base, so export and import treat all three lists alike.
    std::unique_ptr<Rule_List> list;
    fs::path file;
};

// Maps the name given on the command line to a newly made editor and the list's file in the
// folder. Any other name gives nothing, which both callers report as a usage error.
std::optional<Named_List> List_Named(const std::string& name, const fs::path& project_dir) {
    const Project_Files files = Project_Files::In_Folder(project_dir);
    if (name == "opcua")
        return Named_List{std::make_unique<OPC_UA_Variable_List>(), files.OPC_UA_Server_File};
    if (name == "receive")
        return Named_List{std::make_unique<Frame_List_Editor>(receive_j1939::List_Kind()),
                          files.J1939_Rec_Frames_File};
    if (name == "transmit")
        return Named_List{std::make_unique<Frame_List_Editor>(transmit_j1939::List_Kind()),
                          files.J1939_Send_Frames_File};
    return std::nullopt;
}

// The caller applies comma when --separator is absent; an unknown name gives nothing.
std::optional<Csv_Separator> Separator_Named(const std::string& name) {
    if (name == "comma")
        return Csv_Separator::Comma;
    if (name == "semicolon")
        return Csv_Separator::Semicolon;
    if (name == "tab")
        return Csv_Separator::Tab;
    return std::nullopt;
}

// 1 gives "1 row"; 0 and 2 give "0 rows" and "2 rows".
std::string Rows_Text(int rows) {
    return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

} // namespace

// "--language and --workspace go together", or nothing when they do.
std::optional<std::string> Language_Problem(const Parsed_Options& options) {
    // Both present or both absent pass; either one alone is the problem.
    if (options.Value("--language").has_value() != options.Value("--workspace").has_value())
        return "--language and --workspace go together";
    return std::nullopt;
}

// The texts in the language the options name, English without one.
void Load_Texts(const Parsed_Options& options, Text_Table& texts, std::ostream& err) {
    // Without --language the table is left as the caller made it.
    const std::optional<std::string> language = options.Value("--language");
    if (!language)
        return;
    // Load_Language may change `current` to the language it fell back to. A changed name means the
    // asked language had no file, which is said on err while the messages go on in the fallback
    // language.
    std::string current = *language;
    // Each caller here checks Language_Problem first, so --language implies --workspace and this
    // dereference holds.
    Load_Language(texts, Path_From_Utf8(*options.Value("--workspace")) / Language_Folder, current);
    if (current != *language)
        err << "zr9cfg: no language file for \"" << *language << "\"; messages in " << current
            << "\n";
}

int Check_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    // check takes no switches; only --workspace and --language take values.
    Parsed_Options options = Parse_Options(args, {"--workspace", "--language"}, {});
    if (std::optional<int> usage = One_Folder_Usage(options, "check", err))
        return *usage;

    const fs::path project_dir = Path_From_Utf8(options.plain[0]);
    if (!Is_Project_Folder(project_dir, err))
        return Exit_Error;

    Text_Table texts;
    Load_Texts(options, texts, err);

    const Project_Files files = Project_Files::In_Folder(project_dir);
    // All four files are checked even after one fails, so one run names every problem.
    const File_Verdict verdicts[] = {
        Check_Settings(files, texts),
        Check_Variables(files, texts),
        Check_Frames(J1939_Rec_Frames_File_Name, files.J1939_Rec_Frames_File,
                     receive_j1939::List_Kind(), texts),
        Check_Frames(J1939_Send_Frames_File_Name, files.J1939_Send_Frames_File,
                     transmit_j1939::List_Kind(), texts),
    };
    int exit_code = Exit_Ok;
    for (const File_Verdict& verdict : verdicts) {
        // Each file gets one line: its name, a colon, then "ok" or the problem text.
        out << verdict.name << ": " << verdict.problem.value_or("ok") << "\n";
        if (verdict.problem)
            exit_code = Exit_Error;
    }
    return exit_code;
}

int Texts_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    // --template is honoured only when it is the sole argument. Next to another argument it counts
    // as a file name, and two file names are a usage error.
    if (args.size() == 1 && args[0] == "--template") {
        out << Format_Translation_Template();
        return Exit_Ok;
    }
    // --missing is recognised only as the first argument. The remaining arguments are language
    // files: at most one is allowed, and --missing needs exactly one.
    const bool missing = !args.empty() && args[0] == "--missing";
    const Arguments files(args.begin() + (missing ? 1 : 0), args.end());
    if (files.size() > 1 || (missing && files.empty()))
        return Usage_Error(err, missing ? "texts --missing takes one language file"
                                        : "texts takes at most one language file");
    Text_Table texts;
    Lng_Report report;
    // Without a file the table keeps its defaults, so a plain "texts" prints the default table as
    // a language file.
    if (files.size() == 1) {
        const fs::path file = Path_From_Utf8(files[0]);
        std::error_code failed;
        if (!fs::is_regular_file(file, failed)) {
            err << "zr9cfg: " << files[0] << ": no such language file\n";
            return Exit_Error;
        }
        Result<std::string> bytes = Read_Whole_File(file);
        if (!bytes) {
            err << "zr9cfg: " << bytes.error().Describe() << "\n";
            return Exit_Error;
        }
        // The report is kept for --missing: its rejected lines and its untranslated entries are
        // read from it below.
        report = texts.Apply_Lng_Text(*bytes);
    }
    // Without --missing, the whole table, with the file's texts applied, is printed as a language
    // file.
    if (!missing) {
        out << Format_Lng_File(texts);
        return Exit_Ok;
    }
    // The lines a translator adds, each with the English to translate; skipped lines are
    // named too, as their entries stay English as well.
    for (const Lng_Report::Rejected_Line& rejected : report.rejected)
        err << "zr9cfg: " << files[0] << ", line " << rejected.line
            << ": skipped, not a line \"STR<n> = <text>\" for an entry 0..4199: " << rejected.text
            << "\n";
    // Skipped lines go to err and the missing entries to out, so out alone can be redirected into
    // a file.
    for (int n : Untranslated_Entries(report))
        out << Format_Lng_Line(n, Default_Text(n)) << "\n";
    return Exit_Ok;
}

int Job_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    // --no-read-back is the only switch, and the loop below requires all four valued options.
    Parsed_Options options =
        Parse_Options(args, {"--workspace", "--project", "--ip", "--option"}, {"--no-read-back"});
    if (!options.problem.empty())
        return Usage_Error(err, options.problem);
    if (!options.plain.empty())
        return Usage_Error(err, "job takes only options, not \"" + options.plain[0] + "\"");
    // Checked one by one so that the first missing option is the one named.
    for (const char* required : {"--workspace", "--project", "--ip", "--option"})
        if (!options.Value(required))
            return Usage_Error(err, std::string("job needs ") + required);
    // value_or is only a guard, since the loop above has already required --option.
    const std::string option = options.Value("--option").value_or("");
    // Only the exact texts 0, 1 and 2 pass. option[0] - '0' then turns them into the number passed
    // on: "1" gives 1.
    if (option != "0" && option != "1" && option != "2")
        return Usage_Error(err, "--option is 0 (firmware and configuration), 1 (firmware) or "
                                "2 (configuration)");

    const fs::path workspace = Path_From_Utf8(*options.Value("--workspace"));
    std::error_code failed;
    if (!fs::is_directory(workspace, failed)) {
        err << "zr9cfg: " << Utf8_From_Path(workspace) << ": no such workspace folder\n";
        return Exit_Error;
    }
    // The job is built from the workspace and its MASTER folder for the given project and address.
    // Read-back is on unless --no-read-back is given.
    const Status written = Compile_XML_Parameter_New_Boot(
        workspace, workspace / Master_Folder, Path_From_Utf8(*options.Value("--project")),
        *options.Value("--ip"), option[0] - '0', !options.Has("--no-read-back"));
    if (!written) {
        err << "zr9cfg: " << written.error().Describe() << "\n";
        return Exit_Error;
    }
    out << Utf8_From_Path(workspace / Job_File_Name) << " written\n";
    return Exit_Ok;
}

} // namespace zr9::cli

namespace zr9::cli {

int Export_Csv_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    // Of the list commands, only export takes --separator.
    Parsed_Options options = Parse_Options(args, {"--separator", "--workspace", "--language"}, {});
    if (!options.problem.empty())
        return Usage_Error(err, options.problem);
    if (options.plain.size() != 3)
        return Usage_Error(err, "export-csv takes a configuration folder, a list "
                                "(opcua, receive or transmit) and a CSV file");
    if (std::optional<std::string> problem = Language_Problem(options))
        return Usage_Error(err, *problem);
    // Comma when --separator is absent; an unknown name is a usage error.
    const std::optional<Csv_Separator> separator =
        Separator_Named(options.Value("--separator").value_or("comma"));
    if (!separator)
        return Usage_Error(err, "--separator is comma, semicolon or tab");
    const fs::path project_dir = Path_From_Utf8(options.plain[0]);
    // The list name is checked before the folder, so a wrong list name is a usage error even when
    // the folder is missing.
    std::optional<Named_List> named = List_Named(options.plain[1], project_dir);
    if (!named)
        return Usage_Error(err, "the list is opcua, receive or transmit, not \"" +
                                    options.plain[1] + "\"");
    if (!Is_Project_Folder(project_dir, err))
        return Exit_Error;

    Text_Table texts;
    Load_Texts(options, texts, err);
    // Fills the editor made by List_Named from the list's file.
    Result<List_File_Load> loaded = named->list->Load(named->file);
    if (!loaded) {
        err << "zr9cfg: " << loaded.error().Describe() << "\n";
        return Exit_Error;
    }
    // Too many rows is only a warning here. The export goes ahead, and the limit quoted is the
    // editor's own table size.
    if (loaded->rows_not_fitting > 0)
        err << "zr9cfg: " << Utf8_From_Path(named->file) << " "
            << Rows_Left_Out(loaded->rows_not_fitting, named->list->Table().Rows())
            << "; the CSV file takes the rows the window shows\n";

    const fs::path csv_file = Path_From_Utf8(options.plain[2]);
    // The CSV text comes from the list itself, using the loaded texts and the chosen separator.
    if (Status written =
            Write_File_Atomically(csv_file, named->list->Export_Csv(texts, *separator));
        !written) {
        err << "zr9cfg: " << written.error().Describe() << "\n";
        return Exit_Error;
    }
    // Counts the rows held in the list, which excludes any rows that did not fit.
    out << Utf8_From_Path(csv_file) << ": " << Rows_Text(named->list->Rows_In_List())
        << " written\n";
    return Exit_Ok;
}

int Import_Csv_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    // Import has no --separator option.
    Parsed_Options options = Parse_Options(args, {"--workspace", "--language"}, {});
    if (!options.problem.empty())
        return Usage_Error(err, options.problem);
    if (options.plain.size() != 3)
        return Usage_Error(err, "import-csv takes a configuration folder, a list "
                                "(opcua, receive or transmit) and a CSV file");
    if (std::optional<std::string> problem = Language_Problem(options))
        return Usage_Error(err, *problem);
    const fs::path project_dir = Path_From_Utf8(options.plain[0]);
    std::optional<Named_List> named = List_Named(options.plain[1], project_dir);
    if (!named)
        return Usage_Error(err, "the list is opcua, receive or transmit, not \"" +
                                    options.plain[1] + "\"");
    if (!Is_Project_Folder(project_dir, err))
        return Exit_Error;

    Text_Table texts;
    Load_Texts(options, texts, err);
    const fs::path csv_file = Path_From_Utf8(options.plain[2]);
    // The whole CSV is read before the list file is touched, so an unreadable CSV changes nothing.
    Result<std::string> csv = Read_Whole_File(csv_file);
    if (!csv) {
        err << "zr9cfg: " << csv.error().Describe() << "\n";
        return Exit_Error;
    }
    // The editor was never loaded from the list file, so Save below writes only what this import
    // put into it.
    const Csv_Import imported = named->list->Import_Csv(*csv, texts);
    // A refused import lists every refusal and saves nothing.
    if (!imported) {
        for (const Csv_Refusal& refusal : imported.refused)
            err << "zr9cfg: " << Utf8_From_Path(csv_file) << ": " << Describe(refusal, texts)
                << "\n";
        err << "zr9cfg: nothing imported; " << Utf8_From_Path(named->file)
            << " is left as it was\n";
        return Exit_Error;
    }
    // Reached only after the whole import was accepted.
    if (Status saved = named->list->Save(named->file); !saved) {
        err << "zr9cfg: " << saved.error().Describe() << "\n";
        return Exit_Error;
    }
    out << Utf8_From_Path(named->file) << ": " << Rows_Text(imported.rows) << " imported from "
        << Utf8_From_Path(csv_file) << "\n";
    return Exit_Ok;
}

} // namespace zr9::cli

namespace zr9::cli {

namespace {

// Writes a JSON array of objects with code, file, row, column and message. Strings go through
// Json_String, and row and column are plain numbers. No warnings give "[]".
void Print_Json(const std::vector<Lint_Warning>& warnings, const fs::path& project_dir,
                std::ostream& out) {
    out << "[";
    for (size_t i = 0; i < warnings.size(); ++i) {
        const Lint_Warning& warning = warnings[i];
        // Each object is preceded by a newline, or by a comma and a newline after the first, so no
        // comma trails the last one.
        out << (i == 0 ? "\n" : ",\n") << "  {\"code\": " << Json_String(warning.code)
            << ", \"file\": "
            << Json_String(Utf8_From_Path(project_dir / List_File_Name(warning.list)))
            << ", \"row\": " << warning.row << ", \"column\": " << warning.column
            << ", \"message\": " << Json_String(warning.message) << "}";
    }
    out << (warnings.empty() ? "]\n" : "\n]\n");
}

void Print_Text(const std::vector<Lint_Warning>& warnings, const fs::path& project_dir,
                const Text_Table& texts, std::ostream& out) {
    // One line per warning with its code in brackets, then a count; with no warnings it prints "no
    // warnings" instead.
    for (const Lint_Warning& warning : warnings)
        out << Describe(warning, Utf8_From_Path(project_dir / List_File_Name(warning.list)), texts)
            << " [" << warning.code << "]\n";
    if (warnings.empty())
        out << "no warnings\n";
    else
        out << warnings.size() << (warnings.size() == 1 ? " warning\n" : " warnings\n");
}

} // namespace

int Lint_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    // --json is the only switch.
    Parsed_Options options = Parse_Options(args, {"--workspace", "--language"}, {"--json"});
    if (std::optional<int> usage = One_Folder_Usage(options, "lint", err))
        return *usage;

    const fs::path project_dir = Path_From_Utf8(options.plain[0]);
    if (!Is_Project_Folder(project_dir, err))
        return Exit_Error;
    Text_Table texts;
    Load_Texts(options, texts, err);

    // Files that cannot be read are kept apart from the warnings and said on err after them.
    const Project_Lint lint = Lint_Project(Project_Files::In_Folder(project_dir), texts);
    if (options.Has("--json"))
        Print_Json(lint.warnings, project_dir, out);
    else
        Print_Text(lint.warnings, project_dir, texts, out);
    // Warnings never fail the command; a file that cannot be read does, since nothing was
    // said about it.
    for (const Error& error : lint.unreadable)
        err << "zr9cfg: " << error.Describe() << "\n";
    return lint.unreadable.empty() ? Exit_Ok : Exit_Error;
}

namespace {

// The local date and time, as the report prints it.
std::string Now_Text() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // Both calls fill `local` in place; the two platforms take their arguments in opposite order.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    // "%Y-%m-%d %H:%M" gives 16 characters, well within the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The firmware an update from this workspace writes: MASTER beside PROJECTS, when it is there.
fs::path Workspace_Firmware(const Parsed_Options& options, const fs::path& project_dir) {
    // --firmware wins. Otherwise the workspace comes from --workspace, or else two levels above
    // the project folder: /ws/PROJECTS/P1 gives /ws, and the file sought is /ws/MASTER/ plus the
    // firmware file name. An empty path means no such file.
    if (const std::optional<std::string> firmware = options.Value("--firmware"))
        return Path_From_Utf8(*firmware);
    const fs::path workspace = options.Value("--workspace")
                                   ? Path_From_Utf8(*options.Value("--workspace"))
                                   : fs::absolute(project_dir).parent_path().parent_path();
    const fs::path firmware = workspace / Master_Folder / Firmware_File_Name;
    std::error_code failed;
    return fs::is_regular_file(firmware, failed) ? firmware : fs::path();
}

} // namespace

int Report_Command(const Arguments& args, std::ostream& out, std::ostream& err,
                   const Report_Pdf_Writer& write_pdf) {
    // --html and --pdf are the outputs, and at least one of them is needed.
    Parsed_Options options = Parse_Options(
        args, {"--html", "--pdf", "--device", "--firmware", "--workspace", "--language"}, {});
    if (std::optional<int> usage = One_Folder_Usage(options, "report", err))
        return *usage;
    if (!options.Value("--html") && !options.Value("--pdf"))
        return Usage_Error(err, "report needs --html FILE or --pdf FILE");
    // A --pdf without a writer is refused before any folder is looked at.
    if (options.Value("--pdf") && !write_pdf) {
        err << "zr9cfg: a PDF is drawn by Qt, which zr9cfg does without; zr9report, beside "
               "Quillon, takes the same arguments and writes --pdf FILE\n";
        return Exit_Usage;
    }

    const fs::path project_dir = Path_From_Utf8(options.plain[0]);
    if (!Is_Project_Folder(project_dir, err))
        return Exit_Error;
    Text_Table texts;
    Load_Texts(options, texts, err);

    Report_Facts facts;
    facts.project_dir = project_dir;
    facts.date = Now_Text();
    facts.device_address = options.Value("--device").value_or("");
    facts.firmware_file = Workspace_Firmware(options, project_dir);
    // The facts are gathered once, and both outputs use the same report.
    const Commissioning_Report report = Gather_Report(facts, texts);

    int exit_code = Exit_Ok;
    // HTML and PDF are written independently. One failing does not stop the other, but either
    // failing makes the exit code Exit_Error. Each file written is printed on its own line.
    if (const std::optional<std::string> html = options.Value("--html")) {
        const fs::path file = Path_From_Utf8(*html);
        if (Status written = Write_File_Atomically(file, Report_Html(report, texts)); !written) {
            err << "zr9cfg: " << written.error().Describe() << "\n";
            exit_code = Exit_Error;
        } else {
            out << Utf8_From_Path(file) << "\n";
        }
    }
    if (const std::optional<std::string> pdf = options.Value("--pdf")) {
        const fs::path file = Path_From_Utf8(*pdf);
        if (Status written = write_pdf(report, texts, file); !written) {
            err << "zr9cfg: " << written.error().Describe() << "\n";
            exit_code = Exit_Error;
        } else {
            out << Utf8_From_Path(file) << "\n";
        }
    }
    return exit_code;
}

} // namespace zr9::cli
