/*
 * Dispatches the zr9cfg command line. The first argument picks one of twelve command handlers,
 * each of which gets the remaining arguments and both output streams, and its return value becomes
 * the exit code. Usage holds the full help text: the help forms print it to out, and Usage_Error
 * appends it to err after a one-line problem when no command or an unknown one is given. The
 * dispatch only matches command names and never inspects a command's own arguments; checking those
 * is left to each handler.
 */
#include "cli/zr9cfg_commands.h"

#include "cli/cli_commands.h"

namespace zr9 {

namespace cli {

// A raw string literal, so the text prints exactly as laid out, with its line breaks and column
// alignment. It ends with a newline because it is written last, straight after the problem line or
// alone.
const char* const Usage = R"(Usage:
  zr9cfg build PROJECT_DIR   build the configuration image of a configuration folder and
                             write PROJECT_DIR/bin/bank1.bin and PROJECT_DIR/bin/bank2.bin
  zr9cfg dump FILE...        show what a bank1.bin or bank2.bin holds
  zr9cfg check PROJECT_DIR [--workspace DIR --language NAME]
                             run the checks of the four windows on the project files,
                             with the messages in English or in the given language
  zr9cfg lint PROJECT_DIR [--json] [--workspace DIR --language NAME]
                             warn about what passes the checks but is probably not meant:
                             variables on the same bytes, names used twice or missing, a
                             Length that does not fit the type, an unknown type, a variable
                             past byte 1999, frames listed twice, a PDU1 PGN that holds a
                             destination address, a transport-protocol frame past 1785 bytes,
                             a frame of more than 8 bytes without the transport protocol;
                             one line per warning, or with --json one JSON array of objects
                             with code, file, row, column and message (rows and columns as
                             the grids number them); exit 0 even with warnings
  zr9cfg texts [LNG_FILE]    print the text table, with a language file applied, as a
                             language file of all 4200 entries
  zr9cfg texts --template    print the translator's template: every text the program shows,
                             by index, with its English default
  zr9cfg texts --missing LNG_FILE
                             list the entries that the language file leaves at their English
                             default, as lines "STR<n> = <English>" to translate; lines of the
                             file that are skipped are named on the error output
  zr9cfg job --workspace DIR --project DIR --ip ADDRESS --option 0|1|2 [--no-read-back]
                             write the update job Ethernet_Update.xml into the workspace
                             (option 0 firmware and configuration, 1 firmware, 2 configuration)
  zr9cfg export-csv PROJECT_DIR opcua|receive|transmit FILE [--separator comma|semicolon|tab]
                    [--workspace DIR --language NAME]
                             write the OPC UA variables, the receive or the transmit frames as
                             a CSV file for spreadsheets: UTF-8, a header row of the column
                             titles (in English or the given language), comma by default
  zr9cfg import-csv PROJECT_DIR opcua|receive|transmit FILE [--workspace DIR --language NAME]
                             replace the list with the rows of a CSV file (comma, semicolon or
                             tab; columns named by their titles in English or the given
                             language), checked as its window checks them; when any row is
                             refused, each is reported and nothing is written
  zr9cfg report PROJECT_DIR --html FILE [--device ADDRESS] [--firmware FILE]
                [--workspace DIR --language NAME]
                             write the commissioning report as an HTML page: configuration,
                             date, device address, firmware and its CRC-32, the settings, the
                             three lists, the warnings, the picture of the data areas, each
                             bank's size and CRC-32 and the parameter block checksum; the
                             firmware is MASTER/SimZR9.sim of the workspace unless given. A
                             PDF needs Qt: zr9report takes the same arguments and --pdf FILE
  zr9cfg diff A B [--workspace DIR --language NAME]
                             what differs between two configuration folders, one line per
                             difference: ParGen.xml key by key, the lists row by row with the
                             rows lined up by content (an inserted row is one line)
  zr9cfg diff PROJECT_DIR FILE... [--workspace DIR --language NAME]
                             what writing the configuration's image would change in a device
                             that holds the bank files FILE (bank1.bin, bank2.bin or both),
                             field by field as zr9cfg dump decodes them; exit 0 the same,
                             1 different, 2 something cannot be read
  zr9cfg history PROJECT_DIR the images that updates wrote from the configuration, kept in
                             PROJECT_DIR/bin/history (the last 20): one line per entry, oldest
                             first, with the device's address and each bank's CRC-32
  zr9cfg restore PROJECT_DIR ENTRY
                             bring the four project files of a history entry back; the files
                             they replace are kept as a new entry first, so restoring that one
                             undoes it
  zr9cfg --help              show this help

A configuration folder holds ParGen.xml, OPC_UA_Server.xml, J1939_Rec_Frames.xml and
J1939_Send_Frames.xml; each may be missing. Exit code 0 on success, 1 on an error (a file
that cannot be read), a failed check or a refused row, 2 on wrong arguments.
)";

// Writes "zr9cfg: <problem>" and then the whole help to err, never to out, and returns Exit_Usage
// so that a caller can return it directly as the exit code. For example, an empty argument list
// gives "zr9cfg: no command given" followed by Usage.
int Usage_Error(std::ostream& err, const std::string& problem) {
    err << "zr9cfg: " << problem << "\n" << Usage;
    return Exit_Usage;
}

} // namespace cli

// Compares args[0] exactly and case-sensitively with each command name in turn. The matching
// handler's result is returned unchanged, so every exit code other than a usage error comes from
// the handler.
int Run_Zr9cfg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    using namespace cli;
    // Checked first because reading args[0] below would be out of range on an empty vector.
    if (args.empty())
        return Usage_Error(err, "no command given");
    const std::string& command = args[0];
    // Holds everything after the command name: for args {"diff", "A", "B"}, rest holds {"A", "B"}.
    // With a single argument rest is empty, and the handler decides whether that is an error.
    const Arguments rest(args.begin() + 1, args.end());
    // Three spellings of help are accepted; they print to out and return success, unlike the usage
    // errors, which go to err. Any arguments after them are ignored.
    if (command == "--help" || command == "-h" || command == "help") {
        out << Usage;
        return Exit_Ok;
    }
    // The names are distinct, so the order of these tests does not change the outcome. Each test
    // must stay before the final fallback.
    if (command == "build")
        return Build_Command(rest, out, err);
    if (command == "dump")
        return Dump_Command(rest, out, err);
    if (command == "check")
        return Check_Command(rest, out, err);
    if (command == "lint")
        return Lint_Command(rest, out, err);
    if (command == "texts")
        return Texts_Command(rest, out, err);
    if (command == "job")
        return Job_Command(rest, out, err);
    if (command == "export-csv")
        return Export_Csv_Command(rest, out, err);
    if (command == "import-csv")
        return Import_Csv_Command(rest, out, err);
    if (command == "report")
        return Report_Command(rest, out, err);
    if (command == "diff")
        return Diff_Command(rest, out, err);
    if (command == "history")
        return History_Command(rest, out, err);
    if (command == "restore")
        return Restore_Command(rest, out, err);
    // Anything else lands here, including an option such as --json given before any command. The
    // text is quoted in the message, for example: zr9cfg: unknown command "bild".
    return Usage_Error(err, "unknown command \"" + command + "\"");
}

} // namespace zr9
