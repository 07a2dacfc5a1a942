// Builds configuration images from project files written into a fresh folder.
#pragma once

#include "common/little_endian.h"
#include "image/image_builder.h"
#include "temp_folder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr9::test {

using Bytes = std::vector<uint8_t>;

// Reads two hex digits per byte and skips spaces wherever they fall between pairs, so "E8 12" and
// "E812" both give the bytes 0xE8, 0x12 and a run like "FFFFFFFF" gives four bytes.
inline Bytes Hex(const std::string& text) {
    Bytes bytes;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// A 0 terminator is added unless asked not to, so "Temp" gives 5 bytes.
inline Bytes Ascii(const std::string& text, bool zero_terminated = true) {
    Bytes bytes(text.begin(), text.end());
    if (zero_terminated)
        bytes.push_back(0);
    return bytes;
}

// Copies `size` bytes starting at `offset`.
inline Bytes Slice(const Bytes& bytes, size_t offset, size_t size) {
    return {bytes.begin() + offset, bytes.begin() + offset + size};
}

// Joins the parts in the order given.
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class Image_Test : public ::testing::Test {
protected:
    Temp_Folder project;

    // The root element can be renamed to test other roots; the SW_VERSION comment always follows
    // the closing root tag.
    void ParGen(const std::string& children, const std::string& root = "Par_Gen") {
        project.Write("ParGen.xml",
                      "<" + root + ">" + children + "</" + root + "><!--SW_VERSION = 1.000-->");
    }
    void Variables(const std::string& rows) {
        project.Write("OPC_UA_Server.xml", "<OPC_UA_Server><OPC_UA_Server_Variables>" + rows +
                                               "</OPC_UA_Server_Variables></OPC_UA_Server>");
    }
    void Receive(const std::string& rows) {
        project.Write("J1939_Rec_Frames.xml", "<Receive_J1939>" + rows + "</Receive_J1939>");
    }
    void Transmit(const std::string& rows) {
        project.Write("J1939_Send_Frames.xml", "<Transmit_J1939>" + rows + "</Transmit_J1939>");
    }

    // Builds from the four files as they are in the folder now, and a file that was never written
    // is left to the builder.
    Result<Config_Image> Try_Build() {
        return Build_Image(Project_Files::In_Folder(project.path()));
    }

    // A failed build is recorded without stopping the test, and an empty image is returned so the
    // test can go on.
    Config_Image Build() {
        Result<Config_Image> image = Try_Build();
        if (!image) {
            ADD_FAILURE() << image.error().Describe();
            return {};
        }
        return *image;
    }
};

} // namespace zr9::test
