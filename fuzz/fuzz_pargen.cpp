// ParGen.xml as the settings window reads it, with the check it runs before a save, and as the
// image builder reads it. Both readers must agree on which files they can read, and the banks
// built from the file must read back through the bank decoder.
#include "fuzz_support.h"
#include "image/bank_dump.h"
#include "image/image_builder.h"
#include "settings/pargen_settings.h"
#include "settings/pargen_validation.h"
#include "text/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr9;
    static const Text_Table texts;
    const std::string_view bytes = fuzz::Text_Of(data, size);

    const Result<ParGen_Settings> settings = Parse_ParGen(bytes, ParGen_File_Name);
    if (settings) {
        (void)First_Failed_Setting(*settings);
        (void)Controllo_Dati(*settings, texts);
    }

    const Project_Files files = fuzz::Project_In_Memory();
    const Result<Config_Image> image =
        Build_Image(files, fuzz::Only_File(files.ParGen_File, bytes));
    if (settings.ok() != image.ok())
        fuzz::Fail("the window and the builder disagree about ParGen.xml",
                   settings ? image.error().Describe() : settings.error().Describe());
    if (!image)
        return 0;
    const Result<Decoded_Bank1> bank1 = Decode_Bank1(image->bank1);
    if (!bank1)
        fuzz::Fail("bank 1 built from ParGen.xml does not read back", bank1.error().Describe());
    const Result<Decoded_Bank2> bank2 = Decode_Bank2(image->bank2);
    if (!bank2 && !fuzz::Has_Unstorable_Text(bytes))
        fuzz::Fail("bank 2 built from ParGen.xml does not read back", bank2.error().Describe());
    return 0;
}
