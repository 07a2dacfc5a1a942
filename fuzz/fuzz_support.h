// What the harnesses share: reading a fuzzer's bytes as a script of choices, a check that ends
// the run as a crash (so that libFuzzer keeps the input), and the project files handed to the
// image builder from memory.
#pragma once

#include "common/project_files.h"
#include "common/result.h"
#include "common/text_encoding.h"
#include "common/xml_file.h"
#include "image/image_builder.h"
#include "text/text_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zr9::fuzz {

// A broken promise of the code under test: libFuzzer takes the abort for a crash and keeps the
// input that led to it.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s%s%s\n", what, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::abort();
}

inline void Check(bool holds, const char* what) {
    if (!holds)
        Fail(what);
}

// The updater's words in English, made once for every input.
inline const Text_Table& English() {
    static const Text_Table texts;
    return texts;
}

inline std::string_view Text_Of(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input read front to back as a script. Once it is used up every read gives its fallback,
// so that a short input still makes a whole run: the choices it does not make are the plain
// ones.
class Script {
public:
    Script(const uint8_t* data, size_t size) : rest_(data, size) {}

    bool empty() const { return rest_.empty(); }
    size_t left() const { return rest_.size(); }

    uint8_t Byte(uint8_t fallback = 0) {
        if (rest_.empty())
            return fallback;
        const uint8_t byte = rest_.front();
        rest_ = rest_.subspan(1);
        return byte;
    }
    uint16_t U16(uint16_t fallback = 0) {
        if (rest_.size() < 2)
            return fallback;
        const uint16_t low = Byte();
        return static_cast<uint16_t>(low | (Byte() << 8));
    }
    uint32_t U32(uint32_t fallback = 0) {
        if (rest_.size() < 4)
            return fallback;
        const uint32_t low = U16();
        return low | (uint32_t{U16()} << 16);
    }
    bool Chance(unsigned in_256) { return Byte(255) < in_256; }

    // Up to `count` bytes; fewer when the input ends first.
    std::span<const uint8_t> Take(size_t count) {
        const std::span<const uint8_t> taken = rest_.first(std::min(count, rest_.size()));
        rest_ = rest_.subspan(taken.size());
        return taken;
    }
    std::span<const uint8_t> Rest() { return Take(rest_.size()); }

private:
    std::span<const uint8_t> rest_;
};

// The project files as the image builder sees them, from memory: the one file a harness fuzzes
// holds its bytes, every other is missing (the builder's defaults).
inline File_Bytes_Function Only_File(std::filesystem::path name, std::string_view bytes) {
    return [name = std::move(name),
            bytes](const std::filesystem::path& file) -> Result<std::optional<std::string>> {
        if (file == name)
            return std::optional<std::string>(std::string(bytes));
        return std::optional<std::string>();
    };
}

inline Project_Files Project_In_Memory() {
    return Project_Files::In_Folder("Project");
}

// A UTF-8 document as UTF-16 LE with its byte-order mark: a file the builder reads as a whole
// tree, never in the quick look's one pass.
inline std::string As_Utf16_Document(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : Utf8_To_Utf16(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Where the builder read the fuzzed file in the quick look's one pass, the same document read
// as a whole tree builds the same banks, or is refused alike.
inline void Check_One_Pass_Matches_Tree(const Project_Files& files,
                                        const std::filesystem::path& file, std::string_view bytes,
                                        const Result<Config_Image>& one_pass) {
    if (Plain_Shallow_Tree(bytes) == nullptr)
        return;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const Result<Config_Image> tree = Build_Image(files, Only_File(file, As_Utf16_Document(bytes)));
    if (one_pass.ok() != tree.ok())
        Fail("the one pass and the whole tree disagree on building",
             one_pass ? tree.error().Describe() : one_pass.error().Describe());
    if (one_pass && (one_pass->bank1 != tree->bank1 || one_pass->bank2 != tree->bank2))
        Fail("the one pass and the whole tree build different banks");
}

// Whether a text of the document holds a character that the device cannot store: texts are
// stored one byte per UTF-16 unit, and a unit whose low byte is 0 ends the text there. A bank
// built from such a file is short of characters on purpose, and its OPC UA block then does
// not add up when read back.
inline bool Has_Unstorable_Text(std::string_view xml) {
    Result<Xml_Document> document = Parse_Xml(xml, "check.xml");
    if (!document)
        return false;
    auto unstorable = [](const char* utf8) {
        const std::u16string units = Utf8_To_Utf16(utf8);
        return std::any_of(units.begin(), units.end(),
                           [](char16_t unit) { return unit != 0 && (unit & 0xFF) == 0; });
    };
    struct Walker : pugi::xml_tree_walker {
        decltype(unstorable)* test;
        bool found = false;
        bool for_each(pugi::xml_node& node) override {
            if ((*test)(node.value()))
                found = true;
            for (pugi::xml_attribute attribute : node.attributes())
                if ((*test)(attribute.value()))
                    found = true;
            return !found;
        }
    } walker;
    walker.test = &unstorable;
    (*document)->traverse(walker);
    return walker.found;
}

} // namespace zr9::fuzz
