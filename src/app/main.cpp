// The main program: the application object on Qt Widgets with the desktop's seams.
#include "app/ProgramStart.h"

int main(int argc, char* argv[]) {
    return reelhouse::RunProgram(argc, argv);
}
