// The picture of the data areas: each enabled variable on its bytes coloured by its type, the
// bytes two of them share in red, each frame's data at the offset the image builder gives it,
// and what hovering a block says.
#include "common/little_endian.h"
#include "image/image_builder.h"
#include "image/memory_layout.h"
#include "report/data_array_picture.h"
#include "report/project_lists.h"
#include "report/report_test_project.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr9 {
namespace {

using test::Frame_Row;
using test::Report_Project;
using test::Variable_Row;
namespace geometry = picture_geometry;

// Loads the three lists from the project's files and draws them with a default text table, as one
// step shared by every case here.
Data_Array_Picture Picture_Of(const Report_Project& project) {
    const auto lists = Load_Project_Lists(project.files);
    return Draw_Data_Arrays(lists->Tables(), Text_Table());
}

// Returns the first block of the given area and 1-based row, or nullptr when that row drew none.
const Picture_Block* Block(const Data_Array_Picture& picture, Picture_Area area, int row) {
    for (const Picture_Block& block : picture.blocks)
        if (block.area == area && block.row == row)
            return &block;
    return nullptr;
}

// The rectangle of byte `byte` of an area, as every renderer draws it.
Picture_Rect Byte_Cell(const Data_Array_Picture& picture, Picture_Area area, uint32_t byte) {
    const Picture_Rect& bytes = picture.areas[static_cast<size_t>(area)].bytes_rect;
    // The column is byte modulo Bytes_Per_Line and the line is byte divided by it, each scaled by
    // the cell size and counted from the top left of the area's byte rectangle.
    return {bytes.x + static_cast<int>(byte % geometry::Bytes_Per_Line) * geometry::Cell_Width,
            bytes.y + static_cast<int>(byte / geometry::Bytes_Per_Line) * geometry::Cell_Height,
            geometry::Cell_Width, geometry::Cell_Height};
}

TEST(Data_Array_Picture, Variables_On_Their_Bytes_With_The_Shared_Bytes_In_Red) {
    // Speed (10 to 13) and Torque (12 to 13) share bytes 12 and 13, Gear stands alone, the
    // disabled row draws nothing, Across breaks over a line end, and Late runs past the end of the
    // area.
    const Report_Project project({{"Y", "Int32", "10", "4", "Speed"},
                                  {"Y", "Int16", "12", "2", "Torque"},
                                  {"Y", "Byte", "20", "1", "Gear"},
                                  {"N", "Int32", "10", "4", "Disabled"},
                                  {"Y", "SByte", "38", "4", "Across"},
                                  {"Y", "Double", "1996", "8", "Late"}},
                                 {}, {});
    const Data_Array_Picture picture = Picture_Of(project);

    // One expected block: its 1-based row, first byte and length, name, the three flags and how
    // many rectangles it is drawn as.
    struct Case {
        int row;
        uint32_t first, bytes;
        const char* name;
        bool overlaps, past_end, known_type;
        size_t rects;
    };
    const Case cases[] = {
        {1, 10, 4, "Speed", true, false, true, 1},
        {2, 12, 2, "Torque", true, false, true, 1},
        {3, 20, 1, "Gear", false, false, true, 1},
        // 38..41 runs from the end of the first line into the second.
        {5, 38, 4, "Across", false, false, false, 2},
        // 1996..2003: only the four bytes up to 1999 are drawn.
        {6, 1996, 8, "Late", false, true, true, 1},
    };
    // Six rows with one disabled give five blocks, one per case.
    ASSERT_EQ(picture.blocks.size(), std::size(cases)) << "the disabled row is left out";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture_Block* block = Block(picture, Picture_Area::Data_Array, c.row);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->first, c.first);
        EXPECT_EQ(block->bytes, c.bytes);
        EXPECT_EQ(block->name, c.name);
        EXPECT_EQ(block->overlaps, c.overlaps);
        EXPECT_EQ(block->past_end, c.past_end);
        EXPECT_EQ(block->known_type, c.known_type);
        EXPECT_EQ(block->rects.size(), c.rects);
        // The first rectangle starts on the cell of the block's first byte, however the block is
        // broken up.
        EXPECT_EQ(block->rects.front().x, Byte_Cell(picture, Picture_Area::Data_Array, c.first).x);
        EXPECT_EQ(block->rects.front().y, Byte_Cell(picture, Picture_Area::Data_Array, c.first).y);
    }
    EXPECT_EQ(Block(picture, Picture_Area::Data_Array, 1)->colour, Type_Colour("Int32"));
    EXPECT_NE(Type_Colour("Int32"), Type_Colour("Int16"));
    // Across is expected to have no known type and so takes the unknown-type colour.
    EXPECT_EQ(Block(picture, Picture_Area::Data_Array, 5)->colour,
              std::string(geometry::Unknown_Type_Colour));
    // Late is clipped to its four bytes inside the area, so its one rectangle is four cells wide.
    EXPECT_EQ(Block(picture, Picture_Area::Data_Array, 6)->rects.front().width,
              4 * geometry::Cell_Width);

    // Bytes 12 and 13 are Speed's and Torque's: one red run over exactly those cells.
    ASSERT_EQ(picture.overlaps.size(), 1u);
    const Picture_Overlap& red = picture.overlaps.front();
    EXPECT_EQ(red.area, Picture_Area::Data_Array);
    EXPECT_EQ(red.first, 12u);
    EXPECT_EQ(red.bytes, 2u);
    const Picture_Rect first_cell = Byte_Cell(picture, Picture_Area::Data_Array, 12);
    // The red run is a single rectangle two cells wide starting on byte 12's cell, not one
    // rectangle per byte.
    EXPECT_EQ(red.rects,
              (std::vector<Picture_Rect>{
                  {first_cell.x, first_cell.y, 2 * geometry::Cell_Width, geometry::Cell_Height}}));
}

