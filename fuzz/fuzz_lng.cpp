// Language files (.lng) as the text table applies them, in any of the encodings a translator's
// editor may save.
#include "common/text_encoding.h"
#include "fuzz_support.h"
#include "text/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr9;
    // Made once: applying a file reads nothing of what the table holds, it only replaces
    // entries, so an earlier input cannot change what this one does.
    static Text_Table table;
    table.Apply_Lng_Text(fuzz::Text_Of(data, size));
    return 0;
}
