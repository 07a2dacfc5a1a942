// The commissioning report of a configuration: what a device was given and what to check on
// it later. The facts (configuration, date, device address, firmware and its CRC-32), the
// settings, the three lists as tables, the warnings about them, the picture of the data areas
// and the configuration image (each bank's size and CRC-32, the parameter block's checksum).
// Gathered and written as HTML without Qt; the windows print the same HTML as a PDF.
#pragma once

#include "common/text_lookup.h"
#include "report/data_array_picture.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zr9 {

// What the caller knows and the project folder does not say.
struct Report_Facts {
    std::filesystem::path project_dir;
    std::string configuration_name;      // empty: the folder's name
    std::string date;                    // as it is to be printed
    std::string device_address;          // empty: not given
    std::filesystem::path firmware_file; // empty: not given
};

// A list as the report prints it: its grid's column titles and the rows of the list.
struct Report_List {
    std::vector<std::string> titles;
    std::vector<std::pair<int, std::vector<std::string>>> rows; // grid row, its cells
    std::string error;                                          // the file could not be read
};

struct Report_Bank {
    std::string file_name;
    size_t size = 0;
    uint32_t crc = 0;
};

struct Commissioning_Report {
    Report_Facts facts;
    std::optional<uint32_t> firmware_crc; // none: not given or not readable
    std::string firmware_error;
    std::vector<std::pair<std::string, std::string>> settings; // key, value
    std::string settings_error;
    Report_List variables;
    Report_List receive;
    Report_List transmit;
    std::vector<std::string> warnings; // each with its file, row and column
    Data_Array_Picture picture;
    std::vector<Report_Bank> banks;
    std::optional<uint32_t> param_checksum;
    std::string image_error; // the image could not be built
};

// Reads the project's four files as their windows read them and builds the image in memory,
// as step 6 builds it. Nothing it finds stops it: a file that cannot be read is noted where its
// part of the report would be.
Commissioning_Report Gather_Report(const Report_Facts& facts, const Text_Lookup& texts);

// How the picture goes into the HTML: as an SVG element, or as an image by the name
// Picture_Image_Name for a renderer that takes no SVG (the PDF's).
enum class Picture_Form { Inline_Svg, Image_Reference };
inline constexpr const char* Picture_Image_Name = "data-areas.png";

// The report as one HTML document, UTF-8, every text from the files escaped. An image
// reference shows the picture at most `image_width` pixels wide (0: at its own size).
std::string Report_Html(const Commissioning_Report& report, const Text_Lookup& texts,
                        Picture_Form form = Picture_Form::Inline_Svg, int image_width = 0);

// "0x1234ABCD".
std::string Hex32(uint32_t value);

} // namespace zr9