TEST(Data_Array_Picture, Frames_At_The_Data_Offsets_The_Image_Gives_Them) {
    // TP_NByte as typed: a number, empty and not a number (both 8 bytes to the image), and a
    // frame without bytes, which takes none; the list ends at the row without a PGN.
    const std::vector<Frame_Row> receive = {
        {"65262", "8", "EEC1"}, {"65263", "3"},          {"65264", ""}, {"65265", "x"},
        {"65266", "0"},         {"65267", "20", "Long"}, {"", "5"},     {"65268", "5"}};
    const std::vector<Frame_Row> transmit = {{"61444", "8"}, {"61445", "2", "Lamp"}};
    const Report_Project project({}, receive, transmit);
    const Data_Array_Picture picture = Picture_Of(project);

    // What the image builder stores as each record's Data_Offset and TP_NByte.
    const Result<Config_Image> image = Build_Image(project.files);
    ASSERT_TRUE(image.ok());
    // Reads a 16-bit field with Get_U16 from bank 2 at the table start, plus the record index
    // times the record size, plus the field's offset inside the record.
    const auto record = [&](size_t table, size_t index, size_t field) {
        return Get_U16(image.value().bank2.data() + table + index * layout::Frame_Record_Size +
                       field);
    };
    struct Case {
        Picture_Area area;
        size_t table;
        int rows; // before the end of the list
    };
    // Receive has six rows before the row without a PGN, transmit has two.
    for (const Case& c : {Case{Picture_Area::Receive, layout::Rec_Table_Offset, 6},
                          Case{Picture_Area::Transmit, layout::Send_Table_Offset, 2}}) {
        for (int row = 1; row <= c.rows; ++row) {
            SCOPED_TRACE(testing::Message()
                         << "area " << static_cast<int>(c.area) << " row " << row);
            const size_t index = static_cast<size_t>(row - 1);
            const uint16_t offset = record(c.table, index, layout::frame::Data_Offset);
            const uint16_t bytes = record(c.table, index, layout::frame::TP_NByte);
            const Picture_Block* block = Block(picture, c.area, row);
            // Row 5 has TP_NByte 0, so the image gives it no bytes and the picture must draw no
            // block for it.
            if (bytes == 0) {
                EXPECT_EQ(block, nullptr) << "a frame without bytes has no block";
                continue;
            }
            ASSERT_NE(block, nullptr);
            // Block offset and length must equal the record's Data_Offset and TP_NByte, so the
            // picture and the image builder agree on where each frame's data lies.
            EXPECT_EQ(block->first, offset);
            EXPECT_EQ(block->bytes, bytes);
            EXPECT_FALSE(block->overlaps);
            EXPECT_EQ(block->rects.front().x, Byte_Cell(picture, c.area, offset).x);
            EXPECT_EQ(block->rects.front().y, Byte_Cell(picture, c.area, offset).y);
        }
        // Row 7 of receive (no PGN) and row 3 of transmit (past the list) have no block.
        EXPECT_EQ(Block(picture, c.area, c.rows + 1), nullptr) << "past the end of the list";
    }
    // Row 6 starts after the 8 + 3 + 8 + 8 + 0 = 27 data bytes of the five rows before it.
    EXPECT_EQ(Block(picture, Picture_Area::Receive, 6)->first, 27u);
    EXPECT_EQ(Block(picture, Picture_Area::Receive, 1)->name, "EEC1");
    // Without a mnemonic the block is named by its PGN.
    EXPECT_EQ(Block(picture, Picture_Area::Receive, 2)->name, "PGN 65263");
    // EEC1 on bytes 0 to 7 and row 2 on bytes 8 to 10 lie side by side, so their colours must
    // differ.
    EXPECT_NE(Block(picture, Picture_Area::Receive, 1)->colour,
              Block(picture, Picture_Area::Receive, 2)->colour)
        << "neighbours stand apart";
    // No frame here shares bytes with another, so no red run appears.
    EXPECT_TRUE(picture.overlaps.empty());
    // Entries 1 and 2 of areas must be exactly as large as the receive and transmit data areas the
    // layout reserves.
    EXPECT_EQ(picture.areas[1].size, layout::Rec_Data_Area_Size);
    EXPECT_EQ(picture.areas[2].size, layout::Send_Data_Area_Size);
}

