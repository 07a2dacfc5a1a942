// The commissioning report as HTML: the facts, the checksums of the image step 6 builds, the
// warnings, the lists and the picture, every name from the files escaped; and `zr9cfg report`.
#include "cli/zr9cfg_commands.h"
#include "common/atomic_file.h"
#include "common/crc32.h"
#include "image/image_builder.h"
#include "report/commissioning_report.h"
#include "report/markup_text.h"
#include "report/report_test_project.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace zr9 {
namespace {

using test::Report_Project;

// Two variables on the same bytes, one named to break out of the page if it were not escaped.
const char* const Hostile_Name = "<script>alert(\"x\")</script> & 'Co'";

// EngineSpeed on bytes 0 to 3 and the hostile name on bytes 2 to 3 share two bytes, Gear stands
// alone at byte 100, and one receive and one transmit frame fill the picture's other areas.
std::unique_ptr<Report_Project> Hostile_Project() {
    auto project = std::make_unique<Report_Project>(
        std::vector<test::Variable_Row>{{"Y", "Int32", "0", "4", "EngineSpeed"},
                                        {"Y", "Int16", "2", "2", Hostile_Name},
                                        {"Y", "Byte", "100", "1", "Gear"}},
        std::vector<test::Frame_Row>{{"65262", "8", "EEC1"}},
        std::vector<test::Frame_Row>{{"61444", "8", "ETC1"}});
    // The file holds the device name XML-escaped; read back it is Truck <7>, which the page must
    // show escaped again as Truck &lt;7&gt;.
    project->folder.Write("ParGen.xml", "<Par_Gen><Eth_Conn_Device_Name>Truck &lt;7&gt;"
                                        "</Eth_Conn_Device_Name></Par_Gen>");
    return project;
}

TEST(Markup_Text, Escapes_What_Markup_Reads_And_Drops_Controls) {
    // The apostrophe becomes &#39;, the control byte \x01 becomes the UTF-8 bytes of U+FFFD, and
    // the tab is kept.
    EXPECT_EQ(Escape_Markup("a<b>&\"c'\x01\tz"), "a&lt;b&gt;&amp;&quot;c&#39;\xEF\xBF\xBD\tz");
    // Non-ASCII UTF-8 text passes unchanged.
    EXPECT_EQ(Escape_Markup("Gänge 線"), "Gänge 線");
}

TEST(Commissioning_Report, Html_Holds_Facts_Checksums_Warnings_Lists_And_The_Picture) {
    const auto hostile = Hostile_Project();
    const Report_Project& project = *hostile;
    // The ASCII digits 123456789 have the standard CRC-32 check value 0xCBF43926, which the
    // firmware checksum must match.
    const std::filesystem::path firmware = project.folder.Write("fw.sim", "123456789");
    const Text_Table texts;
    Report_Facts facts;
    facts.project_dir = project.folder.path();
    facts.configuration_name = "Line & 1";
    facts.date = "2026-05-04 10:30";
    facts.device_address = "127.0.0.1";
    facts.firmware_file = firmware;
    const Commissioning_Report report = Gather_Report(facts, texts);
    const std::string html = Report_Html(report, texts);

    // The image step 6 builds from the same files.
    const Result<Config_Image> image = Build_Image(project.files);
    ASSERT_TRUE(image.ok());
    // Both banks and the parameter checksum must equal what Build_Image makes from the same files,
    // so a report that computed the checksums its own way would fail here.
    ASSERT_EQ(report.banks.size(), 2u);
    EXPECT_EQ(report.banks[0].crc, Crc32(image.value().bank1));
    EXPECT_EQ(report.banks[1].size, image.value().bank2.size());
    EXPECT_EQ(report.param_checksum, image.value().checksum);
    EXPECT_EQ(report.firmware_crc, 0xCBF43926u);
    // The bytes 2 and 3 that the first two variables share give at least one warning.
    ASSERT_FALSE(report.warnings.empty());

    // Each piece must appear in the page: the configuration name escaped, the date and address,
    // the bank checksums in Hex32 form and bank 2's size in a table cell, the names from the
    // lists, the first warning escaped, the picture's svg root, and the hostile name escaped.
    for (const std::string& expected : {
             std::string("Line &amp; 1"),
             std::string("2026-05-04 10:30"),
             std::string("127.0.0.1"),
             std::string("0xCBF43926"),
             Hex32(Crc32(image.value().bank1)),
             Hex32(Crc32(image.value().bank2)),
             Hex32(image.value().checksum),
             std::string("<td>") + std::to_string(image.value().bank2.size()) + "</td>",
             std::string("Truck &lt;7&gt;"),
             std::string("EngineSpeed"),
             std::string("EEC1"),
             std::string("ETC1"),
             Escape_Markup(report.warnings.front()),
             std::string("Bytes 2 to 3 are also used by the variable in row 2"),
             std::string("<svg xmlns=\"http://www.w3.org/2000/svg\""),
             std::string("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;Co&#39;"),
         })
        EXPECT_NE(html.find(expected), std::string::npos) << expected;
    // The name never reaches the page as markup, in the tables or in the picture's hints.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    // Checking alert(" as well catches a quote left unescaped even where the angle brackets were
    // escaped.
    EXPECT_EQ(html.find("alert(\""), std::string::npos);
    // The red of the shared bytes is in the picture.
    EXPECT_NE(html.find(std::string("fill=\"") + picture_geometry::Overlap_Colour),
              std::string::npos);
}

// The receive list ends inside its first row and the firmware file does not exist; each failure
// must be kept as an error in the report and shown on the page instead of stopping the report.
TEST(Commissioning_Report, What_Cannot_Be_Read_Is_Said_Where_It_Would_Stand) {
    const Report_Project project({}, {}, {});
    // Writes a receive list that breaks off inside its first row's start tag.
    project.folder.Write("J1939_Rec_Frames.xml", "<Receive_J1939><row PGN=\"1\"");
    const Text_Table texts;
    Report_Facts facts;
    facts.project_dir = project.folder.path();
    facts.firmware_file = project.folder / "missing.sim";
    const Commissioning_Report report = Gather_Report(facts, texts);
    const std::string html = Report_Html(report, texts);
    EXPECT_NE(report.receive.error.find("Could not be read: "), std::string::npos);
    EXPECT_FALSE(report.image_error.empty()) << "the image cannot be built either";
    EXPECT_FALSE(report.firmware_error.empty());
    EXPECT_NE(html.find("<td>not given</td>"), std::string::npos) << "no device address";
    EXPECT_NE(html.find(Escape_Markup(report.receive.error)), std::string::npos);
    // With no configuration name given, the report takes the last component of the project
    // folder's path.
    EXPECT_EQ(report.facts.configuration_name, project.folder.path().filename().string());
}

// Runs the command line in-process with captured streams: an HTML report with a device address
// succeeds with 0, --pdf and a missing output option give 2, and an unknown folder gives 1, each
// with its message in the error stream.
TEST(Commissioning_Report, Zr9cfg_Writes_Html_And_Leaves_Pdf_To_The_Qt_Helper) {
    const auto hostile = Hostile_Project();
    const Report_Project& project = *hostile;
    const std::filesystem::path html_file = project.folder / "report.html";
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        const char* in_err;
    };
    const std::string dir = project.folder.path().string();
    const Case cases[] = {
        {{"report", dir, "--html", html_file.string(), "--device", "127.0.0.1"}, 0, ""},
        {{"report", dir, "--pdf", (project.folder / "r.pdf").string()}, 2, "zr9report"},
        {{"report", dir}, 2, "--html FILE or --pdf FILE"},
        {{"report", (project.folder / "none").string(), "--html", html_file.string()},
         1,
         "no such configuration folder"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(Run_Zr9cfg(c.args, out, err), c.exit_code) << err.str();
        // For the successful case in_err is empty, which find matches at position 0, so only its
        // exit code counts.
        EXPECT_NE(err.str().find(c.in_err), std::string::npos) << err.str();
    }
    // The file written by the first case must hold a list name and the device address passed with
    // --device.
    const Result<std::string> html = Read_Whole_File(html_file);
    ASSERT_TRUE(html.ok());
    EXPECT_NE(html.value().find("EngineSpeed"), std::string::npos);
    EXPECT_NE(html.value().find("127.0.0.1"), std::string::npos);
    // The PDF case leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(project.folder / "r.pdf"));
}

} // namespace
} // namespace zr9
