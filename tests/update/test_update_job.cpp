/*
 * Checks how the update job for the Ethernet updater is built and written. Build_Job_Document
 * turns folders, a device address, an option and a read-back flag into one XML text. The helpers
 * below put together the expected text from fixed pieces, with a Firmware operation from MASTER
 * and Bank operations from the project's bin folder. Compile_XML_Parameter_New_Boot writes that
 * text as Ethernet_Update.xml in the given folder. It writes nothing when the address is refused
 * or the file cannot be written.
 */
#include "common/core_texts.h"
#include "common/utf8_path.h"
#include "common/xml_file.h"
#include "temp_folder.h"
#include "update/update_job.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace zr9 {
namespace {

namespace fs = std::filesystem;
using test::Temp_Folder;

// Expected paths use the platform's own separator, "\" on Windows and "/" elsewhere, so they match
// what fs::path produces.
const std::string S(1, static_cast<char>(fs::path::preferred_separator));
// Given relative, as `zr9cfg job` may get them; the job names them from the current folder.
const fs::path Master = fs::path("W") / "MASTER";
const fs::path Project = fs::path("W") / "PROJECTS" / "Line 1";

// Resolved from the current folder when the tests start, so the expected file names are absolute
// even though Master and Project are relative; with the current folder /tmp/x, W is "/tmp/x/W".
const std::string W = Utf8_From_Path(fs::absolute("W"));

const std::string Header = "<Ethernet_Update><Version>1000</Version>"
                           "<Title>Norvex - RUZU5 Ethernet Update</Title>"
                           "<IP_Address_Dev>192.168.2.205</IP_Address_Dev>"
                           "<Application_Port>10000</Application_Port>"
                           "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec>"
                           "<Address_Protection>0x07800</Address_Protection>"
                           "<Protections><Protection>0x5E6</Protection></Protections>";

const std::string Operation_Start =
    "<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>"
    "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>"
    "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory>";

const std::string Operation_End = "<Ope_Address_CSS>0x07A00</Ope_Address_CSS>"
                                  "<Ope_Command_CSS>0x02</Ope_Command_CSS>"
                                  "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data>"
                                  "<Ope_WID_Address>0x07810</Ope_WID_Address>"
                                  "<Ope_WID_Command>0x02</Ope_WID_Command>"
                                  "<Ope_WID_Data>0x00, 0x00, 0x00, 0x01</Ope_WID_Data>";

// read_back and go_to_app are inserted as the literal text "0" or "1"; only the firmware operation
// has Bank_Type 1, start 0x8000 and Write_CSS 1.
std::string Firmware(const char* read_back, const char* go_to_app) {
    return Operation_Start + "<Ope_FileName>" + W + S + "MASTER" + S +
           "SimZR9.sim</Ope_FileName><Ope_Start_Address>0x8000</Ope_Start_Address>"
           "<Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>1</Ope_Bank_Type>"
           "<Ope_Read_Back>" +
           read_back + "</Ope_Read_Back><Ope_Write_CSS>1</Ope_Write_CSS>" + Operation_End +
           "<Ope_GoToApp_After>" + go_to_app + "</Ope_GoToApp_After></Operation>";
}

// Banks come from the project's bin folder with Bank_Type 2 and Write_CSS 0.
std::string Bank(const char* file, const char* address, const char* read_back,
                 const char* go_to_app) {
    return Operation_Start + "<Ope_FileName>" + W + S + "PROJECTS" + S + "Line 1" + S + "bin" + S +
           file + "</Ope_FileName><Ope_Start_Address>" + address +
           "</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>"
           "<Ope_Bank_Type>2</Ope_Bank_Type><Ope_Read_Back>" +
           read_back + "</Ope_Read_Back><Ope_Write_CSS>0</Ope_Write_CSS>" + Operation_End +
           "<Ope_GoToApp_After>" + go_to_app + "</Ope_GoToApp_After></Operation>";
}

// With the banks, the configuration whose history keeps them after a successful update.
std::string Job(const std::string& operations, bool banks = false) {
    const std::string project =
        banks ? "<Project_Folder>" + W + S + "PROJECTS" + S + "Line 1</Project_Folder>" : "";
    return Header + "<Operations>" + operations + "</Operations>" + project + "</Ethernet_Update>";
}

// Option 0 gives firmware, bank1 and bank2; option 1 gives firmware only; option 2 gives the banks
// only; option 3 gives an empty <Operations/> with no project folder. Only the last operation has
// GoToApp_After 1, and the project folder appears only when banks are written.
TEST(UpdateJob, OperationsForEachOptionAndReadBack) {
    const struct {
        int option;
        bool read_back;
        std::string expected;
    } cases[] = {
        {0, true,
         Job(Firmware("1", "0") + Bank("bank1.bin", "0x07000", "1", "0") +
                 Bank("bank2.bin", "0x80000", "1", "1"),
             true)},
        {1, true, Job(Firmware("1", "1"))},
        {2, true,
         Job(Bank("bank1.bin", "0x07000", "1", "0") + Bank("bank2.bin", "0x80000", "1", "1"),
             true)},
        {0, false,
         Job(Firmware("0", "0") + Bank("bank1.bin", "0x07000", "0", "0") +
                 Bank("bank2.bin", "0x80000", "0", "1"),
             true)},
        {1, false, Job(Firmware("0", "1"))},
        {3, true, Header + "<Operations/></Ethernet_Update>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Build_Job_Document(Master, Project, "192.168.2.205", c.option, c.read_back),
                  c.expected)
            << "option " << c.option << ", read back " << c.read_back;
}

TEST(UpdateJob, TheDeviceAddressIsCopiedAsTyped) {
    // A space and leading zeros pass through unchanged; building the document does not reformat
    // the address.
    const std::string job = Build_Job_Document(Master, Project, "192. 168.002.205", 1, true);
    EXPECT_NE(job.find("<IP_Address_Dev>192. 168.002.205</IP_Address_Dev>"), std::string::npos);
}

TEST(UpdateJob, WritingTwiceLeavesOneDocument) {
    Temp_Folder workspace;
    ASSERT_TRUE(
        Compile_XML_Parameter_New_Boot(workspace.path(), Master, Project, "10.0.0.1", 0, true));
    // The second write uses another address and options, and its document, firmware only without
    // read back, must fully replace the first.
    ASSERT_TRUE(Compile_XML_Parameter_New_Boot(workspace.path(), Master, Project, "192.168.2.205",
                                               1, false));

    const fs::path file = workspace / "Ethernet_Update.xml";
    EXPECT_EQ(Temp_Folder::Read(file), Job(Firmware("0", "1")));
    Result<Xml_Document> document = Load_Xml_File(file);
    ASSERT_TRUE(document) << document.error().Describe();
    // Exactly one top-level node shows that the second document was not appended to the first.
    EXPECT_EQ(std::distance(document.value()->begin(), document.value()->end()), 1);
}

TEST(UpdateJob, AnAddressTheUpdaterWouldRefuseWritesNoJob) {
    Temp_Folder workspace;
    // Refused forms include an octet over 255, all zeros, an empty string, markup, three or five
    // parts, multicast, broadcast, surrounding spaces, hex, an empty octet and four digits.
    for (const char* address :
         {"999.1.1.1", "0.0.0.0", "", "<IP/>", "1.2.3", "1.2.3.4.5", "224.0.0.1", "255.255.255.255",
          " 10.0.0.1", "10.0.0.1 ", "10.0.0.0x1", "1..2.3", "1234.0.0.1"}) {
        SCOPED_TRACE(address);
        Status written =
            Compile_XML_Parameter_New_Boot(workspace.path(), Master, Project, address, 0, true);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().text.index, core_text::Not_A_Device_Address.index);
        // The message quotes the refused address as typed.
        EXPECT_NE(written.error().message.find("\"" + std::string(address) + "\""),
                  std::string::npos);
        // Checked on each pass; the accepted addresses come after this loop because any of them
        // creates the file.
        EXPECT_FALSE(fs::exists(workspace / "Ethernet_Update.xml"));
    }
    for (const char* address : {"1.0.0.0", "10.0.0.1", "223.255.255.255", "127.0.0.1"})
        EXPECT_TRUE(
            Compile_XML_Parameter_New_Boot(workspace.path(), Master, Project, address, 0, true))
            << address;
}

TEST(UpdateJob, AJobThatCannotBeWrittenIsReported) {
    Temp_Folder workspace;
    const fs::path missing = workspace / "Missing";
    Status written = Compile_XML_Parameter_New_Boot(missing, Master, Project, "10.0.0.1", 0, true);
    ASSERT_FALSE(written);
    // The error names the file that would have been written, and the missing folder is not
    // created.
    EXPECT_EQ(written.error().file, missing / "Ethernet_Update.xml");
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace
} // namespace zr9
