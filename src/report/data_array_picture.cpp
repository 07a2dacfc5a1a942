/*
 * Lays out the picture of the three data areas and puts each enabled variable and each frame on
 * the bytes it uses. Draw_Data_Arrays first places the three area frames, then collects blocks
 * from the variables table and the two frame tables, then gives every block its per-line
 * rectangles. After that it marks shared bytes and lays out the legend and the picture's size. The
 * order matters: rectangles and overlap counts both need each frame's size and position, so the
 * frames come first. Blocks_At and Describe_Block only read a finished picture.
 */
#include "report/data_array_picture.h"

#include "common/fill_text.h"
#include "common/value_rules.h"
#include "image/frame_tables.h"
#include "image/memory_layout.h"
#include "j1939/frame_list_common.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "opcua/opcua_format.h"
#include "opcua/opcua_variables.h"
#include "report/report_texts.h"

#include <algorithm>

namespace zr9 {

namespace geometry = picture_geometry;

namespace {

// One colour per type of the list, in its pick-list order.
constexpr std::array<const char*, OPC_UA_Types.size()> Type_Colours = {
    "#F4D35E", // Boolean
    "#F6A96B", // Signed Byte
    "#F9C784", // Byte
    "#7FC8A9", // Int16
    "#A7DCC5", // UInt16
    "#6FA8DC", // Int32
    "#9FC5E8", // UInt32
    "#8E7CC3", // Int64
    "#B4A7D6", // UInt64
    "#C27BA0", // Float
    "#D5A6BD", // Double
    "#93C47D", // String
    "#B6D7A8", // ByteString
};
// Neighbouring frames alternate between two shades, so that each one's bytes stand apart.
constexpr std::array<const char*, 2> Receive_Colours = {"#7FB3E6", "#B7D4F2"};
constexpr std::array<const char*, 2> Transmit_Colours = {"#E6B87F", "#F2D7B7"};

// The enum's order (Data_Array, Receive, Transmit) is the index into Data_Array_Picture::areas, so
// the enum and that array must keep the same order.
constexpr size_t Index(Picture_Area area) {
    return static_cast<size_t>(area);
}

// Data_Array breaks out of the switch to the final return, so every path returns a size.
constexpr uint32_t Area_Size(Picture_Area area) {
    switch (area) {
    case Picture_Area::Receive:
        return layout::Rec_Data_Area_Size;
    case Picture_Area::Transmit:
        return layout::Send_Data_Area_Size;
    case Picture_Area::Data_Array:
        break;
    }
    return layout::Data_Array_Size;
}

// Rounds up to whole lines: a 100-byte area takes (100 + 39) / 40 = 3 lines, and an empty one
// takes none.
int Lines_Of(uint32_t size) {
    return static_cast<int>((size + geometry::Bytes_Per_Line - 1) / geometry::Bytes_Per_Line);
}

// The rectangles of bytes first .. first + bytes - 1 of an area, one per line, past its end
// left out.
std::vector<Picture_Rect> Byte_Rects(const Picture_Area_Frame& frame, uint32_t first,
                                     uint32_t bytes) {
    std::vector<Picture_Rect> rects;
    // The sum is taken in 64 bits so a large first plus bytes cannot wrap, and it is clipped to
    // the area. A block starting at or past the end gets no rectangles.
    const uint32_t end = std::min<uint64_t>(uint64_t{first} + bytes, frame.size);
    for (uint32_t at = first; at < end;) {
        const uint32_t line = at / geometry::Bytes_Per_Line;
        const uint32_t line_end = std::min<uint32_t>((line + 1) * geometry::Bytes_Per_Line, end);
        const int column = static_cast<int>(at % geometry::Bytes_Per_Line);
        rects.push_back({frame.bytes_rect.x + column * geometry::Cell_Width,
                         frame.bytes_rect.y + static_cast<int>(line) * geometry::Cell_Height,
                         static_cast<int>(line_end - at) * geometry::Cell_Width,
                         geometry::Cell_Height});
        at = line_end;
    }
    return rects;
}

// The bytes start Line_Number_Width to the right of `left`, with the title directly above them.
// The line numbers sit in that left strip, 4 pixels narrower than it so they do not touch the
// cells.
Picture_Area_Frame Area_Frame(Picture_Area area, int left, int top, std::string title) {
    Picture_Area_Frame frame;
    frame.area = area;
    frame.size = Area_Size(area);
    frame.title = std::move(title);
    const int bytes_left = left + geometry::Line_Number_Width;
    frame.title_rect = {bytes_left, top, geometry::Bytes_Per_Line * geometry::Cell_Width,
                        geometry::Title_Height};
    frame.bytes_rect = {bytes_left, top + geometry::Title_Height,
                        geometry::Bytes_Per_Line * geometry::Cell_Width,
                        Lines_Of(frame.size) * geometry::Cell_Height};
    // Every fifth line is numbered, so that a byte is found by counting at most four lines.
    for (int line = 0; line < Lines_Of(frame.size); line += 5)
        frame.line_numbers.push_back({static_cast<uint32_t>(line * geometry::Bytes_Per_Line),
                                      {left, frame.bytes_rect.y + line * geometry::Cell_Height,
                                       geometry::Line_Number_Width - 4, geometry::Cell_Height}});
    return frame;
}

// Walks grid rows 1..Rows(). Rows with a blank Type or an unchecked Enable cell give no block.
void Add_Variables(const Rule_Table& table, std::vector<Picture_Block>& blocks) {
    for (int row = 1; row <= table.Rows(); ++row) {
        const std::string& type = table.Text(row, Col_Type);
        if (Trim_Blanks(type).empty() || !table.Checked(row, Col_Enable))
            continue;
        // As the image reads them: a Length that is not a number is 1.
        const int32_t position = Read_Int(table.Text(row, Col_Position), -1);
        const int32_t length = Read_Int(table.Text(row, Col_Length), 1);
        if (position < 0 || length < 1)
            continue;
        Picture_Block block;
        block.area = Picture_Area::Data_Array;
        block.row = row;
        block.first = static_cast<uint32_t>(position);
        block.bytes = static_cast<uint32_t>(length);
        block.name = table.Text(row, Col_Name);
        block.type = type;
        // An unknown type still gets a block, coloured Unknown_Type_Colour by Type_Colour and
        // flagged so it can be shown as unknown.
        block.known_type = Find_OPC_UA_Type(type) != nullptr;
        block.colour = Type_Colour(type);
        blocks.push_back(std::move(block));
    }
}

void Add_Frames(Picture_Area area, const Rule_Table& table, int pgn_column, int bytes_column,
                int mnemonic_column, const Text_Lookup& texts, std::vector<Picture_Block>& blocks) {
    // Only the rows up to Frame_Count become frames. All their sizes are read first because
    // Frame_Data_Offsets takes the whole list to give each frame its offset.
    const int frames = Frame_Count(table, pgn_column);
    std::vector<uint16_t> bytes;
    for (int row = 1; row <= frames; ++row)
        bytes.push_back(Frame_Data_Bytes(table.Text(row, bytes_column)));
    const std::vector<uint32_t> offsets = Frame_Data_Offsets(bytes);
    const auto& colours = area == Picture_Area::Receive ? Receive_Colours : Transmit_Colours;
    for (int row = 1; row <= frames; ++row) {
        const size_t i = static_cast<size_t>(row - 1);
        // A frame with no data bytes gets no block, but it still took part in the offsets and
        // still counts in the colour alternation below.
        if (bytes[i] == 0)
            continue;
        Picture_Block block;
        block.area = area;
        block.row = row;
        block.first = offsets[i];
        block.bytes = bytes[i];
        const std::string_view mnemonic = Trim_Blanks(table.Text(row, mnemonic_column));
        // Without a mnemonic the name is the Frame_Name text filled with the row's PGN cell.
        block.name = mnemonic.empty() ? Fill_Placeholders(texts.Get_Text(report_text::Frame_Name),
                                                          {table.Text(row, pgn_column)})
                                      : std::string(mnemonic);
        // Shades alternate by row index, so rows 1, 3, 5 take the first shade and rows 2, 4 the
        // second.
        block.colour = colours[i % colours.size()];
        blocks.push_back(std::move(block));
    }
}

// Marks the blocks that share bytes and collects the shared runs of each area.
std::vector<Picture_Overlap> Find_Overlaps(const std::array<Picture_Area_Frame, 3>& areas,
                                           std::vector<Picture_Block>& blocks) {
    // Works area by area, counting for each byte how many blocks of that area use it. Bytes past
    // the area's end are not counted.
    std::vector<Picture_Overlap> overlaps;
    for (const Picture_Area_Frame& frame : areas) {
        std::vector<int> users(frame.size, 0);
        for (const Picture_Block& block : blocks)
            if (block.area == frame.area)
                for (uint64_t at = block.first; at <= block.Last() && at < frame.size; ++at)
                    ++users[at];
        // A block overlaps if any of its counted bytes has two or more users.
        for (Picture_Block& block : blocks)
            if (block.area == frame.area)
                for (uint64_t at = block.first; at <= block.Last() && at < frame.size; ++at)
                    block.overlaps = block.overlaps || users[at] > 1;
        // Collects maximal runs of shared bytes: users 1, 2, 2, 1 give one run with first 1 and
        // bytes 2, drawn with the same per-line rectangles as blocks.
        for (uint32_t at = 0; at < frame.size;) {
            if (users[at] < 2) {
                ++at;
                continue;
            }
            uint32_t end = at;
            while (end < frame.size && users[end] > 1)
                ++end;
            overlaps.push_back({frame.area, at, end - at, Byte_Rects(frame, at, end - at)});
            at = end;
        }
    }
    return overlaps;
}

} // namespace

// Linear search by exact name. The index found picks the colour, since Type_Colours follows
// OPC_UA_Types' order.
const char* Type_Colour(std::string_view type_name) {
    for (size_t i = 0; i < OPC_UA_Types.size(); ++i)
        if (OPC_UA_Types[i].name == type_name)
            return Type_Colours[i];
    return geometry::Unknown_Type_Colour;
}

// Returns blocks in the order they were added: variables, then receive frames, then transmit
// frames, each by row. Overlapping blocks at a point give more than one result. The break adds a
// block once even if several of its rectangles contain the point.
std::vector<const Picture_Block*> Data_Array_Picture::Blocks_At(int x, int y) const {
    std::vector<const Picture_Block*> found;
    for (const Picture_Block& block : blocks)
        for (const Picture_Rect& rect : block.rects)
            if (rect.Contains(x, y)) {
                found.push_back(&block);
                break;
            }
    return found;
}

Data_Array_Picture Draw_Data_Arrays(const Lint_Tables& tables, const Text_Lookup& texts) {
    Data_Array_Picture picture;
    const auto number = [](uint64_t n) { return std::to_string(n); };
    const int area_width =
        geometry::Line_Number_Width + geometry::Bytes_Per_Line * geometry::Cell_Width;

    // The data array on the left, the receive area beside it and the transmit area below that.
    Picture_Area_Frame& array = picture.areas[Index(Picture_Area::Data_Array)];
    // The data array's title gets its last byte number (size - 1), while the other two titles get
    // their size.
    array = Area_Frame(Picture_Area::Data_Array, geometry::Margin, geometry::Margin,
                       Fill_Placeholders(texts.Get_Text(report_text::Data_Array_Title),
                                         {number(layout::Data_Array_Size - 1)}));
    const int right_left = geometry::Margin + area_width + geometry::Gap;
    Picture_Area_Frame& receive = picture.areas[Index(Picture_Area::Receive)];
    receive = Area_Frame(Picture_Area::Receive, right_left, geometry::Margin,
                         Fill_Placeholders(texts.Get_Text(report_text::Receive_Title),
                                           {number(layout::Rec_Data_Area_Size)}));
    Picture_Area_Frame& transmit = picture.areas[Index(Picture_Area::Transmit)];
    transmit = Area_Frame(Picture_Area::Transmit, right_left,
                          receive.bytes_rect.y + receive.bytes_rect.height + geometry::Gap,
                          Fill_Placeholders(texts.Get_Text(report_text::Transmit_Title),
                                            {number(layout::Send_Data_Area_Size)}));

    // A list that is absent leaves its area without blocks.
    if (tables.variables)
        Add_Variables(*tables.variables, picture.blocks);
    if (tables.receive) {
        namespace column = receive_j1939::column;
        Add_Frames(Picture_Area::Receive, *tables.receive, column::PGN, column::TP_NByte,
                   column::Mnemonic, texts, picture.blocks);
    }
    if (tables.transmit) {
        namespace column = transmit_j1939::column;
        Add_Frames(Picture_Area::Transmit, *tables.transmit, column::PGN, column::TP_NByte,
                   column::Mnemonic, texts, picture.blocks);
    }

    for (Picture_Block& block : picture.blocks) {
        const Picture_Area_Frame& frame = picture.areas[Index(block.area)];
        // Checked in 64 bits so a block reaching beyond 2^32 is still flagged; its drawn
        // rectangles stop at the area's end.
        block.past_end = uint64_t{block.first} + block.bytes > frame.size;
        block.rects = Byte_Rects(frame, block.first, block.bytes);
        // The label goes in the widest line's rectangle, the first one on a tie. A block with no
        // rectangles keeps an empty label rectangle.
        for (const Picture_Rect& rect : block.rects)
            if (rect.width > block.label_rect.width)
                block.label_rect = rect;
    }
    // Needs every block's area, first and bytes set, and every frame's size, so it runs after both
    // are final.
    picture.overlaps = Find_Overlaps(picture.areas, picture.blocks);

    // The legend: each type's colour, then what red and grey mean, in rows of three.
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i < OPC_UA_Types.size(); ++i)
        entries.emplace_back(std::string(OPC_UA_Types[i].name), Type_Colours[i]);
    entries.emplace_back(texts.Get_Text(report_text::Legend_Overlap), geometry::Overlap_Colour);
    entries.emplace_back(texts.Get_Text(report_text::Legend_Unknown_Type),
                         geometry::Unknown_Type_Colour);
    // The legend starts one Gap below whichever of the left and right columns ends lower.
    const int legend_top = std::max(array.bytes_rect.y + array.bytes_rect.height,
                                    transmit.bytes_rect.y + transmit.bytes_rect.height) +
                           geometry::Gap;
    const int legend_width = 2 * area_width + geometry::Gap;
    constexpr int Columns = 4;
    // Types fill rows of Columns entries, rounded up: 13 types in 4 columns give (13 + 3) / 4 = 4
    // rows.
    const int type_rows = static_cast<int>((OPC_UA_Types.size() + Columns - 1) / Columns);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The two explanations take a whole line each, below the types.
        const bool whole_line = i >= OPC_UA_Types.size();
        const int index = static_cast<int>(i);
        // The two explanation entries follow the type rows, one per line: with 4 type rows the
        // first goes on row 4 and the second on row 5, both full width from column 0.
        const int row = whole_line ? type_rows + index - static_cast<int>(OPC_UA_Types.size())
                                   : index / Columns;
        const int column = whole_line ? 0 : index % Columns;
        const int width = whole_line ? legend_width : legend_width / Columns;
        picture.legend.push_back({entries[i].first,
                                  {geometry::Margin + column * (legend_width / Columns),
                                   legend_top + row * geometry::Legend_Line_Height, width,
                                   geometry::Legend_Line_Height}});
        picture.legend_colours.push_back(entries[i].second);
    }
    // The two explanation lines are added to the type rows.
    const int legend_rows = type_rows + 2;
    // The width spans both columns of areas and the Gap between them, the same span the legend
    // uses.
    picture.width = geometry::Margin + legend_width + geometry::Margin;
    picture.height = legend_top + legend_rows * geometry::Legend_Line_Height + geometry::Margin;
    return picture;
}

// Picks the hover text by area; only a variable's text includes its type. Numbers are 1-based grid
// rows and 0-based byte positions.
std::string Describe_Block(const Picture_Block& block, const Text_Lookup& texts) {
    const std::string row = std::to_string(block.row);
    const std::string first = std::to_string(block.first);
    const std::string last = std::to_string(block.Last());
    std::string text;
    switch (block.area) {
    case Picture_Area::Data_Array:
        text = Fill_Placeholders(texts.Get_Text(report_text::Variable_Hover),
                                 {row, block.name, block.type, first, last});
        break;
    case Picture_Area::Receive:
        text = Fill_Placeholders(texts.Get_Text(report_text::Receive_Hover),
                                 {row, block.name, first, last});
        break;
    case Picture_Area::Transmit:
        text = Fill_Placeholders(texts.Get_Text(report_text::Transmit_Hover),
                                 {row, block.name, first, last});
        break;
    }
    // The overlap and past-end notes are separate lines appended after the main text, so a block
    // can show either, both or neither.
    if (block.overlaps)
        text += "\n" + texts.Get_Text(report_text::Overlap_Hover);
    if (block.past_end)
        text += "\n" + texts.Get_Text(report_text::Past_End_Hover);
    return text;
}

} // namespace zr9
