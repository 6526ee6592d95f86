// A second process for the lock tests: lock_probe PATH keep|read [hold]
// Exits 0 when the open succeeded, 1 when it failed. With "hold" it reports "open" on stdout
// and keeps the file open until its standard input closes.
#include "platform/LockedFile.h"

#include <cstdio>
#include <cstring>

using namespace reelhouse;

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const OpenMode mode =
        std::strcmp(argv[2], "keep") == 0 ? OpenMode::EditKeep : OpenMode::ReadShared;
    LockedFile file;
    if (!file.open(QString::fromLocal8Bit(argv[1]), mode))
        return 1;
    if (argc > 3 && std::strcmp(argv[3], "hold") == 0) {
        std::puts("open");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    }
    return 0;
}
