// The configuration image, byte for byte, from the project files of a configuration folder.
#include "common/core_texts.h"
#include "common/file_set.h"
#include "common/project_files.h"
#include "image/image_builder.h"
#include "image/memory_layout.h"
#include "image_test_support.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"

#include <functional>

namespace zr9::test {
namespace {

namespace param = layout::param;

// Every unused frame record holds these 32 bytes. The reset test compares each of the 1024 slots
// of bank 2 with them, and the frame tests compare the slot after the last frame with them to show
// that the list stops there.
const Bytes Empty_Record = Hex("FFFFFFFF FFFFFFFF FFFFFFFF 0000 0000 0000 0000 FFFFFFFF 00000000 "
                               "0000 00 00");

// Picks record `index` of a frame table out of bank 2. It starts at table_offset + index ×
// Frame_Record_Size and is one record long, so index 1 of the receive table begins one record size
// past Rec_Table_Offset.
Bytes Record(const Config_Image& image, size_t table_offset, size_t index) {
    return Slice(image.bank2, table_offset + index * layout::Frame_Record_Size,
                 layout::Frame_Record_Size);
}
// The receive and send tables differ only in their start offset in bank 2, and both read their
// records through Record.
Bytes Rec_Record(const Config_Image& image, size_t index) {
    return Record(image, layout::Rec_Table_Offset, index);
}
Bytes Send_Record(const Config_Image& image, size_t index) {
    return Record(image, layout::Send_Table_Offset, index);
}
// Takes everything in bank 2 from the OPC UA block offset to its end, so the length grows with the
// variables and texts: 17 bytes with no variables, 47 with one variable, one NTP address and one
// name.
Bytes OPC_UA_Block(const Config_Image& image) {
    return Slice(image.bank2, layout::OPC_UA_Block_Offset,
                 image.bank2.size() - layout::OPC_UA_Block_Offset);
}
// Reads four bytes of bank 1 through Get_U32, which takes the lowest byte first: the bytes 5A 0E
// 00 00 at 0x7FC give 0x0E5A = 3674, as the reset test checks.
uint32_t Param_U32(const Config_Image& image, size_t offset) {
    return Get_U32(image.bank1.data() + offset);
}

// The settings of the checksum example: 192.168.0.10/255.255.255.0, no gateway, no DNS, no
// DHCP, no name, 250 kbit/s, device identifier 0, no peer to peer.
const std::string Plain_Settings =
    "<Eth_Conn_Device_Name/><Eth_Conn_DHCP_Cable>0</Eth_Conn_DHCP_Cable>"
    "<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi><Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS>"
    "<OPC_UA_Server_IP1>192</OPC_UA_Server_IP1><OPC_UA_Server_IP2>168</OPC_UA_Server_IP2>"
    "<OPC_UA_Server_IP3>0</OPC_UA_Server_IP3><OPC_UA_Server_IP4>10</OPC_UA_Server_IP4>"
    "<OPC_UA_Server_SM1>255</OPC_UA_Server_SM1><OPC_UA_Server_SM2>255</OPC_UA_Server_SM2>"
    "<OPC_UA_Server_SM3>255</OPC_UA_Server_SM3><OPC_UA_Server_SM4>0</OPC_UA_Server_SM4>"
    "<OPC_UA_Server_EN_GAT>0</OPC_UA_Server_EN_GAT><OPC_UA_Server_Port>4840</OPC_UA_Server_Port>"
    "<J1939_BAUDRATE>6</J1939_BAUDRATE><J1939_TIMEOUT>0</J1939_TIMEOUT>"
    "<J1939_PEER_TO_PEER>0</J1939_PEER_TO_PEER><J1939_Device_ID>0</J1939_Device_ID>"
    "<NTP_Server_URL/><NTP_Poll_Time>1000</NTP_Poll_Time>";

// With no project files, Build gives the reset image. Bank 1 is 2048 bytes, and its last four, at
// 0x7FC = 2048 − 4, hold the checksum.
TEST_F(Image_Test, EmptyConfigurationGivesTheResetImage) {
    Config_Image image = Build();

    ASSERT_EQ(image.bank1.size(), 2048u);
    EXPECT_EQ(Slice(image.bank1, 0x7FC, 4), Hex("5A0E0000")); // checksum 3674
    EXPECT_EQ(image.checksum, 3674u);
    EXPECT_EQ(Slice(image.bank1, 0x000, 16), Hex("90D00300 90D00300 00000000 80250000"));
    EXPECT_EQ(Slice(image.bank1, 0x028, 18), Hex("C0A802CD FFFFFF00 FFFFFFFF 1027 1127 1127"));
    EXPECT_EQ(Slice(image.bank1, 0x0CC, 8), Hex("00000800 00400800"));
    EXPECT_EQ(Slice(image.bank1, 0x1B4, 8), Hex("0808080808080808"));
    EXPECT_EQ(Slice(image.bank1, 0x620, 4), Hex("00800800"));
    EXPECT_EQ(Slice(image.bank1, 0x66C, 8), Bytes(8, 0)); // no version text without settings

    // 32785 is 1024 records of 32 bytes (32768) plus the 17-byte OPC UA block with no variables.
    ASSERT_EQ(image.bank2.size(), 32785u);
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(Slice(image.bank2, i * 32, 32), Empty_Record) << "record " << i;
    // In the reset block the fourth word is 10 (0A 00 00 00). Once a settings file exists, that
    // word takes the NTP poll time, which defaults to 1000.
    EXPECT_EQ(OPC_UA_Block(image), Hex("E8120000 10800800 10800800 0A000000 00"));
}

TEST_F(Image_Test, PlainSettingsGiveChecksum3716) {
    ParGen(Plain_Settings);
    Config_Image image = Build();
    EXPECT_EQ(Slice(image.bank1, 0x028, 4), Hex("C0A8000A"));
    EXPECT_EQ(Slice(image.bank1, 0x030, 4), Hex("FFFFFFFF"));
    EXPECT_EQ(Slice(image.bank1, 0x66C, 8), Hex("312E303030000000"));
    EXPECT_EQ(Slice(image.bank1, 0x7FC, 4), Hex("840E0000"));
    // The leading E8 12 is port 4840 = 0x12E8. Only the fourth word differs from the reset block,
    // holding the poll time 1000 where the reset image holds 10.
    EXPECT_EQ(OPC_UA_Block(image), Hex("E8120000 10800800 10800800 E8030000 00"));
}

TEST_F(Image_Test, ChecksumIsTheByteSumOfEverythingBeforeIt) {
    // The added device name puts nonzero bytes into the range the sum covers, so the check runs on
    // an image other than the plain one.
    ParGen(Plain_Settings + "<Eth_Conn_Device_Name>GW</Eth_Conn_Device_Name>");
    Config_Image image = Build();
    // The sum runs over bytes 0 to 0x7FB in an unsigned 32-bit total. It must match both the
    // stored word at 0x7FC and the checksum field that the build returns.
    uint32_t sum = 0;
    for (size_t i = 0; i < 0x7FC; ++i)
        sum += image.bank1[i];
    EXPECT_EQ(Param_U32(image, 0x7FC), sum);
    EXPECT_EQ(image.checksum, sum);
}

// One settings case. `name` becomes the test name through the lambda of the instantiation, and
// `children` are the elements written into ParGen.xml. `expected` is compared with the bank-1
// bytes starting at `offset`, so its length sets how many bytes are checked.
struct Settings_Case {
    const char* name;
    std::string children;
    size_t offset;
    Bytes expected;
};

class Settings_Field : public Image_Test, public ::testing::WithParamInterface<Settings_Case> {};

TEST_P(Settings_Field, IsStoredAsTheDeviceExpects) {
    // Only the case's keys are written and every other key takes the builder default, so each case
    // checks one field against defaults.
    ParGen(GetParam().children);
    Config_Image image = Build();
    EXPECT_EQ(Slice(image.bank1, GetParam().offset, GetParam().expected.size()),
              GetParam().expected);
}

// The same four gateway octets go with EN_GAT 1 and with EN_GAT 0, so the flag alone decides
// whether 0x030 holds them or FFFFFFFF. With EN_GAT 1 and no octets at all, the gateway also comes
// out as 192.168.0.1.
const std::string Gateway_192_168_0_1 =
    "<OPC_UA_Server_GAT1>192</OPC_UA_Server_GAT1><OPC_UA_Server_GAT2>168</OPC_UA_Server_GAT2>"
    "<OPC_UA_Server_GAT3>0</OPC_UA_Server_GAT3><OPC_UA_Server_GAT4>1</OPC_UA_Server_GAT4>";
// Sets all four primary DNS octets but only the first secondary one. The secondary address
// therefore mixes 5 from the keys with 8.4.4 from the defaults (05 08 04 04), and only when DNS is
// enabled; disabled DNS stores zeros.
const std::string DNS_Keys =
    "<Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1><Eth_Conn_Primary_DNS2>2</"
    "Eth_Conn_Primary_DNS2>"
    "<Eth_Conn_Primary_DNS3>3</Eth_Conn_Primary_DNS3><Eth_Conn_Primary_DNS4>4</"
    "Eth_Conn_Primary_DNS4>"
    "<Eth_Conn_Secondary_DNS1>5</Eth_Conn_Secondary_DNS1>";

// Numbers are read in decimal, or in hex with 0x or $, and may carry a leading minus. Blanks
// around an octet are allowed, and octets keep their low 8 bits (300 gives 0x2C = 44). A baud
// index outside the list, or one that is not a number, leaves the reset rate. Flags count only for
// exactly "1". The device name keeps one byte per UTF-16 unit, the low one (é U+00E9 gives E9),
// blanks are kept, and at most 31 units precede the zero byte.
INSTANTIATE_TEST_SUITE_P(
    ParameterBlock, Settings_Field,
    ::testing::Values(
        Settings_Case{"GatewayUsed",
                      "<OPC_UA_Server_EN_GAT>1</OPC_UA_Server_EN_GAT>" + Gateway_192_168_0_1, 0x030,
                      Hex("C0A80001")},
        Settings_Case{"GatewayNotUsed",
                      "<OPC_UA_Server_EN_GAT>0</OPC_UA_Server_EN_GAT>" + Gateway_192_168_0_1, 0x030,
                      Hex("FFFFFFFF")},
        Settings_Case{"GatewayDefaults", "<OPC_UA_Server_EN_GAT>1</OPC_UA_Server_EN_GAT>", 0x030,
                      Hex("C0A80001")},
        Settings_Case{"DnsOffPrimary", "<Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS>" + DNS_Keys,
                      0x58C, Hex("00000000")},
        Settings_Case{"DnsOffSecondary", "<Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS>" + DNS_Keys,
                      0x53C, Hex("00000000")},
        Settings_Case{"DnsOnPrimaryDefaults", "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>", 0x58C,
                      Hex("08080808")},
        Settings_Case{"DnsOnSecondaryDefaults", "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>",
                      0x53C, Hex("08080404")},
        Settings_Case{"DnsOnPrimaryKeys", "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>" + DNS_Keys,
                      0x58C, Hex("01020304")},
        Settings_Case{"DnsOnSecondaryPartly",
                      "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>" + DNS_Keys, 0x53C,
                      Hex("05080404")},
        Settings_Case{"BaudOutOfList", "<J1939_BAUDRATE>12</J1939_BAUDRATE>", 0x000,
                      Hex("90D00300 90D00300")},
        Settings_Case{"BaudLetters", "<J1939_BAUDRATE>abc</J1939_BAUDRATE>", 0x000,
                      Hex("90D00300 90D00300")},
        Settings_Case{"Baud62500", "<J1939_BAUDRATE>3</J1939_BAUDRATE>", 0x000,
                      Hex("24F40000 24F40000")},
        Settings_Case{"BaudHex1M", "<J1939_BAUDRATE>$9</J1939_BAUDRATE>", 0x000,
                      Hex("40420F00 40420F00")},
        Settings_Case{"OctetTruncated", "<OPC_UA_Server_IP1>300</OPC_UA_Server_IP1>", 0x028,
                      Hex("2CA8000A")},
        Settings_Case{"OctetsHexSignedBlanks",
                      "<OPC_UA_Server_IP1>0xC0</OPC_UA_Server_IP1>"
                      "<OPC_UA_Server_IP2>-1</OPC_UA_Server_IP2>"
                      "<OPC_UA_Server_IP3>  7</OPC_UA_Server_IP3>"
                      "<OPC_UA_Server_IP4>9 </OPC_UA_Server_IP4>",
                      0x028, Hex("C0FF070A")},
        Settings_Case{"OctetBeyond32Bits", "<OPC_UA_Server_IP1>4294967488</OPC_UA_Server_IP1>",
                      0x028, Hex("C0A8000A")},
        Settings_Case{"EmptyOctetIsDefault", "<OPC_UA_Server_SM4></OPC_UA_Server_SM4>", 0x02C,
                      Hex("FFFFFF00")},
        Settings_Case{"DhcpBoth",
                      "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>"
                      "<Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>",
                      0x4E8, Hex("0300")},
        Settings_Case{"FlagsOnlyOnExactOne",
                      "<Eth_Conn_DHCP_Cable> 1</Eth_Conn_DHCP_Cable>"
                      "<Eth_Conn_DHCP_WiFi>true</Eth_Conn_DHCP_WiFi>"
                      "<J1939_PEER_TO_PEER>Y</J1939_PEER_TO_PEER>",
                      0x4E8, Hex("0000")},
        Settings_Case{"PeerToPeer", "<J1939_PEER_TO_PEER>1</J1939_PEER_TO_PEER>", 0x098,
                      Hex("01000000")},
        Settings_Case{"DeviceId32Bits", "<J1939_Device_ID>0x12345678</J1939_Device_ID>", 0x01C,
                      Hex("78563412")},
        Settings_Case{"DeviceIdNegative", "<J1939_Device_ID>-2</J1939_Device_ID>", 0x01C,
                      Hex("FEFFFFFF")},
        Settings_Case{"NameLatin1", "<Eth_Conn_Device_Name>Caf\xC3\xA9</Eth_Conn_Device_Name>",
                      0x514, Hex("436166E9 00")},
        Settings_Case{"NameEuroAndCjk",
                      "<Eth_Conn_Device_Name>\xE2\x82\xAC\xE4\xB8\xAD</Eth_Conn_Device_Name>",
                      0x514, Hex("AC2D00")},
        Settings_Case{"NameOutsideBmpTakesTwoUnits",
                      "<Eth_Conn_Device_Name>\xF0\x9F\x98\x80Z</Eth_Conn_Device_Name>", 0x514,
                      Hex("3D005A00")},
        Settings_Case{"NameCharacterReference",
                      "<Eth_Conn_Device_Name>&#x20AC;&amp;&lt;</Eth_Conn_Device_Name>", 0x514,
                      Hex("AC263C00")},
        Settings_Case{"NameBlanksKept", "<Eth_Conn_Device_Name> a </Eth_Conn_Device_Name>", 0x514,
                      Hex("20612000")},
        Settings_Case{"NameOf40CharsCutTo31",
                      "<Eth_Conn_Device_Name>" + std::string(40, 'N') + "</Eth_Conn_Device_Name>",
                      0x514, Concat({Bytes(31, 'N'), Hex("00")})}),
    [](const auto& info) { return info.param.name; });

TEST_F(Image_Test, SettingsValuesForTheOtherBlocks) {
    ParGen("<OPC_UA_Server_Port>70000</OPC_UA_Server_Port>"
           "<NTP_Server_URL>pool.ntp.org</NTP_Server_URL><NTP_Poll_Time>x</NTP_Poll_Time>");
    Config_Image image = Build();
    // Port 70000 keeps its low 16 bits (4464 = 0x1170); an unreadable poll time is 1000.
    EXPECT_EQ(Slice(OPC_UA_Block(image), 0, 16), Hex("7011 0000 10800800 11800800 E8030000"));
    // The NTP address follows the 16-byte header and the shared zero byte, so it starts at 17 and
    // takes 12 characters plus a zero, 13 bytes. This is why the third header word moves from
    // 0x88010 to 0x88011.
    EXPECT_EQ(Slice(OPC_UA_Block(image), 17, 13), Ascii("pool.ntp.org"));
}

TEST_F(Image_Test, MissingKeysTakeTheBuilderDefaults) {
    ParGen("");
    Config_Image image = Build();
    EXPECT_EQ(Slice(image.bank1, 0x028, 12), Hex("C0A8000A FFFFFF00 FFFFFFFF"));
    EXPECT_EQ(Slice(image.bank1, 0x66C, 5), Ascii("1.000", false));
    EXPECT_EQ(Slice(OPC_UA_Block(image), 0, 2), Hex("E812"));
    EXPECT_EQ(Slice(OPC_UA_Block(image), 12, 4), Hex("E8030000")); // poll time 1000
}

TEST_F(Image_Test, SettingsUnderAnyRootNameAreRead) {
    // The second argument of ParGen names the root element. 0x02B is the fourth octet of the
    // address at 0x028.
    ParGen("<OPC_UA_Server_IP4>77</OPC_UA_Server_IP4>", "Settings");
    EXPECT_EQ(Build().bank1[0x02B], 77);
}

TEST_F(Image_Test, SettingsBehindALeadingCommentAreNotRead) {
    // A comment before the root element keeps the keys from being read, yet the file still counts
    // as present. So 0x02B keeps the builder default 10 rather than 77, and the version text is
    // written. The variables file, by contrast, is read past such a comment.
    project.Write("ParGen.xml",
                  "<!--c--><Par_Gen><OPC_UA_Server_IP4>77</OPC_UA_Server_IP4></Par_Gen>");
    Config_Image image = Build();
    EXPECT_EQ(image.bank1[0x02B], 10);                              // builder default
    EXPECT_EQ(Slice(image.bank1, 0x66C, 5), Ascii("1.000", false)); // the file exists
}

// ---------------------------------------------------------------- OPC UA variable block

TEST_F(Image_Test, NoVariablesAndEmptyNtpGive17Bytes) {
    ParGen("<NTP_Poll_Time>1000</NTP_Poll_Time>");
    Variables("");
    // The 17 bytes are the 16-byte header and the zero byte. The header's second and third words
    // both hold 0x88010, the place of that zero byte, because there are no entries and the NTP
    // address is empty.
    EXPECT_EQ(OPC_UA_Block(Build()), Hex("E8120000 10800800 10800800 E8030000 00"));
}

TEST_F(Image_Test, OneVariableWithNtpGives47Bytes) {
    ParGen("<NTP_Server_URL>10.1.2.3</NTP_Server_URL><NTP_Poll_Time>60</NTP_Poll_Time>");
    // Mnemonic is not stored. The name "Temp" is the only text of the row that reaches the block.
    Variables(R"(<row Enable="Y" Type="Int16" Position="0" Length="2" Name="Temp")"
              R"( ReadWrite="Read/Write" Mnemonic="ignored"/>)");
    Config_Image image = Build();
    EXPECT_EQ(OPC_UA_Block(image), Concat({Hex("E8120100 10800800 21800800 3C000000"),
                                           Hex("03000000 0000 0200 01000000 2A800800"), Hex("00"),
                                           Ascii("10.1.2.3"), Ascii("Temp")}));
    // Bank 2 keeps its 32768 bytes of frame records and grows only by the block.
    EXPECT_EQ(image.bank2.size(), 32768u + 47u);
}

TEST_F(Image_Test, EmptyNamesShareTheZeroByte) {
    // The empty name and the empty NTP address both hold 0x88030 = 0x88000 + 16 + 2 × 16, the one
    // zero byte, so an empty text takes no extra space and "A" starts right after it at 0x88031.
    // The fourth header word stays 10 because no settings file is written. String is type 11 and
    // Boolean type 0.
    Variables(R"(<row Enable="Y" Type="String" Position="4" Length="10" Name="")"
              R"( ReadWrite="Read Only"/>)"
              R"(<row Enable="Y" Type="Boolean" Position="0" Length="1" Name="A")"
              R"( ReadWrite="Read Only"/>)");
    Config_Image image = Build();
    EXPECT_EQ(OPC_UA_Block(image),
              Concat({Hex("E8120200 10800800 30800800 0A000000"),
                      Hex("0B000000 0400 0A00 00000000 30800800"),
                      Hex("00000000 0000 0100 00000000 31800800"), Hex("00"), Ascii("A")}));
}

TEST_F(Image_Test, OnlyRowsEnabledWithExactlyYAreBuilt) {
    // Only Enable exactly "Y" makes an entry; "y", "N" and a missing Enable do not. The count at
    // bytes 2–3 is 1, and the entry at 16 has type 2 for Byte, position 7 and length 1. The name
    // "on" starts at 33 = 16 + 16 + 1, so the block ends at 36.
    Variables(R"(<row Enable="y" Type="Byte" Name="lower"/>)"
              R"(<row Enable="N" Type="Byte" Name="off"/>)"
              R"(<row Type="Byte" Name="missing"/>)"
              R"(<row Enable="Y" Type="Byte" Position="7" Length="1" Name="on"/>)");
    Bytes block = OPC_UA_Block(Build());
    EXPECT_EQ(Slice(block, 2, 2), Hex("0100"));
    EXPECT_EQ(Slice(block, 16, 8), Hex("02000000 0700 0100"));
    EXPECT_EQ(Slice(block, 33, 3), Ascii("on"));
    EXPECT_EQ(block.size(), 36u);
}

// Holds one case of the variable-entry tests. entry_start covers the first 12 bytes of the single
// entry; the name pointer that follows is left out because it moves with the texts.
struct Variable_Case {
    const char* name;
    std::string attributes;
    Bytes entry_start; // VarType, Position, Length, Options
};

class Variable_Entry : public Image_Test, public ::testing::WithParamInterface<Variable_Case> {};

TEST_P(Variable_Entry, ReadsEachAttributeOnItsOwn) {
    // Each case adds its attributes to a row that is already enabled, so the entry exists and each
    // attribute is judged alone. Bytes 16 to 27 are that entry without its name pointer.
    Variables("<row Enable=\"Y\" " + GetParam().attributes + "/>");
    EXPECT_EQ(Slice(OPC_UA_Block(Build()), 16, 12), GetParam().entry_start);
}

// A missing attribute gives 0, but a Length that is not a number gives 1. Type names match only
// with exact case, and an unknown name gives type 0. Position and Length accept $ hex ($7D0 =
// 2000, stored D0 07) and keep their low 16 bits (65537 gives 1). A trailing blank makes a
// position unreadable and 0, unlike the settings octets. The option is 1 only for "Read/Write" in
// exactly that case.
INSTANTIATE_TEST_SUITE_P(
    VariableBlock, Variable_Entry,
    ::testing::Values(
        Variable_Case{"AllMissing", "", Hex("00000000 0000 0000 00000000")},
        Variable_Case{"LengthNotANumberIsOne", R"(Length="abc")",
                      Hex("00000000 0000 0100 00000000")},
        Variable_Case{"TypeIsCaseSensitive", R"(Type="int16" Length="2")",
                      Hex("00000000 0000 0200 00000000")},
        Variable_Case{"ByteStringIs14", R"(Type="ByteString" Length="10")",
                      Hex("0E000000 0000 0A00 00000000")},
        Variable_Case{"DoubleIs10", R"(Type="Double")", Hex("0A000000 0000 0000 00000000")},
        Variable_Case{"SignedByteIs1", R"(Type="Signed Byte")", Hex("01000000 0000 0000 00000000")},
        Variable_Case{"HexPositionAndLowBits", R"(Position="$7D0" Length="65537")",
                      Hex("00000000 D007 0100 00000000")},
        Variable_Case{"PositionWithTrailingBlankIsZero", R"(Position="12 ")",
                      Hex("00000000 0000 0000 00000000")},
        Variable_Case{"ReadWriteExactly", R"(ReadWrite="read/write")",
                      Hex("00000000 0000 0000 00000000")},
        Variable_Case{"ReadWrite", R"(ReadWrite="Read/Write")",
                      Hex("00000000 0000 0000 01000000")}),
    [](const auto& info) { return info.param.name; });

TEST_F(Image_Test, NamesAreLowBytesAndCountInUtf16Units) {
    // "€" is one unit (byte AC); U+1F600 is two units (3D 00); "&#x4E2D;" is one unit (2D).
    Variables(R"(<row Enable="Y" Name="&#x20AC;1"/>)"
              "<row Enable=\"Y\" Name=\"\xF0\x9F\x98\x80\"/>"
              R"(<row Enable="Y" Name="&#x4E2D;"/>)");
    Bytes block = OPC_UA_Block(Build());
    // Texts begin after the 16-byte header, the three 16-byte entries and the zero byte that the
    // empty NTP address uses. They count from 0x88000, as the block's other pointers do.
    const uint32_t texts = 0x88000 + 16 + 3 * 16 + 1;
    EXPECT_EQ(Get_U32(block.data() + 16 + 12), texts);
    // Each name takes its units plus a zero: "€1" is 2 units, and U+1F600 is 2 units as a
    // surrogate pair. So both take 3 bytes, and the pointers step by 3.
    EXPECT_EQ(Get_U32(block.data() + 32 + 12), texts + 3);
    EXPECT_EQ(Get_U32(block.data() + 48 + 12), texts + 6);
    // 65 = 16 + 48 + 1. The 8 bytes are the three names with their ends: AC 31 00, then 3D 00 00,
    // then 2D 00.
    EXPECT_EQ(Slice(block, 65, 8), Hex("AC3100 3D0000 2D00"));
}

TEST_F(Image_Test, VariablesFileWithoutItsElementsHoldsNoVariables) {
    // Rows are read only under OPC_UA_Server_Variables inside OPC_UA_Server. Another root, an
    // empty root, or rows under another child leave the block at its 17 bytes with no entries.
    for (const char* content : {"<Something/>", "<OPC_UA_Server/>",
                                "<OPC_UA_Server><Other><row Enable=\"Y\"/></Other>"
                                "</OPC_UA_Server>"}) {
        // Each round rewrites the same file, so no round depends on the one before.
        project.Write("OPC_UA_Server.xml", content);
        EXPECT_EQ(OPC_UA_Block(Build()).size(), 17u) << content;
    }
}

TEST_F(Image_Test, VariablesAreFoundAfterALeadingComment) {
    // The variables file is read past a leading comment, unlike ParGen.xml. A row with nothing but
    // Enable="Y" still counts as one variable.
    project.Write("OPC_UA_Server.xml", "<!--note--><OPC_UA_Server><OPC_UA_Server_Variables>"
                                       "<row Enable=\"Y\"/></OPC_UA_Server_Variables>"
                                       "</OPC_UA_Server>");
    EXPECT_EQ(Build().variables, 1u);
}

// ---------------------------------------------------------------- J1939 frame tables

TEST_F(Image_Test, ReceiveFrameRecord) {
    // With timeout 5 and Delete="Y", the word at 0x08 holds 5 × 1000 = 5000 (88 13 00 00). The
    // first word packs SA 3 in its low byte, PGN 65265 = 0xFEF1 above it and DP 0 on top, giving
    // 0x00FEF103.
    ParGen("<J1939_TIMEOUT>5</J1939_TIMEOUT>");
    Receive(R"(<row DP="0" PGN="65265" SA="3" TP="N" TP_Start="0" TP_NByte="8" Delete="Y")"
            R"( OnRequest="N" OnReq_Time="0" Mnemonic="speed"/>)");
    Config_Image image = Build();
    // The remaining fields are the data offset at 0x0C, TP_Start at 0x0E, the byte count 8 at
    // 0x10, the on-request time at 0x14 and the TP flag at 0x1C. OnRequest "N" leaves the flag
    // byte 0x1E at zero.
    EXPECT_EQ(Rec_Record(image, 0), Hex("03F1FE00 00000000 88130000 0000 0000 0800 0000 "
                                        "00000000 00000000 0000 00 00"));
    EXPECT_EQ(Rec_Record(image, 1), Empty_Record);
    // The frame count and the data total go into bank 1 as parameter words. The total is the sum
    // of the byte counts, 8 here.
    EXPECT_EQ(Param_U32(image, param::Rec_Frame_Count), 1u);
    EXPECT_EQ(Param_U32(image, param::Rec_Data_Total), 8u);
}

TEST_F(Image_Test, PeerToPeerIgnoresTheSourceAddress) {
    ParGen("<J1939_PEER_TO_PEER>1</J1939_PEER_TO_PEER>");
    Receive(R"(<row DP="0" PGN="65265" SA="3"/>)");
    // In peer-to-peer mode the source address byte is left 0, so the first word reads 0x00FEF100
    // instead of 0x00FEF103.
    EXPECT_EQ(Get_U32(Rec_Record(Build(), 0).data()), 0x00FEF100u);
}

// The identifier is priority << 26 plus DP << 24 plus PGN << 8 plus SA. Here 6 << 26 = 0x18000000
// and 61444 = 0xF004, giving 0x18F00400, stored as 00 04 F0 18. SendTimer 100 = 0x64 sits at 0x04
// because On_Timer is Y. Byte 0x1E then holds 0x11, against 0x01 with no trigger.
TEST_F(Image_Test, TransmitFrameRecord) {
    Transmit(R"(<row Priority="6" DP="0" PGN="61444" SA="0" TP_NByte="8" On_Request="N")"
             R"( On_Data_Change="N" On_Timer="Y" SendTimer="100" Mnemonic="EEC1"/>)");
    Config_Image image = Build();
    EXPECT_EQ(Send_Record(image, 0), Hex("0004F018 64000000 FFFFFFFF 0000 0000 0800 0000 "
                                         "FFFFFFFF 00000000 0000 11 00"));
    EXPECT_EQ(Param_U32(image, param::Send_Frame_Count), 1u);
    EXPECT_EQ(Param_U32(image, param::Send_Data_Total), 8u);
}

TEST_F(Image_Test, DataOffsetsRunThroughEachTable) {
    // The receive byte counts 8, 20 and the default 8 get data offsets 0, 8 and 28 (0x1C),
    // totalling 36. The send table counts from 0 again, so its second frame sits at 20 (0x14) and
    // its total is 28.
    Receive(R"(<row PGN="1" TP_NByte="8"/><row PGN="2" TP="Y" TP_NByte="20"/><row PGN="3"/>)");
    Transmit(R"(<row PGN="1" TP_NByte="20"/><row PGN="2" TP_NByte="8"/>)");
    Config_Image image = Build();
    EXPECT_EQ(Slice(Rec_Record(image, 0), 0x0C, 6), Hex("0000 0000 0800"));
    EXPECT_EQ(Slice(Rec_Record(image, 1), 0x0C, 6), Hex("0800 0000 1400"));
    EXPECT_EQ(Slice(Rec_Record(image, 2), 0x0C, 6), Hex("1C00 0000 0800"));
    EXPECT_EQ(Rec_Record(image, 3), Empty_Record);
    // Slot 511 is the last of the 512 receive slots and is still empty.
    EXPECT_EQ(Rec_Record(image, 511), Empty_Record);
    EXPECT_EQ(Param_U32(image, param::Rec_Frame_Count), 3u);
    EXPECT_EQ(Param_U32(image, param::Rec_Data_Total), 36u);
    EXPECT_EQ(Rec_Record(image, 1)[0x1C], 1);  // TP "Y"
    EXPECT_EQ(Send_Record(image, 0)[0x1C], 1); // more than 8 bytes
    EXPECT_EQ(Send_Record(image, 1)[0x1C], 0);
    EXPECT_EQ(Slice(Send_Record(image, 1), 0x0C, 2), Hex("1400"));
    EXPECT_EQ(Param_U32(image, param::Send_Data_Total), 28u);
}

// Holds one case of the frame-field tests. `transmit` picks the send file and table instead of the
// receive ones, and `expected` is compared from `offset` in record 0.
struct Frame_Case {
    const char* name;
    bool transmit;
    std::string attributes;
    size_t offset;
    Bytes expected;
};

class Frame_Field : public Image_Test, public ::testing::WithParamInterface<Frame_Case> {};

TEST_P(Frame_Field, IsStoredAsTheDeviceExpects) {
    // Timeout 2 makes a receive frame with Delete="Y" store 2 × 1000 = 2000 (D0 07 00 00) at 0x08.
    ParGen("<J1939_TIMEOUT>2</J1939_TIMEOUT>");
    // A row without a PGN ends the list; the cases of other fields take PGN 0.
    std::string attributes = GetParam().attributes;
    if (attributes.find("PGN=") == std::string::npos)
        attributes += R"( PGN="0")";
    const std::string row = "<row " + attributes + "/>";
    GetParam().transmit ? Transmit(row) : Receive(row);
    Config_Image image = Build();
    Bytes record = GetParam().transmit ? Send_Record(image, 0) : Rec_Record(image, 0);
    EXPECT_EQ(Slice(record, GetParam().offset, GetParam().expected.size()), GetParam().expected);
}

// Receive fields read hex with 0x or $ and leading blanks (PGN 0xFEF1, SA $03 and DP 1 give 03 F1
// FE 01). A trailing blank, or a value beyond 32 bits, falls back to 0, and DP -1 keeps its low
// byte FF. Delete and TP count only for exactly "Y". OnRequest takes either case, setting 0x80 in
// byte 0x1E, with OnReq_Time $3E8 = 1000. A byte count that is not a number is 8, and 65541 keeps
// its low 16 bits, 5. SendTimer is stored only with On_Timer, and all three triggers give 0x71.
INSTANTIATE_TEST_SUITE_P(
    FrameTables, Frame_Field,
    ::testing::Values(
        Frame_Case{"RecAllMissing", false, "", 0,
                   Hex("00000000 00000000 00000000 0000 0000 0800 0000 00000000 00000000 "
                       "0000 00 00")},
        Frame_Case{"RecHexAndBlanks", false, R"(DP="1" PGN="0xFEF1" SA="  $03")", 0,
                   Hex("03F1FE01")},
        Frame_Case{"RecTrailingBlankIsDefault", false, R"(PGN="65265 " SA="3")", 0,
                   Hex("03000000")},
        Frame_Case{"RecBeyond32BitsIsDefault", false, R"(PGN="4294967296" SA="1")", 0,
                   Hex("01000000")},
        Frame_Case{"RecNegativeDataPage", false, R"(DP="-1")", 0, Hex("000000FF")},
        Frame_Case{"RecDeleteLowerCaseKeepsNoTimeout", false, R"(Delete="y")", 0x08,
                   Hex("00000000")},
        Frame_Case{"RecDeleteUsesTimeoutInMs", false, R"(Delete="Y")", 0x08, Hex("D0070000")},
        Frame_Case{"RecTpLowerCaseIsNo", false, R"(TP="y")", 0x1C, Hex("0000")},
        Frame_Case{"RecOnRequestAnyCase", false, R"(OnRequest="y" OnReq_Time="$3E8")", 0x14,
                   Hex("E8030000 00000000 0000 80")},
        Frame_Case{"RecOnReqTimeNotANumber", false, R"(OnReq_Time="soon")", 0x14, Hex("00000000")},
        Frame_Case{"RecNByteNotANumberIsEight", false, R"(TP_Start="3" TP_NByte="many")", 0x0E,
                   Hex("0300 0800")},
        Frame_Case{"RecNByteLow16Bits", false, R"(TP_NByte="65541")", 0x10, Hex("0500")},
        Frame_Case{"SendAllMissing", true, "", 0,
                   Hex("00000000 00000000 FFFFFFFF 0000 0000 0800 0000 FFFFFFFF 00000000 "
                       "0000 01 00")},
        Frame_Case{"SendAllTriggersAnyCase", true,
                   R"(On_Request="y" On_Data_Change="Y" On_Timer="y" SendTimer="0x10")", 0x04,
                   Hex("10000000")},
        Frame_Case{"SendAllTriggersFlags", true,
                   R"(On_Request="y" On_Data_Change="Y" On_Timer="y")", 0x1E, Hex("71")},
        Frame_Case{"SendTimerOnlyWithTimer", true, R"(On_Timer="N" SendTimer="100")", 0x04,
                   Hex("00000000")},
        Frame_Case{"SendEmptyTriggersAreNo", true, R"(On_Request="" On_Data_Change="" On_Timer="")",
                   0x1E, Hex("01")},
        Frame_Case{"SendIdentifier29Bits", true, R"(Priority="7" DP="1" PGN="0xFFFF" SA="255")", 0,
                   Hex("FFFFFF1D")},
        // A PGN above 0xFFFF adds into the data page bit: plain arithmetic, no masking.
        Frame_Case{"SendPgnCarriesIntoDataPage", true, R"(Priority="7" DP="1" PGN="0x1FFFF")", 0,
                   Hex("00FFFF1E")},
        Frame_Case{"SendIgnoresOldTriggerForm", true, R"(T_Type="On Timer" SendTimer="5")", 0x04,
                   Hex("00000000")},
        Frame_Case{"SendNineBytesUseTp", true, R"(TP_NByte="9")", 0x1C, Hex("0100")}),
    [](const auto& info) { return info.param.name; });

TEST_F(Image_Test, DataTotalsBeyond16Bits) {
    // Ten frames of 8000 bytes total 80000, which the 32-bit total holds. The 16-bit data offset
    // in each record wraps, so frame 8 sits at 8 × 8000 = 64000 and frame 9 at 72000 − 65536 =
    // 6464.
    std::string rows;
    for (int i = 0; i < 10; ++i)
        rows += R"(<row PGN="1" TP_NByte="8000"/>)";
    Transmit(rows);
    Config_Image image = Build();
    EXPECT_EQ(Param_U32(image, param::Send_Data_Total), 80000u);
    EXPECT_EQ(Get_U16(Send_Record(image, 8).data() + 0x0C), 64000u);
    EXPECT_EQ(Get_U16(Send_Record(image, 9).data() + 0x0C), 72000u - 65536u);
}

// The frames the device gets are the frames the window shows: the list ends at the first row
// without a PGN, in the image as in the window, and the rows after it are neither.
TEST_F(Image_Test, TheImageEndsAFrameListWhereTheWindowEndsIt) {
    // Each case gives rows for both frame files and the count that both the image and the loaded
    // table must show. A PGN of blanks is content and does not end the list, and a <frame> element
    // counts like <row>.
    const struct {
        const char* name;
        std::string rows;
        uint32_t frames;
    } cases[] = {
        {"a row without attributes", "<row/>", 0},
        {"a row with an empty PGN", R"(<row PGN="" SA="3"/>)", 0},
        {"a row without PGN between two frames",
         R"(<row PGN="1"/><row SA="3" DP="0"/><row PGN="2"/>)", 1},
        {"a PGN of blanks is content", R"(<row PGN=" "/><row PGN="2"/>)", 2},
        {"every row with a PGN", R"(<row PGN="1"/><frame PGN="2"/><row PGN="0"/>)", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same rows go into the receive and the send file, so one count checks both tables.
        Receive(c.rows);
        Transmit(c.rows);
        const Config_Image image = Build();
        EXPECT_EQ(image.rec_frames, c.frames);
        EXPECT_EQ(image.send_frames, c.frames);
        EXPECT_EQ(Param_U32(image, param::Rec_Frame_Count), c.frames);
        // The slot right after the last frame is empty, so rows that follow a row without a PGN
        // reach neither table.
        EXPECT_EQ(Rec_Record(image, c.frames), Empty_Record);

        // The same files are also loaded into a Rule_Table of each list's layout through
        // Load_Frame_File. Frame_Count over the PGN column must then give the count the image
        // holds.
        for (const Frame_List_Kind* kind :
             {&receive_j1939::List_Kind(), &transmit_j1939::List_Kind()}) {
            Rule_Table table(kind->layout);
            const bool receive = kind == &receive_j1939::List_Kind();
            ASSERT_TRUE(Load_Frame_File(
                project / (receive ? "J1939_Rec_Frames.xml" : "J1939_Send_Frames.xml"), table,
                *kind));
            EXPECT_EQ(Frame_Count(table, kind->pgn_column), static_cast<int>(c.frames));
        }
    }
}

TEST_F(Image_Test, FramesAreTheChildElementsOfTheFirstNode) {
    // Any child element of the root is a frame, whether row or frame, and comments inside or after
    // the root are skipped. The second frame's PGN 2 gives 2 << 8 = 0x200 in its first word.
    project.Write("J1939_Rec_Frames.xml", "<Frames><!--a--><row PGN=\"1\"/>\n<frame PGN=\"2\"/>"
                                          "</Frames><!--SW_VERSION = 1.000-->");
    // The send file's only row has no PGN, so the list ends at once and gives no frames.
    project.Write("J1939_Send_Frames.xml", "<!--first--><Transmit_J1939><row/></Transmit_J1939>");
    Config_Image image = Build();
    EXPECT_EQ(image.rec_frames, 2u);
    EXPECT_EQ(Get_U32(Rec_Record(image, 1).data()), 0x200u);
    EXPECT_EQ(image.send_frames, 0u);
}

TEST_F(Image_Test, A512thFrameFitsAndA513thIsRefused) {
    std::string rows;
    // 512 frames of one byte each fill the receive and send tables, so the last send frame starts
    // at data offset 511 (FF 01).
    for (int i = 0; i < 512; ++i)
        rows += "<row PGN=\"1\" TP_NByte=\"1\"/>";
    Receive(rows);
    Transmit(rows);
    Config_Image image = Build();
    EXPECT_EQ(image.rec_frames, 512u);
    EXPECT_EQ(image.send_frames, 512u);
    EXPECT_EQ(Slice(Send_Record(image, 511), 0x0C, 2), Hex("FF01"));

    // One more row makes 513 send frames. The build then fails with an error that names the send
    // file and the count 513, and it returns no image.
    Transmit(rows + "<row PGN=\"1\"/>");
    Result<Config_Image> refused = Try_Build();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().file, project / "J1939_Send_Frames.xml");
    EXPECT_NE(refused.error().message.find("513"), std::string::npos);
}

TEST_F(Image_Test, Bank2BeyondItsCapacityIsRefused) {
    // The name length fills bank 2 to exactly 131072 bytes: 32768 of frame records, 17 of header
    // and zero byte, 16 for the entry, 98270 name characters and 1 for the name's zero. One
    // character more is refused, naming the variables file and the limit.
    Variables("<row Enable=\"Y\" Name=\"" + std::string(131072 - 32768 - 17 - 16 - 1, 'n') +
              "\"/>");
    EXPECT_EQ(Build().bank2.size(), 131072u);

    Variables("<row Enable=\"Y\" Name=\"" + std::string(131072 - 32768 - 17 - 16, 'n') + "\"/>");
    Result<Config_Image> refused = Try_Build();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().file, project / "OPC_UA_Server.xml");
    EXPECT_NE(refused.error().message.find("131072"), std::string::npos);
}

TEST_F(Image_Test, MalformedFilesStopTheBuildNamingFileAndLine) {
    for (const char* name :
         {"ParGen.xml", "OPC_UA_Server.xml", "J1939_Rec_Frames.xml", "J1939_Send_Frames.xml"}) {
        Temp_Folder other;
        other.Write(name, "<Root>\n<row PGN=\"1\">\n</Root>");
        Result<Config_Image> refused = Build_Image(Project_Files::In_Folder(other.path()));
        ASSERT_FALSE(refused.ok()) << name;
        EXPECT_EQ(refused.error().file, other / name);
        EXPECT_EQ(refused.error().line, 3) << name;
    }
}

// ---------------------------------------------------------------- the build as a whole

void Write_Example(const Temp_Folder& folder, const std::string& address, const std::string& pgn) {
    // Writes settings, one variable and one receive frame from two values. `address` is the fourth
    // IP octet and part of the NTP address, while `pgn` goes into the variable name, the PGN and
    // the byte count. No send file is written.
    folder.Write("ParGen.xml", "<Par_Gen><OPC_UA_Server_IP4>" + address +
                                   "</OPC_UA_Server_IP4><J1939_TIMEOUT>3</J1939_TIMEOUT>"
                                   "<J1939_PEER_TO_PEER>1</J1939_PEER_TO_PEER>"
                                   "<NTP_Server_URL>ntp" +
                                   address + "</NTP_Server_URL></Par_Gen>");
    folder.Write("OPC_UA_Server.xml", "<OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\" "
                                      "Name=\"v" +
                                          pgn +
                                          "\"/></OPC_UA_Server_Variables>"
                                          "</OPC_UA_Server>");
    folder.Write("J1939_Rec_Frames.xml",
                 "<R><row PGN=\"" + pgn + "\" Delete=\"Y\" TP_NByte=\"" + pgn + "\"/></R>");
}

TEST(Image_Build, RepeatedAndInterleavedBuildsAreIndependent) {
    // Four builds in mixed order must give equal images for the same folder, so nothing from one
    // build carries into the next. The last check shows the two folders do differ, so the
    // equalities are not trivial.
    Temp_Folder a, b;
    Write_Example(a, "1", "100");
    Write_Example(b, "2", "7");
    b.Write("ParGen.xml", "<Par_Gen/>"); // no peer to peer, no timeout, no NTP in B

    Result<Config_Image> b_alone = Build_Image(Project_Files::In_Folder(b.path()));
    Result<Config_Image> a_first = Build_Image(Project_Files::In_Folder(a.path()));
    Result<Config_Image> a_again = Build_Image(Project_Files::In_Folder(a.path()));
    Result<Config_Image> b_after_a = Build_Image(Project_Files::In_Folder(b.path()));
    ASSERT_TRUE(b_alone && a_first && a_again && b_after_a);

    EXPECT_EQ(a_first->bank1, a_again->bank1);
    EXPECT_EQ(a_first->bank2, a_again->bank2);
    EXPECT_EQ(b_alone->bank1, b_after_a->bank1);
    EXPECT_EQ(b_alone->bank2, b_after_a->bank2);
    EXPECT_NE(a_first->bank1, b_after_a->bank1);
}

TEST(Image_Build, WritesBothBanksIntoBinCreatingIt) {
    // Write_Bank_Files creates the bin folder itself, and each bank file holds exactly the bytes
    // of its bank.
    Temp_Folder project;
    Write_Example(project, "9", "5");
    Result<Config_Image> image = Build_Image(Project_Files::In_Folder(project.path()));
    ASSERT_TRUE(image);
    ASSERT_TRUE(Write_Bank_Files(project.path(), *image));
    std::string bank1 = Temp_Folder::Read(project / "bin/bank1.bin");
    std::string bank2 = Temp_Folder::Read(project / "bin/bank2.bin");
    EXPECT_EQ(Bytes(bank1.begin(), bank1.end()), image->bank1);
    EXPECT_EQ(Bytes(bank2.begin(), bank2.end()), image->bank2);
}

TEST(Image_Build, AFailedWriteIsReportedAndKeepsTheEarlierBanks) {
    Temp_Folder project;
    Result<Config_Image> image = Build_Image(Project_Files::In_Folder(project.path()));
    ASSERT_TRUE(image);
    project.Write("bin/bank1.bin", "earlier bank 1");
    // A non-empty folder at bank2.bin means no file can take its place, so the write must fail and
    // name that path. Afterwards the folder must still stand and no file with ".tmp" in its name
    // may remain in bin.
    std::filesystem::create_directories(project / "bin/bank2.bin/occupied"); // cannot be replaced

    Status written = Write_Bank_Files(project.path(), *image);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().file, project / "bin/bank2.bin");
    EXPECT_TRUE(std::filesystem::is_directory(project / "bin/bank2.bin"));
    for (const auto& entry : std::filesystem::directory_iterator(project / "bin"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST(Image_Build, FromBytesInMemoryItGivesWhatTheFolderGives) {
    // The build can take its files from a reader function instead of the disk. The reader here
    // gets paths under "elsewhere" and serves the example folder's file of the same name, so both
    // builds must match byte for byte.
    const std::filesystem::path example = std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck";
    const Result<Config_Image> from_folder = Build_Image(Project_Files::In_Folder(example));
    std::vector<std::filesystem::path> asked;
    const Result<Config_Image> from_memory =
        Build_Image(Project_Files::In_Folder("elsewhere"), [&](const std::filesystem::path& file) {
            asked.push_back(file);
            return Read_Existing_File(example / file.filename());
        });
    ASSERT_TRUE(from_folder && from_memory);
    EXPECT_EQ(from_memory->bank1, from_folder->bank1);
    EXPECT_EQ(from_memory->bank2, from_folder->bank2);
    // Each file once, in the order of the build, so that its errors come in the same order.
    EXPECT_EQ(asked, (std::vector<std::filesystem::path>{
                         "elsewhere/ParGen.xml", "elsewhere/OPC_UA_Server.xml",
                         "elsewhere/J1939_Rec_Frames.xml", "elsewhere/J1939_Send_Frames.xml"}));

    // A file that cannot be read stops the build with what the reader said.
    const Result<Config_Image> refused =
        Build_Image(Project_Files::In_Folder("p"), [](const std::filesystem::path& file) {
            // The reader returns an error for the variables file and an empty optional for the
            // rest. ParGen.xml is asked for first, so the build gets past it and stops at the
            // variables file with the reader's error.
            if (file.filename() == "OPC_UA_Server.xml")
                return Result<std::optional<std::string>>(Error{"cannot be opened", file, 0});
            return Result<std::optional<std::string>>(std::optional<std::string>());
        });
    ASSERT_FALSE(refused);
    // The place as the build names it, with the platform's separator.
    EXPECT_EQ(
        refused.error().Describe(),
        Error("cannot be opened", std::filesystem::path("p") / "OPC_UA_Server.xml").Describe());
}

// Two builds of different configurations, for the pairs a stop between the renames leaves.
struct Two_Builds {
    Temp_Folder project;
    Config_Image a, b;
    // Builds two configurations in one folder, rewriting its files between the builds, and keeps
    // only the images; nothing is written to bin yet. The checks make sure both banks differ, so a
    // mixed pair on disk can be told apart.
    Two_Builds() {
        Write_Example(project, "1", "100");
        a = *Build_Image(Project_Files::In_Folder(project.path()));
        Write_Example(project, "2", "7");
        b = *Build_Image(Project_Files::In_Folder(project.path()));
        EXPECT_NE(a.bank1, b.bank1);
        EXPECT_NE(a.bank2, b.bank2);
    }
    // Gives the path of a bank file under bin.
    std::filesystem::path Bank(const char* name) const { return project / "bin" / name; }
    Bytes On_Disk(const char* name) const {
        const std::string bytes = Temp_Folder::Read(Bank(name));
        return Bytes(bytes.begin(), bytes.end());
    }
    // Asks Check_Set_File whether a bank file's current bytes agree with the record file written
    // beside it. A failed Status carries the refusal text and the file it names.
    Status Vouched(const char* name) const {
        return Check_Set_File(Bank(name), Temp_Folder::Read(Bank(name)), Banks_Record_File_Name);
    }
    // Lists the bin names that contain ".tmp-", including the copy that Stop_After leaves.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(project / "bin"))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }
};

// A rename step that does the first `renames` renames and then fails; with `killed` it leaves a
// temporary file behind as a build killed at that point does (another process's, since this
// one cleans up its own).
Rename_Step Stop_After(int renames, bool killed) {
    // `count` is captured by value and the lambda is mutable, so each returned step counts its own
    // calls. With renames = 1 the first call renames for real, and the second fails with
    // interrupted after making the leftover copy. That copy's name contains ".tmp-", so
    // Temporaries finds it.
    return [count = 0, renames, killed](const std::filesystem::path& from,
                                        const std::filesystem::path& to) mutable {
        std::error_code result;
        if (count++ < renames) {
            std::filesystem::rename(from, to, result);
            return result;
        }
        if (killed)
            std::filesystem::copy_file(from, to.parent_path() / ".bank2.bin.tmp-99999-0", result);
        return std::make_error_code(std::errc::interrupted);
    };
}

TEST(Bank_Set, AStopBetweenTheTwoRenamesLeavesAPairThatIsRefused) {
    // Each mode starts from a fresh pair of builds. A whole pair of A is written and vouched for
    // first, then B's write stops after one rename.
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed: the temporary file stays" : "failed rename");
        Two_Builds builds;
        ASSERT_TRUE(Write_Bank_Files(builds.project.path(), builds.a));
        ASSERT_TRUE(builds.Vouched("bank1.bin") && builds.Vouched("bank2.bin"));

        Status written = Write_Bank_Files(builds.project.path(), builds.b, Stop_After(1, killed));
        ASSERT_FALSE(written);
        // Bank 1 is renamed first, so the stop falls on bank 2 and the error names it.
        EXPECT_EQ(written.error().file, builds.Bank("bank2.bin"));
        // On disk: bank 1 of the new build beside bank 2 of the old one...
        EXPECT_EQ(builds.On_Disk("bank1.bin"), builds.b.bank1);
        EXPECT_EQ(builds.On_Disk("bank2.bin"), builds.a.bank2);
        // ...which the record of the old build does not vouch for.
        Status bank1 = builds.Vouched("bank1.bin");
        // Bank 1 now holds B's bytes, which A's record does not cover. The check refuses them with
        // Set_Not_Built_Together and a message telling the user to build again.
        ASSERT_FALSE(bank1);
        EXPECT_EQ(bank1.error().text.index, core_text::Set_Not_Built_Together.index);
        EXPECT_NE(bank1.error().message.find("build the configuration again"), std::string::npos);
        EXPECT_EQ(builds.Temporaries().size(), killed ? 1u : 0u);

        // The next build removes what the stopped one left and writes a whole pair.
        ASSERT_TRUE(Write_Bank_Files(builds.project.path(), builds.b));
        EXPECT_TRUE(builds.Temporaries().empty());
        EXPECT_EQ(builds.On_Disk("bank2.bin"), builds.b.bank2);
        EXPECT_TRUE(builds.Vouched("bank1.bin") && builds.Vouched("bank2.bin"));
    }
}

TEST(Bank_Set, APairIsTakenOnlyWithItsRecord) {
    // Each case spoils a whole written pair of A in one way, and the check on bank 1 must refuse
    // it with the given text. It names the bank when the record is missing or does not vouch for
    // it, and names the record itself when the record cannot be read.
    Two_Builds builds;
    ASSERT_TRUE(Write_Bank_Files(builds.project.path(), builds.a));
    const std::filesystem::path record = builds.project / "bin" / Banks_Record_File_Name;
    const std::string written = Temp_Folder::Read(record);
    const struct {
        const char* name;
        std::function<void()> change;
        Table_Text refusal;
        std::filesystem::path named;
    } cases[] = {
        {"no record", [&] { std::filesystem::remove(record); }, core_text::Set_No_Manifest,
         builds.Bank("bank1.bin")},
        {"a record of something else", [&] { builds.project.Write("bin/banks.crc", "bank1.bin"); },
         core_text::Set_Manifest_Unreadable, record},
        {"a bank the record does not list",
         [&] {
             std::string other = written;
             // Renames the bank listed in a copy of the record; 9 is the length of "bank1.bin", so
             // bank 1 is no longer listed.
             other.replace(other.find("bank1.bin"), 9, "bank9.bin");
             builds.project.Write("bin/banks.crc", other);
         },
         core_text::Set_Not_Built_Together, builds.Bank("bank1.bin")},
        {"one byte of bank 1 changed",
         [&] {
             std::string bank1 = Temp_Folder::Read(builds.Bank("bank1.bin"));
             // Flipping the lowest bit of byte 100 makes bank 1 differ from what the record
             // vouches for in one byte.
             bank1[100] ^= 1;
             builds.project.Write("bin/bank1.bin", bank1);
         },
         core_text::Set_Not_Built_Together, builds.Bank("bank1.bin")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing the pair again first undoes the previous case's change, so each case meets a
        // whole pair.
        ASSERT_TRUE(Write_Bank_Files(builds.project.path(), builds.a));
        c.change();
        Status vouched = builds.Vouched("bank1.bin");
        ASSERT_FALSE(vouched);
        EXPECT_EQ(vouched.error().text.index, c.refusal.index);
        EXPECT_EQ(vouched.error().file, c.named);
    }
}

TEST(Bank_Set, TheBankFilesHoldTheDevicesBytesAlone) {
    // The bank files carry nothing but the bank bytes, each file byte for byte its bank, while the
    // record is kept in a file of its own.
    Two_Builds builds;
    ASSERT_TRUE(Write_Bank_Files(builds.project.path(), builds.a));
    EXPECT_EQ(builds.On_Disk("bank1.bin"), builds.a.bank1);
    EXPECT_EQ(builds.On_Disk("bank2.bin"), builds.a.bank2);
}

} // namespace
} // namespace zr9::test
