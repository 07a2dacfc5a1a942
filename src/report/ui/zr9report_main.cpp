// zr9report PROJECT_DIR [--pdf FILE] [--html FILE] ...: zr9cfg's report command with the PDF
// that needs Qt, the same arguments as `zr9cfg report`. Without a display it draws offscreen.
#include "cli/cli_commands.h"
#include "common/command_line.h"
#include "report/ui/report_file.h"

#include <QGuiApplication>
#include <cstdlib>
#include <iostream>

int main(int argc, char* argv[]) {
    zr9::Use_Byte_Exact_Console();
    const std::vector<std::string> args = zr9::Utf8_Arguments(argc, argv);
    // A PDF needs fonts, not a screen: the offscreen platform has them everywhere.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return zr9::cli::Report_Command(args, std::cout, std::cerr, &zr9::ui::Write_Report_Pdf);
}
