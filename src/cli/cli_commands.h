// The commands of zr9cfg, each given its arguments after the command name.
#pragma once

#include "cli/cli_options.h"
#include "common/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zr9 {
struct Commissioning_Report;
class Text_Lookup;
class Text_Table;
} // namespace zr9

namespace zr9::cli {

using Arguments = std::vector<std::string>;

inline constexpr int Exit_Ok = 0;
inline constexpr int Exit_Error = 1;
inline constexpr int Exit_Usage = 2;

int Build_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Dump_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Check_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Lint_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Texts_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Job_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Export_Csv_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Import_Csv_Command(const Arguments& args, std::ostream& out, std::ostream& err);
// Writes a report as a PDF file; zr9cfg has none (a PDF is drawn by Qt, which zr9cfg does
// without) and refuses --pdf, zr9report passes its Qt writer.
using Report_Pdf_Writer =
    std::function<Status(const Commissioning_Report& report, const Text_Lookup& texts,
                         const std::filesystem::path& file)>;
int Report_Command(const Arguments& args, std::ostream& out, std::ostream& err,
                   const Report_Pdf_Writer& write_pdf = {});
int Diff_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int History_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Restore_Command(const Arguments& args, std::ostream& out, std::ostream& err);

// The options --workspace DIR --language NAME, which go together: the problem when they do not.
std::optional<std::string> Language_Problem(const Parsed_Options& options);
// The texts in the language the options name, English without one; a language without a file
// is said on `err`, and the messages stay in the language the table falls back to.
void Load_Texts(const Parsed_Options& options, Text_Table& texts, std::ostream& err);

// "zr9cfg: <problem>" and the usage on `err`; returns Exit_Usage.
int Usage_Error(std::ostream& err, const std::string& problem);
extern const char* const Usage;

} // namespace zr9::cli
