/*
 * Renders a Data_Array_Picture as one SVG string for the HTML report, in layers: a white
 * background, then each area's bold title, byte box and line numbers, then the blocks with their
 * descriptions as titles, the red overlap rectangles, the block labels and the legend. Rect and
 * Text_At build the elements, and every text goes through Escape_Markup. Layers are appended in
 * drawing order, so later ones lie on top. Overlaps and labels set pointer-events to none, so
 * hovering still reaches the title of the block underneath.
 */
#include "report/picture_svg.h"

#include "report/markup_text.h"

#include <cstddef>
#include <string_view>

namespace zr9 {

namespace geometry = picture_geometry;

namespace {

// An SVG renderer measures no text here: a name is cut to the characters that fit at an
// average width, a little generous so that it never runs out of its block.
constexpr int Average_Char_Width = 6;

// Coordinates are written as integers. `fill` and `extra` are pasted raw into the tag, so `extra`
// must begin with a space and hold well-formed attributes.
std::string Rect(const Picture_Rect& r, std::string_view fill, std::string_view extra = {}) {
    return "<rect x=\"" + std::to_string(r.x) + "\" y=\"" + std::to_string(r.y) + "\" width=\"" +
           std::to_string(r.width) + "\" height=\"" + std::to_string(r.height) + "\" fill=\"" +
           std::string(fill) + "\"" + std::string(extra) + "/>";
}

// Only the content is escaped. In SVG, y is the text's baseline, so callers pass Baseline() rather
// than the rect's top.
std::string Text_At(int x, int y, std::string_view text, std::string_view extra = {}) {
    return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"" +
           std::string(extra) + ">" + Escape_Markup(text) + "</text>";
}

// The first characters of `text` that fit in `width` pixels, cut on a character's start.
std::string Fitting(std::string_view text, int width) {
    // Example: a label width of 56 pixels gives a room of 9. The loop counts characters, not
    // bytes, and when it reaches the tenth character it returns the first nine.
    const int room = width / Average_Char_Width;
    int chars = 0;
    size_t end = 0;
    while (end < text.size()) {
        if (chars == room)
            return std::string(text.substr(0, end));
        ++chars;
        ++end;
        // Skips UTF-8 continuation bytes (10xxxxxx), so a cut never splits a multi-byte character.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return std::string(text);
}

int Baseline(const Picture_Rect& r) {
    // Puts the baseline half the font's height below the rect's middle, less one. For a rect at y
    // 100 with height 20 and a font of F pixels, the result is 100 + (20 + F) / 2 - 1.
    return r.y + (r.height + geometry::Font_Pixels) / 2 - 1;
}

} // namespace

std::string Picture_Svg(const Data_Array_Picture& picture, const Text_Lookup& texts) {
    const std::string w = std::to_string(picture.width);
    const std::string h = std::to_string(picture.height);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" +
                      h + "\" viewBox=\"0 0 " + w + " " + h +
                      "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"" +
                      std::to_string(geometry::Font_Pixels) + "\">\n";
    // Drawn first over the whole canvas, so that everything after it sits on white.
    svg += Rect({0, 0, picture.width, picture.height}, "#FFFFFF") + "\n";

    for (const Picture_Area_Frame& area : picture.areas) {
        svg += Text_At(area.title_rect.x, Baseline(area.title_rect), area.title,
                       " font-weight=\"bold\"") +
               "\n";
        // Unused bytes keep this fill; the blocks drawn later cover the bytes that are used.
        svg += Rect(area.bytes_rect, geometry::Free_Byte_Colour,
                    " stroke=\"" + std::string(geometry::Grid_Colour) + "\"") +
               "\n";
        for (const auto& [byte, rect] : area.line_numbers)
            svg += Text_At(rect.x + rect.width, Baseline(rect), std::to_string(byte),
                           " text-anchor=\"end\" fill=\"#606060\"") +
                   "\n";
    }

    for (const Picture_Block& block : picture.blocks) {
        // The description is escaped here once. One title inside the group gives every rect of the
        // block the same hover text.
        const std::string title =
            "<title>" + Escape_Markup(Describe_Block(block, texts)) + "</title>";
        svg += "<g>" + title;
        for (const Picture_Rect& rect : block.rects)
            svg += Rect(rect, block.colour, " stroke=\"#404040\" stroke-width=\"0.5\"");
        svg += "</g>\n";
    }
    // Drawn after all blocks, so the red covers the shared bytes of both blocks.
    for (const Picture_Overlap& overlap : picture.overlaps)
        for (const Picture_Rect& rect : overlap.rects)
            svg += Rect(rect, geometry::Overlap_Colour, " pointer-events=\"none\"") + "\n";
    for (const Picture_Block& block : picture.blocks) {
        // Leaves 2 pixels on each side. For a label width from 0 to 9 the room is 0, Fitting
        // returns an empty string and no text element is written.
        const std::string label = Fitting(block.name, block.label_rect.width - 4);
        if (!label.empty())
            svg += Text_At(block.label_rect.x + 2, Baseline(block.label_rect), label,
                           " pointer-events=\"none\"") +
                   "\n";
    }

    // legend and legend_colours are read by the same index, so legend_colours needs at least as
    // many entries as legend. The swatch is 12 pixels wide and inset 3 pixels at the top and
    // bottom, and the text starts 18 pixels to the right.
    for (size_t i = 0; i < picture.legend.size(); ++i) {
        const auto& [text, rect] = picture.legend[i];
        svg += Rect({rect.x, rect.y + 3, 12, rect.height - 6}, picture.legend_colours[i],
                    " stroke=\"#404040\" stroke-width=\"0.5\"");
        svg += Text_At(rect.x + 18, Baseline(rect), text) + "\n";
    }
    return svg + "</svg>\n";
}

} // namespace zr9
