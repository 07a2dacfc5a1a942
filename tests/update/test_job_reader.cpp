/*
 * Tests reading of the XML update job. Each test builds the job document the way the configurator
 * does, puts every element on its own line, edits the text with Replace_All, and reads it back.
 * Reading goes through Read_Update_Job, which takes a written file, or through Parse_Update_Job,
 * which takes text plus a function giving file sizes. The fixture writes a master file and two
 * bank files into a temporary folder so the paths in the job exist and are not empty. Failures are
 * checked by file, by a substring of the message and by the line Line_Of finds in the edited text.
 */
#include "common/utf8_path.h"
#include "temp_folder.h"
#include "text/text_table.h"
#include "update/update_job.h"
#include "update/updater/job_reader.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace zr9 {
namespace {

namespace fs = std::filesystem;

const Text_Table English;
using test::Temp_Folder;

// Searching resumes after the inserted text, so a `to` that contains `from` is not replaced again:
// "<a><b>" with "><" to ">\n<" gives "<a>\n<b>" in one pass.
std::string Replace_All(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

int Line_Of(const std::string& text, const std::string& needle) {
    const size_t at = text.find(needle);
    return at == std::string::npos
               ? -1
               : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

class Job_Reader_Test : public ::testing::Test {
protected:
    Temp_Folder workspace;
    fs::path master = workspace / "MASTER";
    fs::path project = workspace / "PROJECTS" / "Line 1";

    // The sizes are all above zero, so no operation fails the reader's check for an empty file.
    void SetUp() override {
        workspace.Write("MASTER/SimZR9.sim", std::string(3000, 'F'));
        workspace.Write("PROJECTS/Line 1/bin/bank1.bin", std::string(2048, '1'));
        workspace.Write("PROJECTS/Line 1/bin/bank2.bin", std::string(32785, '2'));
    }

    // The job as the configurator writes it, one element per line so that lines can be told.
    std::string Job(int option = Update_Firmware_And_Configuration, bool read_back = true) {
        return Replace_All(Build_Job_Document(master, project, "127.0.0.1", option, read_back),
                           "><", ">\n<");
    }

    // The file is always named Ethernet_Update.xml in the workspace, which the error's file is
    // compared with below.
    Result<Update_Job> Read(const std::string& text) {
        return Read_Update_Job(workspace.Write("Ethernet_Update.xml", text), English);
    }
};

TEST_F(Job_Reader_Test, ReadsEveryValueTheConfiguratorWrites) {
    Result<Update_Job> job = Read(Job());
    ASSERT_TRUE(job) << job.error().Describe();
    EXPECT_EQ(job->title, "Norvex - RUZU5 Ethernet Update");
    EXPECT_EQ(job->device_address, 0x7F000001u);
    EXPECT_EQ(job->application_port, 10000);
    EXPECT_EQ(job->boot_port, 2008);
    EXPECT_EQ(job->boot_port_sec, 2007);
    EXPECT_EQ(job->address_protection, 0x07800u);
    EXPECT_EQ(job->protections, std::vector<uint32_t>{0x5E6});
    // The default option gives three operations: the master file first, then the two bank files in
    // order.
    ASSERT_EQ(job->operations.size(), 3u);

    const struct {
        fs::path file;
        uint32_t start;
        uint8_t bank_type;
        bool write_css;
        bool go_to_app_after;
    } expected[] = {{master / "SimZR9.sim", 0x8000, 1, true, false},
                    {project / "bin" / "bank1.bin", 0x07000, 2, false, false},
                    {project / "bin" / "bank2.bin", 0x80000, 2, false, true}};
    for (size_t i = 0; i < 3; ++i) {
        const Job_Operation& operation = job->operations[i];
        EXPECT_EQ(operation.file, expected[i].file);
        EXPECT_EQ(operation.start_address, expected[i].start);
        EXPECT_EQ(operation.bank_type, expected[i].bank_type);
        EXPECT_EQ(operation.memory_type, 0);
        EXPECT_EQ(operation.write_css, expected[i].write_css);
        EXPECT_EQ(operation.go_to_app_after, expected[i].go_to_app_after);
        EXPECT_EQ(operation.boot, (Endpoint{0x7F000001, 2008})); // empty Ope_IP_Address
        EXPECT_EQ(operation.port_sec, 2007);
        EXPECT_TRUE(operation.read_back);
        EXPECT_FALSE(operation.go_to_boot_before || operation.go_to_app_before ||
                     operation.erase_memory || operation.write_internal_data ||
                     operation.protection_enabled);
        // Only an operation that writes the css gets a css address; the others keep 0.
        EXPECT_EQ(operation.css_address, operation.write_css ? 0x07A00u : 0u);
    }
    EXPECT_EQ(job->operations[0].css_command, 0x02);
}

// Every edit below changes operations[0], which is bank1 when the job is built with
// Update_Configuration.
TEST_F(Job_Reader_Test, OwnAddressPortsRelativeNamesInternalDataAndByteOrderMark) {
    std::string text = Job(Update_Configuration, false);
    // The spaces are trimmed and "010" is read as decimal 10, not octal, giving 0x0A000007 below.
    text = Replace_All(text, "<Ope_IP_Address/>", "<Ope_IP_Address> 010.0.0.7 </Ope_IP_Address>");
    // "$7D0" is hexadecimal 7*256 + 13*16 = 2000, the port expected below.
    text = Replace_All(text, "<Ope_Port>2008</Ope_Port>", "<Ope_Port>$7D0</Ope_Port>");
    // A relative name is expected to resolve under the workspace, the folder that holds the job
    // file.
    text = Replace_All(text, Utf8_From_Path(project / "bin" / "bank1.bin"),
                       Utf8_From_Path(fs::path("PROJECTS") / "Line 1" / "bin" / "bank1.bin"));
    text = Replace_All(text, "<Ope_Write_Internal_Data>0", "<Ope_Write_Internal_Data>1");
    // The three bytes are the UTF-8 byte order mark, which the reader must skip before the first
    // element.
    Result<Update_Job> job = Read("\xEF\xBB\xBF" + text);
    ASSERT_TRUE(job) << job.error().Describe();
    const Job_Operation& operation = job->operations[0];
    EXPECT_EQ(operation.boot, (Endpoint{0x0A000007, 2000}));
    EXPECT_EQ(operation.file, workspace.path() / "PROJECTS" / "Line 1" / "bin" / "bank1.bin");
    EXPECT_FALSE(operation.read_back);
    EXPECT_TRUE(operation.write_internal_data);
    EXPECT_EQ(operation.wid_address, 0x07810u);
    EXPECT_EQ(operation.wid_command, 0x02);
    // These are the bytes of the job's list "0x00, 0x00, 0x00, 0x01".
    EXPECT_EQ(operation.wid_data, (std::vector<uint8_t>{0, 0, 0, 1}));
}

TEST_F(Job_Reader_Test, ErrorsNameFileLineAndValue) {
    // Gives the empty-file case a file that exists with size 0.
    workspace.Write("empty.bin", "");
    const std::string job = Job();
    const std::string bank1 = Utf8_From_Path(project / "bin" / "bank1.bin");
    const struct {
        std::string from, to; // the change to the job
        std::string at;       // the line reported is this text's in the changed job
        std::string message;
    } cases[] = {
        {"</Ethernet_Update>", "", "<Ethernet_Update>",
         "the file ends before the element <Ethernet_Update> is closed"},
        {"Ethernet_Update>", "Other>", "<Other>",
         "is not an update job: its first node is not <Ethernet_Update>"},
        {"<Version>1000", "<Version>2000", "<Version>", "<Version> 2000 is not supported"},
        {"<IP_Address_Dev>127.0.0.1", "<IP_Address_Dev>192.168.2", "<IP_Address_Dev>",
         "<IP_Address_Dev> \"192.168.2\" is not a usable IPv4 address"},
        {"<IP_Address_Dev>127.0.0.1", "<IP_Address_Dev>192.168.2.256", "<IP_Address_Dev>",
         "is not a usable IPv4 address"},
        {"<IP_Address_Dev>127.0.0.1", "<IP_Address_Dev>0.1.2.3", "<IP_Address_Dev>",
         "is not a usable IPv4 address"},
        {"<IP_Address_Dev>127.0.0.1", "<IP_Address_Dev>239.1.1.1", "<IP_Address_Dev>",
         "is not a usable IPv4 address"},
        {"<Boot_Port>2008", "<Boot_Port>2008x", "<Boot_Port>",
         "<Boot_Port> \"2008x\" is not a number"},
        {"<Boot_Port>2008", "<Boot_Port>70000", "<Boot_Port>",
         "<Boot_Port> \"70000\" is out of range (1 to 65535)"},
        {"<Boot_Port_Sec>2007</Boot_Port_Sec>", "", "<Ethernet_Update>",
         "<Boot_Port_Sec> is missing"},
        {"<Ope_Start_Address>0x07000", "<Ope_Start_Address>0x07G00", "<Ope_Start_Address>0x07G",
         "operation 2: <Ope_Start_Address> \"0x07G00\" is not a number"},
        {"<Ope_Start_Address>0x80000", "<Ope_Start_Address>-5", "<Ope_Start_Address>-5",
         "operation 3: <Ope_Start_Address> \"-5\" is out of range"},
        {"<Ope_Bank_Type>1", "<Ope_Bank_Type>300", "<Ope_Bank_Type>300",
         "operation 1: <Ope_Bank_Type> \"300\" is out of range (0 to 255)"},
        {"<Ope_Port>2008", "<Ope_Port>port", "<Ope_Port>port",
         "operation 1: <Ope_Port> \"port\" is not a number"},
        {"<Ope_IP_Address/>", "<Ope_IP_Address>1.2.3</Ope_IP_Address>", "<Ope_IP_Address>1.2.3",
         "operation 1: <Ope_IP_Address> \"1.2.3\" is not a usable IPv4 address"},
        {bank1, bank1 + ".old", ".old", "operation 2: the file to write does not exist: "},
        {bank1, Utf8_From_Path(workspace / "empty.bin"), "empty.bin",
         "operation 2: the file to write is empty"},
        {"<Ope_Write_Internal_Data>0", "<Ope_Write_Internal_Data>1", "<Ope_WID_Data>",
         "<Ope_WID_Data> \"0x00, 0x00, 0x00, 0x100\" is not a list of bytes"},
        {"<Protection>0x5E6</Protection>", "", "<Operation>",
         "operation 1: the operation writes protected memory, but the job lists no <Protection>"},
    };
    // Each case is one text edit of the valid job, so exactly one value is wrong.
    for (const auto& c : cases) {
        std::string text = Replace_All(job, c.from, c.to);
        // Turning internal data on alone leaves a valid byte list, so this case also puts 0x100
        // into the list; it is one too large for a byte.
        if (c.message.find("0x100") != std::string::npos)
            text = Replace_All(text, "0x00, 0x00, 0x00, 0x01", "0x00, 0x00, 0x00, 0x100");
        // Removing <Protection> is only an error when some operation has protection enabled, so
        // this case turns it on too.
        if (c.message.find("<Protection>") != std::string::npos)
            text = Replace_All(text, "<Ope_Protection_Enabled/>",
                               "<Ope_Protection_Enabled>1</Ope_Protection_Enabled>");
        Result<Update_Job> read = Read(text);
        // ASSERT stops the whole test at the first edited job that is read without an error.
        ASSERT_FALSE(read) << c.message;
        EXPECT_EQ(read.error().file, workspace / "Ethernet_Update.xml");
        // A substring match, because some messages go on, for example with the missing file's path
        // after "does not exist: ".
        EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
        if (!c.at.empty()) {
            // For a missing or unclosed element the line expected is the enclosing element's, such
            // as <Ethernet_Update> for a removed <Boot_Port_Sec>.
            EXPECT_EQ(read.error().line, Line_Of(text, c.at)) << c.message;
        }
    }

    // With option 3 the job lists no operation, as the expected message shows.
    Result<Update_Job> none = Read(Job(3));
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().message.find("lists no <Operation>"), std::string::npos);
    Result<Update_Job> missing = Read_Update_Job(workspace / "Nothing.xml", English);
    ASSERT_FALSE(missing);
    // Describe puts the file path, a colon and the message together.
    EXPECT_EQ(missing.error().Describe(),
              (workspace / "Nothing.xml").string() + ": the update job file does not exist");
}

// Parse_Update_Job never touches the disk for sizes; it asks the given function once for each file
// to write.
TEST_F(Job_Reader_Test, FromBytesTheSizesOfItsFilesComeFromTheGivenFunction) {
    const std::string text = Job(Update_Firmware);
    std::vector<fs::path> asked;
    const Result<Update_Job> job = Parse_Update_Job(
        text, workspace / "Ethernet_Update.xml",
        [&](const fs::path& file) {
            asked.push_back(file);
            return std::optional<uintmax_t>(10);
        },
        English);
    ASSERT_TRUE(job) << job.error().Describe();
    // With Update_Firmware only the master file is written, so it is the only size asked for.
    EXPECT_EQ(asked, std::vector<fs::path>{master / "SimZR9.sim"});
    EXPECT_EQ(job->operations.size(), 1u);

    const Result<Update_Job> missing = Parse_Update_Job(
        text, "Ethernet_Update.xml", [](const fs::path&) { return std::optional<uintmax_t>(); },
        English);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("the file to write does not exist"), std::string::npos);
    const Result<Update_Job> empty = Parse_Update_Job(
        text, "Ethernet_Update.xml", [](const fs::path&) { return std::optional<uintmax_t>(0); },
        English);
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.error().message.find("the file to write is empty"), std::string::npos);
    EXPECT_EQ(empty.error().line, Line_Of(text, "<Ope_FileName>"));
}

} // namespace
} // namespace zr9