// Speed covers bytes 0 and 1 and Low <byte> covers byte 1, so hovering byte 0 finds one block,
// byte 1 both and byte 2 none; both descriptions carry the shared-bytes line because each block
// overlaps the other.
TEST(Data_Array_Picture, Hovering_A_Block_Names_It_And_Its_Row) {
    const Report_Project project(
        {{"Y", "Int16", "0", "2", "Speed"}, {"Y", "Byte", "1", "1", "Low <byte>"}},
        {{"65262", "8", "EEC1"}}, {{"61444", "4"}});
    const Data_Array_Picture picture = Picture_Of(project);
    const Text_Table texts;
    struct Case {
        Picture_Area area;
        uint32_t byte;
        std::vector<std::string> said;
    };
    // The description is plain text, so the angle brackets of Low <byte> stay as typed.
    const Case cases[] = {
        {Picture_Area::Data_Array,
         0,
         {"OPC UA variable, row 1: Speed (Int16), bytes 0 to 1\n"
          "Shares bytes with another block (red)"}},
        {Picture_Area::Data_Array,
         1,
         {"OPC UA variable, row 1: Speed (Int16), bytes 0 to 1\n"
          "Shares bytes with another block (red)",
          "OPC UA variable, row 2: Low <byte> (Byte), bytes 1 to 1\n"
          "Shares bytes with another block (red)"}},
        {Picture_Area::Data_Array, 2, {}},
        {Picture_Area::Receive, 7, {"Receive frame, row 1: EEC1, data bytes 0 to 7"}},
        {Picture_Area::Transmit, 3, {"Transmit frame, row 1: PGN 61444, data bytes 0 to 3"}},
    };
    for (const Case& c : cases) {
        const Picture_Rect cell = Byte_Cell(picture, c.area, c.byte);
        std::vector<std::string> said;
        // Asks at the centre of the cell, away from the edges it shares with neighbouring cells.
        for (const Picture_Block* block :
             picture.Blocks_At(cell.x + cell.width / 2, cell.y + cell.height / 2))
            said.push_back(Describe_Block(*block, texts));
        // The list must match in order too: row 1's block before row 2's.
        EXPECT_EQ(said, c.said) << "byte " << c.byte;
    }
}

} // namespace
} // namespace zr9
