// Writes the largest configuration into a folder, for timing whole zr9cfg runs.
#include "largest_project.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: make_largest_project FOLDER\n", stderr);
        return 2;
    }
    zr9::bench::Write_Largest_Project(argv[1]);
    return 0;
}
