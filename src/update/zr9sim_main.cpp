// The ZR9 device simulator; its boot loader comes with the device update work.
#include <cstdio>

int main() {
    std::fputs("zr9sim: the device simulator is not available yet.\n", stderr);
    return 2;
}
