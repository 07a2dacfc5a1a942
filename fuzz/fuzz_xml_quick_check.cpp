// The quick look of the XML reader against expat's full check: whatever the quick look takes
// for well-formed, expat must take too. The quick look settles the program's own files without
// expat, so a document it wrongly took would reach the device unchecked.
#include "common/xml_file.h"
#include "common/xml_quick_check.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (zr9::Is_Plainly_Well_Formed(bytes) && !zr9::Check_Well_Formed(bytes, "fuzz.xml"))
        std::abort();
    return 0;
}
