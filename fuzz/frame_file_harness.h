// One J1939 frame file, as its window reads it with the check before a save, and as the image
// builder reads it. A file the window cannot read the builder must refuse too, and the banks
// built from it must read back through the bank decoder.
#pragma once

#include "fuzz_support.h"
#include "image/bank_dump.h"
#include "image/image_builder.h"
#include "j1939/frame_list_common.h"
#include "text/text_table.h"

#include <filesystem>

namespace zr9::fuzz {

inline void Fuzz_Frame_File(std::string_view bytes, const Frame_List_Kind& kind,
                            std::filesystem::path Project_Files::*file) {
    static const Text_Table texts;
    // Made once: every load empties all of its rows first.
    static Rule_Table table(kind.layout);

    const Project_Files files = Project_In_Memory();
    const Result<Frame_File_Load> load = Parse_Frame_File(bytes, files.*file, table, kind);
    if (load) {
        Check(load->rows >= 0 && load->rows <= table.Rows(), "rows outside the table");
        (void)kind.check_rows(table, texts, true);
        (void)Frame_Count(table, kind.pgn_column);
    }

    const Result<Config_Image> image = Build_Image(files, Only_File(files.*file, bytes));
    Check_One_Pass_Matches_Tree(files, files.*file, bytes, image);
    // The builder may also refuse a file the window reads: one with more frames than a table.
    if (!load && image)
        Fail("the builder reads a frame file the window refuses", load.error().Describe());
    if (!image)
        return;
    const Result<Decoded_Bank1> bank1 = Decode_Bank1(image->bank1);
    if (!bank1)
        Fail("bank 1 built from a frame file does not read back", bank1.error().Describe());
    const Result<Decoded_Bank2> bank2 = Decode_Bank2(image->bank2);
    if (!bank2)
        Fail("bank 2 built from a frame file does not read back", bank2.error().Describe());
}

} // namespace zr9::fuzz
