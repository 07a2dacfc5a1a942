// Quillon.xml, the program's settings file, as the program reads it when it starts: whatever
// the file holds, the start goes on with a value for every setting.
#include "app/settings_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)zr9::Parse_Settings_File(zr9::fuzz::Text_Of(data, size));
    return 0;
}
