// The banks of two known configurations, pinned by their CRC-32: the example and the largest
// configuration the windows can write. Any change to the readers or the builder that moves a
// single byte of either bank shows here. And the two ways of reading a list file, in the quick
// look's one pass or as a whole tree, give the same banks.
#include "common/crc32.h"
#include "common/project_files.h"
#include "common/text_encoding.h"
#include "image/image_builder.h"
#include "largest_project.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <map>

namespace zr9 {
namespace {

struct Known_Banks {
    const char* name;
    size_t bank1_size;
    uint32_t bank1_crc;
    size_t bank2_size;
    uint32_t bank2_crc;
};

void Expect_Banks(const std::filesystem::path& folder, const Known_Banks& known) {
    SCOPED_TRACE(known.name);
    Result<Config_Image> image = Build_Image(Project_Files::In_Folder(folder));
    ASSERT_TRUE(image) << image.error().Describe();
    EXPECT_EQ(image->bank1.size(), known.bank1_size);
    EXPECT_EQ(Crc32(image->bank1), known.bank1_crc);
    EXPECT_EQ(image->bank2.size(), known.bank2_size);
    EXPECT_EQ(Crc32(image->bank2), known.bank2_crc);
}

TEST(Known_Banks, TheExampleConfiguration) {
    Expect_Banks(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck",
                 {"Demo_Truck", 2048, 0x1cb5e068, 32971, 0x0d739a66});
}

TEST(Known_Banks, TheLargestConfiguration) {
    test::Temp_Folder folder;
    bench::Write_Largest_Project(folder.path());
    Expect_Banks(folder.path(), {"largest", 2048, 0x6b6e607d, 44798, 0xefde6bbb});
}

// A file in UTF-16 is always read as a whole tree: the same bytes in UTF-8 take the one pass.
std::string As_Utf16(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : Utf8_To_Utf16(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Builds the files of `files` (by file name) once as they are and once in UTF-16.
void Expect_One_Pass_And_Tree_Alike(const std::map<std::string, std::string>& files) {
    auto build = [&](bool utf16) {
        return Build_Image(Project_Files::In_Folder("p"), [&](const std::filesystem::path& file) {
            const auto found = files.find(file.filename().string());
            if (found == files.end())
                return Result<std::optional<std::string>>(std::optional<std::string>());
            return Result<std::optional<std::string>>(
                std::optional<std::string>(utf16 ? As_Utf16(found->second) : found->second));
        });
    };
    const Result<Config_Image> one_pass = build(false), tree = build(true);
    ASSERT_TRUE(one_pass && tree);
    EXPECT_EQ(one_pass->bank1, tree->bank1);
    EXPECT_EQ(one_pass->bank2, tree->bank2);
    EXPECT_EQ(one_pass->variables, tree->variables);
    EXPECT_EQ(one_pass->rec_frames, tree->rec_frames);
    EXPECT_EQ(one_pass->send_frames, tree->send_frames);
}

std::map<std::string, std::string> Files_Of(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const char* name :
         {"ParGen.xml", "OPC_UA_Server.xml", "J1939_Rec_Frames.xml", "J1939_Send_Frames.xml"})
        if (Result<std::optional<std::string>> bytes = Read_Existing_File(folder / name);
            bytes && *bytes)
            files[name] = **bytes;
    return files;
}

TEST(Known_Banks, OnePassAndWholeTreeReadTheKnownConfigurationsAlike) {
    Expect_One_Pass_And_Tree_Alike(
        Files_Of(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck"));
    test::Temp_Folder folder;
    bench::Write_Largest_Project(folder.path());
    Expect_One_Pass_And_Tree_Alike(Files_Of(folder.path()));
}

// The shapes a list file may take beyond the program's own: each read in one pass where it is
// plain, as a tree where not, and the banks the same either way.
TEST(Known_Banks, OnePassAndWholeTreeReadUnusualListsAlike) {
    const std::string receive_rows =
        R"(<row PGN="65262" SA="3" DP="1" TP="Y" TP_Start="2" TP_NByte="12" Delete="Y"/>)"
        R"(<row PGN="61444" SA="0" Mnemonic="x"><note PGN="1"/>text</row>)"
        R"(<!-- a comment between rows --><other SA="7" PGN="65265" TP_NByte="3"/>)";
    const struct {
        const char* what;
        const char* file;
        std::string text;
    } cases[] = {
        {"rows of any name, children and text inside, comments between", "J1939_Rec_Frames.xml",
         "<Receive_J1939>" + receive_rows + "</Receive_J1939><!--SW_VERSION = 1.000-->"},
        {"a comment before the root element", "J1939_Rec_Frames.xml",
         "<!--c--><Receive_J1939>" + receive_rows + "</Receive_J1939>"},
        {"references, tabs and line breaks in values", "J1939_Send_Frames.xml",
         "<Transmit_J1939><row PGN=\"&#54;5280\" SA=\"1&#10;\" TP_NByte=\"\t8\" On_Timer=\"Y\" "
         "SendTimer=\"1&amp;0\"/><row PGN=\"65281\" SA=\"\r\n2\"/></Transmit_J1939>"},
        {"a row without PGN ends the list", "J1939_Send_Frames.xml",
         R"(<Transmit_J1939><row PGN="65280" SA="1"/><row SA="2"/><row PGN="65281"/></Transmit_J1939>)"},
        {"rows that name their attributes alike, in another order, fewer, more or unknown",
         "J1939_Send_Frames.xml",
         R"(<Transmit_J1939><row PGN="65280" SA="1" TP_NByte="3"/><row PGN="65281" SA="2" )"
         R"(TP_NByte="12"/><row SA="3" PGN="65282"/><row SA="4" PGN="65283"/><row PGN="65284" )"
         R"(SA="5" TP_NByte="4" On_Timer="Y" SendTimer="50"/><row X="1" PGN="65285" SA="6"/>)"
         R"(<row X="2" PGN="65286" SA="7"/><row PGN="65287" SA="8" TP_NByte="2"/>)"
         R"(</Transmit_J1939>)"},
        {"a byte-order mark and blanks between rows", "J1939_Rec_Frames.xml",
         "\xEF\xBB\xBF<Receive_J1939>\n  <row PGN=\"1\" SA=\"2\"/>\n  <row PGN=\"3\"/>\n"
         "</Receive_J1939>"},
        {"variables below the second element, a second variables element", "OPC_UA_Server.xml",
         R"(<OPC_UA_Server><Other><row Enable="Y" Type="Byte" Name="no"/></Other>)"
         R"(<OPC_UA_Server_Variables><row Enable="y" Type="UInt16" Position="4" Length="2" )"
         R"(Name="Speed" ReadWrite="Read/Write"/><row Enable="N" Name="off"/>)"
         R"(<row Type="Byte" Name="no Enable"/><deeper><row Enable="Y" Name="too deep"/></deeper>)"
         R"(</OPC_UA_Server_Variables><OPC_UA_Server_Variables><row Enable="Y" Name="second"/>)"
         R"(</OPC_UA_Server_Variables></OPC_UA_Server>)"},
        {"a root of another name", "OPC_UA_Server.xml",
         R"(<Variables><OPC_UA_Server_Variables><row Enable="Y" Name="a"/>)"
         R"(</OPC_UA_Server_Variables></Variables>)"},
        {"a name with references and letters beyond ASCII", "OPC_UA_Server.xml",
         R"(<OPC_UA_Server><OPC_UA_Server_Variables><row Enable="Y" Type="String" Length="8" )"
         R"(Name="Drehzahl_&#228;ß" Position="0"/><row Enable="Y" Type="Byte" Name="Öl" )"
         R"(Position="9" Length="1"/></OPC_UA_Server_Variables></OPC_UA_Server>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Expect_One_Pass_And_Tree_Alike({{c.file, c.text}});
    }
}

} // namespace
} // namespace zr9
