// Reads a bank file back into text, so that a support engineer can see what a device will run
// without trusting the program that wrote it: every length, address and checksum is checked
// before it is followed, and an inconsistent bank is an error rather than a guess.
#pragma once

#include "common/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace zr9 {

enum class Bank_Kind { Bank1, Bank2 };

// A bank is recognised by its length alone: bank 1 is always 2048 bytes and bank 2 is never
// shorter than its frame tables plus an empty OPC UA block, nor longer than the device holds.
Result<Bank_Kind> Identify_Bank(std::span<const uint8_t> bytes);

// Every field of the parameter block, one per line. A checksum that does not match the bytes
// is an error: the device would run a block nobody can vouch for.
Result<std::string> Dump_Bank1(std::span<const uint8_t> bytes);

// The used records of both frame tables, then the OPC UA variable block with its texts.
Result<std::string> Dump_Bank2(std::span<const uint8_t> bytes);

// Reads, identifies and dumps one file; an error names the file.
Result<std::string> Dump_Bank_File(const std::filesystem::path& file);

} // namespace zr9
