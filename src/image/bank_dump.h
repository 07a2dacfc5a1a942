// Reads a bank file back into text, so that a support engineer can see what a device will run
// without trusting the program that wrote it: every length, address and checksum is checked
// before it is followed, and an inconsistent bank is an error rather than a guess.
#pragma once

#include "common/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zr9 {

enum class Bank_Kind { Bank1, Bank2 };

// A bank is recognised by its length alone: bank 1 is always 2048 bytes and bank 2 is never
// shorter than its frame tables plus an empty OPC UA block, nor longer than the device holds.
Result<Bank_Kind> Identify_Bank(std::span<const uint8_t> bytes);

// One field of a decoded bank: its name and its value in the words of the dump. `detail` follows
// the value in the dump but is no part of it for a comparison: where a text lies (which follows
// from the texts before it), or what a fixed field was expected to hold.
struct Bank_Field {
    std::string name;
    std::string value;
    std::string detail;
    // The dump writes "name value"; a field whose value says what it is ("Float", "read only")
    // is written as the value alone.
    bool labelled = true;
    // A field the dump leaves out while it holds nothing (the reserved bytes of a record).
    bool shown = true;
};

// A used frame record or an OPC UA variable: its label as the dump shows it ("rec[3]",
// "send[0]", "var[2]"), what identifies it from one image to another (the record's identifier,
// the variable's name) and its fields in the dump's order.
struct Bank_Record {
    std::string label;
    std::string identity;
    std::vector<Bank_Field> fields;
};

// Bank 1 as the dump reads it: every named field of the parameter block in address order, then
// "Unnamed bytes"; the checksum apart, verified.
struct Decoded_Bank1 {
    std::vector<Bank_Field> fields;
    uint32_t checksum = 0;
};

// Bank 2 as the dump reads it: the used records of both frame tables in table order, the OPC UA
// block's header fields (Port, Num_Var, NTP, NTP_Time) and its variables in block order.
struct Decoded_Bank2 {
    std::vector<Bank_Record> receive;
    std::vector<Bank_Record> transmit;
    size_t opcua_size = 0;
    std::vector<Bank_Field> opcua;
    std::vector<Bank_Record> variables;
};

// The decoder behind the dump, for a comparison of two images field by field. Every check of the
// dump applies: an error is what the dump reports.
Result<Decoded_Bank1> Decode_Bank1(std::span<const uint8_t> bytes);
Result<Decoded_Bank2> Decode_Bank2(std::span<const uint8_t> bytes);

// Every field of the parameter block, one per line. A checksum that does not match the bytes
// is an error: the device would run a block nobody can vouch for.
Result<std::string> Dump_Bank1(std::span<const uint8_t> bytes);

// The used records of both frame tables, then the OPC UA variable block with its texts.
Result<std::string> Dump_Bank2(std::span<const uint8_t> bytes);

// Reads, identifies and dumps one file; an error names the file.
Result<std::string> Dump_Bank_File(const std::filesystem::path& file);

} // namespace zr9
