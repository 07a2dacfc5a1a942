/*
 * Tests the text dumps of the two bank files a device is written with. Bank 1 is built in a
 * Param_Block and sealed with its checksum, and its dump is expected to refuse the block when the
 * checksum does not match. Bank 2 is assembled here from 512 receive records, 512 transmit records
 * and an OPC UA block, so single records and single bytes of the block can be corrupted on
 * purpose. Banks are told apart only by their length, and the last test dumps the files written
 * from a build of an empty project.
 */
#include "common/little_endian.h"
#include "image/bank_dump.h"
#include "image/image_test_support.h"
#include "image/memory_layout.h"
#include "image/param_block.h"
#include "temp_folder.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace zr9 {
namespace {

using test::Ascii;
using test::Bytes;
using test::Concat;
using test::Hex;
using ::testing::HasSubstr;
using ::testing::Not;

namespace param = layout::param;

// ---- Bank 1 ----------------------------------------------------------------------------

Bytes Sealed(Param_Block& block) {
    // The checksum has to be stored after every field is set; any later change makes the dump
    // refuse the block.
    Store_Param_Checksum(block);
    return {block.bytes.begin(), block.bytes.end()};
}

// Only some fields are set here, so the others keep their reset values; that is why
// Send_Table_Address is dumped with "expected 0x84000" while Rec_Table_Address is not.
Bytes Configured_Bank1() {
    Param_Block block;
    Reset_Param_Block(block);
    block.Set_U32(param::J1939_Bit_Rate, 500000);
    block.Set_U32(param::J1939_Bit_Rate_Copy, 500000);
    Put_U32(block.At(param::Server_IP), 0x0A00A8C0); // 192.168.0.10, first octet first
    block.Set_U32(param::Rec_Frame_Count, 3);
    block.Set_U32(param::Rec_Data_Total, 36);
    block.Set_U32(param::J1939_Options, param::Peer_To_Peer_Bit);
    block.Set_U16(param::Eth_Flags, param::DHCP_WiFi_Bit);
    block.Set_U32(param::Rec_Table_Address, layout::Rec_Table_Address);
    const Bytes name = Hex("50 75 6D 70 E9"); // "Pumpé" in device bytes
    std::copy(name.begin(), name.end(), block.At(param::Device_Name));
    return Sealed(block);
}

TEST(Bank_Dump, Bank1ShowsTheConfiguredFields) {
    Result<std::string> dump = Dump_Bank1(Configured_Bank1());
    ASSERT_TRUE(dump) << dump.error().Describe();
    // Each line must appear exactly as written, including the padding of the field name to a fixed
    // column and the closing newline.
    for (const char* line : {
             "J1939_Bit_Rate        500000 bit/s\n",
             "J1939_Bit_Rate_Copy   500000 bit/s\n",
             "Server_IP             192.168.0.10\n",
             "Server_Gateway        255.255.255.255 (none)\n",
             "Rec_Frame_Count       3\n",
             "Rec_Data_Total        36 bytes\n",
             "Send_Frame_Count      0\n",
             "J1939_Options         0x00000001 (peer to peer)\n",
             "Eth_Flags             0x0002 (DHCP on WiFi)\n",
             "Device_Name           \"Pump\xC3\xA9\"\n",
             "Rec_Table_Address     0x80000\n",
             "Send_Table_Address    0x00000 (expected 0x84000)\n",
             "Fixed_0x00C           9600\n",
             "Config_Version        \"\" (none)\n",
             "Unnamed bytes         all 0\n",
         })
        EXPECT_THAT(*dump, HasSubstr(line));
}

TEST(Bank_Dump, Bank1FlagsChangedFixedAndUnnamedBytes) {
    Param_Block block;
    Reset_Param_Block(block);
    // The fixed field is dumped with the value the dump expects, and byte 0x100 is in no named
    // field, so it is counted under the unnamed bytes and its offset is given.
    block.Set_U32(param::Fixed_9600, 19200);
    block.bytes[0x100] = 1;
    Result<std::string> dump = Dump_Bank1(Sealed(block));
    ASSERT_TRUE(dump) << dump.error().Describe();
    EXPECT_THAT(*dump, HasSubstr("Fixed_0x00C           19200 (expected 9600)\n"));
    EXPECT_THAT(*dump, HasSubstr("Unnamed bytes         1 not 0, the first at 0x100\n"));
}

TEST(Bank_Dump, Bank1WithAWrongChecksumIsNotTrusted) {
    const Bytes sealed = Configured_Bank1();
    // The checksum as sealed, before any byte is changed.
    const uint32_t stored = Get_U32(sealed.data() + param::Param_Checksum);
    struct Case {
        size_t offset;
        uint32_t computed;
    };
    // The first and last summed bytes are covered, and the checksum itself is never summed.
    for (const Case& c : {Case{0, stored + 1}, Case{param::Param_Checksum - 1, stored + 1},
                          Case{param::Param_Checksum, stored}}) {
        Bytes bytes = sealed;
        bytes[c.offset] += 1;
        // Read after the change, so the case that changes the checksum itself expects the new
        // stored value in the message.
        const uint32_t now_stored = Get_U32(bytes.data() + param::Param_Checksum);
        Result<std::string> dump = Dump_Bank1(bytes);
        ASSERT_FALSE(dump) << "byte " << c.offset;
        EXPECT_THAT(dump.error().message,
                    HasSubstr("checksum " + std::to_string(now_stored) + " "));
        EXPECT_THAT(dump.error().message, HasSubstr("sum to " + std::to_string(c.computed) + " "));
    }
}

// ---- Sizes -----------------------------------------------------------------------------

TEST(Bank_Dump, IdentifiesBanksByTheirLength) {
    // bank1.bin must be exactly 2048 bytes and bank2.bin from 32785 to 131072; the lengths one
    // past either end of each range are rejected.
    struct Case {
        size_t size;
        std::optional<Bank_Kind> kind;
    };
    for (const Case& c : {Case{0, {}}, Case{2047, {}}, Case{2048, Bank_Kind::Bank1}, Case{2049, {}},
                          Case{32784, {}}, Case{32785, Bank_Kind::Bank2},
                          Case{131072, Bank_Kind::Bank2}, Case{131073, {}}}) {
        // The bytes are all zero, because the kind depends only on the length.
        const Bytes bytes(c.size);
        Result<Bank_Kind> kind = Identify_Bank(bytes);
        if (c.kind) {
            ASSERT_TRUE(kind) << c.size;
            EXPECT_EQ(*kind, *c.kind) << c.size;
            continue;
        }
        ASSERT_FALSE(kind) << c.size;
        EXPECT_EQ(kind.error().message, "has " + std::to_string(c.size) +
                                            " bytes; bank1.bin has 2048 and bank2.bin from "
                                            "32785 to 131072");
        // A length that fits neither bank makes both dumps fail too.
        EXPECT_FALSE(Dump_Bank1(bytes));
        EXPECT_FALSE(Dump_Bank2(bytes));
    }
}

// ---- Bank 2 ----------------------------------------------------------------------------

const Bytes Empty_Record = Hex("FFFFFFFF FFFFFFFF FFFFFFFF 0000 0000 0000 0000 FFFFFFFF 00000000 "
                               "0000 00 00");

// One Int16 variable "Temp", read/write, NTP server 10.1.2.3 polled every 60 s.
const Bytes Temp_Block = Concat({Hex("E8 12 01 00 10 80 08 00 21 80 08 00 3C 00 00 00"),
                                 Hex("03 00 00 00 00 00 02 00 01 00 00 00 2A 80 08 00"), Hex("00"),
                                 Ascii("10.1.2.3"), Ascii("Temp")});
// Offset, within a block holding one variable, of that variable's name address.
constexpr size_t Entry_Add_Name = layout::opcua::Header_Size + layout::opcua::Add_Name;

// The receive table comes first, then the transmit table, 512 records of 32 bytes each, so the OPC
// UA block starts 32768 bytes after the receive table, at 0x88000; with an empty project's 17-byte
// block that makes the smallest bank2.bin of 32785 bytes.
Bytes Bank2(const Bytes& opcua_block, const Bytes& first_receive = Empty_Record,
            const Bytes& first_transmit = Empty_Record) {
    Bytes bank;
    for (size_t i = 0; i < 2 * layout::Frame_Table_Records; ++i) {
        // Index 512 is the first record of the transmit table.
        const Bytes& record = i == 0                             ? first_receive
                              : i == layout::Frame_Table_Records ? first_transmit
                                                                 : Empty_Record;
        bank.insert(bank.end(), record.begin(), record.end());
    }
    bank.insert(bank.end(), opcua_block.begin(), opcua_block.end());
    return bank;
}

TEST(Bank_Dump, Bank2DecodesUsedFramesAndTheOPCUABlock) {
    // Receive: DP 0, PGN 65265, SA 3, data deleted after 5 s. Transmit: priority 6, PGN 61444,
    // every 100 ms.
    const Bytes receive = Hex("03 F1 FE 00 00 00 00 00 88 13 00 00 00 00 00 00 08 00 00 00 "
                              "00 00 00 00 00 00 00 00 00 00 00 00");
    const Bytes transmit = Hex("00 04 F0 18 64 00 00 00 FF FF FF FF 00 00 00 00 08 00 00 00 "
                               "FF FF FF FF 00 00 00 00 00 00 11 00");
    Result<std::string> dump = Dump_Bank2(Bank2(Temp_Block, receive, transmit));
    ASSERT_TRUE(dump) << dump.error().Describe();
    for (const char* text : {
             "Receive frames at 0x80000: 1 of 512 records used\n",
             "rec[0]    CAN_ID 0x00FEF103: priority 0, DP 0, PGN 65265 (0xFEF1), SA 3\n",
             "Send_Timer 0 ms, Data_Timeout 5000 ms, Data_Offset 0, TP_Start 0, TP_NByte 8, "
             "OnReq_Time 0 ms, TP 0, Frame_Flags 0x00 (none)\n",
             "Transmit frames at 0x84000: 1 of 512 records used\n",
             "send[0]   CAN_ID 0x18F00400: priority 6, DP 0, PGN 61444 (0xF004), SA 0\n",
             "Send_Timer 100 ms, Data_Timeout none, Data_Offset 0, TP_Start 0, TP_NByte 8, "
             "OnReq_Time none, TP 0, Frame_Flags 0x11 (transmit, on timer)\n",
             "OPC UA block at 0x88000: 47 bytes\n",
             "  Port                  4840\n",
             "  Num_Var               1\n",
             "  NTP                   \"10.1.2.3\" at 0x88021\n",
             "  NTP_Time              60 s\n",
             "  var[0]                Int16, position 0, length 2, read-write, name \"Temp\" at "
             "0x8802A\n",
         })
        EXPECT_THAT(*dump, HasSubstr(text));
    // Only the first record of each table is used and only one variable is declared, so no index 1
    // may appear anywhere in the dump.
    EXPECT_THAT(*dump, Not(HasSubstr("[1]")));
}

// Temp_Block is 16 + 16 + 1 + 9 + 5 = 47 bytes: the header at 0x88000, one entry at 0x88010, the
// shared empty text at 0x88020, the NTP text at 0x88021 and the name at 0x8802A, which is why the
// texts end at 0x8802E.
TEST(Bank_Dump, Bank2NamesUnknownTypesAndSharedEmptyTexts) {
    // Type code 12 is never produced by the builder; the empty name and NTP text both point
    // at the shared 0x00.
    const Bytes block = Hex("E8 12 01 00 10 80 08 00 20 80 08 00 0A 00 00 00"
                            "0C 00 00 00 04 00 0A 00 00 00 00 00 20 80 08 00 00");
    // Both tables hold only unused records, so neither reports a record as used.
    Result<std::string> dump = Dump_Bank2(Bank2(block));
    ASSERT_TRUE(dump) << dump.error().Describe();
    EXPECT_THAT(*dump, HasSubstr("0 of 512 records used\n"));
    EXPECT_THAT(*dump, HasSubstr("  NTP                   \"\" at 0x88020\n"));
    EXPECT_THAT(*dump,
                HasSubstr("code 12, position 4, length 10, read only, name \"\" at 0x88020\n"));
}

TEST(Bank_Dump, InconsistentOPCUABlocksAreErrors) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> corrupt;
        const char* message;
    };
    // Each case corrupts one part of the 47-byte block: a text address, the variable count, the
    // entry address, the shared empty text at offset 32 (0x88020), or the block's length.
    const Case cases[] = {
        {"name beyond the file", [](Bytes& b) { Put_U32(b.data() + Entry_Add_Name, 0x88100); },
         "the name of variable 0 is at 0x88100, outside the texts of the OPC UA block (0x88020 "
         "to 0x8802E)"},
        {"name in the frame tables",
         [](Bytes& b) { Put_U32(b.data() + Entry_Add_Name, layout::Rec_Table_Address); },
         "outside the texts"},
        {"NTP address wrapping around", [](Bytes& b) { Put_U32(b.data() + 8, 0xFFFFFFFF); },
         "the NTP text is at 0xFFFFFFFF, outside"},
        {"missing terminator", [](Bytes& b) { b.pop_back(); },
         "the name of variable 0 at 0x8802A has no terminating 0x00 before the end of the file"},
        {"trailing byte", [](Bytes& b) { b.push_back(0); },
         "the OPC UA block has 48 bytes, but its header, 1 entries and texts make 47"},
        {"entries beyond the file", [](Bytes& b) { Put_U16(b.data() + 2, 0xFFFF); },
         "declares 65535 variables"},
        {"wrong entry address", [](Bytes& b) { Put_U32(b.data() + 4, 0x88000); },
         "Add_Num_Var is 0x88000, expected 0x88010"},
        {"shared empty text not empty", [](Bytes& b) { b[32] = 'x'; },
         "shared empty text of the OPC UA block at 0x88020 is not 0x00"},
    };
    for (const Case& c : cases) {
        // Each case starts from its own copy, so one corruption never leaks into the next case.
        Bytes block = Temp_Block;
        c.corrupt(block);
        Result<std::string> dump = Dump_Bank2(Bank2(block));
        ASSERT_FALSE(dump) << c.what;
        EXPECT_THAT(dump.error().message, HasSubstr(c.message)) << c.what;
    }
}

