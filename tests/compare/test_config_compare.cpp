// What differs between two configurations, and between a configuration and bank files: exactly
// the differences made, one line each.
#include "common/project_files.h"
#include "compare/config_compare.h"
#include "image/image_builder.h"
#include "image/memory_layout.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr9 {
namespace {

namespace fs = std::filesystem;
using test::Temp_Folder;
using Lines = std::vector<std::string>;

// The example configuration in a folder of its own.
class Example {
public:
    // Each Example copies the whole example folder recursively into its own temporary folder, so
    // edits to one copy never reach the other or the examples themselves.
    Example() {
        fs::copy(fs::path(ZR9_EXAMPLES_DIR) / "Demo_Truck", folder.path(),
                 fs::copy_options::recursive);
    }
    // Replaces `from` (which must be there) by `to` in a project file.
    void Edit(const char* file, const std::string& from, const std::string& to) const {
        // Only the first occurrence of `from` is replaced; if it is missing, ASSERT_NE ends this
        // helper before the file is written, and the calling test records the failure and goes on.
        std::string text = Temp_Folder::Read(folder / file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << file << ": " << from;
        text.replace(at, from.size(), to);
        folder.Write(file, text);
    }
    // The files are found from the folder path each time this is called, so it sees every edit
    // made before the call.
    Project_Files Files() const { return Project_Files::In_Folder(folder.path()); }

    Temp_Folder folder;
};

// The order of the differences is kept, so comparing with a case's expected lines checks their
// order as well as their wording.
Lines Texts_Of(const std::vector<Difference>& differences) {
    Lines lines;
    for (const Difference& difference : differences)
        lines.push_back(difference.text);
    return lines;
}

// ET1_Row has to match a row of the example's receive list character for character, because Edit
// asserts that `from` is present; Oil_Row and Fuel_Row are only ever inserted.
const std::string Oil_Row = "<row Enable=\"Y\" Type=\"Float\" Position=\"40\" Length=\"4\" "
                            "Name=\"OilPressure\" ReadWrite=\"Read Only\" Mnemonic=\"EFL/P1\"/>";
const std::string ET1_Row = "<row DP=\"0\" PGN=\"65262\" SA=\"0\" TP=\"N\" TP_Start=\"0\" "
                            "TP_NByte=\"8\" Delete=\"Y\" OnRequest=\"N\" OnReq_Time=\"1000\" "
                            "Mnemonic=\"ET1 engine temperature\"/>";
const std::string Fuel_Row = "<row DP=\"0\" PGN=\"65266\" SA=\"0\" TP=\"N\" TP_Start=\"0\" "
                             "TP_NByte=\"8\" Delete=\"Y\" OnRequest=\"N\" OnReq_Time=\"1000\" "
                             "Mnemonic=\"LFE fuel economy\"/>";

// One case for both comparison tests: a name for the failure trace, an edit applied only to the
// second copy, and the expected difference texts in order.
struct Case {
    const char* name;
    std::function<void(const Example&)> edit; // made to the second configuration
    Lines lines;
};

// Each case builds two fresh copies, so no edit carries over from one case to the next.
TEST(Compare_Configurations, ExactlyTheDifferencesMade) {
    const Case cases[] = {
        {"the same", [](const Example&) {}, {}},
        {"an inserted row",
         [](const Example& b) {
             // The oil row goes in front of the row at position 16; being reported as row 3 shows
             // that the position-16 row was the third row before the insert.
             b.Edit(OPC_UA_Server_File_Name, "<row Enable=\"Y\" Type=\"UInt16\" Position=\"16\"",
                    Oil_Row + "<row Enable=\"Y\" Type=\"UInt16\" Position=\"16\"");
         },
         {"OPC_UA_Server.xml, row 3: inserted, Enable Y, Type \"Float\", Position \"40\", Length "
          "\"4\", Name \"OilPressure\", R/W \"Read Only\", Mnemonic \"EFL/P1\""}},
        {"a changed setting",
         [](const Example& b) {
             // The '>' and '<' around the value make the match cover the whole value 4840, so a
             // longer value that only starts with those digits cannot be hit.
             b.Edit(ParGen_File_Name, "<OPC_UA_Server_Port>4840<", "<OPC_UA_Server_Port>4841<");
         },
         {"ParGen.xml, OPC_UA_Server_Port: \"4840\" becomes \"4841\""}},
        {"a deleted row",
         [](const Example& b) { b.Edit(J1939_Rec_Frames_File_Name, ET1_Row, ""); },
         {"J1939_Rec_Frames.xml, row 2: deleted, was Data Page \"0\", PGN \"65262\", Source "
          "Address \"0\", Transport Protocol N, Start Byte \"0\", N Byte \"8\", Cancel Data Y, On "
          "Request N, Time(ms) \"1000\", Mnemonic \"ET1 engine temperature\""}},
        {"a changed cell",
         [](const Example& b) {
             b.Edit(J1939_Send_Frames_File_Name, "SendTimer=\"100\"", "SendTimer=\"200\"");
         },
         {"J1939_Send_Frames.xml, row 1, Send Timer: \"100\" becomes \"200\""}},
        {"a row inserted above a changed one",
         [](const Example& b) {
             // Fuel_Row goes right after the opening tag and becomes row 1, which pushes the ET1
             // row from 2 to 3; its changed mnemonic is reported against both numbers because the
             // alignment pairs it with its old row.
             b.Edit(J1939_Rec_Frames_File_Name, "<Receive_J1939>", "<Receive_J1939>" + Fuel_Row);
             b.Edit(J1939_Rec_Frames_File_Name, "ET1 engine temperature", "ET1 temperatures");
         },
         {"J1939_Rec_Frames.xml, row 1: inserted, Data Page \"0\", PGN \"65266\", Source Address "
          "\"0\", Transport Protocol N, Start Byte \"0\", N Byte \"8\", Cancel Data Y, On Request "
          "N, Time(ms) \"1000\", Mnemonic \"LFE fuel economy\"",
          "J1939_Rec_Frames.xml, row 3 (row 2 before), Mnemonic: \"ET1 engine temperature\" "
          "becomes \"ET1 temperatures\""}},
        {"a key only the first has, and a ticked box",
         [](const Example& b) {
             // The removed key is reported with its old value, and the first Float row with Enable
             // N is reported as one changed cell, keeping its row number 5 because no rows moved.
             b.Edit(ParGen_File_Name, "<NTP_Poll_Time>3600</NTP_Poll_Time>", "");
             b.Edit(OPC_UA_Server_File_Name, "Enable=\"N\" Type=\"Float\"",
                    "Enable=\"Y\" Type=\"Float\"");
         },
         {"ParGen.xml, NTP_Poll_Time: removed, was \"3600\"",
          "OPC_UA_Server.xml, row 5, Enable: N becomes Y"}},
        {"a missing list file is an empty list",
         [](const Example& b) { fs::remove(b.folder / J1939_Send_Frames_File_Name); },
         {"J1939_Send_Frames.xml, row 1: deleted, was Priority \"6\", Data Page \"0\", PGN "
          "\"65280\", Source Address \"39\", N Bytes \"8\", Request N, Data Change Y, On Timer Y, "
          "Send Timer \"100\", Mnemonic \"speed setpoint and beacon\"",
          "J1939_Send_Frames.xml, row 2: deleted, was Priority \"3\", Data Page \"0\", PGN \"0\", "
          "Source Address \"39\", N Bytes \"8\", Request Y, Data Change N, On Timer N, Mnemonic "
          "\"TSC1 on request\""}},
    };
    // The text table supplies the wording of every difference, such as "inserted", "deleted" and
    // "becomes".
    const Text_Table texts;
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to every failure inside this loop body.
        SCOPED_TRACE(c.name);
        Example a, b;
        // Only b is edited, so each expected line reads from the first configuration to the
        // second.
        c.edit(b);
        Result<std::vector<Difference>> differences =
            Compare_Configurations(a.Files(), b.Files(), texts);
        // A failed comparison stops the case here and prints the error's own description.
        ASSERT_TRUE(differences) << differences.error().Describe();
        EXPECT_EQ(Texts_Of(*differences), c.lines);
    }
}

// A list file that cannot be parsed makes the whole comparison fail, and the error names the file
// on the side it came from.
TEST(Compare_Configurations, AFileThatIsNotXmlIsAnErrorNamingIt) {
    Example a, b;
    // The row element is never closed before its parent ends, so the file is not well-formed XML.
    b.folder.Write(J1939_Rec_Frames_File_Name, "<Receive_J1939><row PGN=\"1\"></Receive_J1939>");
    const Text_Table texts;
    Result<std::vector<Difference>> differences =
        Compare_Configurations(a.Files(), b.Files(), texts);
    ASSERT_FALSE(differences);
    // The error carries b's path, not a's, so the file that would not parse can be found.
    EXPECT_EQ(differences.error().file, b.folder / J1939_Rec_Frames_File_Name);
}

// What writing the configuration's image would change in a device holding the example's image.
TEST(Compare_Images, ExactlyTheFieldsThatChange) {
    // These cases compare the images built from two configurations, so each line names a bank file
    // and a field of the image rather than a project file and a cell.
    const Case cases[] = {
        {"the same image", [](const Example&) {}, {}},
        {"one frame differs",
         [](const Example& b) {
             // The send timer of the first transmit row shows up in bank2.bin as send[0], in
             // milliseconds.
             b.Edit(J1939_Send_Frames_File_Name, "SendTimer=\"100\"", "SendTimer=\"250\"");
         },
         {"bank2.bin, send[0], Send_Timer: 100 ms becomes 250 ms"}},
        {"a setting of bank 1",
         [](const Example& b) {
             // A single ParGen setting appears in bank1.bin as one changed field, reported as the
             // whole address.
             b.Edit(ParGen_File_Name, "<OPC_UA_Server_IP4>205<", "<OPC_UA_Server_IP4>206<");
         },
         {"bank1.bin, Server_IP: 192.168.2.205 becomes 192.168.2.206"}},
        {"an inserted frame moves the data of the frames below it",
         [](const Example& b) { b.Edit(J1939_Rec_Frames_File_Name, ET1_Row, Fuel_Row + ET1_Row); },
         {"bank1.bin, Rec_Data_Total: 44 bytes becomes 52 bytes",
          "bank1.bin, Rec_Frame_Count: 4 becomes 5",
          "bank2.bin, rec[1]: inserted, CAN_ID 0x00FEF200: priority 0, DP 0, PGN 65266 (0xFEF2), "
          "SA 0, Send_Timer 0 ms, Data_Timeout 5000 ms, Data_Offset 8, TP_Start 0, TP_NByte 8, "
          "OnReq_Time 1000 ms, TP 0, Frame_Flags 0x00 (none)",
          "bank2.bin, rec[2] (rec[1] before), Data_Offset: 8 becomes 16",
          "bank2.bin, rec[3] (rec[2] before), Data_Offset: 16 becomes 24",
          "bank2.bin, rec[4] (rec[3] before), Data_Offset: 24 becomes 32"}},
        {"a variable renamed",
         [](const Example& b) {
             // Renaming a variable changes only the name field of its entry; the entry keeps its
             // index, 5.
             b.Edit(OPC_UA_Server_File_Name, "Name=\"BeaconOn\"", "Name=\"Beacon\"");
         },
         {"bank2.bin, var[5], name: \"BeaconOn\" becomes \"Beacon\""}},
    };
    const Text_Table texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Example a, b;
        c.edit(b);
        // Both images are built from their own folders before they are compared, so a build error
        // in either one stops the case here.
        Result<Image_Banks> before = Build_Image_Banks(a.Files());
        Result<Image_Banks> after = Build_Image_Banks(b.Files());
        // A failure here does not say which of the two builds failed.
        ASSERT_TRUE(before && after);
        // The comparison reads the built banks only, and Differences hold text ready for display.
        Result<std::vector<Difference>> differences = Compare_Images(*before, *after, texts);
        ASSERT_TRUE(differences) << differences.error().Describe();
        EXPECT_EQ(Texts_Of(*differences), c.lines);
    }
}

