// What differs between two configurations, or between a configuration and the bank files of an
// image: one line per difference, in the words of the text table. `zr9cfg diff` prints them and
// step 6 shows them before it writes an image into a device; neither compares anything itself.
//
// Two configuration folders are compared file by file: ParGen.xml key by key (the keys of
// settings/pargen_keys.h, as the file holds them), each list row by row as its window reads it,
// the rows lined up by content (compare/row_alignment.h), so that an inserted row reads as one
// insertion. A configuration and bank files are compared as images: the configuration is built in
// memory, both are decoded as `zr9cfg dump` decodes them, and the decoded fields are compared;
// frame records and OPC UA variables are lined up like rows, by content and then by identifier
// or name.
#pragma once

#include "common/project_files.h"
#include "common/result.h"
#include "common/text_lookup.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

enum class Difference_Kind {
    Changed, // a value, a cell or a field differs
    Added,   // only the second has it: a setting, a row, a record
    Removed, // only the first has it
};

struct Difference {
    std::string file; // the file's name: "ParGen.xml", "bank2.bin"
    Difference_Kind kind = Difference_Kind::Changed;
    std::string text; // the line, in the language of the texts given
    bool operator==(const Difference&) const = default;
};

// Two configurations: ParGen.xml, then the OPC UA variables, the receive and the transmit
// frames. A missing file is read as its window reads it (the defaults, an empty list); a file
// that is not well-formed is an error naming it.
Result<std::vector<Difference>> Compare_Configurations(const Project_Files& before,
                                                       const Project_Files& after,
                                                       const Text_Lookup& texts);

// The banks of one image, either or both; a bank that is missing is not compared.
struct Image_Banks {
    std::optional<std::string> bank1, bank2; // the bytes, exactly as the device takes them
    // Where they came from, for errors; empty for an image built in memory.
    std::filesystem::path bank1_file, bank2_file;
};

// Reads bank files, each recognised by its size (image/bank_dump.h) as bank 1 or bank 2. A file
// that cannot be read or is neither bank, or two files of one bank, is an error naming it.
Result<Image_Banks> Read_Bank_Files(const std::vector<std::filesystem::path>& files);

// The image a configuration would build, in memory; nothing is written.
Result<Image_Banks> Build_Image_Banks(const Project_Files& files);

// What writing the image `after` into a device that holds `before` would change, field by field:
// bank 1's fields, then bank 2's receive and transmit records, the OPC UA block's header and its
// variables. Only the banks both sides have are compared. A bank that the decoder refuses (a
// wrong checksum, an inconsistent OPC UA block) is an error naming its file.
Result<std::vector<Difference>> Compare_Images(const Image_Banks& before, const Image_Banks& after,
                                               const Text_Lookup& texts);

// The question of step 6: the heading, the first `shown` differences, a line for the rest, then
// whether to write the image. `address` is the device's, `when` the time the image was written
// there.
std::string Write_Anyway_Question(const std::vector<Difference>& differences,
                                  std::string_view address, std::string_view when,
                                  const Text_Lookup& texts, size_t shown = 12);

} // namespace zr9
