// J1939_Send_Frames.xml: see frame_file_harness.h.
#include "frame_file_harness.h"
#include "j1939/transmit_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The transmit list's kind and the J1939_Send_Frames_File member tell the shared harness which
    // frame file these bytes are.
    zr9::fuzz::Fuzz_Frame_File(zr9::fuzz::Text_Of(data, size), zr9::transmit_j1939::List_Kind(),
                               &zr9::Project_Files::J1939_Send_Frames_File);
    return 0;
}