// When one side has no bank1, only bank2 is compared; a bank that fails its checksum makes the
// whole comparison fail and names the file recorded for that bank.
TEST(Compare_Images, OnlyTheBanksBothSidesHaveAndABankTheDecoderRefusesIsAnError) {
    Example a;
    Result<Image_Banks> built = Build_Image_Banks(a.Files());
    ASSERT_TRUE(built);
    const Text_Table texts;
    // bank1 is left unset here, so this side has bank2 only.
    Image_Banks only_bank2;
    only_bank2.bank2 = built->bank2;
    // The built image's bank2 is identical to this side's, so there is nothing to report even
    // though the built side also has bank1.
    Result<std::vector<Difference>> same = Compare_Images(only_bank2, *built, texts);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->empty());

    Image_Banks broken = *built;
    (*broken.bank1)[100] ^= 1; // the checksum no longer matches
    // The "old" folder is never created, so the file named in the error can only come from this
    // field and not from a file on disk.
    broken.bank1_file = a.folder / "old" / Bank1_File_Name;
    Result<std::vector<Difference>> refused = Compare_Images(broken, *built, texts);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().file, broken.bank1_file);
    // The message says the bank is not trusted and gives no field differences.
    EXPECT_NE(refused.error().message.find("not trusted"), std::string::npos);
}

TEST(Compare_Images, TheQuestionOfStepSixListsTheChangesAndTheRest) {
    const Text_Table texts;
    std::vector<Difference> differences;
    for (int i = 0; i < 14; ++i)
        differences.push_back({"bank2.bin", Difference_Kind::Changed, "line " + std::to_string(i)});
    // The device address and the time of the last write are placed word for word into the heading.
    const std::string question =
        Write_Anyway_Question(differences, "127.0.0.1", "2026-12-13 10:20:30 UTC", texts, 12);
    std::string expected = "Compared with the image last written to 127.0.0.1 (2026-12-13 "
                           "10:20:30 UTC), the device would change (14):";
    for (int i = 0; i < 12; ++i)
        expected += "\nline " + std::to_string(i);
    // 14 differences minus the 12 lines shown leaves 2 more.
    expected += "\n... and 2 more\n\nWrite the image into the device?";
    EXPECT_EQ(question, expected);
}

} // namespace
} // namespace zr9
