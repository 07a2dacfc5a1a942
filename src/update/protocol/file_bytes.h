// The bytes of one operation's file as the steps send them: held in memory (the banks, which
// are checked as a pair before anything is sent, and the files of the tests), or read from the
// file piece by piece as the blocks go out (a firmware image of megabytes, which the first block
// then does not wait for).
#pragma once

#include "common/core_texts.h"
#include "common/file_reader.h"
#include "common/result.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zr9::update {

class File_Bytes {
public:
    File_Bytes(std::vector<uint8_t> bytes) : held_(std::move(bytes)) {}
    explicit File_Bytes(File_Reader reader) : reader_(std::move(reader)) {}

    size_t size() const { return reader_ ? reader_->size() : held_.size(); }
    // Held in memory: then bytes() has them all and a read never fails.
    bool held() const { return !reader_; }
    std::span<const uint8_t> bytes() const { return held_; }

    // Exactly `into.size()` bytes from `offset`.
    Status Read(size_t offset, std::span<uint8_t> into) const;

private:
    std::vector<uint8_t> held_;
    std::optional<File_Reader> reader_;
};

inline Status File_Bytes::Read(size_t offset, std::span<uint8_t> into) const {
    if (reader_)
        return reader_->Read(offset, into);
    if (offset > held_.size() || into.size() > held_.size() - offset)
        return Error{core_text::Cannot_Be_Read, {}};
    std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    return {};
}

} // namespace zr9::update
