/*
 * Starts the program by handing its arguments to Run_Quillon.
 */
#include "app/ui/quillon_app.h"

int main(int argc, char* argv[]) {
    return zr9::ui::Run_Quillon(argc, argv);
}
