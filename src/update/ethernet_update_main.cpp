// The Ethernet updater; the transfer comes with the device update work.
#include <cstdio>

int main() {
    std::fputs("Ethernet_Update: the transfer to the device is not available yet.\n", stderr);
    return 2;
}
