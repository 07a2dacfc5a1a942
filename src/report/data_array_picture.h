// The picture of the device's data areas: the internal data array with each enabled OPC UA
// variable on the bytes it addresses, and beside it the receive and transmit data areas with
// each frame's data at the offset the image gives it. Computed from the three lists as tables
// (the files, or a window's table as it is being edited), without Qt: the windows paint it,
// the report writes it as SVG or has it painted.
#pragma once

#include "common/text_lookup.h"
#include "lint/list_lint.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zr9 {

enum class Picture_Area { Data_Array, Receive, Transmit };
inline constexpr size_t Picture_Area_Count = 3;

// A rectangle of the picture, in pixels from its top left corner.
struct Picture_Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const Picture_Rect&) const = default;
};

// One variable or frame on its bytes.
struct Picture_Block {
    Picture_Area area = Picture_Area::Data_Array;
    int row = 0;            // as the list's grid numbers it, from 1
    uint32_t first = 0;     // first byte in its area
    uint32_t bytes = 0;     // at least 1
    std::string name;       // the variable's name, the frame's mnemonic (or PGN text)
    std::string type;       // a variable's Type cell; empty for a frame
    bool known_type = true; // a frame, or a variable whose type is in the list
    bool overlaps = false;  // shares a byte with another block of its area
    bool past_end = false;  // reaches past the last byte of its area
    std::string colour;     // "#RRGGBB": by type for variables, alternating for frames
    // Where it is drawn: one rectangle per line of the area it covers (past the area's end,
    // nothing), and the one its name is written in (the widest).
    std::vector<Picture_Rect> rects;
    Picture_Rect label_rect;

    uint32_t Last() const { return first + bytes - 1; }
};

// Bytes of one area that more than one block uses, drawn in red over the blocks.
struct Picture_Overlap {
    Picture_Area area = Picture_Area::Data_Array;
    uint32_t first = 0;
    uint32_t bytes = 0;
    std::vector<Picture_Rect> rects;
    bool operator==(const Picture_Overlap&) const = default;
};

struct Picture_Area_Frame {
    Picture_Area area = Picture_Area::Data_Array;
    uint32_t size = 0; // bytes
    std::string title; // in the language of the texts given
    Picture_Rect title_rect;
    Picture_Rect bytes_rect; // every byte's cell inside
    // Byte numbers written left of a line, each with the rectangle it is written in.
    std::vector<std::pair<uint32_t, Picture_Rect>> line_numbers;
};

struct Data_Array_Picture {
    int width = 0;
    int height = 0;
    std::array<Picture_Area_Frame, Picture_Area_Count> areas;
    std::vector<Picture_Block> blocks;
    std::vector<Picture_Overlap> overlaps;
    // The legend's lines, under the areas.
    std::vector<std::pair<std::string, Picture_Rect>> legend;
    std::vector<std::string> legend_colours; // "#RRGGBB" of each legend line's swatch

    // The blocks under a point of the picture, in list order.
    std::vector<const Picture_Block*> Blocks_At(int x, int y) const;
};

// The geometry every renderer shares.
namespace picture_geometry {
inline constexpr int Bytes_Per_Line = 40;
inline constexpr int Cell_Width = 10;
inline constexpr int Cell_Height = 16;
inline constexpr int Line_Number_Width = 36;
inline constexpr int Title_Height = 22;
inline constexpr int Gap = 24;
inline constexpr int Margin = 8;
inline constexpr int Legend_Line_Height = 18;
inline constexpr int Font_Pixels = 11;
inline constexpr const char* Overlap_Colour = "#E02020";
inline constexpr const char* Unknown_Type_Colour = "#A0A0A0";
inline constexpr const char* Free_Byte_Colour = "#FFFFFF";
inline constexpr const char* Grid_Colour = "#D0D0D0";
} // namespace picture_geometry

// The picture of the lists given (a list left out shows an empty area). The blocks: every
// enabled variable with a type whose Position and Length read as numbers, and every frame
// before the end of its list; the titles in the language of `texts`.
Data_Array_Picture Draw_Data_Arrays(const Lint_Tables& tables, const Text_Lookup& texts);

// What hovering a block says: kind, row, name, bytes, and whether it overlaps or runs past
// its area's end.
std::string Describe_Block(const Picture_Block& block, const Text_Lookup& texts);

// The colour a variable of this type gets; Unknown_Type_Colour for a type not in the list.
const char* Type_Colour(std::string_view type_name);

} // namespace zr9
