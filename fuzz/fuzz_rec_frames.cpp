// J1939_Rec_Frames.xml: see frame_file_harness.h.
#include "frame_file_harness.h"
#include "j1939/receive_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The receive list's kind and the J1939_Rec_Frames_File member tell the shared harness which
    // frame file these bytes are.
    zr9::fuzz::Fuzz_Frame_File(zr9::fuzz::Text_Of(data, size), zr9::receive_j1939::List_Kind(),
                               &zr9::Project_Files::J1939_Rec_Frames_File);
    return 0;
}
