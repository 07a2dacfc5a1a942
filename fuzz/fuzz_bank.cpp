// Bank files as `zr9cfg dump` reads them. Bank 2 is at least 32 KiB, nearly all of it frame
// records, so an input that is a whole bank makes every mutation slow, and most mutations of it
// fill every record, whose dump then costs the most. The first byte of an input therefore
// chooses its form:
//   0  the bank file itself, whatever its length;
//   1  bank 1 built from the example configuration, then patched, its checksum made right
//      again unless bit 4 of the first byte is set;
//   2  bank 2 with empty frame tables, the records the input gives, then the rest of the input
//      as the OPC UA block;
//   3  bank 2 built from the example configuration, patched, then cut or lengthened.
// A patch list is a count byte, then per patch an offset, a length byte and the bytes.
#include "common/little_endian.h"
#include "fuzz_support.h"
#include "image/bank_dump.h"
#include "image/frame_tables.h"
#include "image/image_builder.h"
#include "image/memory_layout.h"

#include <numeric>
#include <vector>

namespace {

using namespace zr9;
using Bank = std::vector<uint8_t>;

Result<std::optional<std::string>> Example_File(const std::filesystem::path& file) {
    return Read_Existing_File(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck" /
                              file.filename());
}

const Config_Image& Example_Image() {
    static const Config_Image image = [] {
        Result<Config_Image> built = Build_Image(fuzz::Project_In_Memory(), Example_File);
        if (!built)
            fuzz::Fail("the example configuration does not build", built.error().Describe());
        return *built;
    }();
    return image;
}

void Patch(fuzz::Script& script, Bank& bank, bool wide_offsets) {
    if (bank.empty())
        return;
    for (int patches = script.Byte(); patches > 0 && !script.empty(); --patches) {
        const uint32_t offset = wide_offsets ? script.U32() : script.U16();
        const std::span<const uint8_t> bytes = script.Take(script.Byte() % 64 + 1);
        for (size_t i = 0; i < bytes.size(); ++i)
            bank[(offset + i) % bank.size()] = bytes[i];
    }
}

Bank Bank1(fuzz::Script& script, bool keep_checksum) {
    Bank bank = Example_Image().bank1;
    Patch(script, bank, false);
    if (!keep_checksum) {
        const size_t at = layout::param::Param_Checksum;
        Put_U32(bank.data() + at, std::accumulate(bank.begin(), bank.begin() + at, uint32_t{0}));
    }
    return bank;
}

Bank Sparse_Bank2(fuzz::Script& script) {
    Bank bank(layout::OPC_UA_Block_Offset);
    const TJ1939_Frame empty;
    for (size_t at = 0; at < bank.size(); at += layout::Frame_Record_Size)
        Write_Frame_Record(empty, bank.data() + at);
    for (int records = script.Byte(); records > 0 && !script.empty(); --records) {
        const size_t index = script.U16() % (2 * layout::Frame_Table_Records);
        const std::span<const uint8_t> record = script.Take(layout::Frame_Record_Size);
        std::copy(record.begin(), record.end(),
                  bank.begin() + static_cast<ptrdiff_t>(index * layout::Frame_Record_Size));
    }
    const std::span<const uint8_t> block = script.Rest();
    bank.insert(bank.end(), block.begin(), block.end());
    return bank;
}

Bank Patched_Bank2(fuzz::Script& script) {
    Bank bank = Example_Image().bank2;
    Patch(script, bank, true);
    const int change = static_cast<int8_t>(script.Byte());
    bank.resize(static_cast<size_t>(std::max<int>(0, static_cast<int>(bank.size()) + change)), 0);
    return bank;
}

void Dump(std::span<const uint8_t> bank) {
    const Result<Bank_Kind> kind = Identify_Bank(bank);
    if (!kind)
        return;
    (void)(*kind == Bank_Kind::Bank1 ? Dump_Bank1(bank) : Dump_Bank2(bank));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Script script(data, size);
    const uint8_t form = script.Byte();
    switch (form % 4) {
    case 0: {
        const std::span<const uint8_t> file = script.Rest();
        Dump(file);
        // The decoders are also called on their own, whatever the length.
        (void)Dump_Bank1(file);
        (void)Dump_Bank2(file);
        break;
    }
    case 1:
        Dump(Bank1(script, (form & 0x10) != 0));
        break;
    case 2:
        Dump(Sparse_Bank2(script));
        break;
    default:
        Dump(Patched_Bank2(script));
        break;
    }
    return 0;
}
