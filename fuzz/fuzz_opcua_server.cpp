// OPC_UA_Server.xml as the variable window reads it, with its check before a save, and as the
// image builder reads it. A file the window cannot read the builder must refuse too, and the
// OPC UA block built from it must read back through the bank decoder.
#include "fuzz_support.h"
#include "image/bank_dump.h"
#include "image/image_builder.h"
#include "opcua/opcua_variables.h"
#include "text/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr9;
    static const Text_Table texts;
    // Made once: every load resets all of its rows first.
    static Rule_Table table(OPC_UA_Variables_Layout());
    const std::string_view bytes = fuzz::Text_Of(data, size);

    const Result<OPC_UA_File_Load> load =
        Parse_OPC_UA_Server_File(bytes, OPC_UA_Server_File_Name, table);
    if (load) {
        fuzz::Check(load->rows >= 0 && load->rows <= table.Rows(), "rows outside the table");
        (void)Controllo_dati(table, texts);
        (void)Rows_In_List(table, OPC_UA_List_End);
    }

    const Project_Files files = fuzz::Project_In_Memory();
    const Result<Config_Image> image =
        Build_Image(files, fuzz::Only_File(files.OPC_UA_Server_File, bytes));
    fuzz::Check_One_Pass_Matches_Tree(files, files.OPC_UA_Server_File, bytes, image);
    // The builder may also refuse a file the window reads: one too large for bank 2.
    if (!load && image)
        fuzz::Fail("the builder reads an OPC_UA_Server.xml the window refuses",
                   load.error().Describe());
    if (!image)
        return 0;
    const Result<Decoded_Bank2> bank2 = Decode_Bank2(image->bank2);
    if (!bank2 && !fuzz::Has_Unstorable_Text(bytes))
        fuzz::Fail("bank 2 built from OPC_UA_Server.xml does not read back",
                   bank2.error().Describe());
    return 0;
}
