/*
 * Checks how ParGen_Settings are read from and written to their XML file. Load_ParGen turns a file
 * into a record, taking defaults for every key that is absent or unusable and never creating the
 * file; Parse_ParGen does the same from text in memory, and Save_ParGen always writes the whole
 * file again in one fixed key order with a version comment after the root. Table-driven suites
 * compare a loaded file with the default record changed by a lambda, check which pieces a resaved
 * file keeps or drops, and load back what was saved. The failure cases expect the file and line in
 * load errors, and a failed save that leaves the folder exactly as it was.
 */
#include "settings/pargen_settings.h"
#include "short_disk.h"
#include "temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

// Failures show a record as the file it would become, which names every key.
void PrintTo(const ParGen_Settings& settings, std::ostream* out) {
    test::Temp_Folder folder;
    const std::filesystem::path file = folder / "print.xml";
    if (Save_ParGen(file, settings))
        *out << test::Temp_Folder::Read(file);
    if (settings.Eth_Conn_DHCP_WiFi)
        *out << " (Eth_Conn_DHCP_WiFi set)";
}

namespace {

namespace fs = std::filesystem;
using test::Temp_Folder;

// The text goes in unescaped, so a case can nest elements inside a key or write texts the saver
// never would.
std::string Key(std::string_view name, std::string_view text) {
    std::string element = "<" + std::string(name) + ">";
    element += text;
    return element + "</" + std::string(name) + ">";
}

std::string Par_Gen(std::string_view children) {
    return "<Par_Gen>" + std::string(children) + "</Par_Gen>";
}

// Every entry below the folder with the bytes of each file, to show that nothing changed.
std::vector<std::string> Folder_Snapshot(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // Paths relative to the folder in generic form, and the sort afterwards, keep two
        // snapshots comparable whatever order the directory is walked in.
        std::string line = entry.path().lexically_relative(folder).generic_string();
        if (entry.is_regular_file())
            line += " = " + Temp_Folder::Read(entry.path());
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// What a default record saves as, byte for byte: keys in fixed order, flags as 0, empty texts as
// self-closing elements, no line breaks, and the version comment after the root.
const std::string Default_File = "<Par_Gen>"
                                 "<Eth_Conn_Device_Name/>"
                                 "<Eth_Conn_DHCP_Cable>0</Eth_Conn_DHCP_Cable>"
                                 "<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"
                                 "<Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS>"
                                 "<Eth_Conn_Primary_DNS1>8</Eth_Conn_Primary_DNS1>"
                                 "<Eth_Conn_Primary_DNS2>8</Eth_Conn_Primary_DNS2>"
                                 "<Eth_Conn_Primary_DNS3>8</Eth_Conn_Primary_DNS3>"
                                 "<Eth_Conn_Primary_DNS4>8</Eth_Conn_Primary_DNS4>"
                                 "<Eth_Conn_Secondary_DNS1>8</Eth_Conn_Secondary_DNS1>"
                                 "<Eth_Conn_Secondary_DNS2>8</Eth_Conn_Secondary_DNS2>"
                                 "<Eth_Conn_Secondary_DNS3>8</Eth_Conn_Secondary_DNS3>"
                                 "<Eth_Conn_Secondary_DNS4>8</Eth_Conn_Secondary_DNS4>"
                                 "<OPC_UA_Server_IP1>192</OPC_UA_Server_IP1>"
                                 "<OPC_UA_Server_IP2>168</OPC_UA_Server_IP2>"
                                 "<OPC_UA_Server_IP3>0</OPC_UA_Server_IP3>"
                                 "<OPC_UA_Server_IP4>10</OPC_UA_Server_IP4>"
                                 "<OPC_UA_Server_SM1>255</OPC_UA_Server_SM1>"
                                 "<OPC_UA_Server_SM2>255</OPC_UA_Server_SM2>"
                                 "<OPC_UA_Server_SM3>255</OPC_UA_Server_SM3>"
                                 "<OPC_UA_Server_SM4>0</OPC_UA_Server_SM4>"
                                 "<OPC_UA_Server_GAT1>192</OPC_UA_Server_GAT1>"
                                 "<OPC_UA_Server_GAT2>168</OPC_UA_Server_GAT2>"
                                 "<OPC_UA_Server_GAT3>0</OPC_UA_Server_GAT3>"
                                 "<OPC_UA_Server_GAT4>1</OPC_UA_Server_GAT4>"
                                 "<OPC_UA_Server_EN_GAT>0</OPC_UA_Server_EN_GAT>"
                                 "<OPC_UA_Server_Port>4840</OPC_UA_Server_Port>"
                                 "<J1939_BAUDRATE>6</J1939_BAUDRATE>"
                                 "<J1939_TIMEOUT>0</J1939_TIMEOUT>"
                                 "<J1939_PEER_TO_PEER>0</J1939_PEER_TO_PEER>"
                                 "<J1939_Device_ID>0</J1939_Device_ID>"
                                 "<NTP_Server_URL/>"
                                 "<NTP_Poll_Time/>"
                                 "</Par_Gen>"
                                 "<!--SW_VERSION = 1.000-->";

// ---------------------------------------------------------------------------------------------
// The file as a whole

TEST(ParGen_File, MissingFileLoadsEveryDefaultAndSavesThemAsTheFullFile) {
    Temp_Folder folder;
    const fs::path file = folder / "ParGen.xml";

    // A missing file is not an error: the load gives the default record.
    Result<ParGen_Settings> loaded = Load_ParGen(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    EXPECT_EQ(*loaded, ParGen_Settings{});
    EXPECT_FALSE(fs::exists(file)) << "a load never creates the file";

    Status saved = Save_ParGen(file, *loaded);
    ASSERT_TRUE(saved.ok()) << saved.error().Describe();
    EXPECT_EQ(Temp_Folder::Read(file), Default_File);
}

// Distinct values everywhere, so that a value written under or read from a neighbour's key
// would show.
TEST(ParGen_File, EveryFieldHasItsOwnKey) {
    ParGen_Settings settings;
    settings.Eth_Conn_Device_Name = "ZR9-Line3";
    settings.Eth_Conn_DHCP_Cable = true;
    settings.Eth_Conn_Enable_DNS = true;
    settings.Eth_Conn_Primary_DNS1 = "1";
    settings.Eth_Conn_Primary_DNS2 = "2";
    settings.Eth_Conn_Primary_DNS3 = "3";
    settings.Eth_Conn_Primary_DNS4 = "4";
    settings.Eth_Conn_Secondary_DNS1 = "5";
    settings.Eth_Conn_Secondary_DNS2 = "6";
    settings.Eth_Conn_Secondary_DNS3 = "7";
    // 9 rather than 8, since 8 is every DNS byte's default and would not show a misplaced value.
    settings.Eth_Conn_Secondary_DNS4 = "9";
    settings.OPC_UA_Server_IP1 = "11";
    settings.OPC_UA_Server_IP2 = "12";
    settings.OPC_UA_Server_IP3 = "13";
    settings.OPC_UA_Server_IP4 = "14";
    settings.OPC_UA_Server_SM1 = "21";
    settings.OPC_UA_Server_SM2 = "22";
    settings.OPC_UA_Server_SM3 = "23";
    settings.OPC_UA_Server_SM4 = "24";
    settings.OPC_UA_Server_GAT1 = "31";
    settings.OPC_UA_Server_GAT2 = "32";
    settings.OPC_UA_Server_GAT3 = "33";
    settings.OPC_UA_Server_GAT4 = "34";
    settings.OPC_UA_Server_EN_GAT = true;
    settings.OPC_UA_Server_Port = "502";
    // Baud is held as a number, while the other numeric settings stay texts.
    settings.J1939_BAUDRATE = 9;
    settings.J1939_TIMEOUT = "100000";
    settings.J1939_PEER_TO_PEER = true;
    settings.J1939_Device_ID = "254";
    settings.NTP_Server_URL = "pool.ntp.org";
    settings.NTP_Poll_Time = "3600";
    const std::string expected_file = "<Par_Gen>"
                                      "<Eth_Conn_Device_Name>ZR9-Line3</Eth_Conn_Device_Name>"
                                      "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>"
                                      "<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"
                                      "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"
                                      "<Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1>"
                                      "<Eth_Conn_Primary_DNS2>2</Eth_Conn_Primary_DNS2>"
                                      "<Eth_Conn_Primary_DNS3>3</Eth_Conn_Primary_DNS3>"
                                      "<Eth_Conn_Primary_DNS4>4</Eth_Conn_Primary_DNS4>"
                                      "<Eth_Conn_Secondary_DNS1>5</Eth_Conn_Secondary_DNS1>"
                                      "<Eth_Conn_Secondary_DNS2>6</Eth_Conn_Secondary_DNS2>"
                                      "<Eth_Conn_Secondary_DNS3>7</Eth_Conn_Secondary_DNS3>"
                                      "<Eth_Conn_Secondary_DNS4>9</Eth_Conn_Secondary_DNS4>"
                                      "<OPC_UA_Server_IP1>11</OPC_UA_Server_IP1>"
                                      "<OPC_UA_Server_IP2>12</OPC_UA_Server_IP2>"
                                      "<OPC_UA_Server_IP3>13</OPC_UA_Server_IP3>"
                                      "<OPC_UA_Server_IP4>14</OPC_UA_Server_IP4>"
                                      "<OPC_UA_Server_SM1>21</OPC_UA_Server_SM1>"
                                      "<OPC_UA_Server_SM2>22</OPC_UA_Server_SM2>"
                                      "<OPC_UA_Server_SM3>23</OPC_UA_Server_SM3>"
                                      "<OPC_UA_Server_SM4>24</OPC_UA_Server_SM4>"
                                      "<OPC_UA_Server_GAT1>31</OPC_UA_Server_GAT1>"
                                      "<OPC_UA_Server_GAT2>32</OPC_UA_Server_GAT2>"
                                      "<OPC_UA_Server_GAT3>33</OPC_UA_Server_GAT3>"
                                      "<OPC_UA_Server_GAT4>34</OPC_UA_Server_GAT4>"
                                      "<OPC_UA_Server_EN_GAT>1</OPC_UA_Server_EN_GAT>"
                                      "<OPC_UA_Server_Port>502</OPC_UA_Server_Port>"
                                      "<J1939_BAUDRATE>9</J1939_BAUDRATE>"
                                      "<J1939_TIMEOUT>100000</J1939_TIMEOUT>"
                                      "<J1939_PEER_TO_PEER>1</J1939_PEER_TO_PEER>"
                                      "<J1939_Device_ID>254</J1939_Device_ID>"
                                      "<NTP_Server_URL>pool.ntp.org</NTP_Server_URL>"
                                      "<NTP_Poll_Time>3600</NTP_Poll_Time>"
                                      "</Par_Gen>"
                                      "<!--SW_VERSION = 1.000-->";
    Temp_Folder folder;
    const fs::path file = folder / "ParGen.xml";

    Status saved = Save_ParGen(file, settings);
    ASSERT_TRUE(saved.ok()) << saved.error().Describe();
    EXPECT_EQ(Temp_Folder::Read(file), expected_file);

    // A hand-written copy of the expected text must load back into the same record, so the loader
    // reads every key the saver writes.
    const fs::path written_by_hand = folder.Write("ByHand.xml", expected_file);
    Result<ParGen_Settings> loaded = Load_ParGen(written_by_hand);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    EXPECT_EQ(*loaded, settings);
}

TEST(ParGen_File, WiFiIsWrittenClearWhateverTheRecordHolds) {
    Temp_Folder folder;
    const fs::path file = folder / "ParGen.xml";
    ParGen_Settings settings;
    settings.Eth_Conn_DHCP_WiFi = true;

    // Nothing but the WiFi flag differs from the default record, so the whole file must equal
    // Default_File.
    ASSERT_TRUE(Save_ParGen(file, settings).ok());
    EXPECT_EQ(Temp_Folder::Read(file), Default_File);
}

// ---------------------------------------------------------------------------------------------
// Loading: each case is a file and how the loaded record differs from the defaults.

struct Load_Case {
    const char* name;
    std::string file;
    // Defaults to doing nothing, so a case without a lambda expects the plain default record.
    std::function<void(ParGen_Settings&)> differs = [](ParGen_Settings&) {};
};

// Lets GoogleTest print a case by its name when an assertion fails.
std::ostream& operator<<(std::ostream& out, const Load_Case& c) {
    return out << c.name;
}

// Each case is a file plus the changes its lambda makes; every field the lambda leaves alone must
// come out at its default. J1939_BAUDRATE is read as a decimal number, after a $ as hexadecimal,
// or after leading blanks, and stays at its default 6 when empty or letters. OPC_UA_Server_EN_DNS
// turns Eth_Conn_Enable_DNS on only for the text 1 and clears it for any other text.
const Load_Case Load_Cases[] = {
    {"OnlyThePort", Par_Gen(Key("OPC_UA_Server_Port", "502")),
     [](ParGen_Settings& s) { s.OPC_UA_Server_Port = "502"; }},
    {"EmptyRoot", "<Par_Gen/>"},
    {"FirstNodeIsAComment", "<!--notes--><Par_Gen>" + Key("OPC_UA_Server_Port", "502") +
                                Key("J1939_BAUDRATE", "2") + "</Par_Gen>"},
    {"RootOfAnotherName", "<Settings>" + Key("OPC_UA_Server_Port", "502") + "</Settings>",
     [](ParGen_Settings& s) { s.OPC_UA_Server_Port = "502"; }},
    {"DuplicateKeyFirstWins",
     Par_Gen(Key("OPC_UA_Server_Port", "502") + Key("OPC_UA_Server_Port", "503")),
     [](ParGen_Settings& s) { s.OPC_UA_Server_Port = "502"; }},
    // The first occurrence decides even when it is unusable; a later one is not consulted.
    {"KeyHoldingElementsIsMissing",
     Par_Gen(Key("OPC_UA_Server_Port", "<Value>502</Value>") + Key("OPC_UA_Server_Port", "503") +
             Key("J1939_BAUDRATE", "<Value>2</Value>"))},
    {"NamesAreCaseSensitive", Par_Gen(Key("opc_ua_server_port", "502"))},
    {"OnlyDirectChildrenCount", Par_Gen(Key("Group", Key("OPC_UA_Server_Port", "502")))},
    {"EmptyKeyIsAnEmptyValueNotTheDefault",
     Par_Gen("<OPC_UA_Server_Port/>" + Key("Eth_Conn_Primary_DNS1", "")),
     [](ParGen_Settings& s) {
         // A self-closing key and an empty element both give an empty text, not the default.
         s.OPC_UA_Server_Port = "";
         s.Eth_Conn_Primary_DNS1 = "";
     }},
    {"NumberTextsKeepTheirSpelling",
     Par_Gen(Key("OPC_UA_Server_IP1", "010") + Key("OPC_UA_Server_IP2", " 7 ") +
             Key("J1939_TIMEOUT", "$10") + Key("J1939_Device_ID", "   ") +
             Key("NTP_Poll_Time", "abc")),
     [](ParGen_Settings& s) {
         // Number texts are kept exactly as spelled, leading zero, blanks, dollar sign and letters
         // included.
         s.OPC_UA_Server_IP1 = "010";
         s.OPC_UA_Server_IP2 = " 7 ";
         s.J1939_TIMEOUT = "$10";
         s.J1939_Device_ID = "   ";
         s.NTP_Poll_Time = "abc";
     }},
    {"IndentedFileWithDeclaration",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Par_Gen>\r\n  " + Key("J1939_TIMEOUT", "5") +
         "\r\n  " + Key("NTP_Server_URL", "pool.ntp.org") +
         "\r\n</Par_Gen>\r\n<!--SW_VERSION = 1.000-->\r\n",
     [](ParGen_Settings& s) {
         // The XML declaration, CRLF line breaks, indentation and the trailing comment do not
         // change what is read.
         s.J1939_TIMEOUT = "5";
         s.NTP_Server_URL = "pool.ntp.org";
     }},
    {"WiFiIsNeverRead", Par_Gen(Key("Eth_Conn_DHCP_WiFi", "1"))},
    {"BaudLettersGive250K", Par_Gen(Key("J1939_BAUDRATE", "abc"))},
    {"BaudEmptyGives250K", Par_Gen("<J1939_BAUDRATE/>")},
    {"BaudDecimal", Par_Gen(Key("J1939_BAUDRATE", "7")),
     [](ParGen_Settings& s) { s.J1939_BAUDRATE = 7; }},
    {"BaudHexadecimal", Par_Gen(Key("J1939_BAUDRATE", "$9")),
     [](ParGen_Settings& s) { s.J1939_BAUDRATE = 9; }},
    {"BaudLeadingBlanks", Par_Gen(Key("J1939_BAUDRATE", "  3")),
     [](ParGen_Settings& s) { s.J1939_BAUDRATE = 3; }},
    {"LegacyDnsReplacesPrimaryDns",
     Par_Gen(Key("Eth_Conn_Primary_DNS1", "9") + Key("Eth_Conn_Primary_DNS2", "9") +
             Key("Eth_Conn_Primary_DNS3", "9") + Key("Eth_Conn_Primary_DNS4", "9") +
             Key("OPC_UA_Server_DNS1", "1") + Key("OPC_UA_Server_DNS2", "2") +
             Key("OPC_UA_Server_DNS3", "3") + Key("OPC_UA_Server_DNS4", "4")),
     [](ParGen_Settings& s) {
         // Each legacy OPC_UA_Server_DNSn byte replaces Eth_Conn_Primary_DNSn, here 9 becoming 1
         // to 4.
         s.Eth_Conn_Primary_DNS1 = "1";
         s.Eth_Conn_Primary_DNS2 = "2";
         s.Eth_Conn_Primary_DNS3 = "3";
         s.Eth_Conn_Primary_DNS4 = "4";
     }},
    {"LegacyDnsWinsWhereverItStands",
     Par_Gen(Key("OPC_UA_Server_DNS1", "1") + Key("Eth_Conn_Primary_DNS1", "9")),
     [](ParGen_Settings& s) { s.Eth_Conn_Primary_DNS1 = "1"; }},
    {"MissingLegacyDnsByteChangesNothing",
     Par_Gen(Key("Eth_Conn_Primary_DNS1", "9") + Key("Eth_Conn_Primary_DNS3", "9") +
             Key("OPC_UA_Server_DNS3", "3")),
     [](ParGen_Settings& s) {
         // Only byte 3 has a legacy value, so bytes 1 and 3 end as 9 and 3 while bytes 2 and 4
         // stay at their default.
         s.Eth_Conn_Primary_DNS1 = "9";
         s.Eth_Conn_Primary_DNS3 = "3";
     }},
    {"LegacyDnsFlagClears",
     Par_Gen(Key("Eth_Conn_Enable_DNS", "1") + Key("OPC_UA_Server_EN_DNS", "0"))},
    {"LegacyDnsFlagOtherTextClears",
     Par_Gen(Key("Eth_Conn_Enable_DNS", "1") + Key("OPC_UA_Server_EN_DNS", "true"))},
    {"LegacyDnsFlagSets",
     Par_Gen(Key("Eth_Conn_Enable_DNS", "0") + Key("OPC_UA_Server_EN_DNS", "1")),
     [](ParGen_Settings& s) { s.Eth_Conn_Enable_DNS = true; }},
    {"MissingLegacyDnsFlagChangesNothing", Par_Gen(Key("Eth_Conn_Enable_DNS", "1")),
     [](ParGen_Settings& s) { s.Eth_Conn_Enable_DNS = true; }},
};

class ParGen_Load : public testing::TestWithParam<Load_Case> {};

// The expected record is the default one changed by the case's lambda, so the comparison covers
// every field, not only the ones the file names.
TEST_P(ParGen_Load, GivesTheFileValuesAndDefaultsForTheRest) {
    Temp_Folder folder;
    const fs::path file = folder.Write("ParGen.xml", GetParam().file);
    ParGen_Settings expected;
    GetParam().differs(expected);

    Result<ParGen_Settings> loaded = Load_ParGen(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    EXPECT_EQ(*loaded, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParGen_Load, testing::ValuesIn(Load_Cases),
                         [](const testing::TestParamInfo<Load_Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(ParGen_Flags, OnlyTheExactTextOneSetsAFlag) {
    struct Flag {
        const char* key;
        // A pointer to member lets one loop check all four flags against the same texts, 4 × 8 =
        // 32 loads.
        bool ParGen_Settings::*field;
    };
    const Flag flags[] = {
        {"Eth_Conn_DHCP_Cable", &ParGen_Settings::Eth_Conn_DHCP_Cable},
        {"Eth_Conn_Enable_DNS", &ParGen_Settings::Eth_Conn_Enable_DNS},
        {"OPC_UA_Server_EN_GAT", &ParGen_Settings::OPC_UA_Server_EN_GAT},
        {"J1939_PEER_TO_PEER", &ParGen_Settings::J1939_PEER_TO_PEER},
    };
    struct Text {
        const char* text;
        bool set;
    };
    // Only the exact text 1 sets a flag; a leading zero, blanks, a $ prefix and the words true or
    // Y all leave it clear.
    const Text texts[] = {{"1", true},  {"0", false},  {"true", false}, {"01", false},
                          {"Y", false}, {" 1", false}, {"1 ", false},   {"$1", false}};

    Temp_Folder folder;
    for (const Flag& flag : flags) {
        for (const Text& text : texts) {
            SCOPED_TRACE(std::string(flag.key) + " = \"" + text.text + "\"");
            const fs::path file = folder.Write("ParGen.xml", Par_Gen(Key(flag.key, text.text)));
            ParGen_Settings expected;
            // Only the flag under test may differ, and all four default to false.
            expected.*flag.field = text.set;

            Result<ParGen_Settings> loaded = Load_ParGen(file);
            ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
            EXPECT_EQ(*loaded, expected);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Saving what was loaded: the file is rebuilt whole, in the fixed form.

struct Resave_Case {
    const char* name;
    std::string file;
    std::vector<std::string> written;     // pieces the saved file holds
    std::vector<std::string> not_written; // pieces it must not hold
};

std::ostream& operator<<(std::ostream& out, const Resave_Case& c) {
    return out << c.name;
}

// The first case keeps even blanks and 0x1F, the legacy case moves its DNS values into the primary
// keys and turns the flag on, and the last case turns $9 into 9 because the baud is saved as a
// number.
const Resave_Case Resave_Cases[] = {
    {"NumberTextsKeepTheirSpelling",
     Par_Gen(Key("OPC_UA_Server_IP1", "010") + Key("J1939_TIMEOUT", " 0x1F ")),
     {Key("OPC_UA_Server_IP1", "010"), Key("J1939_TIMEOUT", " 0x1F ")},
     {}},
    {"WiFiIsSavedClear",
     Par_Gen(Key("Eth_Conn_DHCP_WiFi", "1")),
     {Key("Eth_Conn_DHCP_WiFi", "0")},
     {Key("Eth_Conn_DHCP_WiFi", "1")}},
    {"LegacyKeysAreDropped",
     Par_Gen(Key("Eth_Conn_Enable_DNS", "0") + Key("Eth_Conn_Primary_DNS1", "9") +
             Key("Eth_Conn_Primary_DNS2", "9") + Key("Eth_Conn_Primary_DNS3", "9") +
             Key("Eth_Conn_Primary_DNS4", "9") + Key("OPC_UA_Server_DNS1", "1") +
             Key("OPC_UA_Server_DNS2", "2") + Key("OPC_UA_Server_DNS3", "3") +
             Key("OPC_UA_Server_DNS4", "4") + Key("OPC_UA_Server_EN_DNS", "1")),
     {Key("Eth_Conn_Enable_DNS", "1") + Key("Eth_Conn_Primary_DNS1", "1") +
      Key("Eth_Conn_Primary_DNS2", "2") + Key("Eth_Conn_Primary_DNS3", "3") +
      Key("Eth_Conn_Primary_DNS4", "4")},
     {"OPC_UA_Server_DNS", "OPC_UA_Server_EN_DNS"}},
    {"RootIsRenamed",
     "<Settings>" + Key("OPC_UA_Server_Port", "502") + "</Settings>",
     {Key("OPC_UA_Server_Port", "502")},
     {"Settings"}},
    {"UnknownContentDisappears",
     Par_Gen("<!--old notes-->" + Key("Extra", std::string(4000, 'x')) +
             Key("J1939_BAUDRATE", "$9")) +
         "<!--SW_VERSION = 0.900-->",
     {Key("J1939_BAUDRATE", "9")},
     {"Extra", "old notes", "0.900", "$9"}},
};

class ParGen_Resave : public testing::TestWithParam<Resave_Case> {};

TEST_P(ParGen_Resave, WritesTheFixedFormWithTheLoadedValues) {
    Temp_Folder folder;
    // The loaded record, not the case text, is what gets saved back to the same path.
    const fs::path file = folder.Write("ParGen.xml", GetParam().file);
    Result<ParGen_Settings> loaded = Load_ParGen(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();

    Status saved = Save_ParGen(file, *loaded);
    ASSERT_TRUE(saved.ok()) << saved.error().Describe();
    const std::string written = Temp_Folder::Read(file);
    // The file must start with the first key and end with the empty NTP_Poll_Time and the current
    // version comment, whatever root, comments or extras the loaded file had.
    EXPECT_TRUE(written.starts_with("<Par_Gen><Eth_Conn_Device_Name")) << written;
    EXPECT_TRUE(written.ends_with("<NTP_Poll_Time/></Par_Gen><!--SW_VERSION = 1.000-->"))
        << written;
    for (const std::string& piece : GetParam().written)
        EXPECT_NE(written.find(piece), std::string::npos) << piece << " missing in " << written;
    for (const std::string& piece : GetParam().not_written)
        EXPECT_EQ(written.find(piece), std::string::npos) << piece << " left in " << written;

    // Loading the saved file again must give the same record, so a load and save cycle loses
    // nothing the record holds.
    Result<ParGen_Settings> reloaded = Load_ParGen(file);
    ASSERT_TRUE(reloaded.ok()) << reloaded.error().Describe();
    EXPECT_EQ(*reloaded, *loaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParGen_Resave, testing::ValuesIn(Resave_Cases),
                         [](const testing::TestParamInfo<Resave_Case>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Saving a record and loading it back gives the same record.

struct Round_Trip_Case {
    const char* name;
    std::function<void(ParGen_Settings&)> change;
    std::string written; // how one of the values appears in the file
};

std::ostream& operator<<(std::ostream& out, const Round_Trip_Case& c) {
    return out << c.name;
}

const Round_Trip_Case Round_Trip_Cases[] = {
    {"Utf8Texts",
     [](ParGen_Settings& s) {
         s.Eth_Conn_Device_Name = "Gerät-é€-网关-😀";
         s.NTP_Server_URL = "時刻.example";
     },
     Key("Eth_Conn_Device_Name", "Gerät-é€-网关-😀")},
    {"XmlSpecialCharacters",
     [](ParGen_Settings& s) {
         // Characters that XML gives a meaning to must be escaped on writing and restored on
         // reading, including ]]> and a text that already looks like an entity.
         s.Eth_Conn_Device_Name = "a & b < c > d \" e ' f";
         s.NTP_Server_URL = "]]><!--x--><y/>&amp;";
     },
     "a &amp; b &lt; c"},
    {"BlankTexts",
     [](ParGen_Settings& s) {
         // Blanks are kept, not trimmed, in both directions.
         s.Eth_Conn_Device_Name = "   ";
         s.NTP_Server_URL = " ntp ";
         s.NTP_Poll_Time = " 60";
     },
     Key("Eth_Conn_Device_Name", "   ")},
    {"EmptyNumberTexts",
     [](ParGen_Settings& s) {
         // Empty number texts are written as self-closing elements and load back as empty texts.
         s.OPC_UA_Server_Port = "";
         s.J1939_TIMEOUT = "";
     },
     "<OPC_UA_Server_Port/>"},
};

class ParGen_Round_Trip : public testing::TestWithParam<Round_Trip_Case> {};

// Each case changes a default record, checks one piece of the written text and expects the loaded
// record to equal the one saved.
TEST_P(ParGen_Round_Trip, LoadsWhatWasSaved) {
    Temp_Folder folder;
    const fs::path file = folder / "ParGen.xml";
    ParGen_Settings settings;
    GetParam().change(settings);

    Status saved = Save_ParGen(file, settings);
    ASSERT_TRUE(saved.ok()) << saved.error().Describe();
    const std::string written = Temp_Folder::Read(file);
    EXPECT_NE(written.find(GetParam().written), std::string::npos) << written;

    Result<ParGen_Settings> loaded = Load_ParGen(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    EXPECT_EQ(*loaded, settings);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParGen_Round_Trip, testing::ValuesIn(Round_Trip_Cases),
                         [](const testing::TestParamInfo<Round_Trip_Case>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Failures

TEST(ParGen_Errors, FileThatIsNotWellFormedIsAnErrorNamingFileAndLine) {
    // Expected line: 3 for the end tag that does not match its start tag, 3 for the attribute
    // without a value after a blank line, and 1 for an empty file.
    struct Case {
        const char* content;
        int line;
    };
    const Case cases[] = {
        {"<Par_Gen>\n<OPC_UA_Server_Port>502\n</J1939_TIMEOUT>\n</Par_Gen>", 3},
        {"<Par_Gen>\n\n<OPC_UA_Server_Port a>502</OPC_UA_Server_Port>\n</Par_Gen>", 3},
        {"", 1},
    };
    Temp_Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const fs::path file = folder.Write("ParGen.xml", c.content);

        Result<ParGen_Settings> loaded = Load_ParGen(file);
        ASSERT_FALSE(loaded.ok());
        // The error names the path as given and the line where reading stopped.
        EXPECT_EQ(loaded.error().file, file);
        EXPECT_EQ(loaded.error().line, c.line) << loaded.error().Describe();
    }
}

TEST(ParGen_Errors, FailedSaveIsReturnedAndLeavesTheFolderAsItWas) {
    struct Case {
        const char* name;
        std::function<fs::path(const Temp_Folder&)> prepare; // gives the target
    };
    // In the first case the target is a folder holding a file; in the second its parent folder is
    // missing while a real ParGen.xml sits beside it.
    const Case cases[] = {
        {"TargetIsAFolder",
         [](const Temp_Folder& folder) {
             folder.Write("ParGen.xml/kept.txt", "kept");
             return folder / "ParGen.xml";
         }},
        {"FolderDoesNotExist",
         [](const Temp_Folder& folder) {
             folder.Write("ParGen.xml", Default_File);
             return folder / "missing" / "ParGen.xml";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Temp_Folder folder;
        const fs::path target = c.prepare(folder);
        // The snapshot includes file contents, so a temporary file left behind or a changed
        // ParGen.xml would show when it is compared after the save.
        const std::vector<std::string> before = Folder_Snapshot(folder.path());

        // Saving the default record is enough, since only the target differs between cases.
        Status saved = Save_ParGen(target, ParGen_Settings{});
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().file, target);
        EXPECT_FALSE(saved.error().message.empty());
        EXPECT_EQ(Folder_Snapshot(folder.path()), before);
    }
}

TEST(ParGen_Errors, FailedSaveLeavesThePreviousFileWhole) {
#ifndef ZR9_CAN_SIMULATE_SHORT_DISK
    GTEST_SKIP() << "a short disk is only simulated on POSIX";
#else
    Temp_Folder folder;
    const std::string previous = Par_Gen(Key("OPC_UA_Server_Port", "502"));
    const fs::path file = folder.Write("ParGen.xml", previous);

    Status saved;
    {
        test::Short_Disk disk(100); // the disk fills up in the middle of the new file
        // The inner scope ends the Short_Disk before the checks read any file.
        saved = Save_ParGen(file, ParGen_Settings{});
    }
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().file, file);
    EXPECT_EQ(Temp_Folder::Read(file), previous);
    // Only ParGen.xml with its old text remains, so no partly written file is left beside it.
    EXPECT_EQ(Folder_Snapshot(folder.path()), std::vector<std::string>{"ParGen.xml = " + previous});
#endif
}

TEST(ParGen_Bytes, ReadFromMemoryTheyGiveWhatTheFileGives) {
    Temp_Folder folder;
    // A UTF-8 byte order mark and a legacy DNS key must be handled alike whether the text comes
    // from the file or from memory.
    const std::string text =
        "\xEF\xBB\xBF" + Par_Gen(Key("Eth_Conn_Device_Name", "Gateway 7") +
                                 Key("OPC_UA_Server_DNS2", "9") + Key("J1939_BAUDRATE", "3"));
    const fs::path file = folder.Write("ParGen.xml", text);
    const Result<ParGen_Settings> from_file = Load_ParGen(file);
    // The path only names where errors come from: memory/ParGen.xml below does not exist and is
    // still the file reported.
    const Result<ParGen_Settings> from_memory = Parse_ParGen(text, file);
    // Result converts to bool, true when it holds a value.
    ASSERT_TRUE(from_file && from_memory);
    EXPECT_EQ(*from_memory, *from_file);
    EXPECT_EQ(from_memory->Eth_Conn_Device_Name, "Gateway 7");

    const Result<ParGen_Settings> broken = Parse_ParGen("<Par_Gen>\n<a>", "memory/ParGen.xml");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().file, fs::path("memory/ParGen.xml"));
    EXPECT_EQ(broken.error().line, 2);
}

} // namespace
} // namespace zr9
