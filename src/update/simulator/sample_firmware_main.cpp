// Writes the sample firmware file: zr9_sample_firmware FILE [SIZE_IN_BYTES]
#include "common/atomic_file.h"
#include "common/command_line.h"
#include "common/utf8_path.h"
#include "update/simulator/sample_firmware.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args = zr9::Utf8_Arguments(argc, argv);
    size_t size = zr9::Sample_Firmware_Size;
    // Only FILE, or FILE plus a size, is accepted; any other argument count is a usage error.
    bool usable = args.size() == 1 || args.size() == 2;
    if (args.size() == 2) {
        const std::string_view text = args[1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
        // The whole text must be digits that fit size_t, and zero is refused, so "12k" or "0" exit
        // with status 2.
        usable = error == std::errc() && end == text.data() + text.size() && size != 0;
    }
    if (!usable) {
        std::fputs("Usage: zr9_sample_firmware FILE [SIZE_IN_BYTES]\n", stderr);
        return 2;
    }
    const std::vector<uint8_t> firmware = zr9::Make_Sample_Firmware(size);
    // The bytes go to the given path in one atomic write; a failure is described on stderr and
    // exits with status 1.
    const zr9::Status written = zr9::Write_File_Atomically(
        zr9::Path_From_Utf8(args[0]),
        std::string_view(reinterpret_cast<const char*>(firmware.data()), firmware.size()));
    if (!written) {
        std::fprintf(stderr, "zr9_sample_firmware: %s\n", written.error().Describe().c_str());
        return 1;
    }
    return 0;
}
