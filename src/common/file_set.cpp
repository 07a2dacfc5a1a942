/*
 * Writes a set of files so that a reader can tell a finished build from a stopped one.
 * Write_File_Set builds the record text first, writes every file to a temporary beside its target,
 * renames the temporaries in the order of `files`, and writes the record atomically only once
 * every rename has succeeded. Check_Set_File finds the record's line for one file and compares it
 * with the line Record_Line makes from the bytes in hand. Both sides use Record_Line, so its
 * format decides both what is written and what matches.
 */
#include "common/file_set.h"

#include "common/atomic_file.h"
#include "common/core_texts.h"
#include "common/crc32.h"
#include "common/utf8_path.h"

#include <cstdio>
#include <sstream>

namespace zr9 {

namespace fs = std::filesystem;

namespace {

// The record's first line; a later layout of the record gets another one.
constexpr std::string_view Record_Header = "ZR9 files written together 1";

uint32_t Crc_Of(std::string_view bytes) {
    return Crc32({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// "bank1.bin 2048 0x1A2B3C4D"
std::string Record_Line(const fs::path& name, std::string_view bytes) {
    char crc[16];
    // "0x%08X" always gives ten characters, which fits the buffer of sixteen; the zero padding
    // makes a CRC such as 0xABCDEF read "0x00ABCDEF" on every write.
    std::snprintf(crc, sizeof crc, "0x%08X", static_cast<unsigned>(Crc_Of(bytes)));
    return Utf8_From_Path(name) + " " + std::to_string(bytes.size()) + " " + crc + "\n";
}

} // namespace

Status Write_File_Set(const fs::path& folder, const std::vector<Set_File>& files,
                      const fs::path& record_name, const Rename_Step& rename) {
    std::string record = std::string(Record_Header) + "\n";
    for (const Set_File& file : files)
        record += Record_Line(file.name, file.bytes);

    std::vector<fs::path> temporaries;
    // Removes only the temporaries from index `from` on; those before it have already been renamed
    // onto their targets.
    auto remove_temporaries = [&](size_t from) {
        std::error_code ignored;
        for (size_t i = from; i < temporaries.size(); ++i)
            fs::remove(temporaries[i], ignored);
    };
    for (const Set_File& file : files) {
        // Clears what a killed run left beside this target before a new temporary is written
        // there.
        Remove_Stale_Temporaries(folder / file.name);
        Result<fs::path> temporary = Write_Temporary_File(folder / file.name, file.bytes);
        if (!temporary) {
            // Nothing has been renamed yet, so dropping every temporary leaves the old files and
            // the old record still matching.
            remove_temporaries(0);
            return temporary.error();
        }
        temporaries.push_back(*temporary);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const fs::path target = folder / files[i].name;
        Status replaced;
        // A given Rename_Step stands in for Replace_File; its error code becomes a
        // Cannot_Be_Written error naming the target.
        if (rename) {
            if (std::error_code failed = rename(temporaries[i], target))
                replaced = Error{core_text::Cannot_Be_Written, {failed.message()}, target};
        } else {
            replaced = Replace_File(temporaries[i], target);
        }
        if (!replaced) {
            // Temporary i failed to rename, and those after it were never tried; the record is not
            // rewritten, so it no longer matches the files renamed before i.
            remove_temporaries(i);
            return replaced;
        }
    }
    return Write_File_Atomically(folder / record_name, record);
}

Status Check_Set_File(const fs::path& file, std::string_view bytes, const fs::path& record_name) {
    const fs::path record_file = file.parent_path() / record_name;
    const std::string name = Utf8_From_Path(file.filename());
    std::error_code ignored;
    if (!fs::exists(record_file, ignored))
        return Error{core_text::Set_No_Manifest, {name, Utf8_From_Path(record_name)}, file};
    Result<std::string> record = Read_Whole_File(record_file);
    if (!record)
        return record.error();

    std::istringstream lines(*record);
    std::string line;
    // Only this exact first line is accepted; a record of another layout counts as unreadable.
    if (!std::getline(lines, line) || line != Record_Header)
        return Error{
            core_text::Set_Manifest_Unreadable, {Utf8_From_Path(record_name)}, record_file};
    // The same text the writer made, e.g. "bank1.bin 2048 0x1A2B3C4D\n", so a change in either
    // size or CRC-32 fails the comparison.
    const std::string expected = Record_Line(file.filename(), bytes);
    while (std::getline(lines, line)) {
        // The first line that names this file decides.
        if (line.starts_with(name + " "))
            return line + "\n" == expected ? Status()
                                           : Status(Error{core_text::Set_Not_Built_Together,
                                                          {name, Utf8_From_Path(record_name)},
                                                          file});
    }
    // A record that does not list the file does not vouch for it.
    return Error{core_text::Set_Not_Built_Together, {name, Utf8_From_Path(record_name)}, file};
}

} // namespace zr9