// ---- Files -----------------------------------------------------------------------------

TEST(Bank_Dump, FileErrorsNameTheFile) {
    test::Temp_Folder folder;
    // A 5-byte file fits neither bank length, and the error carries the path of the file.
    const std::filesystem::path short_file = folder.Write("bank1.bin", "short");
    Result<std::string> dump = Dump_Bank_File(short_file);
    ASSERT_FALSE(dump);
    EXPECT_EQ(dump.error().file, short_file);
    EXPECT_THAT(dump.error().message, HasSubstr("has 5 bytes"));

    // A file that does not exist is an error as well.
    EXPECT_FALSE(Dump_Bank_File(folder / "missing.bin"));
}

// The Image_Test fixture supplies the project folder and Build.
class Bank_Dump_Built : public test::Image_Test {};

TEST_F(Bank_Dump_Built, BanksOfAnEmptyProjectDumpCleanly) {
    // No project file is written, so this is an image built from an empty project.
    Config_Image image = Build();
    // The bank files are written into the project's bin folder, where they are read back below.
    ASSERT_TRUE(Write_Bank_Files(project.path(), image));
    const std::filesystem::path bin = project / "bin";

    Result<std::string> bank1 = Dump_Bank_File(bin / "bank1.bin");
    ASSERT_TRUE(bank1) << bank1.error().Describe();
    EXPECT_THAT(*bank1, HasSubstr("Server_IP             192.168.2.205\n"));
    EXPECT_THAT(*bank1, HasSubstr("Param_Checksum        3674 (0x00000E5A)"));
    // No "expected" anywhere means every fixed field and table address of the built bank holds the
    // value the dump expects.
    EXPECT_THAT(*bank1, Not(HasSubstr("expected")));

    Result<std::string> bank2 = Dump_Bank_File(bin / "bank2.bin");
    ASSERT_TRUE(bank2) << bank2.error().Describe();
    EXPECT_THAT(*bank2, HasSubstr("Transmit frames at 0x84000: 0 of 512 records used\n"));
    // With no variables, the 17 bytes are the 16-byte header and the shared empty text.
    EXPECT_THAT(*bank2, HasSubstr("OPC UA block at 0x88000: 17 bytes\n"));
}

} // namespace
} // namespace zr9
